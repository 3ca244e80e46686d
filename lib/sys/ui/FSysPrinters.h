#pragma once
// The printers of the system, as the print dialogs and report settings see them.

#include <QString>
#include <QStringList>

namespace orbela::sys {

// The default printer's name; empty when there is none.
QString GetCurrentPrinterName();
bool HasPrinter();
QStringList GetPrinterNames();
// The name at index of the installed printers when 0 <= index < count, else
// the current printer's name.
QString GetPrinterName(int index);
// The index of name among the installed printers; -1 when absent.
int PrinterIndexOf(const QString& name);

} // namespace orbela::sys
