#include "platform/report/RpPage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// An item is an array: the fields every item has, then those of its kind.
constexpr int kCommon = 8;
int FieldCount(TRpItemKind k)
{
    switch (k) {
    case TRpItemKind::Text: return kCommon + 9;
    case TRpItemKind::Image: return kCommon + 2;
    case TRpItemKind::Bitmap: return kCommon + 4;
    default: return kCommon + 6;
    }
}

// Dates and timestamps under tags of their own (days since 1.1.1970, milliseconds
// since the epoch): no time-zone work when a page is written.
constexpr quint64 kTagDate = 40100;
constexpr quint64 kTagTimestamp = 40101;

// A small CBOR writer straight into a byte array (a page is written once per page
// made, so it is on the generator's path). Room for a whole item is taken ahead
// (Reserve, with its most bytes), then written through a cursor that lives in a
// register: the byte stores cannot touch the writer's own fields.
class TCborOut {
public:
    explicit TCborOut(qsizetype expected) { Grow(std::max<qsizetype>(expected, 64)); }
    QByteArray Take()
    {
        out_.truncate(n_);
        return std::move(out_);
    }
    // The cursor at the end, with room for `most` bytes; Done takes the cursor back.
    char* Reserve(qsizetype most)
    {
        if (n_ + most > capacity_)
            Grow(n_ + most);
        return base_ + n_;
    }
    void Done(char* p) { n_ = p - base_; }

    // The most bytes a text of n UTF-16 units takes: its head and three bytes a unit
    // (a pair of units is four bytes, a lone half three as Qt writes it).
    static qsizetype TextMost(const QString& s) { return 9 + 3 * s.size(); }

    static char* Head(char* p, int major, quint64 v)
    {
        const char m = char(major << 5);
        if (v < 24) {
            *p = char(m | char(v));
            return p + 1;
        }
        if (v <= 0xFF) {
            p[0] = char(m | 24);
            p[1] = char(v);
            return p + 2;
        }
        if (v <= 0xFFFF)
            return Big(p, char(m | 25), v, 2);
        if (v <= 0xFFFFFFFFull)
            return Big(p, char(m | 26), v, 4);
        return Big(p, char(m | 27), v, 8);
    }
    static char* Int(char* p, qint64 v) { return v >= 0 ? Head(p, 0, quint64(v)) : Head(p, 1, quint64(-1 - v)); }
    static char* Bytes(char* p, const QByteArray& b)
    {
        p = Head(p, 2, quint64(b.size()));
        std::memcpy(p, b.constData(), size_t(b.size()));
        return p + b.size();
    }
    static char* Text(char* p, const QString& s)
    {
        // The UTF-8 length first, then the bytes: most texts of a page are plain
        // ASCII, the rest mostly Czech (two bytes a letter). Read in place: utf16()
        // would copy a string of static data (a literal) to end it.
        const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        qsizetype len = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = c[i];
            if (u < 0x80) {
                len += 1;
            } else if (u < 0x800) {
                len += 2;
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(c[i + 1])) {
                len += 4;
                ++i;
            } else if (QChar::isSurrogate(u)) {
                // A lone half of a pair: as Qt encodes it.
                const QByteArray b = s.toUtf8();
                p = Head(p, 3, quint64(b.size()));
                std::memcpy(p, b.constData(), size_t(b.size()));
                return p + b.size();
            } else {
                len += 3;
            }
        }
        p = Head(p, 3, quint64(len));
        if (len == n) {
            for (qsizetype i = 0; i < n; ++i)
                p[i] = char(c[i]);
            return p + n;
        }
        for (qsizetype i = 0; i < n; ++i) {
            const char32_t u = c[i];
            if (u < 0x80) {
                *p++ = char(u);
            } else if (u < 0x800) {
                *p++ = char(0xC0 | (u >> 6));
                *p++ = char(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u)) {
                const char32_t cp = QChar::surrogateToUcs4(char16_t(u), c[++i]);
                *p++ = char(0xF0 | (cp >> 18));
                *p++ = char(0x80 | ((cp >> 12) & 0x3F));
                *p++ = char(0x80 | ((cp >> 6) & 0x3F));
                *p++ = char(0x80 | (cp & 0x3F));
            } else {
                *p++ = char(0xE0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        }
        return p;
    }
    // A text that stands in many items of a page (an element's name, a font's family,
    // a number mask, all shared with the element): its bytes are written once and
    // copied from there after. The items are not changed while the page is written, so
    // a string's data and length name its text.
    char* SharedText(char* p, const QString& s)
    {
        const QChar* key = s.constData();
        const qsizetype size = s.size();
        TMemo& m = memo_[(quintptr(key) >> 4 ^ quintptr(key) >> 8) % kMemo];
        if (m.Key == key && m.Size == size && size > 0) {
            std::memcpy(p, base_ + m.At, size_t(m.Length));
            return p + m.Length;
        }
        char* end = Text(p, s);
        m = {key, size, p - base_, end - p};
        return end;
    }
    static char* Array(char* p, quint64 n) { return Head(p, 4, n); }
    static char* Tag(char* p, quint64 t) { return Head(p, 6, t); }
    static char* Bool(char* p, bool b)
    {
        *p = char(b ? 0xF5 : 0xF4);
        return p + 1;
    }
    static char* Null(char* p)
    {
        *p = char(0xF6);
        return p + 1;
    }
    // A number in the shortest of CBOR's floats that holds it exactly (a font's 10
    // points in three bytes, not nine); a NaN stays a double.
    static char* Double(char* p, double d)
    {
        const float f = float(d);
        if (double(f) == d && !std::isnan(d)) {
            quint32 b = 0;
            std::memcpy(&b, &f, sizeof b);
            const quint32 sign = (b >> 16) & 0x8000;
            const int exp = int((b >> 23) & 0xFF);
            const quint32 mant = b & 0x7FFFFF;
            if ((b & 0x7FFFFFFF) == 0)
                return Big(p, char(0xF9), sign, 2);
            if (exp == 0xFF)   // an infinity
                return Big(p, char(0xF9), sign | 0x7C00, 2);
            if (exp - 127 >= -14 && exp - 127 <= 15 && (mant & 0x1FFF) == 0)
                return Big(p, char(0xF9), sign | quint32(exp - 127 + 15) << 10 | mant >> 13, 2);
            return Big(p, char(0xFA), b, 4);
        }
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return Big(p, char(0xFB), bits, 8);
    }
    static constexpr qsizetype kNumberMost = 9;   // a head with its value, a double, a tag
private:
    struct TMemo {
        const QChar* Key = nullptr;
        qsizetype Size = 0, At = 0, Length = 0;
    };
    static constexpr int kMemo = 16;
    QByteArray out_;
    char* base_ = nullptr;
    qsizetype n_ = 0, capacity_ = 0;
    TMemo memo_[kMemo];

    void Grow(qsizetype at_least)
    {
        out_.resize(std::max(capacity_ * 2, at_least));
        capacity_ = out_.size();
        base_ = out_.data();
    }
    // The initial byte, then v in `bytes` bytes, most significant first.
    static char* Big(char* p, char first, quint64 v, int bytes)
    {
        p[0] = first;
        for (int i = 0; i < bytes; ++i)
            p[1 + i] = char((v >> (8 * (bytes - 1 - i))) & 0xFF);
        return p + 1 + bytes;
    }
};

char* WriteVariant(char* p, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return TCborOut::Int(p, v.toLongLong());
    case QMetaType::Double: return TCborOut::Double(p, v.toDouble());
    case QMetaType::Bool: return TCborOut::Bool(p, v.toBool());
    case QMetaType::QDate:
        p = TCborOut::Tag(p, kTagDate);
    {
        const QDate d = v.toDate();   // days from 1.1.1970 (its Julian day), none for no date
        return TCborOut::Int(p, d.isValid() ? d.toJulianDay() - 2440588 : 0);
    }
    case QMetaType::QDateTime:
        p = TCborOut::Tag(p, kTagTimestamp);
        return TCborOut::Int(p, v.toDateTime().toMSecsSinceEpoch());
    default: return TCborOut::Null(p);
    }
}

