#!/usr/bin/env bash
# Writes the report rendering goldens (tests/fixtures/report/Pokladna.txt,
# Pokladna-1.png and the rounded rectangle's RoundRectEx-*.png), the exports
# (tests/fixtures/report/export) and the page dumps of the delivered reports
# (tests/fixtures/report/routines) anew from the current renderer, for review
# with git diff.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBELA_BUILD_DIR:-$here/build}
cmake --build "$build" --target test_platform_report test_platform_report_ui test_reports_elements_ui \
  test_reports_routines -j 3
ORBELA_UPDATE_REPORT_GOLDENS=1 QT_QPA_PLATFORM=offscreen \
  "$build/tests/test_platform_report" --gtest_filter='RpExport*'
ORBELA_UPDATE_REPORT_GOLDENS=1 QT_QPA_PLATFORM=offscreen \
  "$build/tests/test_platform_report_ui" --gtest_filter='RpRender.*'
ORBELA_UPDATE_REPORT_GOLDENS=1 QT_QPA_PLATFORM=offscreen \
  "$build/tests/test_reports_elements_ui" --gtest_filter='RoundRectEx.*'
ORBELA_UPDATE_REPORT_GOLDENS=1 QT_QPA_PLATFORM=offscreen \
  "$build/tests/test_reports_routines" --gtest_filter='*Delivered*'
git -C "$here" status --short tests/fixtures/report
echo "The PDF to look at: $build/tests/report-render/Pokladna.pdf"
