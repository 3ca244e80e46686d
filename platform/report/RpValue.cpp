/*
 * Converts report values from and to QVariant, turns them into printed text and compares them.
 * FromVariant picks the type and, for date-times, the moment, and the other methods branch on
 * these two to know which field holds the value. Whole numbers and Booleans share one integer
 * field, while texts and error messages share one string. ItemVariant repeats the case list of
 * FromVariant, so the two have to change together.
 */
#include "platform/report/RpValue.h"

#include "platform/db/Field.h"

#include <cmath>
#include <cstdlib>

namespace orbela::report {

// An empty text becomes an empty value here, just like a null, so a Text value from this method
// has at least one character.
TRpValue TRpValue::FromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return TRpValue();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Int(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Double(v.toDouble());
    case QMetaType::QDate:
        // UTC: a day needs no time-zone work.
        return DateTime(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC), Moment::Date);
    case QMetaType::QTime:
        // A time needs some day to sit on, and Moment::Time marks that day as meaningless:
        // DisplayText and operator== then look at the time alone.
        return DateTime(QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC), Moment::Time);
    case QMetaType::QDateTime:
        return DateTime(v.toDateTime(), Moment::Both);
    case QMetaType::QString: { // the text itself, shared
        const QString& s = *static_cast<const QString*>(v.constData());
        return s.isEmpty() ? TRpValue() : Text(s);
    }
    default: {
        const QString s = v.toString();
        return s.isEmpty() ? TRpValue() : Text(s);
    }
    }
}

namespace {
QString NumberText(double d)
{
    if (!std::isfinite(d))
        return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0,3". From 1e15 up the
    // text turns to exponent form, "1e+15".
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}
} // namespace

QString TRpValue::DisplayText() const
{
    switch (type_) {
    case Type::Empty:
        return QString();
    case Type::Int:
        return QString::number(i_);
    case Type::Double:
        return NumberText(d_);
    case Type::Text:
    case Type::Error:
        return s_;
    case Type::Bool:
        return i_ ? QStringLiteral("Ano") : QStringLiteral("Ne");
    case Type::DateTime:
        switch (moment_) {
        case Moment::Date: return dt_.date().toString(QStringLiteral("d.M.yyyy"));
        case Moment::Time: return dt_.time().toString(QStringLiteral("H:mm:ss"));
        case Moment::Both: return dt_.toString(QStringLiteral("d.M.yyyy H:mm:ss"));
        }
    }
    return QString();
}

QString TRpValue::Formatted(const QString& mask) const
{
    if (mask.isEmpty())
        return DisplayText();
    // IsNumber counts Booleans as numbers, so they are excluded here and print "Ano" or "Ne" even
    // under a number mask.
    if (IsNumber() && type_ != Type::Bool)
        return db::FormatNumber(AsDouble(), mask);
    if (type_ == Type::DateTime)
        return dt_.toString(mask);
    return DisplayText();
}

QVariant TRpValue::ToVariant() const
{
    switch (type_) {
    case Type::Int: return QVariant(i_);
    case Type::Double: return QVariant(d_);
    case Type::Bool: return QVariant(i_ != 0);
    case Type::DateTime:
        // Only a plain day comes back as a QDate. A time of day comes back as a full QDateTime,
        // with the day it was given in FromVariant.
        return moment_ == Moment::Date ? QVariant(dt_.date()) : QVariant(dt_);
    default: return QVariant();
    }
}

// The number flag is true for Booleans too, as in IsNumber. A type added to FromVariant needs its
// case here, or it falls to the default and loses its value.
QVariant TRpValue::ItemVariant(const QVariant& v, bool& number)
{
    number = false;
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        number = true;
        return QVariant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        number = true;
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        number = true;
        return QVariant(v.toDouble());
    case QMetaType::QDate: {
        // A day of the last and next ninety thousand years comes back as it is; one
        // beyond what a timestamp holds goes the long way.
        const QDate d = v.toDate();
        if (d.isValid() && std::abs(d.toJulianDay() - 2440588) < 33000000)
            return QVariant(d);
        return FromVariant(v).ToVariant();
    }
    case QMetaType::QTime:
    case QMetaType::QDateTime: return FromVariant(v).ToVariant();
    default: return QVariant();   // a text keeps no value
    }
}

bool TRpValue::operator==(const TRpValue& o) const
{
    // No conversion between types takes place: Int 1 and Double 1.0 differ.
    if (type_ != o.type_)
        return false;
    switch (type_) {
    case Type::Empty: return true;
    case Type::Int:
    case Type::Bool: return i_ == o.i_;
    // NaN never equals itself under ==, so two NaN values are matched explicitly; otherwise a
    // value would differ from its own copy.
    case Type::Double: return d_ == o.d_ || (std::isnan(d_) && std::isnan(o.d_));
    case Type::Text:
    case Type::Error: return s_ == o.s_;
    case Type::DateTime:
        if (moment_ != o.moment_)
            return false;
        if (moment_ == Moment::Date)
            return dt_.date() == o.dt_.date();
        if (moment_ == Moment::Time)
            return dt_.time() == o.dt_.time();
        return dt_ == o.dt_;
    }
    return false;
}

} // namespace orbela::report
