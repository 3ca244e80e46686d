#include "platform/report/RpPage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace orbela::report {

int TRpImagePool::Add(const QByteArray& encoded)
{
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i] == encoded)
            return int(i);
    images_.push_back(encoded);
    return int(images_.size()) - 1;
}

const QByteArray& TRpImagePool::Get(int id) const
{
    static const QByteArray none;
    return id >= 0 && id < int(images_.size()) ? images_[size_t(id)] : none;
}

namespace {

const char* const kItemKinds[] = {"text", "line", "rect", "roundRect", "image", "bitmap"};

// Item fields in a fixed order: a page record is one array of arrays.
enum Field {
    fKind, fX, fY, fW, fH, fBand, fInstance, fElement, fText, fValue, fFamily, fSize, fStyle, fColor, fAlign,
    fLineHeight, fPen, fPenColor, fFilled, fBrush, fRadius, fImage, fKeep, fBitsW, fBitsH, fBits, fCount
};

QCborValue VariantToCbor(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return QCborValue(v.toLongLong());
    case QMetaType::Double: return QCborValue(v.toDouble());
    case QMetaType::Bool: return QCborValue(v.toBool());
    case QMetaType::QDate: return QCborValue(QCborKnownTags::DateTimeString, v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime: return QCborValue(v.toDateTime());
    default: return QCborValue();
    }
}

QVariant CborToVariant(const QCborValue& c)
{
    if (c.isInteger()) return QVariant(c.toInteger());
    if (c.isDouble()) return QVariant(c.toDouble());
    if (c.isBool()) return QVariant(c.toBool());
    if (c.isDateTime()) return QVariant(c.toDateTime());
    if (c.isTag() && c.tag() == QCborTag(QCborKnownTags::DateTimeString))
        return QVariant(QDate::fromString(c.taggedValue().toString(), Qt::ISODate));
    return QVariant();
}

} // namespace

QString TRpPage::Dump() const
{
    QString r;
    for (const TRpItem& i : Items) {
        r += QStringLiteral("%1 %2#%3 %4 %5 %6,%7 %8x%9")
                 .arg(Number)
                 .arg(RpBandKindName(i.Band))
                 .arg(i.Instance)
                 .arg(i.Element.isEmpty() ? QStringLiteral("-") : i.Element)
                 .arg(QLatin1String(kItemKinds[int(i.Kind)]))
                 .arg(RpLengthText(i.X), RpLengthText(i.Y), RpLengthText(i.W), RpLengthText(i.H));
        if (i.Kind == TRpItemKind::Text)
            r += QLatin1Char(' ') + QString(i.Text).replace(QLatin1Char('\n'), QLatin1Char('|'));
        r += QLatin1Char('\n');
    }
    return r;
}

QString RpDump(const std::vector<TRpPage>& pages)
{
    QString r;
    for (const TRpPage& p : pages)
        r += p.Dump();
    return r;
}

QByteArray TRpPage::ToCbor() const
{
    QCborArray items;
    for (const TRpItem& i : Items) {
        QCborArray a;
        a << int(i.Kind) << i.X << i.Y << i.W << i.H << int(i.Band) << i.Instance << i.Element << i.Text
          << VariantToCbor(i.Value) << i.Font.Family << i.Font.Size
          << ((i.Font.Bold ? 1 : 0) | (i.Font.Italic ? 2 : 0) | (i.Font.Underline ? 4 : 0)) << qint64(i.Font.Color)
          << int(i.Alignment) << i.LineHeight << i.PenWidth << qint64(i.PenColor) << i.Filled << qint64(i.BrushColor)
          << i.Radius << i.ImageId << i.KeepAspect << i.BitsWidth << i.BitsHeight << i.Bits;
        items.append(a);
    }
    QCborArray page;
    page << Number << Width << Height << items;
    return page.toCborValue().toCbor();
}

TRpPage TRpPage::FromCbor(const QByteArray& data)
{
    const auto bad = [] { return ERpError(QStringLiteral("Poškozený záznam stránky sestavy")); };
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(data, &err);
    if (err.error != QCborError::NoError || !v.isArray())
        throw bad();
    const QCborArray page = v.toArray();
    if (page.size() != 4 || !page[0].isInteger() || !page[1].isInteger() || !page[2].isInteger() || !page[3].isArray())
        throw bad();
    TRpPage p;
    p.Number = int(page[0].toInteger());
    p.Width = TRpLength(page[1].toInteger());
    p.Height = TRpLength(page[2].toInteger());
    for (const QCborValue& iv : page[3].toArray()) {
        const QCborArray a = iv.toArray();
        if (a.size() != fCount)
            throw bad();
        const auto in = [&](int f, qint64 lo, qint64 hi) {
            if (!a[f].isInteger() || a[f].toInteger() < lo || a[f].toInteger() > hi)
                throw bad();
            return a[f].toInteger();
        };
        TRpItem i;
        i.Kind = TRpItemKind(in(fKind, 0, int(TRpItemKind::Bitmap)));
        i.X = TRpLength(in(fX, -10 * kRpMaxLength, 10 * kRpMaxLength));
        i.Y = TRpLength(in(fY, -10 * kRpMaxLength, 10 * kRpMaxLength));
        i.W = TRpLength(in(fW, -10 * kRpMaxLength, 10 * kRpMaxLength));
        i.H = TRpLength(in(fH, -10 * kRpMaxLength, 10 * kRpMaxLength));
        i.Band = TRpBandKind(in(fBand, 0, int(TRpBandKind::PageFooter)));
        i.Instance = int(in(fInstance, 0, INT32_MAX));
        i.Element = a[fElement].toString();
        i.Text = a[fText].toString();
        i.Value = CborToVariant(a[fValue]);
        i.Font.Family = a[fFamily].toString();
        i.Font.Size = a[fSize].toDouble();
        const qint64 style = in(fStyle, 0, 7);
        i.Font.Bold = style & 1;
        i.Font.Italic = style & 2;
        i.Font.Underline = style & 4;
        i.Font.Color = TRpColor(in(fColor, 0, 0xFFFFFFFFll));
        i.Alignment = TRpAlignment(in(fAlign, 0, 2));
        i.LineHeight = TRpLength(in(fLineHeight, 0, 10 * kRpMaxLength));
        i.PenWidth = TRpLength(in(fPen, 0, kRpMaxLength));
        i.PenColor = TRpColor(in(fPenColor, 0, 0xFFFFFFFFll));
        i.Filled = a[fFilled].toBool();
        i.BrushColor = TRpColor(in(fBrush, 0, 0xFFFFFFFFll));
        i.Radius = TRpLength(in(fRadius, 0, kRpMaxLength));
        i.ImageId = int(in(fImage, -1, INT32_MAX));
        i.KeepAspect = a[fKeep].toBool();
        i.BitsWidth = int(in(fBitsW, 0, 100000));
        i.BitsHeight = int(in(fBitsH, 0, 100000));
        i.Bits = a[fBits].toByteArray();
        if (i.Kind == TRpItemKind::Bitmap && i.Bits.size() < qint64((i.BitsWidth + 7) / 8) * i.BitsHeight)
            throw bad();
        p.Items.push_back(std::move(i));
    }
    return p;
}

} // namespace orbela::report
