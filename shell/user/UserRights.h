#pragma once
// The rights the program tests beyond the agenda bases' insert, edit and
// delete rights, what each guards, and the words of a refusal.
//
//   0 "Správa firem": the firm manager's new, delete and data location, and
//     every command that overwrites a whole firm's data: the restore of a
//     backup, the import of older data into a firm and the maintenance that
//     rebuilds or repairs data.
//   6 "Editovat společné parametry": the program settings and the
//     program-wide lists and parameter tables (changes of them).
//   7 "Číst data účetnictví": every window of the firm's books (documents,
//     journal, closing operations, the firm's code lists) and the books'
//     report groups.
//  14 "Editovat parametry účetnictví": the firm record and the firm's bank
//     accounts (changes of them, the periods included).
//
// Windows disable what the user may not use and refuse it with the text of
// the missing right; the data layer refuses the changes by itself through the
// tables' rights gate (InstallTableRightsGate), whichever window or rule asks
// for them. The administrator "Správce" is created with every right.

#include <QString>

namespace orbela::lib {
class TFTable;
}

namespace orbela::shell {

namespace rights {
inline constexpr int SpravaFirem = 0;
inline constexpr int EditovatSpolecneParametry = 6;
inline constexpr int CistDataUcetnictvi = 7;
inline constexpr int EditovatParametryUcetnictvi = 14;
} // namespace rights

// "Nemáte oprávnění „<the right's caption>“." (the caption as the user
// properties list names it).
QString MissingRightText(int right);

// Whether the logged-in user has the right (CurrentUser.HasRight). With
// nobody logged in nothing is restricted: that is the program's own work (the
// set-up, a worker, the rules run alone); the program shows its windows only
// to a user logged on, and the agenda bases close theirs without one.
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
// 14 for the firm record and its bank accounts, right 6 for the program-wide
// lists and parameter tables.
int RightToChange(const lib::TFTable& table);

// Installs the rights gate of the tables (lib::TableRightsGate): a change of
// a table RightToChange guards is refused with MissingRightText unless
// UserHasRight.
void InstallTableRightsGate();

} // namespace orbela::shell
