/*
 * Lets a line edit hold numbers or dates as plain text, and adds a check box that remembers its
 * state on entry. The text is the only stored value: keys are filtered on typing, FloatValue and
 * DateValue parse on demand, and DisplayText formats the result. Number text must go through
 * NormalizeNumberText before IsFloatText, which accepts no blanks and just one kind of decimal
 * separator. Dates are completed when the frame comes on, not at each key. A text that cannot be
 * parsed reads as 0 instead of raising an error.
 */
#include "lib/ctrls/ui/FEdit.h"

#include "lib/sys/ui/FSysBeep.h"
#include "lib/utils/CzechLocale.h"
#include "lib/utils/UtilsErrors.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Field.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

namespace orbela::lib {

namespace {

QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Reads a date with an optional time ("5.3.2024 10:30:00").
bool ParseDateTime(const QString& text, TDateTime& value)
{
    const QString t = text.trimmed();
    // The first blank parts date from time, so the date itself may hold none. With "5.3.2024
    // 10:30" the left part gives the date; the time fails as h:mm:ss and is then read as h:mm. The
    // value is written only after a part has parsed, so a failure leaves the caller's variable
    // alone.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    TDateTime date = 0;
    if (!TryStrToDate(blank < 0 ? t : t.left(blank), date))
        return false;
    value = date;
    if (blank < 0)
        return true;
    const QString timeText = t.mid(blank + 1).trimmed();
    QTime time = QTime::fromString(timeText, QStringLiteral("h:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("h:mm"));
    if (!time.isValid())
        return false;
    value = EncodeDateTime(DateTimeToQDate(date), time);
    return true;
}

} // namespace

// Walks the format in runs of one letter, regardless of case; the run's length picks the form. For
// 5 March 2024, "d/m/yy" gives 5, 3 and 24 and "dd/mm/yyyy" gives 05, 03 and 2024, with the Czech
// date separator between them.
QString FormatDateByDisplayFormat(const QString& format, TDateTime value)
{
    const QDate d = DateTimeToQDate(value);
    const QTime t = DateTimeToQTime(value);
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied as it is, without its quotes. When the closing quote is
            // missing, the rest of the format counts as quoted and the loop ends.
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == lower)
            ++n;
        switch (lower.unicode()) {
        case 'd':
            out += n >= 2 ? TwoDigits(d.day()) : QString::number(d.day());
            break;
        case 'm':
            // After an hour, m or mm means minutes: "hh:mm" at 10:05 gives 10 and 05. The flag
            // outlives the separators between them and is cleared by the minutes, so a later mm is
            // the month again.
            if (afterHour && n <= 2) {
                out += n == 2 ? TwoDigits(t.minute()) : QString::number(t.minute());
                afterHour = false;
            } else if (n >= 4) {
                out += CzechLocale::LongMonthNames().at(d.month() - 1);
            } else if (n == 3) {
                out += CzechLocale::LongMonthNames().at(d.month() - 1).left(3);
            } else {
                out += n == 2 ? TwoDigits(d.month()) : QString::number(d.month());
            }
            break;
        case 'y':
            out += n <= 2 ? TwoDigits(d.year() % 100) : QString::number(d.year());
            break;
        case 'h':
            out += n >= 2 ? TwoDigits(t.hour()) : QString::number(t.hour());
            afterHour = true;
            break;
        case 'n':
            out += n >= 2 ? TwoDigits(t.minute()) : QString::number(t.minute());
            break;
        case 's':
            out += n >= 2 ? TwoDigits(t.second()) : QString::number(t.second());
            break;
        case '/':
            out += QString(n, CzechLocale::DateSeparator);
            break;
        case ':':
            out += QString(n, CzechLocale::TimeSeparator);
            break;
        default:
            out += format.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

// Brings typed number text to one form for IsFloatText. With a comma as the decimal separator, "1
// 234.5" becomes "1234,5". Full stop and comma both turn into the separator, so "1.234,5" ends
// with two of them and is refused as a number.
QString NormalizeNumberText(const QString& text)
{
    const QChar decimal = CzechLocale::DecimalSeparator;
    // The program's thousand separator is a blank (the no-break space of the
    // Czech locale); plain blanks inside are taken as separators too.
    QString t = text.trimmed();
    t.remove(QChar(0xA0));
    t.remove(QChar(0x202F));
    t.remove(QLatin1Char(' '));
    if (decimal != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), decimal);
    if (decimal != QLatin1Char(','))
        t.replace(QLatin1Char(','), decimal);
    // Empty text and a lone minus are completed to numbers, so that IsValidChar accepts a minus
    // typed as the first character. Callers that must tell empty from zero have to test the text
    // themselves, as DisplayText does.
    if (t.isEmpty())
        return QStringLiteral("0");
    if (t == QLatin1String("-"))
        return QStringLiteral("-0");
    return t;
}

bool IsFloatText(const QString& text)
{
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            c != QLatin1Char('E') && c != QLatin1Char('e') && c != CzechLocale::DecimalSeparator)
            return false;
    bool ok = false;
    QString t = text;
    t.replace(CzechLocale::DecimalSeparator, QLatin1Char('.'));
    QLocale::c().toDouble(t, &ok);
    return ok;
}

// --- the plain edit ------------------------------------------------------------------------------

TFEdit::TFEdit(QWidget* parent) : TFFramedEdit(parent)
{
    SetCtl3D(false);
    // Connected first: the own reaction runs before the owner's OnChange.
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void TFEdit::SetEditValueType(TEditValueType type)
{
    valueType_ = type;
    // Only an empty format or the other type's default is replaced; a format the owner chose
    // stays. Switching from float to date turns ",0.00" into "dd/mm/yyyy", but "0.000" is kept.
    if (type == TEditValueType::evtFloat &&
        (displayFormat_.isEmpty() || displayFormat_ == QLatin1String("dd/mm/yyyy")))
        displayFormat_ = QStringLiteral(",0.00");
    else if (type == TEditValueType::evtDate &&
             (displayFormat_.isEmpty() || displayFormat_ == QLatin1String(",0.00")))
        displayFormat_ = QStringLiteral("dd/mm/yyyy");
    ApplyColors();
    update();
}

void TFEdit::SetDisplayFormat(const QString& format)
{
    displayFormat_ = format;
    update();
}

void TFEdit::SetDecimalPlaces(int places)
{
    decimalPlaces_ = places;
    update();
}

void TFEdit::SetNegNumberColor(TColor color)
{
    negNumberColor_ = color;
    ApplyColors();
    update();
}

// Gives 0 for text that is no number as well as for a real zero.
double TFEdit::FloatValue() const
{
    QString t = NormalizeNumberText(text());
    if (!IsFloatText(t))
        return 0;
    t.replace(CzechLocale::DecimalSeparator, QLatin1Char('.'));
    return QLocale::c().toDouble(t);
}

bool TFEdit::IsDateText() const
{
    const QString t = text().trimmed();
    TDateTime v = 0;
    return !t.isEmpty() && t != QLatin1String("---") && ParseDateTime(t, v);
}

// The result 0 covers empty text, "---" and text that does not parse; IsDateText tells these from
// a date.
TDateTime TFEdit::DateValue() const
{
    TDateTime v = 0;
    const QString t = text().trimmed();
    if (t.isEmpty() || t == QLatin1String("---") || !ParseDateTime(t, v))
        return 0;
    return v;
}

QString TFEdit::DisplayText() const
{
    switch (valueType_) {
    case TEditValueType::evtFloat:
        // Empty text normalizes to "0" and would be shown as a zero, so it is kept out by the
        // second test. Text that does not parse is shown as typed.
        if (IsFloatText(NormalizeNumberText(text())) && !text().trimmed().isEmpty())
            return db::FormatNumber(FloatValue(), displayFormat_);
        return text();
    case TEditValueType::evtDate:
        if (!displayFormat_.isEmpty() && IsDateText())
            return FormatDateByDisplayFormat(displayFormat_, DateValue());
        return text();
    default:
        return text();
    }
}

bool TFEdit::IsValidChar(QChar ch) const
{
    if (valueType_ != TEditValueType::evtFloat)
        return true;
    // The text typing ch would give: ch replacing the selection, at the caret.
    QString t = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    t.replace(start, length, ch);
    t = NormalizeNumberText(t);
    const qsizetype sep = t.indexOf(CzechLocale::DecimalSeparator);
    if (sep >= 0) {
        qsizetype end = t.size();
        for (qsizetype i = sep + 1; i < t.size(); ++i)
            if (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e')) {
                end = i;
                break;
            }
        // Counts the digits between the separator and the exponent or the end. With two places and
        // a comma, "1,234" has 5 - 1 - 1 = 3 and is refused, while "1,23E5" has 4 - 1 - 1 = 2 and
        // passes.
        if (end - sep - 1 > decimalPlaces_)
            return false;
    }
    return IsFloatText(t);
}

void TFEdit::DoDefaultValue()
{
    if (OnDefaultValue)
        OnDefaultValue();
}

QColor TFEdit::UnframedTextColor() const
{
    // A lone minus reads as negative zero, which is not below 0, so the colour changes only once a
    // digit other than zero follows.
    if (valueType_ == TEditValueType::evtFloat && FloatValue() < 0)
        return ToQColor(negNumberColor_, palette());
    return UnframedFontColor();
}

void TFEdit::FontColorChanged(const QColor& color)
{
    TFFramedEdit::FontColorChanged(color);
}

void TFEdit::Entering()
{
    if (!defaultAsked_ && text().isEmpty()) {
        // The default is asked for at most once, on the first entry, and only if the text is empty
        // then. The flag is set before the handler runs, so an entry caused by the handler does
        // not ask again.
        defaultAsked_ = true;
        RunControlAction([&] { DoDefaultValue(); });
    }
    defaultAsked_ = true;
}

void TFEdit::FrameChanged(bool on)
{
    // The frame going off starts the editing, so the text is kept as it was; the frame coming on
    // ends it, and the text is tidied below.
    if (!on) {
        textBeforeEditing_ = text();
        return;
    }
    const QString t = text();
    if (t == QLatin1String("-")) {
        setText(QStringLiteral("---"));
        return;
    }
    if (valueType_ != TEditValueType::evtDate || t.trimmed().isEmpty() || t == QLatin1String("---"))
        return;
    try {
        const TDateTime v = CompleteDateText(t, Today());
        // A result of 0 counts as no date: it beeps and leaves the text, as the exception below
        // does.
        if (v == 0) {
            sys::MessageBeep();
            return;
        }
        const QString shown = DateToStr(v);
        // setText clears the undo history and moves the cursor, so a date already in its final
        // form is not set again.
        if (shown != t)
            setText(shown);
    } catch (const EUtilsError&) {
        sys::MessageBeep(); // a text that is no date stays as it is
    }
}

void TFEdit::TextChanged()
{
    // The colour can depend on the value's sign, so it is worked out anew at each change while
    // unframed. OnSysChange also runs for texts set by the program, since textChanged does not
    // tell them from typing.
    if (!Frame())
        ApplyColors();
    if (OnSysChange)
        OnSysChange();
}

void TFEdit::TypedKey(QKeyEvent* e)
{
    const QString text = e->text();
    const QString decimal(CzechLocale::DecimalSeparator);
    // The test against decimal ends the recursion: the converted key carries the separator itself
    // and falls through to the check below.
    if (valueType_ == TEditValueType::evtFloat && text != decimal &&
        (text == QLatin1String(",") || text == QLatin1String("."))) {
        // Both the comma and the full stop type the decimal separator.
        QKeyEvent converted(e->type(), e->key(), e->modifiers(), decimal, e->isAutoRepeat(), ushort(e->count()));
        TypedKey(&converted);
        // Qt looks at the original event to decide whether the parent gets the key, so the copy's
        // answer has to be carried back.
        e->setAccepted(converted.isAccepted());
        return;
    }
    // Only printable characters are checked. Backspace, Enter and Ctrl combinations go straight to
    // QLineEdit, as their text is empty, a control character or not meant as input.
    if (!text.isEmpty() && text.at(0) >= QLatin1Char(' ') && !(e->modifiers() & Qt::ControlModifier)) {
        // A framed edit is replaced by what is typed: the check sees that.
        if (Frame())
            LeaveFrameSelectAll();
        if (!IsValidChar(text.at(0))) {
            if (BeepOnError)
                sys::MessageBeep();
            // Accepted although refused, so that the character does not travel on to the parent
            // widget.
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TFEdit::changeEvent(QEvent* e)
{
    // hasFrame() is the border Qt draws around a line edit, not the Frame() state used elsewhere
    // here.
    if (e->type() == QEvent::FontChange && !hasFrame())
        setTextMargins(1, 0, 1, 0);
    TFFramedEdit::changeEvent(e);
}

// --- the plain check box ---------------------------------------------------------------------

TFCheckBox::TFCheckBox(QWidget* parent) : QCheckBox(parent) {}

// Qt calls this for a click or the space key but not for setChecked, so OnSysChange reports the
// user's changes only. While the handler runs, clicked_ still has its earlier value.
void TFCheckBox::nextCheckState()
{
    QCheckBox::nextCheckState();
    if (OnSysChange)
        OnSysChange();
    clicked_ = true;
}

void TFCheckBox::DoDefaultValue()
{
    if (OnDefaultValue)
        OnDefaultValue();
}

void TFCheckBox::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    // A closing popup or the window becoming active again is no new entry: the state noted at the
    // real entry must survive it.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Noted before the default handler runs, so a default that checks the box differs from the
    // state on entry. Unlike the edit, the box asks for its default at each entry.
    stateOnEntry_ = isChecked();
    clicked_ = false;
    RunControlAction([&] { DoDefaultValue(); });
}

void TFCheckBox::mousePressEvent(QMouseEvent* e)
{
    // The focus is taken before the press is handled, so the entry state is noted, and clicked_
    // cleared, before the click toggles the box.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    QCheckBox::mousePressEvent(e);
}

} // namespace orbela::lib
