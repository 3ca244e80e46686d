#include "shell/user/UserRights.h"

#include "data/global/TableNames.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "shell/user/User.h"
#include "shell/user/UserList.h"

#include <QStringList>

namespace orbela::shell {

namespace {

// The windows of the firm's books: documents, the journal and the closing
// operations, and the firm's code lists of the books.
const char* const kBookWindows[] = {
    "TfmLPokladna",  "TfmLBanka",    "TfmLIntDokl",   "TfmLVydaneDokl", "TfmLPrijateDokl", "TfmLPZ",
    "TfmLPrevPrik",  "TfmCDenik",    "TfmCUzavOp",    "TfmUDenik",      "TfmLDoklRady",    "TfmLDruhy",
    "TfmLMeny",      "TfmLSDph",     "TfmLStred",     "TfmLVykony",     "TfmLZakazky",     "TfmLRozvrh",
    "TfmLSloupce",   "TfmLAlgoritmy", "TfmLTridy",    "TfmLCeny",       "TfmLCenik",       "TfmLFirmaUct",
};

struct TGuardedTable {
    const char* FileName;
    int Right;
};
const TGuardedTable kGuardedTables[] = {
    {"LFirma.DB", rights::EditovatParametryUcetnictvi},   {"LFirmaUc.DB", rights::EditovatParametryUcetnictvi},
    {"Gobce.DB", rights::EditovatSpolecneParametry},      {"Gbanky.DB", rights::EditovatSpolecneParametry},
    {"GPravFrm.DB", rights::EditovatSpolecneParametry},   {"GFinUrad.DB", rights::EditovatSpolecneParametry},
    {"Gtexty.DB", rights::EditovatSpolecneParametry},     {"GSvatky.DB", rights::EditovatSpolecneParametry},
    {"Gdph.DB", rights::EditovatSpolecneParametry},       {"Gparrok.DB", rights::EditovatSpolecneParametry},
    {"Gparsd.DB", rights::EditovatSpolecneParametry},     {"GZaldan.DB", rights::EditovatSpolecneParametry},
};

} // namespace

QString MissingRightText(int right)
{
    const QString caption = RightCaptions().value(right).simplified();
    return QStringLiteral("Nemáte oprávnění „%1“.").arg(caption);
}

bool UserHasRight(int right)
{
    return !CurrentUser.LoggedIn() || CurrentUser.HasRight(right);
}

bool CheckUserRight(int right, const QString& caption)
{
    if (UserHasRight(right))
        return true;
    sys::ErrorBox(caption, MissingRightText(right));
    return false;
}

int RightToOpen(const QString& className)
{
    for (const char* name : kBookWindows)
        if (className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return rights::CistDataUcetnictvi;
    return -1;
}

bool UserMayOpen(const QString& className)
{
    const int right = RightToOpen(className);
    return right < 0 || UserHasRight(right);
}

int RightToChange(const lib::TFTable& table)
{
    const QString file = data::TableFileName(table);
    for (const TGuardedTable& guarded : kGuardedTables)
        if (file.compare(QLatin1String(guarded.FileName), Qt::CaseInsensitive) == 0)
            return guarded.Right;
    return -1;
}

void InstallTableRightsGate()
{
    lib::TableRightsGate() = [](const lib::TFTable& table, db::TDataChange) {
        const int right = RightToChange(table);
        return right < 0 || UserHasRight(right) ? QString() : MissingRightText(right);
    };
}

} // namespace orbela::shell
