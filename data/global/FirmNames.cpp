#include "data/global/FirmNames.h"

namespace orbela::data {

void SplitPravniForma(const QString& name, QString& baseName, QString& legalForm)
{
    static const char* const kSuffixes[] = {
        "spol. s r.o.", "spol.s r.o.", "spol. s r. o.", "spol. s r.o", "s.r.o.", "s. r.o.",
        "s.r. o.",      "s. r. o.",    "s.r.o",         "v.o.s.",      "v. o.s.", "v.o. s.",
        "v. o. s.",     "v.o.s",       "a.s.",          "a. s.",       "a.s",
    };
    const QString lower = name.toLower();
    for (const char* s : kSuffixes) {
        const QString suffix = QString::fromLatin1(s);
        if (lower.endsWith(suffix)) {
            legalForm = suffix;
            baseName = name.left(qMax(0, int(name.size() - suffix.size()) - 1));
            return;
        }
    }
    baseName = name;
    legalForm.clear();
}

bool IsFirmFolderName(const QString& folder)
{
    if (folder.isEmpty() || folder == QLatin1String(".") || folder == QLatin1String(".."))
        return false;
    for (QChar c : folder)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c == QLatin1Char(':'))
            return false;
    return true;
}

} // namespace orbela::data
