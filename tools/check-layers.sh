#!/usr/bin/env bash
# Fails when a source outside a ui/ folder includes a widget or printing header.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
hits=$(grep -rnE '#\s*include\s*[<"](QtWidgets/|QtPrintSupport/|QWidget|QDialog|QMainWindow|QMessageBox|QApplication|QFileDialog|QPrinter|QAbstractButton|QPushButton|QLabel|QLineEdit|QTableView|QMdi)' \
  platform lib data shell ledger agendas office reports admin 2>/dev/null | awk -F: '$1 ~ /^platform\/ui\/[^\/]+$/ || $1 !~ /(^|\/)ui\// ' || true)
if [ -n "$hits" ]; then
  echo "Widget headers in QtCore-only libraries:"
  echo "$hits"
  exit 1
fi
echo "layering ok"
