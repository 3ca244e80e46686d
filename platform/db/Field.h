#pragma once
// TField: one column of a dataset's current record (data fields), or a value the
// program computes for it (calculated and lookup fields).
//
// Values are QVariant: null, QString, double, qint64, bool, QDate, QTime or QDateTime
// by the field type. An empty text reads as null (IsNull); numbers and timestamps
// round-trip exactly (milliseconds are kept, no time zone is applied).

#include "platform/db/FieldTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace orbela::db {

class TDataSet;
class TField;

// A number written by a display format: "0.00", "#,##0.00", ",0.00" (the
// decimals after the point; a comma anywhere groups the thousands), in the
// program's Czech form (decimal comma, no-break space between thousands).
QString FormatNumber(double v, const QString& fmt);
// A number with up to 15 significant digits in the same Czech form, never
// grouped: how a number field without a format shows its value.
QString FormatPlainNumber(double v);

enum class TFieldKind { fkData, fkCalculated, fkLookup };

using TFieldNotifyEvent = std::function<void(TField&)>;
// Text for display (displayText = true) or for editing.
using TFieldGetTextEvent = std::function<void(TField&, QString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField&, const QString& text)>;

class TField {
public:
    TField(TDataSet& dataSet, const QString& name, TFieldType type, int size, TFieldKind kind);

    TDataSet& DataSet() const { return dataSet_; }
    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ != TFieldKind::fkData; }
    // A value may be written into it: a data field, not read-only, of a dataset
    // that can be modified.
    bool CanModify() const;
    int FieldNo() const { return index_ + 1; }   // 1-based position among the fields
    int Index() const { return index_; }
    int Size() const { return size_; }
    // A data field the dataset created by itself at Open (rather than one the
    // program defined with AddDataField). Both kinds keep their object, properties
    // and handlers over Close and Open; see TDataSet::AddDataField.
    bool AutoCreated() const { return autoCreated_; }

    // Presentation and behaviour properties.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const QString& v) { displayLabel_ = v; }
    int DisplayWidth() const;
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    QString DisplayFormat;   // numbers: "0.00", "#,##0.00"; dates: Qt format ("d.M.yyyy")
    QString EditFormat;
    QString EditMask;
    bool Visible = true;
    bool ReadOnly = false;
    int Tag = 0;
    bool Required = false;
    // A number kept at this many decimals (an amount of money at 2): a value
    // set into the field is rounded by its dataset's DoRoundValue step before
    // the field's validation sees it. -1 keeps what is set.
    int Decimals = -1;
    Qt::Alignment Alignment = Qt::AlignLeft;

    // Lookup fields: KeyFields of this dataset are looked up as LookupKeyFields in
    // LookupDataSet, giving LookupResultField.
    QString KeyFields;
    TDataSet* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    // Value access (the current record of the dataset).
    QVariant Value() const;
    void SetValue(const QVariant& v);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    void SetAsString(const QString& v);
    qint64 AsInteger() const;
    void SetAsInteger(qint64 v) { SetValue(QVariant(v)); }
    double AsFloat() const;
    void SetAsFloat(double v) { SetValue(QVariant(v)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { SetValue(QVariant(v)); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v);
    QDate AsDate() const { return AsDateTime().date(); }
    // The text shown in a grid or label (OnGetText, DisplayFormat) and the text of
    // an editor (OnGetText with displayText false, EditFormat); SetText goes through
    // OnSetText when assigned.
    // Asks the control that shows this field to take the focus (through the
    // data links of the dataset), so a rule can point the user at a field
    // without knowing any window.
    void FocusControl();

    QString DisplayText() const;
    // The display text of value, a value just read from this field by Value():
    // a report that needs both reads the record once.
    QString DisplayText(const QVariant& value) const;
    QString Text() const;
    void SetText(const QString& text);

    // Conversions between a value and its stored form (for the layer).
    static QVariant ToStored(TFieldType type, const QVariant& value);
    static QVariant FromStored(TFieldType type, const QVariant& stored);

private:
    friend class TDataSet;
    QString FormatValue(bool display) const;
    QString FormatValue(const QVariant& v, bool display) const;
    QString AsString(const QVariant& v) const;   // of a value not of a text type

    TDataSet& dataSet_;
    QString name_;
    TFieldType type_;
    int size_ = 0;
    TFieldKind kind_;
    int index_ = 0;
    bool autoCreated_ = false;
    QString displayLabel_;
    int displayWidth_ = 0;
};

} // namespace orbela::db
