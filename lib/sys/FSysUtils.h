#pragma once
// Message boxes, the record-check list boxes and the nested busy cursor. Every
// box goes through the message service of platform/ui, so tests answer them
// from a script and nothing here needs widgets.

#include "platform/ui/MessageService.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace orbela::db {
class TField;
}

namespace orbela::sys {

using namespace orbela::ui; // MB_* flags and ID* results for the callers

// The application title that captions every box ("Orbela 2000" once a user
// is logged on; start-up sets it).
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The title when context is empty; else the title, " - " and the context.
QString AppCaption(const QString& context);

// Boxes with the caption AppCaption(context). buttons are the button and
// default-button flags only; each box adds its icon. They answer the pressed
// button (IDOK, IDYES, …).
int WarningBox(const QString& context, const QString& text, int buttons = MB_OK);
int ErrorBox(const QString& context, const QString& text, int buttons = MB_OK);
// The error box of a caught error, with its message; nothing for the silent
// abort (an operation refused on purpose has said why, if at all) nor for an
// error told already (ui::WasReported). Answers whether a box was shown.
bool ErrorBoxOf(const std::exception& e, const QString& context = QString());
int InfoBox(const QString& context, const QString& text, int buttons = MB_OK);
int QuestionBox(const QString& context, const QString& text, int buttons = MB_YESNO);

// The errors of a record check in one box with the stop icon and OK; nothing
// when the list is empty.
void ShowErrorList(const QString& context, const QStringList& list);
// The warnings of a record check and the question whether to save anyway;
// IDYES without a box when the list is empty.
int AskWarningList(const QString& context, const QStringList& list);

// The nested busy cursor: the first On shows it, the matching last Off puts
// the earlier cursor back; an extra Off does nothing.
void WaitCursorOn();
void WaitCursorOff();
int WaitCursorLevel();

// WaitCursorOn for a scope; Off also when the scope is left by an exception.
class TWaitCursor {
public:
    TWaitCursor() { WaitCursorOn(); }
    ~TWaitCursor() { WaitCursorOff(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Field capability tests of the data controls; each is false for no field.
// A field may be duplicated from the previous record (F4, the duplicate flag)
// when it can be modified and, on a TFTable, its OnAskCanDuplicate allows it.
bool CanDuplicateField(db::TField* field);
// A field may be made a tab stop.
bool CanSetTabelator(const db::TField* field);
// A field may be searched (search dialog), filtered (filter grid) and sorted
// (column titles): a data field that is not a memo. Three names for one rule,
// as each caller asks its own question.
bool CanSearchField(const db::TField* field);
bool CanFilterField(const db::TField* field);
bool CanSortField(const db::TField* field);
// Values of the field are written in quotes in a filter condition: texts,
// memos, dates, times and timestamps.
bool IsQuotedField(const db::TField* field);

} // namespace orbela::sys