QVariant CborToVariant(const QCborValue& c)
{
    if (c.isInteger()) return QVariant(c.toInteger());
    if (c.isDouble()) return QVariant(c.toDouble());
    if (c.isBool()) return QVariant(c.toBool());
    if (c.isTag() && c.taggedValue().isInteger()) {
        const qint64 n = c.taggedValue().toInteger();
        if (c.tag() == QCborTag(kTagDate) && n > -1000000 && n < 1000000)
            return QVariant(QDate(1970, 1, 1).addDays(n));
        if (c.tag() == QCborTag(kTagTimestamp))
            return QVariant(QDateTime::fromMSecsSinceEpoch(n));
    }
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
    using W = TCborOut;
    constexpr qsizetype num = W::kNumberMost;
    W w(qsizetype(Items.size()) * 96 + 16);
    char* p = w.Reserve(5 * num);
    p = W::Array(p, 4);
    p = W::Int(p, Number);
    p = W::Int(p, Width);
    p = W::Int(p, Height);
    p = W::Array(p, quint64(Items.size()));
    w.Done(p);
    for (const TRpItem& i : Items) {
        // The most an item takes: its array head and numbers (two for a tagged value),
        // its texts and bits.
        qsizetype most = (FieldCount(i.Kind) + 3) * num + W::TextMost(i.Element);
        if (i.Kind == TRpItemKind::Text)
            most += W::TextMost(i.Text) + W::TextMost(i.Font.Family) + W::TextMost(i.Format);
        else if (i.Kind == TRpItemKind::Bitmap)
            most += i.Bits.size();
        p = w.Reserve(most);
        p = W::Array(p, quint64(FieldCount(i.Kind)));
        p = W::Int(p, qint64(i.Kind));
        p = W::Int(p, i.X);
        p = W::Int(p, i.Y);
        p = W::Int(p, i.W);
        p = W::Int(p, i.H);
        p = W::Int(p, qint64(i.Band));
        p = W::Int(p, i.Instance);
        p = w.SharedText(p, i.Element);
        switch (i.Kind) {
        case TRpItemKind::Text:
            p = W::Text(p, i.Text);
            p = WriteVariant(p, i.Value);
            p = w.SharedText(p, i.Font.Family);
            p = W::Double(p, i.Font.Size);
            p = W::Int(p, (i.Font.Bold ? 1 : 0) | (i.Font.Italic ? 2 : 0) | (i.Font.Underline ? 4 : 0));
            p = W::Int(p, i.Font.Color);
            p = W::Int(p, int(i.Alignment));
            p = W::Int(p, i.LineHeight);
            p = w.SharedText(p, i.Format);
            break;
        case TRpItemKind::Image:
            p = W::Int(p, i.ImageId);
            p = W::Bool(p, i.KeepAspect);
            break;
        case TRpItemKind::Bitmap:
            p = W::Int(p, i.PenColor);
            p = W::Int(p, i.BitsWidth);
            p = W::Int(p, i.BitsHeight);
            p = W::Bytes(p, i.Bits);
            break;
        default:
            p = W::Int(p, i.PenWidth);
            p = W::Int(p, i.PenColor);
            p = W::Bool(p, i.Filled);
            p = W::Int(p, i.BrushColor);
            p = W::Int(p, i.Radius);
            p = W::Int(p, int(i.LineStyle) | int(i.FillStyle) << 8);
            break;
        }
        w.Done(p);
    }
    return w.Take();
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
        const auto in = [&](int f, qint64 lo, qint64 hi) {
            if (f >= a.size() || !a[f].isInteger() || a[f].toInteger() < lo || a[f].toInteger() > hi)
                throw bad();
            return a[f].toInteger();
        };
        TRpItem i;
        i.Kind = TRpItemKind(in(0, 0, int(TRpItemKind::Bitmap)));
        // Shapes written before their line and fill styles have one field less.
        const bool shape = i.Kind == TRpItemKind::Line || i.Kind == TRpItemKind::Rect || i.Kind == TRpItemKind::RoundRect;
        if (a.size() != FieldCount(i.Kind) && !(shape && a.size() == FieldCount(i.Kind) - 1))
            throw bad();
        constexpr qint64 far = 10 * qint64(kRpMaxLength);
        i.X = TRpLength(in(1, -far, far));
        i.Y = TRpLength(in(2, -far, far));
        i.W = TRpLength(in(3, -far, far));
        i.H = TRpLength(in(4, -far, far));
        i.Band = TRpBandKind(in(5, 0, int(TRpBandKind::PageFooter)));
        i.Instance = int(in(6, 0, INT32_MAX));
        i.Element = a[7].toString();
        const int k = kCommon;
        switch (i.Kind) {
        case TRpItemKind::Text: {
            i.Text = a[k].toString();
            i.Value = CborToVariant(a[k + 1]);
            i.Font.Family = a[k + 2].toString();
            i.Font.Size = a[k + 3].toDouble();
            const qint64 style = in(k + 4, 0, 7);
            i.Font.Bold = style & 1;
            i.Font.Italic = style & 2;
            i.Font.Underline = style & 4;
            i.Font.Color = TRpColor(in(k + 5, 0, 0xFFFFFFFFll));
            i.Alignment = TRpAlignment(in(k + 6, 0, 2));
            i.LineHeight = TRpLength(in(k + 7, 0, far));
            i.Format = a[k + 8].toString();
            break;
        }
        case TRpItemKind::Image:
            i.ImageId = int(in(k, -1, INT32_MAX));
            i.KeepAspect = a[k + 1].toBool();
            break;
        case TRpItemKind::Bitmap:
            i.PenColor = TRpColor(in(k, 0, 0xFFFFFFFFll));
            i.BitsWidth = int(in(k + 1, 0, 100000));
            i.BitsHeight = int(in(k + 2, 0, 100000));
            i.Bits = a[k + 3].toByteArray();
            if (i.Bits.size() < qint64((i.BitsWidth + 7) / 8) * i.BitsHeight)
                throw bad();
            break;
        default:
            i.PenWidth = TRpLength(in(k, 0, kRpMaxLength));
            i.PenColor = TRpColor(in(k + 1, 0, 0xFFFFFFFFll));
            i.Filled = a[k + 2].toBool();
            i.BrushColor = TRpColor(in(k + 3, 0, 0xFFFFFFFFll));
            i.Radius = TRpLength(in(k + 4, 0, kRpMaxLength));
            if (a.size() > k + 5) {
                const qint64 styles = in(k + 5, 0, 0xFFFF);
                if ((styles & 0xFF) > int(TRpLineStyle::DashDotDot) || (styles >> 8) > int(TRpFillStyle::DiagCross))
                    throw bad();
                i.LineStyle = TRpLineStyle(styles & 0xFF);
                i.FillStyle = TRpFillStyle(styles >> 8);
            }
            break;
        }
        p.Items.push_back(std::move(i));
    }
    return p;
}

} // namespace orbela::report
