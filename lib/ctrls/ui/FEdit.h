#pragma once
// The unbound controls of dialogs (program settings, report dates, the mask
// dialog): the plain edit TFEdit and the plain check box TFCheckBox. They
// follow the keyboard map of the data controls and the framed state of edits.
//
// The plain edit knows numbers and dates: the typed characters a number
// allows (the decimal comma, DecimalPlaces), the display text shown while it
// is not focused (DisplayFormat in the classic syntax: ",0.00" thousands and
// two decimals, "dd/mm/yyyy" a date with the date separator), negative numbers
// in NegNumberColor, and a date completed from a partly typed text when it is
// entered.

#include "lib/ctrls/ui/FFramedEdit.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/Colors.h"
#include "lib/utils/DateUtils.h"

#include <QCheckBox>
#include <functional>

namespace orbela::lib {

enum class TEditValueType { evtText, evtFloat, evtDate };

// A date and time written by a classic display format: d, dd, m, mm (minutes
// after h or hh), mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, "/" the date
// separator, ":" the time separator, quoted texts as they are. The letters are
// never handed to QDate::toString, where "mm" means minutes.
QString FormatDateByDisplayFormat(const QString& format, TDateTime value);

// The number text in the program's form: blanks trimmed, thousand separators
// removed, "." and "," become the decimal separator; empty gives "0", a lone
// "-" gives "-0".
QString NormalizeNumberText(const QString& text);
// Every character is "+", "-", a digit, "E", "e" or the decimal separator, and
// the text converts to a number.
bool IsFloatText(const QString& text);

class TFEdit : public TFFramedEdit {
    Q_OBJECT
public:
    explicit TFEdit(QWidget* parent = nullptr);

    TEditValueType EditValueType() const { return valueType_; }
    void SetEditValueType(TEditValueType type);
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format);
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int places);
    TColor NegNumberColor() const { return negNumberColor_; }
    void SetNegNumberColor(TColor color);
    bool BeepOnError = true;
    // The text shown while the edit is not focused (and while framed).
    QString DisplayText() const;

    // Fired on every change of the text, before textChanged's other receivers.
    std::function<void()> OnSysChange;
    // The suggested value (no dataset, no field): the first entry with an
    // empty text, and Shift+F4.
    std::function<void()> OnDefaultValue;

    double FloatValue() const;
    TDateTime DateValue() const;
    bool IsDateText() const;
    // The raw text.
    QString GetTextValue() const { return text(); }
    // Remembers a text; the owning form compares the text with it later.
    void SetSavedText(const QString& t) { savedText_ = t; }
    QString SavedText() const { return savedText_; }

    virtual bool IsValidChar(QChar ch) const;
    virtual void DoDefaultValue();

protected:
    QString OwnPaintText() const override { return DisplayText(); }
    bool PaintsItself() const override { return Frame() || !hasFocus(); }
    QColor UnframedTextColor() const override;
    void Entering() override;
    void FrameChanged(bool on) override;
    void FontColorChanged(const QColor& color) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void TextChanged();
    // A typed character: "," and "." become the decimal separator of a number
    // edit; a character the value type does not allow is dropped with a beep.
    void TypedKey(QKeyEvent* e);
    bool FramedKey(TKeyStroke& k);
    bool EditingKey(TKeyStroke& k);
    QString textBeforeEditing_; // the text when the framed state ended

    TEditValueType valueType_ = TEditValueType::evtText;
    QString displayFormat_;
    int decimalPlaces_ = 2;
    TColor negNumberColor_ = clRed;
    bool defaultAsked_ = false;
    QString savedText_;
};

class TFCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TFCheckBox(QWidget* parent = nullptr);

    // Fired on every click, before clicked's receivers.
    std::function<void()> OnSysChange;
    std::function<void()> OnDefaultValue;
    virtual void DoDefaultValue();
    bool StateOnEntry() const { return stateOnEntry_; }
    bool ClickedSinceEntry() const { return clicked_; }

protected:
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool TableKey(TKeyStroke& k);
    bool stateOnEntry_ = false;
    bool clicked_ = false;
};

} // namespace orbela::lib
