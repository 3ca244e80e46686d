/*
 * Splits a known legal form off the end of a firm's name, and decides whether a text can serve as
 * a firm's folder name. The refusal text is built on the same check, so it is empty exactly when
 * the name is accepted.
 */
#include "data/global/FirmNames.h"

#include "lib/sys/FSysFiles.h"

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
            // One more character is dropped for the separator: "Alfa s.r.o." has 11 characters and
            // the suffix 6, so 4 remain, "Alfa". A name that is only the suffix gives -1, which
            // qMax raises to 0, an empty base name.
            baseName = name.left(qMax(0, int(name.size() - suffix.size()) - 1));
            return;
        }
    }
    baseName = name;
    legalForm.clear();
}

bool IsFirmFolderName(const QString& folder)
{
    return sys::IsValidFileName(folder) && folder != QLatin1String(".") && folder != QLatin1String("..");
}

QString FirmFolderNameRefusal(const QString& folder)
{
    if (IsFirmFolderName(folder))
        return {};
    const bool dots = folder == QLatin1String(".") || folder == QLatin1String("..");
    return QStringLiteral("Název složky firmy \"%1\" není platný.\n").arg(folder)
           + (dots ? QStringLiteral("Složka firmy se nesmí jmenovat \".\" ani \"..\".")
                   : QStringLiteral("V názvu složky se nesmí vyskytovat žádný z následujících znaků / \\ : * ? \" < > |\n"
                                    "ani řídicí znaky (tabulátor, konec řádku a jiné)."));
}

} // namespace orbela::data
