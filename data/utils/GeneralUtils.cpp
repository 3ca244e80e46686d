#include "data/utils/GeneralUtils.h"

#include "lib/utils/PartsFormat.h"

#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"

namespace orbela::data {

namespace {

TDiskFreeSource& DiskFreeSource()
{
    static TDiskFreeSource source;
    return source;
}

qint64 FreeMB(const QString& folder)
{
    const TDiskFreeSource& source = DiskFreeSource();
    return source ? source(folder) : sys::DiskFreeMB(folder);
}

} // namespace

TDiskFreeSource SetDiskFreeSource(TDiskFreeSource source)
{
    TDiskFreeSource previous = std::move(DiskFreeSource());
    DiskFreeSource() = std::move(source);
    return previous;
}

QString FormatThousands(qint64 value)
{
    return lib::FormatNumber(static_cast<long double>(value), 2);
}

bool CheckDiskSpace(const QString& folder, int needMB, bool warn, bool ask)
{
    const qint64 free = FreeMB(folder);
    // Unknown free space lets the work go on. A full disk (0 MB, less than
    // half a megabyte) does not: it is the case the check exists for.
    if (free < 0 || free >= needMB)
        return true;
    if (!warn)
        return false;
    QString text = QStringLiteral("Volné místo na disku s daty %1 je již pouze %2 MB.\n"
                                  "Minimální doporučovaná velikost je %3 MB.\n"
                                  "Doporučuje se nejprve uvolnit příslušný prostor.")
                       .arg(folder, FormatThousands(free), QString::number(needMB));
    if (ask) {
        text += QStringLiteral("\nChcete přesto pokračovat?");
        return sys::WarningBox(QString(), text, sys::MB_YESNO) == sys::IDYES;
    }
    sys::WarningBox(QString(), text, sys::MB_OK);
    return false;
}

} // namespace orbela::data
