/*
 * Holds the month names in one list, built on the first call and shared by reference afterwards;
 * month m stands at index m - 1.
 */
#include "lib/utils/CzechLocale.h"

namespace orbela::lib::CzechLocale {

const QStringList& LongMonthNames()
{
    static const QStringList names = {
        QStringLiteral("leden"),   QStringLiteral("únor"),     QStringLiteral("březen"),
        QStringLiteral("duben"),   QStringLiteral("květen"),   QStringLiteral("červen"),
        QStringLiteral("červenec"), QStringLiteral("srpen"),   QStringLiteral("září"),
        QStringLiteral("říjen"),   QStringLiteral("listopad"), QStringLiteral("prosinec"),
    };
    return names;
}

} // namespace orbela::lib::CzechLocale
