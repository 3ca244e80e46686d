/*
 * Builds captions and message boxes, counts the nested busy cursor and answers what a data control
 * may do with a field. The named boxes all pass through Box, which takes the caption from the
 * shared title and hands the text to the message service. The title and the cursor depth are plain
 * globals without a lock. The field tests read the field's own properties, and duplication also
 * asks a handler of the table.
 */
#include "lib/sys/FSysUtils.h"

#include "lib/table/FTable.h"
#include "platform/db/DBError.h"
#include "platform/db/Field.h"
#include "platform/ui/ErrorGuard.h"

#include <exception>

namespace orbela::sys {

namespace {
QString g_title = QStringLiteral("Orbela");
int g_waitLevel = 0;

// The icon is added as a number, so buttons must not carry an icon flag already; two icons would
// sum to a different flag.
int Box(const QString& context, const QString& text, int buttons, int icon)
{
    return MessageService().MessageBox(text, AppCaption(context), buttons + icon);
}

QString Lines(const QStringList& list)
{
    QString text;
    for (const QString& line : list)
        text += line + QLatin1Char('\n');
    return text;
}
} // namespace

QString ApplicationTitle()
{
    return g_title;
}

void SetApplicationTitle(const QString& title)
{
    g_title = title;
    // The error guard keeps a caption of its own, so both must change together or its boxes would
    // show the old title.
    ui::SetErrorCaption(title);
}

QString AppCaption(const QString& context)
{
    return context.isEmpty() ? g_title : g_title + QStringLiteral(" - ") + context;
}

int WarningBox(const QString& context, const QString& text, int buttons)
{
    return Box(context, text, buttons, MB_ICONEXCLAMATION);
}

int ErrorBox(const QString& context, const QString& text, int buttons)
{
    return Box(context, text, buttons, MB_ICONHAND);
}

// Call it inside the catch block that caught e: std::current_exception is what ui::WasReported
// gets to examine, and outside a handler it is null.
bool ErrorBoxOf(const std::exception& e, const QString& context)
{
    // The silent abort, and an error told already (a window that could not be
    // made), show nothing more.
    if (dynamic_cast<const db::EAbort*>(&e) || ui::WasReported(std::current_exception()))
        return false;
    ErrorBox(context, ui::ErrorText(e));
    return true;
}

int InfoBox(const QString& context, const QString& text, int buttons)
{
    return Box(context, text, buttons, MB_ICONASTERISK);
}

int QuestionBox(const QString& context, const QString& text, int buttons)
{
    return Box(context, text, buttons, MB_ICONQUESTION);
}

void ShowErrorList(const QString& context, const QStringList& list)
{
    if (list.isEmpty())
        return;
    ErrorBox(context, Lines(list), MB_OK);
}

int AskWarningList(const QString& context, const QStringList& list)
{
    // An empty list counts as consent, so a caller can save on IDYES without testing the list
    // first.
    if (list.isEmpty())
        return IDYES;
    return WarningBox(context, Lines(list) + QStringLiteral("\nChcete záznam přesto uložit?"), MB_YESNO);
}

void WaitCursorOn()
{
    // Only the step from 0 to 1 touches the cursor. On, On, Off, Off gives levels 1, 2, 1, 0 and
    // switches it just twice.
    if (g_waitLevel == 0)
        MessageService().SetBusyCursor(true);
    ++g_waitLevel;
}

void WaitCursorOff()
{
    // Without this stop an extra Off would make the level negative, and the next On would not show
    // the cursor.
    if (g_waitLevel <= 0)
        return;
    if (--g_waitLevel == 0)
        MessageService().SetBusyCursor(false);
}

int WaitCursorLevel()
{
    return g_waitLevel;
}

bool CanDuplicateField(db::TField* field)
{
    if (!field || !field->CanModify())
        return false;
    // The answer is yes unless a handler on the table changes it; other datasets have no say.
    bool allowed = true;
    auto* table = dynamic_cast<lib::TFTable*>(&field->DataSet());
    if (table && table->OnAskCanDuplicate)
        table->OnAskCanDuplicate(*table, *field, allowed);
    return allowed;
}

bool CanSetTabelator(const db::TField* field)
{
    return field != nullptr;
}

namespace {
bool IsPlainDataField(const db::TField* field)
{
    return field && field->FieldKind() == db::TFieldKind::fkData && field->DataType() != db::TFieldType::ftMemo;
}
} // namespace

bool CanSearchField(const db::TField* field)
{
    return IsPlainDataField(field);
}

bool CanFilterField(const db::TField* field)
{
    return IsPlainDataField(field);
}

bool CanSortField(const db::TField* field)
{
    return IsPlainDataField(field);
}

bool IsQuotedField(const db::TField* field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case db::TFieldType::ftString:
    case db::TFieldType::ftMemo:
    case db::TFieldType::ftDate:
    case db::TFieldType::ftTime:
    case db::TFieldType::ftDateTime:
        return true;
    default:
        return false;
    }
}

} // namespace orbela::sys
