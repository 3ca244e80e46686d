#include "platform/report/RpPage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <algorithm>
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
// made, so it is on the generator's path): bytes go into room taken ahead.
class TCborOut {
public:
    explicit TCborOut(qsizetype expected) { Grow(std::max<qsizetype>(expected, 64)); }
    QByteArray Take()
    {
        out_.truncate(n_);
        return std::move(out_);
    }
    void Head(int major, quint64 v)
    {
        if (v < 24) {
            *Room(1) = char(major << 5 | int(v));
            return;
        }
        LongHead(char(major << 5), v);
    }
    void Int(qint64 v) { v >= 0 ? Head(0, quint64(v)) : Head(1, quint64(-1 - v)); }
    void Bytes(const QByteArray& b)
    {
        Head(2, quint64(b.size()));
        std::memcpy(Room(b.size()), b.constData(), size_t(b.size()));
    }
    void Text(const QString& s)
    {
        // The UTF-8 length first, then the bytes straight into the record: most texts
        // of a page are plain ASCII, the rest mostly Czech (two bytes a letter). Read
        // in place: utf16() would copy a string of static data (a literal) to end it.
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
                Head(3, quint64(b.size()));
                std::memcpy(Room(b.size()), b.constData(), size_t(b.size()));
                return;
            } else {
                len += 3;
            }
        }
        Head(3, quint64(len));
        char* d = Room(len);
        if (len == n) {
            for (qsizetype i = 0; i < n; ++i)
                d[i] = char(c[i]);
            return;
        }
        for (qsizetype i = 0; i < n; ++i) {
            const char32_t u = c[i];
            if (u < 0x80) {
                *d++ = char(u);
            } else if (u < 0x800) {
                *d++ = char(0xC0 | (u >> 6));
                *d++ = char(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u)) {
                const char32_t cp = QChar::surrogateToUcs4(char16_t(u), c[++i]);
                *d++ = char(0xF0 | (cp >> 18));
                *d++ = char(0x80 | ((cp >> 12) & 0x3F));
                *d++ = char(0x80 | ((cp >> 6) & 0x3F));
                *d++ = char(0x80 | (cp & 0x3F));
            } else {
                *d++ = char(0xE0 | (u >> 12));
                *d++ = char(0x80 | ((u >> 6) & 0x3F));
                *d++ = char(0x80 | (u & 0x3F));
            }
        }
    }
    // A text that stands in many items of a page (an element's name, a font's family,
    // a number mask, all shared with the element): its bytes are written once and
    // copied from there after. The items are not changed while the page is written, so
    // a string's data and length name its text.
    void SharedText(const QString& s)
    {
        const QChar* key = s.constData();
        const qsizetype size = s.size();
        TMemo& m = memo_[(quintptr(key) >> 4 ^ quintptr(key) >> 8) % kMemo];
        if (m.Key == key && m.Size == size && size > 0) {
            char* p = Room(m.Length);   // first: it may move the buffer
            std::memcpy(p, base_ + m.At, size_t(m.Length));
            return;
        }
        const qsizetype at = n_;
        Text(s);
        m = {key, size, at, n_ - at};
    }
    void Array(quint64 n) { Head(4, n); }
    void Tag(quint64 t) { Head(6, t); }
    void Bool(bool b) { *Room(1) = char(b ? 0xF5 : 0xF4); }
    void Null() { *Room(1) = char(0xF6); }
    void Double(double d)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        Big(char(0xFB), bits, 8);
    }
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

    void LongHead(char m, quint64 v)
    {
        if (v <= 0xFF) {
            char* p = Room(2);
            p[0] = char(m | 24);
            p[1] = char(v);
        } else if (v <= 0xFFFF) {
            Big(char(m | 25), v, 2);
        } else if (v <= 0xFFFFFFFFull) {
            Big(char(m | 26), v, 4);
        } else {
            Big(char(m | 27), v, 8);
        }
    }

    void Grow(qsizetype at_least)
    {
        out_.resize(std::max(capacity_ * 2, at_least));
        capacity_ = out_.size();
        base_ = out_.data();
    }
    char* Room(qsizetype k)
    {
        if (n_ + k > capacity_)
            Grow(n_ + k);
        char* p = base_ + n_;
        n_ += k;
        return p;
    }
    // The initial byte, then v in `bytes` bytes, most significant first.
    void Big(char first, quint64 v, int bytes)
    {
        char* p = Room(1 + bytes);
        p[0] = first;
        for (int i = 0; i < bytes; ++i)
            p[1 + i] = char((v >> (8 * (bytes - 1 - i))) & 0xFF);
    }
};

void WriteVariant(TCborOut& w, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: w.Int(v.toLongLong()); break;
    case QMetaType::Double: w.Double(v.toDouble()); break;
    case QMetaType::Bool: w.Bool(v.toBool()); break;
    case QMetaType::QDate:
        w.Tag(kTagDate);
        w.Int(QDate(1970, 1, 1).daysTo(v.toDate()));
        break;
    case QMetaType::QDateTime:
        w.Tag(kTagTimestamp);
        w.Int(v.toDateTime().toMSecsSinceEpoch());
        break;
    default: w.Null(); break;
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
    TCborOut w(qsizetype(Items.size()) * 96 + 16);
    w.Array(4);
    w.Int(Number);
    w.Int(Width);
    w.Int(Height);
    w.Array(quint64(Items.size()));
    for (const TRpItem& i : Items) {
        w.Array(quint64(FieldCount(i.Kind)));
        for (qint64 v : {qint64(i.Kind), qint64(i.X), qint64(i.Y), qint64(i.W), qint64(i.H), qint64(i.Band),
                         qint64(i.Instance)})
            w.Int(v);
        w.SharedText(i.Element);
        switch (i.Kind) {
        case TRpItemKind::Text:
            w.Text(i.Text);
            WriteVariant(w, i.Value);
            w.SharedText(i.Font.Family);
            w.Double(i.Font.Size);
            w.Int((i.Font.Bold ? 1 : 0) | (i.Font.Italic ? 2 : 0) | (i.Font.Underline ? 4 : 0));
            w.Int(i.Font.Color);
            w.Int(int(i.Alignment));
            w.Int(i.LineHeight);
            w.SharedText(i.Format);
            break;
        case TRpItemKind::Image:
            w.Int(i.ImageId);
            w.Bool(i.KeepAspect);
            break;
        case TRpItemKind::Bitmap:
            w.Int(i.PenColor);
            w.Int(i.BitsWidth);
            w.Int(i.BitsHeight);
            w.Bytes(i.Bits);
            break;
        default:
            w.Int(i.PenWidth);
            w.Int(i.PenColor);
            w.Bool(i.Filled);
            w.Int(i.BrushColor);
            w.Int(i.Radius);
            w.Int(int(i.LineStyle) | int(i.FillStyle) << 8);
            break;
        }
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
