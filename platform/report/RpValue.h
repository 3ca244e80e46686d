#pragma once
// A value of a report expression: empty, int64, double, text, bool, date-time or an
// error with its text (an error prints its text in the element).

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace orbela::report {

class TRpValue {
public:
    enum class Type { Empty, Int, Double, Text, Bool, DateTime, Error };
    // What a date-time value holds: a day, a time of day, or both.
    enum class Moment { Date, Time, Both };

    TRpValue() = default;
    static TRpValue Int(qint64 v) { TRpValue r(Type::Int); r.i_ = v; return r; }
    static TRpValue Double(double v) { TRpValue r(Type::Double); r.d_ = v; return r; }
    static TRpValue Text(const QString& v) { TRpValue r(Type::Text); r.s_ = v; return r; }
    static TRpValue Bool(bool v) { TRpValue r(Type::Bool); r.i_ = v ? 1 : 0; return r; }
    static TRpValue DateTime(const QDateTime& v, Moment m = Moment::Both)
    {
        TRpValue r(Type::DateTime);
        r.dt_ = v;
        r.moment_ = m;
        return r;
    }
    static TRpValue Error(const QString& text) { TRpValue r(Type::Error); r.s_ = text; return r; }
    // null -> empty; texts, numbers, Booleans, dates, times and timestamps by their type.
    static TRpValue FromVariant(const QVariant& v);

    Type GetType() const { return type_; }
    bool IsEmpty() const { return type_ == Type::Empty; }
    bool IsError() const { return type_ == Type::Error; }
    bool IsNumber() const { return type_ == Type::Int || type_ == Type::Double || type_ == Type::Bool; }
    qint64 AsInt() const { return type_ == Type::Double ? qint64(d_) : i_; }
    double AsDouble() const { return type_ == Type::Double ? d_ : double(i_); }
    bool AsBool() const { return i_ != 0; }
    const QString& AsText() const { return s_; }   // text, or an error's message
    const QDateTime& AsDateTime() const { return dt_; }
    Moment GetMoment() const { return moment_; }

    // The printed text: numbers with a decimal comma, dates d.M.yyyy, times H:mm:ss,
    // Booleans "Ano"/"Ne", an error its message.
    QString DisplayText() const;
    // Through a mask: numbers by the program's number format ("#,##0.00"), dates
    // and times by a Qt date format; other values as DisplayText.
    QString Formatted(const QString& mask) const;
    // The number or date behind a printed text (null for texts and empties).
    QVariant ToVariant() const;
    // FromVariant(v).ToVariant() and whether FromVariant(v) is a number, without the
    // value made in between (a text is not even read).
    static QVariant ItemVariant(const QVariant& v, bool& number);

    bool operator==(const TRpValue& o) const;

private:
    explicit TRpValue(Type t) : type_(t) {}
    Type type_ = Type::Empty;
    qint64 i_ = 0;
    double d_ = 0;
    QString s_;
    QDateTime dt_;
    Moment moment_ = Moment::Both;
};

} // namespace orbela::report
