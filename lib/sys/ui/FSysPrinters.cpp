/*
 * Asks Qt for the printers anew on each call, so an index kept from earlier may mean another
 * printer, or the default one, after the installed list changes.
 */
#include "lib/sys/ui/FSysPrinters.h"

#include <QPrinterInfo>

namespace orbela::sys {

QString GetCurrentPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

bool HasPrinter()
{
    return !GetCurrentPrinterName().isEmpty();
}

QStringList GetPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString GetPrinterName(int index)
{
    const QStringList names = GetPrinterNames();
    return index >= 0 && index < names.size() ? names.at(index) : GetCurrentPrinterName();
}

int PrinterIndexOf(const QString& name)
{
    return static_cast<int>(GetPrinterNames().indexOf(name));
}

} // namespace orbela::sys
