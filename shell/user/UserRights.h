#pragma once
// The rights the program tests beyond the agenda bases' insert, edit and
// delete rights, what each guards, and the words of a refusal.
//
//   0 "Správa firem": the firm manager's new, delete and data location, and
//     the commands of the table below (TCommand) on every road to them: a new
//     firm or household, the backup (its archive holds every firm's books and
//     every user's password hash), the restore of a backup, the import of
//     older data into a firm and the maintenance that rebuilds or repairs data.
//   6 "Editovat společné parametry": the program settings and the
//     program-wide lists and parameter tables (changes of them).
//   7 "Číst data účetnictví": every window of the firm's books (documents,
//     journal, closing operations, the firm's code lists) and the books'
//     report groups.
//  14 "Editovat parametry účetnictví": the firm record, the firm's bank
//     accounts (changes of them, the periods included) and every firm's list
//     the firm settings pages show (document series, kinds, VAT groups,
//     centres, chart of accounts, columns, vehicles, repeated trips, ...);
//     those lists also need the code-list right of the change (3, 4, 5) as
//     in their own windows, and right 7 to be shown at all.
//
// The station log changes for the administrator only, whatever rights a user
// has (the logon and logoff write their own rows).
//
// Windows disable what the user may not use and refuse it with the text of
// the missing right; the data layer refuses the changes by itself through the
// tables' rights gate (InstallTableRightsGate), whichever window or rule asks
// for them. The administrator "Správce" is created with every right.

#include <QString>

namespace orbela::db {
enum class TDataChange;
}
namespace orbela::lib {
class TFTable;
}

namespace orbela::shell {

namespace rights {
inline constexpr int SpravaFirem = 0;
inline constexpr int PorizovatSpolecneCiselniky = 3;
inline constexpr int EditovatSpolecneCiselniky = 4;
inline constexpr int MazatSpolecneCiselniky = 5;
inline constexpr int EditovatSpolecneParametry = 6;
inline constexpr int CistDataUcetnictvi = 7;
inline constexpr int EditovatParametryUcetnictvi = 14;
} // namespace rights

// "Nemáte oprávnění „<the right's caption>“." (the caption as the user
// properties list names it).
QString MissingRightText(int right);

// Whether the logged-in user has the right (CurrentUser.HasRight). With
// nobody logged in there is no right: a tool that runs without a window (the
// set-up, tests) logs a user on explicitly.
bool UserHasRight(int right);
// As UserHasRight; when the user lacks it, the error box with
// MissingRightText under the caption.
bool CheckUserRight(int right, const QString& caption = QString());

// The right a window of the class needs to open (-1: none): right 7 for the
// windows of the firm's books. The class name is compared ignoring case.
int RightToOpen(const QString& className);
// Whether the logged-in user may open a window of the class.
bool UserMayOpen(const QString& className);

// The right a change of the table needs (-1: none), by its file name: right
// 14 for the firm record, its bank accounts and the firm's lists of the
// settings pages, right 6 for the program-wide lists and parameter tables.
int RightToChange(const lib::TFTable& table);
// Why the logged-in user may not make the change (empty: allowed): for the
// station log, that only the administrator changes it; else the
// MissingRightText of RightToChange, then for a firm's list of the settings
// pages that of the change's code-list right.
QString ChangeRefusal(const lib::TFTable& table, db::TDataChange change);
// The right a page needs to show the table's rows (-1: none): right 7 for the
// firm's lists of the settings pages.
int RightToShow(const lib::TFTable& table);

// Installs the rights gate of the tables (lib::TableRightsGate): a change is
// refused with ChangeRefusal.
void InstallTableRightsGate();

// The commands a right guards. Every road to one of them (menu, toolbar,
// keys, the program map, the firm manager, another window's opener) reaches
// its one opener, which asks CheckCommandRight first; the menus grey the
// commands by UserMayRun.
enum class TCommand { NewFirm, Backup, Restore, Import, Maintenance };
int RightOfCommand(TCommand command);
// The caption of the command's refusal box.
QString CommandCaption(TCommand command);
bool UserMayRun(TCommand command);
// As CheckUserRight with the command's right and caption.
bool CheckCommandRight(TCommand command);

} // namespace orbela::shell
