#include "platform/db/Field.h"

#include "platform/db/DataSet.h"

#include <QLocale>
#include <cmath>

namespace orbela::db {

namespace {

const QString kDateFmt = QStringLiteral("yyyy-MM-dd");
const QString kTimeFmt = QStringLiteral("HH:mm:ss.zzz");
const QString kStampFmt = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString FormatNumber(double v, const QString& fmt)
{
    // "0.00", "#,##0.00", "0": decimals after the point, grouping with a comma.
    int dot = fmt.indexOf(QLatin1Char('.'));
    int decimals = dot < 0 ? 0 : int(fmt.size() - dot - 1);
    QLocale cz(QLocale::Czech, QLocale::CzechRepublic);
    if (!fmt.contains(QLatin1Char(',')))
        cz.setNumberOptions(QLocale::OmitGroupSeparator);
    return cz.toString(v, 'f', decimals);
}

} // namespace

TField::TField(TDataSet& dataSet, const QString& name, TFieldType type, int size, TFieldKind kind)
    : dataSet_(dataSet), name_(name), type_(type), size_(size), kind_(kind)
{
    switch (type) {
    case TFieldType::ftFloat: case TFieldType::ftInteger: case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc:
        Alignment = Qt::AlignRight;
        break;
    default:
        break;
    }
}

int TField::DisplayWidth() const
{
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (type_) {
    case TFieldType::ftString: return size_ > 0 ? size_ : 20;
    case TFieldType::ftMemo: return 10;
    case TFieldType::ftBoolean: return 5;
    case TFieldType::ftDate: return 10;
    case TFieldType::ftTime: return 8;
    case TFieldType::ftDateTime: return 19;
    case TFieldType::ftSmallint: return 6;
    default: return 10;
    }
}

QVariant TField::ToStored(TFieldType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return IsTextType(type) ? QVariant(QString()) : QVariant();
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return v.toString();
    case TFieldType::ftFloat: {
        bool ok = false;
        double d = v.typeId() == QMetaType::QString ? QLocale::c().toDouble(v.toString().trimmed(), &ok) : v.toDouble(&ok);
        if (!ok && v.typeId() == QMetaType::QString)
            d = QLocale(QLocale::Czech).toDouble(v.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            throw EDatabaseError(QStringLiteral("„%1“ není platné číslo.").arg(v.toString()));
        return d;
    }
    case TFieldType::ftInteger: case TFieldType::ftSmallint: case TFieldType::ftAutoInc: {
        bool ok = false;
        qint64 i = v.typeId() == QMetaType::Double ? qint64(std::llround(v.toDouble())) : v.toLongLong(&ok);
        if (v.typeId() == QMetaType::Double)
            ok = std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 9.2e18;
        if (!ok)
            throw EDatabaseError(QStringLiteral("„%1“ není platné celé číslo.").arg(v.toString()));
        if (type == TFieldType::ftSmallint && (i < -32768 || i > 32767))
            throw EDatabaseError(QStringLiteral("Hodnota %1 je mimo rozsah krátkého celého čísla.").arg(i));
        return i;
    }
    case TFieldType::ftBoolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return qint64(s == QLatin1String("true") || s == QLatin1String("ano") || s == QLatin1String("1") ||
                          s == QLatin1String("a") || s == QLatin1String("t") || s == QLatin1String("y"));
        }
        return qint64(v.toBool() ? 1 : 0);
    case TFieldType::ftDate: {
        QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString(), kDateFmt) : v.toDate();
        if (!d.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platné datum.").arg(v.toString()));
        return d.toString(kDateFmt);
    }
    case TFieldType::ftTime: {
        QTime t = v.typeId() == QMetaType::QString ? QTime::fromString(v.toString(), kTimeFmt) : v.toTime();
        if (!t.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platný čas.").arg(v.toString()));
        return t.toString(kTimeFmt);
    }
    case TFieldType::ftDateTime: {
        QDateTime t;
        if (v.typeId() == QMetaType::QString)
            t = QDateTime::fromString(v.toString(), kStampFmt);
        else if (v.typeId() == QMetaType::QDate)
            t = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
        else
            t = v.toDateTime();
        if (!t.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platný časový údaj.").arg(v.toString()));
        return t.toString(kStampFmt);
    }
    case TFieldType::ftUnknown:
        break;
    }
    return v;
}

QVariant TField::FromStored(TFieldType type, const QVariant& s)
{
    if (!s.isValid() || s.isNull())
        return QVariant();
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        QString t = s.toString();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case TFieldType::ftFloat: return s.toDouble();
    case TFieldType::ftInteger: case TFieldType::ftAutoInc: return s.toLongLong();
    case TFieldType::ftSmallint: return int(s.toLongLong());
    case TFieldType::ftBoolean: return s.toLongLong() != 0;
    case TFieldType::ftDate: return QDate::fromString(s.toString(), kDateFmt);
    case TFieldType::ftTime: return QTime::fromString(s.toString(), kTimeFmt);
    case TFieldType::ftDateTime: {
        // Stamps are wall-clock values: read as UTC so no zone or DST rule moves them.
        QDateTime t = QDateTime::fromString(s.toString(), kStampFmt);
        t.setTimeSpec(Qt::UTC);
        return t;
    }
    case TFieldType::ftUnknown: break;
    }
    return s;
}

QVariant TField::Value() const
{
    return FromStored(type_, dataSet_.StoredValue(index_));
}

void TField::SetValue(const QVariant& v)
{
    dataSet_.SetStoredValue(*this, ToStored(type_, v));
}

bool TField::IsNull() const { return Value().isNull(); }

void TField::FocusControl() { dataSet_.FocusControl(*this); }

QString TField::AsString() const
{
    if (IsTextType(type_))
        return dataSet_.StoredValue(index_).toString(); // the stored text is the value
    const QVariant v = Value();
    if (v.isNull())
        return {};
    switch (type_) {
    case TFieldType::ftFloat: return QString::number(v.toDouble(), 'g', 15);
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate: return v.toDate().toString(QStringLiteral("d.M.yyyy"));
    case TFieldType::ftTime: return v.toTime().toString(QStringLiteral("H:mm:ss"));
    case TFieldType::ftDateTime: return v.toDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"));
    default: return v.toString();
    }
}

void TField::SetAsString(const QString& s)
{
    switch (type_) {
    case TFieldType::ftDate: {
        if (s.trimmed().isEmpty()) { Clear(); return; }
        QDate d = QDate::fromString(s.trimmed(), QStringLiteral("d.M.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s.trimmed(), kDateFmt);
        if (!d.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platné datum.").arg(s));
        SetValue(d);
        return;
    }
    case TFieldType::ftDateTime: {
        if (s.trimmed().isEmpty()) { Clear(); return; }
        QDateTime t = QDateTime::fromString(s.trimmed(), QStringLiteral("d.M.yyyy H:mm:ss"));
        if (!t.isValid())
            t = QDateTime::fromString(s.trimmed(), QStringLiteral("d.M.yyyy"));
        if (!t.isValid())
            t = QDateTime::fromString(s.trimmed(), kStampFmt);
        if (!t.isValid())
            throw EDatabaseError(QStringLiteral("„%1“ není platný časový údaj.").arg(s));
        t.setTimeSpec(Qt::UTC);
        SetValue(t);
        return;
    }
    case TFieldType::ftFloat: case TFieldType::ftInteger: case TFieldType::ftSmallint:
        if (s.trimmed().isEmpty()) { Clear(); return; }
        SetValue(s.trimmed());
        return;
    default:
        SetValue(s);
    }
}

qint64 TField::AsInteger() const
{
    switch (type_) {
    case TFieldType::ftInteger: case TFieldType::ftSmallint: case TFieldType::ftAutoInc:
    case TFieldType::ftBoolean:
        return dataSet_.StoredValue(index_).toLongLong(); // null reads 0
    default:
        break;
    }
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (type_ == TFieldType::ftFloat)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double TField::AsFloat() const
{
    if (type_ == TFieldType::ftFloat || type_ == TFieldType::ftInteger || type_ == TFieldType::ftSmallint)
        return dataSet_.StoredValue(index_).toDouble(); // null reads 0
    const QVariant v = Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (type_ == TFieldType::ftString || type_ == TFieldType::ftMemo)
        return ToStored(TFieldType::ftBoolean, v).toLongLong() != 0;
    return v.toBool();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (type_ == TFieldType::ftDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    if (type_ == TFieldType::ftTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    return v.toDateTime();
}

void TField::SetAsDateTime(const QDateTime& v)
{
    if (type_ == TFieldType::ftDate)
        SetValue(v.isValid() ? QVariant(v.date()) : QVariant());
    else if (type_ == TFieldType::ftTime)
        SetValue(v.isValid() ? QVariant(v.time()) : QVariant());
    else
        SetValue(v.isValid() ? QVariant(v) : QVariant());
}

QString TField::FormatValue(bool display) const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    const QString& fmt = display ? DisplayFormat : (EditFormat.isEmpty() ? QString() : EditFormat);
    switch (type_) {
    case TFieldType::ftFloat:
        if (!fmt.isEmpty())
            return FormatNumber(v.toDouble(), fmt);
        return QLocale(QLocale::Czech).toString(v.toDouble(), 'g', 15).remove(QChar(0xA0));
    case TFieldType::ftDate:
        return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("d.M.yyyy") : fmt);
    case TFieldType::ftDateTime:
        return v.toDateTime().toString(fmt.isEmpty() ? QStringLiteral("d.M.yyyy H:mm:ss") : fmt);
    default:
        return AsString();
    }
}

QString TField::DisplayText() const
{
    QString t = FormatValue(true);
    if (OnGetText) {
        QString custom = t;
        OnGetText(const_cast<TField&>(*this), custom, true);
        return custom;
    }
    return t;
}

QString TField::Text() const
{
    QString t = FormatValue(false);
    if (OnGetText) {
        QString custom = t;
        OnGetText(const_cast<TField&>(*this), custom, false);
        return custom;
    }
    return t;
}

void TField::SetText(const QString& text)
{
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

} // namespace orbela::db
