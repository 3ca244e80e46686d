// The prepared-report file (".qrp").
//
//   "ORBQRP\0\1"
//   u32 length, CBOR map {"title", "paperWidth", "paperHeight", "pages", "images"}
//   per image:  u32 length, the encoded picture
//   per page:   u32 length, the page record (the spool's own CBOR)
//   the index:  u64 offset of each page's length field
//   the trailer: u64 offset of the index, u32 page count, the SHA-256 of every
//                byte before it, "QRP\x1A"
//
// Numbers are little-endian. A file is read as hostile input: every length,
// count and offset is checked before it is used, and the digest catches an
// altered byte that leaves the structure whole (a text or a number).

#include "platform/report/RpPreparedReport.h"

#include "platform/file/SaveFile.h"

#include <QCborMap>
#include <QCryptographicHash>
#include <QCborValue>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace orbela::report {

namespace {

const QByteArray kMagic("ORBQRP\0\1", 8);
const QByteArray kTrailerMark("QRP\x1A", 4);
constexpr qint64 kMaxFile = qint64(2) << 30;   // far above any report's pages
constexpr qint64 kDigest = 32;
constexpr qint64 kTrailer = 8 + 4 + kDigest + 4;

void PutU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void PutU64(QByteArray& out, quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

// Reads a bounded file front to back; Fail on any overrun.
struct TReader {
    const QByteArray& Data;
    qint64 At = 0;
    bool Ok = true;
    bool Has(qint64 n) const { return Ok && n >= 0 && At + n <= Data.size(); }
    quint32 U32()
    {
        if (!Has(4)) {
            Ok = false;
            return 0;
        }
        const quint32 v = qFromLittleEndian<quint32>(Data.constData() + At);
        At += 4;
        return v;
    }
    quint64 U64()
    {
        if (!Has(8)) {
            Ok = false;
            return 0;
        }
        const quint64 v = qFromLittleEndian<quint64>(Data.constData() + At);
        At += 8;
        return v;
    }
    QByteArray Block()
    {
        const qint64 n = U32();
        if (!Has(n)) {
            Ok = false;
            return QByteArray();
        }
        const QByteArray b = Data.mid(At, n);
        At += n;
        return b;
    }
};

} // namespace

void TRpPreparedReport::SaveToFile(const QString& path)
{
    QByteArray out = kMagic;
    QCborMap header;
    header.insert(QStringLiteral("title"), title_);
    const auto first = PageCount() > 0 ? Page(0) : nullptr;
    header.insert(QStringLiteral("paperWidth"), first ? first->Width : 21000);
    header.insert(QStringLiteral("paperHeight"), first ? first->Height : 29700);
    header.insert(QStringLiteral("pages"), PageCount());
    header.insert(QStringLiteral("images"), images_->Count());
    const QByteArray h = header.toCborValue().toCbor();
    PutU32(out, quint32(h.size()));
    out += h;
    for (int i = 0; i < images_->Count(); ++i) {
        PutU32(out, quint32(images_->Get(i).size()));
        out += images_->Get(i);
    }
    std::vector<quint64> offsets;
    offsets.reserve(index_.size());
    for (int n = 0; n < PageCount(); ++n) {
        const QByteArray rec = PageRecord(n);
        if (rec.size() != index_[size_t(n)].Size)
            throw ERpError(QStringLiteral("Soubor %1 nelze zapsat: dočasný soubor sestavy nelze přečíst.")
                               .arg(QDir::toNativeSeparators(path)));
        offsets.push_back(quint64(out.size()));
        PutU32(out, quint32(rec.size()));
        out += rec;
    }
    const quint64 indexAt = quint64(out.size());
    for (quint64 o : offsets)
        PutU64(out, o);
    PutU64(out, indexAt);
    PutU32(out, quint32(offsets.size()));
    out += QCryptographicHash::hash(out, QCryptographicHash::Sha256);
    out += kTrailerMark;
    QString reason;
    if (!file::WriteFileReplacing(path, out, &reason))
        throw ERpError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(path), reason));
}

void TRpPreparedReport::LoadFromFile(const QString& path)
{
    const ERpError unreadable(QStringLiteral("Soubor %1 nelze přečíst").arg(QDir::toNativeSeparators(path)));
    QFile f(path);
    if (!QFileInfo(path).isFile() || f.size() > kMaxFile || !f.open(QIODevice::ReadOnly))
        throw unreadable;
    const QByteArray data = f.readAll();
    f.close();
    if (data.size() < kMagic.size() + 4 + kTrailer || !data.startsWith(kMagic) || !data.endsWith(kTrailerMark))
        throw unreadable;

    TReader r{data};
    r.At = kMagic.size();
    QCborParserError err;
    const QCborValue hv = QCborValue::fromCbor(r.Block(), &err);
    if (!r.Ok || err.error != QCborError::NoError || !hv.isMap())
        throw unreadable;
    const QCborMap header = hv.toMap();
    const QCborValue title = header.value(QStringLiteral("title"));
    const QCborValue pages = header.value(QStringLiteral("pages"));
    const QCborValue images = header.value(QStringLiteral("images"));
    if (!title.isString() || !pages.isInteger() || !images.isInteger() || pages.toInteger() < 0
        || images.toInteger() < 0 || pages.toInteger() > data.size() / 4 || images.toInteger() > data.size() / 4)
        throw unreadable;
    const int pageCount = int(pages.toInteger());

    auto pool = std::make_shared<TRpImagePool>();
    for (qint64 i = 0; i < images.toInteger(); ++i) {
        const QByteArray img = r.Block();
        if (!r.Ok)
            throw unreadable;
        // Identical pictures were stored once: ids stay in place only if each is new.
        if (pool->Add(img) != int(i))
            throw unreadable;
    }
    std::vector<QByteArray> records;
    records.reserve(size_t(pageCount));
    std::vector<quint64> offsets;
    for (int n = 0; n < pageCount; ++n) {
        offsets.push_back(quint64(r.At));
        records.push_back(r.Block());
        if (!r.Ok)
            throw unreadable;
        try {
            const TRpPage page = TRpPage::FromCbor(records.back());
            for (const TRpItem& item : page.Items)
                if (item.Kind == TRpItemKind::Image && item.ImageId >= pool->Count())
                    throw unreadable;
        } catch (const ERpError&) {
            throw unreadable;
        }
    }
    const quint64 indexAt = quint64(r.At);
    for (int n = 0; n < pageCount; ++n)
        if (r.U64() != offsets[size_t(n)] || !r.Ok)
            throw unreadable;
    if (r.U64() != indexAt || r.U32() != quint32(pageCount) || !r.Ok
        || r.At + kDigest + kTrailerMark.size() != data.size())
        throw unreadable;
    if (QCryptographicHash::hash(QByteArrayView(data).first(r.At), QCryptographicHash::Sha256)
        != QByteArrayView(data).sliced(r.At, kDigest))
        throw unreadable;

    // All read: the report takes the file's pages on a fresh spool.
    if (generator_)
        throw ERpError(QStringLiteral("Sestava se právě připravuje."));
    spool_.close();
    index_.clear();
    held_.clear();
    heldBytes_ = 0;
    cache_.clear();
    OpenSpool();
    title_ = title.toString();
    images_ = pool;
    error_.clear();
    warnings_.clear();
    progress_ = 0;
    state_ = TState::Ready;
    for (QByteArray& rec : records)
        Append(std::move(rec));
    state_ = TState::Finished;
    emit pageAdded(PageCount());
    emit finished();
}

} // namespace orbela::report
