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

// The tables whose changes need a right, by file name. The firm record and
// its bank accounts need "Editovat parametry účetnictví"; so do the firm's
// lists the firm settings pages show, which also need the code-list right of
// the change, as in their own windows, and are the books' data (right 7 to be
// shown). The program-wide lists need "Editovat společné parametry".
struct TGuardedTable {
    const char* FileName;
    int Right;
    bool FirmList;
};
const TGuardedTable kGuardedTables[] = {
    {"LFirma.DB", rights::EditovatParametryUcetnictvi, false},
    {"LFirmaUc.DB", rights::EditovatParametryUcetnictvi, false},
    {"Ldoklady.DB", rights::EditovatParametryUcetnictvi, true},
    {"Ldruhy.DB", rights::EditovatParametryUcetnictvi, true},
    {"Lsdph.DB", rights::EditovatParametryUcetnictvi, true},
    {"Lstred.DB", rights::EditovatParametryUcetnictvi, true},
    {"Lvykony.DB", rights::EditovatParametryUcetnictvi, true},
    {"Lzakazky.DB", rights::EditovatParametryUcetnictvi, true},
    {"LCeny.DB", rights::EditovatParametryUcetnictvi, true},
    {"Lrozvrh.DB", rights::EditovatParametryUcetnictvi, true},
    {"Ltridy.DB", rights::EditovatParametryUcetnictvi, true},
    {"LAlgorit.DB", rights::EditovatParametryUcetnictvi, true},
    {"LSloupce.DB", rights::EditovatParametryUcetnictvi, true},
    {"Kauta.DB", rights::EditovatParametryUcetnictvi, true},
    {"Kcesty.DB", rights::EditovatParametryUcetnictvi, true},
    {"Gobce.DB", rights::EditovatSpolecneParametry, false},
    {"Gbanky.DB", rights::EditovatSpolecneParametry, false},
    {"GPravFrm.DB", rights::EditovatSpolecneParametry, false},
    {"GFinUrad.DB", rights::EditovatSpolecneParametry, false},
    {"Gtexty.DB", rights::EditovatSpolecneParametry, false},
    {"GSvatky.DB", rights::EditovatSpolecneParametry, false},
    {"Gdph.DB", rights::EditovatSpolecneParametry, false},
    {"Gparrok.DB", rights::EditovatSpolecneParametry, false},
    {"Gparsd.DB", rights::EditovatSpolecneParametry, false},
    {"GZaldan.DB", rights::EditovatSpolecneParametry, false},
};

const TGuardedTable* GuardedTable(const lib::TFTable& table)
{
    const QString file = data::TableFileName(table);
    for (const TGuardedTable& guarded : kGuardedTables)
        if (file.compare(QLatin1String(guarded.FileName), Qt::CaseInsensitive) == 0)
            return &guarded;
    return nullptr;
}

// The tables no right opens to a change: only the administrator changes them.
// The station log is the program's record of the logons; the logon and the
// logoff write their rows as the program's own writes (TFTable::TOwnWrite),
// whoever logs on, and a user reads it without mending it.
const char* const kAdministratorTables[] = {"GLogSt.DB"};

bool IsAdministratorTable(const lib::TFTable& table)
{
    const QString file = data::TableFileName(table);
    for (const char* name : kAdministratorTables)
        if (file.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The commands a right guards, whichever road runs them.
struct TCommandRight {
    TCommand Command;
    int Right;
    const char* Caption;
};
const TCommandRight kCommandRights[] = {
    {TCommand::NewFirm, rights::SpravaFirem, "Zavedení nové firmy"},
    {TCommand::Backup, rights::SpravaFirem, "Zálohování dat"},
    {TCommand::Restore, rights::SpravaFirem, "Obnova dat"},
    {TCommand::Import, rights::SpravaFirem, "Import dat"},
    {TCommand::Maintenance, rights::SpravaFirem, "Údržba dat"},
};

const TCommandRight& CommandRight(TCommand command)
{
    for (const TCommandRight& c : kCommandRights)
        if (c.Command == command)
            return c;
    return kCommandRights[0];
}

} // namespace

QString MissingRightText(int right)
{
    const QString caption = RightCaptions().value(right).simplified();
    return QStringLiteral("Nemáte oprávnění „%1“.").arg(caption);
}

bool UserHasRight(int right)
{
    return CurrentUser.LoggedIn() && CurrentUser.HasRight(right);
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
    const TGuardedTable* guarded = GuardedTable(table);
    return guarded ? guarded->Right : -1;
}

QString ChangeRefusal(const lib::TFTable& table, db::TDataChange change)
{
    if (IsAdministratorTable(table))
        return CurrentUser.LoggedIn() && CurrentUser.IsSpravce()
                   ? QString()
                   : QStringLiteral("Tuto tabulku může měnit pouze systémový uživatel %1.").arg(SpravceName());
    const TGuardedTable* guarded = GuardedTable(table);
    if (!guarded)
        return QString();
    if (!UserHasRight(guarded->Right))
        return MissingRightText(guarded->Right);
    if (guarded->FirmList) {
        const int own = change == db::TDataChange::Insert   ? rights::PorizovatSpolecneCiselniky
                        : change == db::TDataChange::Delete ? rights::MazatSpolecneCiselniky
                                                            : rights::EditovatSpolecneCiselniky;
        if (!UserHasRight(own))
            return MissingRightText(own);
    }
    return QString();
}

int RightToShow(const lib::TFTable& table)
{
    const TGuardedTable* guarded = GuardedTable(table);
    return guarded && guarded->FirmList ? rights::CistDataUcetnictvi : -1;
}

void InstallTableRightsGate()
{
    lib::TableRightsGate() = [](const lib::TFTable& table, db::TDataChange change) {
        return ChangeRefusal(table, change);
    };
}

int RightOfCommand(TCommand command)
{
    return CommandRight(command).Right;
}

QString CommandCaption(TCommand command)
{
    return QString::fromUtf8(CommandRight(command).Caption);
}

bool UserMayRun(TCommand command)
{
    return UserHasRight(RightOfCommand(command));
}

bool CheckCommandRight(TCommand command)
{
    return CheckUserRight(RightOfCommand(command), CommandCaption(command));
}

} // namespace orbela::shell
