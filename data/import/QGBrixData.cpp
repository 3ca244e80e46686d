/*
 * Reads files of fixed-length records and decodes their fields. Opening checks the layout, finds
 * the files, verifies the header against the file size and allocates a block buffer; First and
 * Next then move current_ through that buffer, passing over deleted records, and each field
 * decodes its bytes there on demand. Fields must therefore be added before opening, and a value
 * belongs to the record current when it is read. Memo fields hold only a position in a second
 * file, whose linked parts ReadBrixMemo joins. The catalogs and firm lists are such readers with a
 * layout of their own.
 */
#include "data/import/QGBrixData.h"

#include "data/import/BrixPaths.h"
#include "data/import/BrixText.h"
#include "lib/utils/CzechLocale.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/NumberUtils.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace orbela::data {

namespace {

// Records are read in blocks of about this many bytes.
constexpr qsizetype kBlockBytes = 256 * 1024;
// Four bytes of record count and two of record length, both little-endian; the records follow
// directly.
constexpr qint64 kHeaderSize = 6;
// The header holds the record length in 16 bits, so no usable layout can be wider.
constexpr qint64 kMaxLayoutSize = 65535;

// Lets a field class that leaves out an accessor fail loudly when it is read, instead of returning
// a made-up value.
[[noreturn]] void Abstract()
{
    throw EBrixAssertion(QStringLiteral("Volani abstraktni metody TBrixField"));
}

[[noreturn]] void MemoError(const QFile& Memo, qint64 Position, const char* What)
{
    throw EInOutError(QStringLiteral("Soubor poznámek je porušen (%1 na pozici %2)\n%3")
                          .arg(QLatin1String(What))
                          .arg(Position)
                          .arg(Memo.fileName()));
}

bool IsBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// A 6-byte real: byte 0 the exponent with bias 129 (0 = the value 0), bytes 1
// to 5 a 39-bit mantissa, little-endian, with an implied leading 1, and the top
// bit of byte 5 the sign. Every such value is exact in a double.
double Real48ToDouble(const unsigned char* d)
{
    if (d[0] == 0)
        return 0;
    quint64 m = 0;
    for (int i = 5; i >= 1; --i)
        m = (m << 8) | d[i];
    // Bit 39 is the sign in the file but the implied leading 1 in the calculation, so the sign
    // must be taken out first.
    const bool negative = m & (quint64(1) << 39);
    m &= (quint64(1) << 39) - 1;
    // With exponent byte 130 and a zero mantissa this is 2^39 * 2^(130 - 129 - 39) = 2.
    const double v = std::ldexp(static_cast<double>(m | (quint64(1) << 39)), int(d[0]) - 129 - 39);
    return negative ? -v : v;
}

} // namespace

// --- fields ---------------------------------------------------------------

TBrixField::TBrixField(TBrixData& Reader, qint64 Offset, const QString& Name)
    : reader_(Reader), offset_(Offset), name_(Name)
{
}

qint64 TBrixField::Size() const { Abstract(); }
bool TBrixField::IsNotEmpty() const { Abstract(); }
double TBrixField::AsFloat() const { Abstract(); }
QString TBrixField::AsString() const { Abstract(); }

qint64 TBrixField::AsInteger() const
{
    const double v = std::nearbyint(AsFloat()); // the default rounding: halves to even
    if (std::isnan(v))
        return 0;
    // As a double this constant is 2^63, the first value that no longer fits, hence >=. Casting a
    // double out of range would be undefined, so both ends are clamped.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

// Strips characters up to 0x20 only; a no-break space stays, which QString::trimmed would remove
// as well.
QString TBrixField::AsTrimmedString() const
{
    const QString s = AsString();
    qsizetype from = 0, to = s.size();
    while (from < to && IsBlankOrControl(s.at(from)))
        ++from;
    while (to > from && IsBlankOrControl(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

const unsigned char* TBrixField::Data() const
{
    // The buffer exists only while the reader is open (and its layout, checked
    // at opening, fits it).
    if (!reader_.Active())
        throw EBrixAssertion(QStringLiteral("Cteni polozky zavreneho souboru"));
    return reader_.Buffer() + offset_;
}

int TBrixFieldF::BytesForDigits(int Digits)
{
    // The fewest bytes whose signed range holds that many digits: 2 digits fit in one byte (up to
    // 127), 3 need two, 9 fit in four (up to 2147483647) and 10 need five.
    static constexpr int bytes[19] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};
    return Digits >= 1 && Digits <= 18 ? bytes[Digits] : 0;
}

TBrixFieldF::TBrixFieldF(TBrixData& Reader, qint64 Offset, const QString& Name, int IntDigits, int Decimals)
    : TBrixField(Reader, Offset, Name), intDigits_(IntDigits), decimals_(Decimals)
{
    // The scale factors end at 10^-15: more decimals are refused like a bad
    // digit count.
    if (IntDigits < 0 || Decimals < 0 || Decimals > 15 || IntDigits > 18)
        throw EBrixFieldError(QStringLiteral("Vadná délka položky F"));
    size_ = BytesForDigits(IntDigits + Decimals);
    // Each part can be in range while the sum is not: 10 + 9 = 19 digits, or 0 + 0, give size 0.
    if (size_ == 0)
        throw EBrixFieldError(QStringLiteral("Vadná délka položky F"));
}

double TBrixFieldF::AsFloat() const
{
    // Divided by an exact power of ten, not multiplied by an inexact tenth
    // power: the result is the double nearest the stored decimal (57 with two
    // decimals is 0.57, not 0.5700000000000001).
    static constexpr double power[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const unsigned char* d = Data();
    // Sign-extend the big-endian bytes into 64 bits.
    quint64 u = (d[0] & 0x80) ? ~quint64(0) : 0;
    // The two bytes FF C7 start from all ones and end as -57, which two decimals turn into -0.57.
    for (int i = 0; i < size_; ++i)
        u = (u << 8) | d[i];
    const qint64 v = static_cast<qint64>(u);
    return static_cast<double>(v) / power[decimals_];
}

QString TBrixFieldF::AsString() const { return lib::FloatToStr(AsFloat()); }

double TBrixFieldR::AsFloat() const { return Real48ToDouble(Data()); }

QString TBrixFieldR::AsString() const
{
    // The general format with 11 significant digits: the value rounded to them,
    // then written as the program writes numbers.
    const double v = QString::number(AsFloat(), 'g', 11).toDouble();
    return lib::FloatToStr(v);
}

TBrixFieldA::TBrixFieldA(TBrixData& Reader, qint64 Offset, const QString& Name, qint64 Width, bool Coded)
    : TBrixField(Reader, Offset, Name), width_(Width), coded_(Coded)
{
}

QString TBrixFieldA::AsString() const
{
    const unsigned char* d = Data();
    const qsizetype n = static_cast<qsizetype>(width_);
    if (!coded_) {
        const void* zero = std::memchr(d, 0, n);
        return BrixTextToUnicode(d, zero ? static_cast<const unsigned char*>(zero) - d : n);
    }
    // The buffer must hold width_ bytes; LayoutSize refuses a layout with a field larger than
    // kMaxLayoutSize.
    unsigned char plain[kMaxLayoutSize];
    qsizetype len = 0;
    // The end is looked for after unscrambling, so a stored byte equal to the key ends the text
    // and a stored zero does not.
    while (len < n && (plain[len] = UnscrambleBrixByte(d[len])) != 0)
        ++len;
    return BrixTextToUnicode(plain, len);
}

TBrixFieldN::TBrixFieldN(TBrixData& Reader, qint64 Offset, const QString& Name, int Digits)
    : TBrixField(Reader, Offset, Name), digits_(Digits)
{
}

QString TBrixFieldN::AsString() const
{
    const unsigned char* d = Data();
    const qint64 bytes = Size();
    QString s;
    s.reserve(bytes * 2);
    const auto append = [&s](int halfByte) {
        // A half byte above 9 is written as its decimal number, so the byte 1A gives "110";
        // AsFloat reports such a byte instead.
        if (halfByte <= 9)
            s += QChar(u'0' + halfByte);
        else
            s += QString::number(halfByte);
    };
    for (qint64 i = 0; i < bytes; ++i) {
        append(d[i] >> 4);
        append(d[i] & 0x0F);
    }
    // An odd digit count leaves the last half byte unused: for three digits the bytes 12 30 give
    // "1230", cut to "123".
    if (digits_ % 2 != 0)
        s.chop(1);
    return s;
}

double TBrixFieldN::AsFloat() const
{
    const unsigned char* d = Data();
    qint64 value = 0;
    bool ok = digits_ >= 1;
    // The limit is tested after each digit, so the 64-bit value cannot overflow; a half byte above
    // 9 or a value over 2147483647 ends the loop.
    for (int i = 0; ok && i < digits_; ++i) {
        const int digit = (i % 2 == 0) ? d[i / 2] >> 4 : d[i / 2] & 0x0F;
        value = value * 10 + digit;
        ok = digit <= 9 && value <= std::numeric_limits<qint32>::max();
    }
    if (!ok) {
        // The error goes to the sink and the field counts as 0, so a damaged number does not stop
        // the walk through the table.
        Reader().ReportFieldError(*this, QStringLiteral("Chyba při převodu položky N na číslo."));
        return 0;
    }
    return static_cast<double>(value);
}

TBrixFieldD::TBrixFieldD(TBrixData& Reader, qint64 Offset, const QString& Name, const QString& Mask)
    : TBrixField(Reader, Offset, Name), mask_(Mask)
{
}

double TBrixFieldD::DayNumberToDateTime(double X)
{
    constexpr double K = 693594; // the day number of 30 December 1899
    if (X >= K)
        return X - K;
    // Whole days count back from the zero; the time of day stays positive.
    const double whole = std::trunc(X);
    // For X = 693592.25 the result is -2 - 0.25 = -2.25, which means 6 o'clock on day -2, not a
    // quarter of a day before it.
    return (whole - K) - (X - whole);
}

double TBrixFieldD::AsFloat() const { return DayNumberToDateTime(Real48ToDouble(Data())); }

QString TBrixFieldD::AsString() const
{
    const double v = AsFloat();
    static const double first = lib::QDateToDateTime(QDate(1, 1, 1));
    static const double last = lib::QDateToDateTime(QDate(9999, 12, 31)) + 1;
    // A stored 0 becomes -693594, the day before 1 January of year 1, so an unset date gives an
    // empty text.
    if (!(v >= first && v < last))
        return {};
    const QDateTime dt = lib::DateTimeToQDateTime(v);
    QString s = dt.date().toString(lib::CzechLocale::ShortDateFormat);
    if (dt.time() != QTime(0, 0))
        s += u' ' + dt.time().toString(lib::CzechLocale::LongTimeFormat);
    return s;
}

QString TBrixFieldB::AsString() const
{
    return Data()[0] != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

TBrixFieldT::TBrixFieldT(TBrixData& Reader, qint64 Offset, const QString& Name, bool Coded)
    : TBrixField(Reader, Offset, Name), coded_(Coded)
{
}

// The record stores just a little-endian position in the memo file. ReadBrixMemo takes 0 as no
// text and refuses a negative value.
qint32 TBrixFieldT::Position() const
{
    const unsigned char* d = Data();
    return static_cast<qint32>(quint32(d[0]) | quint32(d[1]) << 8 | quint32(d[2]) << 16 | quint32(d[3]) << 24);
}

QString TBrixFieldT::AsString() const { return Reader().ReadMemo(Position(), coded_); }

TBrixField* TBrixFields::Add(std::unique_ptr<TBrixField> Field)
{
    // The layout is checked against the record when the reader opens.
    if (reader_.Active())
        throw EBrixAssertion(QStringLiteral("Pridani polozky do otevreneho souboru"));
    // The list owns the field. The returned pointer stays valid while the list grows, because only
    // the owning pointers move; the catalogs keep such pointers as members.
    items_.push_back(std::move(Field));
    return items_.back().get();
}

// Returns the field added first when several share a name, and null when none matches.
TBrixField* TBrixFields::FindField(const QString& Name) const
{
    for (const auto& f : items_) {
        if (f->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

// --- files ----------------------------------------------------------------

void OpenBrixFile(QFile& File, const QString& Path)
{
    const QFileInfo info(Path);
    if (!info.exists())
        throw EFileError(QStringLiteral("Soubor nenalezen\n") + Path);
    File.setFileName(Path);
    // A folder passes the test for existence above, so it is refused here.
    if (!info.isFile() || !File.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Soubor nelze otevřít\n") + Path);
}

// A memo starts with a 2-byte little-endian length, followed by its text. A zero byte in the text
// begins a 4-byte link to the place where the text goes on. The length counts text bytes only, not
// the links, and the joined bytes are converted at the end.
QString ReadBrixMemo(QFile& Memo, qint64 Position, bool Scrambled)
{
    if (Position == 0)
        return {};
    const qint64 size = Memo.size();
    if (Position < 0)
        MemoError(Memo, Position, "záporná pozice");
    if (Position > size - 2)
        MemoError(Memo, Position, "odkaz mimo soubor");

    QByteArray chunk;
    qint64 chunkAt = 0;
    // Loads a piece of the file into chunk and notes where it starts, so at - chunkAt is the index
    // of the current byte. The read is cut at the end of the file, so callers must check what they
    // got.
    auto readAt = [&](qint64 At, qint64 Want) {
        if (!Memo.seek(At))
            MemoError(Memo, At, "chyba čtení");
        chunk = Memo.read(std::min(Want, size - At));
        chunkAt = At;
    };

    readAt(Position, 2);
    if (chunk.size() < 2)
        MemoError(Memo, Position, "chyba čtení");
    const int count = static_cast<unsigned char>(chunk[0]) | static_cast<unsigned char>(chunk[1]) << 8;

    QByteArray text;
    text.reserve(count);
    // The parts of the file read so far, start to end, so that a link back
    // into one of them is refused instead of looping.
    std::map<qint64, qint64> parts;
    qint64 partStart = Position;
    qint64 at = Position + 2;
    bool continuation = false;
    // Four bytes beyond the text let a link be read from the same chunk; a memo in one piece needs
    // no further read.
    readAt(at, count + 4);
    // The loop ends on the number of text bytes, so a zero byte after the last counted one is not
    // followed.
    while (text.size() < count) {
        qint64 i = at - chunkAt;
        if (i >= chunk.size()) {
            if (at >= size)
                MemoError(Memo, at, "konec souboru");
            readAt(at, count - text.size() + 4);
            i = 0;
            if (chunk.isEmpty())
                MemoError(Memo, at, "chyba čtení");
        }
        const unsigned char b = static_cast<unsigned char>(chunk[i]);
        // The test is on the stored byte, before unscrambling, because links are stored plain even
        // in a scrambled memo.
        if (b != 0) {
            text.append(static_cast<char>(Scrambled ? UnscrambleBrixByte(b) : b));
            ++at;
            continue;
        }
        // A link: the four bytes that begin with this zero byte.
        if (continuation && at == partStart)
            MemoError(Memo, at, "odkaz bez textu");
        if (at > size - 4)
            MemoError(Memo, at, "konec souboru");
        // A link may straddle the end of the chunk; reading again from its first byte brings all
        // four together.
        if (i + 4 > chunk.size()) {
            readAt(at, count - text.size() + 4);
            i = 0;
            if (chunk.size() < 4)
                MemoError(Memo, at, "chyba čtení");
        }
        const auto* p = reinterpret_cast<const unsigned char*>(chunk.constData() + i);
        // The lowest byte is the zero that announced the link, so targets are multiples of 256: 00
        // 02 00 00 leads to 512.
        const qint64 link = static_cast<qint32>(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
                                                | quint32(p[3]) << 24);
        parts[partStart] = at + 4;
        if (link < 0 || link >= size)
            MemoError(Memo, link, "odkaz mimo soubor");
        // upper_bound gives the first part starting after the target, so the one before it is
        // examined. With a part from 512 to 600 recorded, a link to 512 is refused and one to 768
        // passes.
        auto next = parts.upper_bound(link);
        if (next != parts.begin() && link < std::prev(next)->second)
            MemoError(Memo, link, "odkaz zpět");
        partStart = link;
        at = link;
        continuation = true;
        readAt(at, count - text.size() + 4);
    }
    return BrixTextToUnicode(reinterpret_cast<const unsigned char*>(text.constData()), text.size());
}

// --- the reader -----------------------------------------------------------

TBrixData::TBrixData(const QString& Folder, const QString& FileName, bool HasDeletedFlag)
    : folder_(Folder), givenName_(FileName), hasDeletedFlag_(HasDeletedFlag), fields_(*this)
{
    ResolveNames();
}

TBrixData::~TBrixData() { CloseFiles(); }

QString TBrixData::MemoNameOf(const QString& DataFileName)
{
    const qsizetype dot = DataFileName.lastIndexOf(u'.');
    const QString base = dot < 0 ? DataFileName : DataFileName.left(dot);
    const QString ext = dot < 0 ? QString() : DataFileName.mid(dot);
    // The last two characters of the extension follow the T: "FIRMY.001" gives "FIRMY.T01". The
    // zeros fill up a short extension, so "X.1" gives "X.T00".
    return base + QStringLiteral(".T") + (ext + QStringLiteral("00")).mid(2, 2);
}

// Runs in the constructor, so that the names are known before opening, and again in OpenFiles, so
// that opening sees the folder as it is then.
void TBrixData::ResolveNames()
{
    QString name = FindIgnoringCase(folder_, givenName_);
    fileFound_ = !name.isEmpty();
    // Takes the spelling found on disk; a missing file keeps the given name, so that messages can
    // still tell it.
    name = fileFound_ ? QFileInfo(name).fileName() : givenName_;
    QString folder = folder_;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QString prefix = folder.isEmpty() ? QString() : folder == QLatin1String("/") ? folder : folder + u'/';
    fileName_ = prefix + name;
    const QString memo = MemoNameOf(name);
    const QString memoFound = FindIgnoringCase(folder_, memo);
    memoFound_ = !memoFound.isEmpty();
    memoFileName_ = prefix + (memoFound_ ? QFileInfo(memoFound).fileName() : memo);
}

// The width is the end of the furthest field, or -1 for an unusable layout. Overlaps and gaps are
// not refused.
qint64 TBrixData::LayoutSize() const
{
    qint64 width = 0;
    for (int i = 0; i < fields_.Count(); ++i) {
        const TBrixField* f = fields_.Items(i);
        const qint64 size = f->Size();
        // Each number is limited before the addition below, so the sum cannot overflow.
        if (f->Offset() < 0 || size < 1 || f->Offset() > kMaxLayoutSize || size > kMaxLayoutSize)
            return -1;
        width = std::max(width, f->Offset() + size);
    }
    return width <= kMaxLayoutSize ? width : -1;
}

// An EBrixError raised while opening does not leave this method: the reader stays closed and keeps
// the text in lastError_, so a caller must ask afterwards whether it is active.
void TBrixData::SetActive(bool Value)
{
    if (Value == active_)
        return;
    if (!Value) {
        CloseFiles();
        return;
    }
    lastError_.clear();
    try {
        OpenFiles();
        // Set only after OpenFiles has succeeded, since Data, First and Next take it as the sign
        // that the buffers exist.
        active_ = true;
    } catch (const EBrixError& e) {
        CloseFiles();
        lastError_ = e.Message();
    }
}

void TBrixData::OpenFiles()
{
    // The layout is checked before anything is allocated: it comes from
    // catalog rows, and a width of 2^31 would ask for that much memory.
    const qint64 layout = LayoutSize();
    if (layout < 0)
        throw EBrixError(QStringLiteral("Vadný popis záznamu\n") + fileName_);
    ResolveNames();
    // A name not found in the folder (a link out of it included) is missing.
    const auto missing = [](const QString& Path) { return EFileError(QStringLiteral("Soubor nenalezen\n") + Path); };
    if (!fileFound_)
        throw missing(fileName_);
    OpenBrixFile(data_, fileName_);
    bool usesMemo = false;
    for (int i = 0; i < fields_.Count(); ++i)
        usesMemo = usesMemo || fields_.Items(i)->UsesMemo();
    if (usesMemo && !memoFound_)
        throw missing(memoFileName_);
    if (usesMemo)
        OpenBrixFile(memo_, memoFileName_);

    unsigned char header[kHeaderSize];
    const auto damaged = [this] { return EFileError(QStringLiteral("Datový soubor je porušen\n") + fileName_); };
    if (data_.read(reinterpret_cast<char*>(header), kHeaderSize) != kHeaderSize)
        throw damaged();
    const qint32 rawCount =
        static_cast<qint32>(quint32(header[0]) | quint32(header[1]) << 8 | quint32(header[2]) << 16 | quint32(header[3]) << 24);
    // Its absolute value is the count, -2^31 included, hence 64 bits.
    const qint64 count = std::abs(static_cast<qint64>(rawCount));
    // The file size must match exactly: 3 records of 72 bytes make 6 + 216 = 222 bytes.
    const int length = header[4] | header[5] << 8;
    // Every record has bytes: with a length of 0 the walk would never end.
    if (length == 0 || data_.size() != kHeaderSize + count * length)
        throw damaged();
    recordCount_ = count;
    recordLength_ = length;
    recNo_ = 0;
    // The fields must cover the record exactly; with a wider layout a field would read past the
    // end of its record.
    if (layout != length)
        throw EBrixError(QStringLiteral("Popis záznamu neodpovídá délce záznamu\n") + fileName_);

    const qint64 fileRecords = count;
    const qsizetype perBlock = std::max<qsizetype>(1, kBlockBytes / length);
    // The block holds whole records, so none straddles two blocks: 72 bytes give 3640 records, or
    // 262080 bytes. A small file gets a smaller block, an empty one still room for one record.
    block_.assign(static_cast<size_t>(std::min<qint64>(perBlock, std::max<qint64>(fileRecords, 1)) * length), 0);
    empty_.assign(static_cast<size_t>(length), 0);
    // Until First finds a record, fields read these zero bytes instead of a null pointer.
    current_ = empty_.data();
    blockPos_ = blockEnd_ = 0;
}

// Also cleans up after a failed opening, when perhaps only one file or none is open.
void TBrixData::CloseFiles()
{
    memo_.close();
    data_.close();
    block_ = {};
    empty_ = {};
    current_ = nullptr;
    blockPos_ = blockEnd_ = 0;
    active_ = false;
}

// Overwrites the bytes of earlier records, so whatever is needed after Next must be taken from the
// fields before it. A rest shorter than one record counts as the end.
bool TBrixData::FillBlock()
{
    const qint64 got = data_.read(reinterpret_cast<char*>(block_.data()), static_cast<qint64>(block_.size()));
    blockPos_ = 0;
    blockEnd_ = got > 0 ? static_cast<qsizetype>(got) : 0;
    return blockEnd_ >= recordLength_;
}

void TBrixData::First()
{
    if (!active_)
        return;
    // Means no record, and lets Next number the first live record 0; it stays when there is none.
    recNo_ = -1;
    // Drops what was buffered, or Next would go on with old bytes in spite of the seek.
    blockPos_ = blockEnd_ = 0;
    if (!data_.seek(kHeaderSize))
        return;
    Next();
}

void TBrixData::Next()
{
    if (!active_)
        return;
    for (;;) {
        if (blockEnd_ - blockPos_ < recordLength_ && !FillBlock()) {
            recNo_ = -1;
            return;
        }
        const unsigned char* record = block_.data() + blockPos_;
        blockPos_ += recordLength_;
        // Just the live records are numbered: with live, deleted, live, the third one in the file
        // gets number 1.
        if (!hasDeletedFlag_ || record[0] == 0) {
            current_ = record;
            ++recNo_;
            return;
        }
    }
}

void TBrixData::ReportFieldError(const TBrixField& Field, const QString& Text) const
{
    if (sink_)
        sink_(TBrixFieldError{Text, fileName_, recNo_, Field.Name()});
}

QString TBrixData::ReadMemo(qint64 Position, bool Coded)
{
    // The memo file is opened only when some field of the layout says that it uses it.
    if (!memo_.isOpen())
        throw EInOutError(QStringLiteral("Soubor poznámek není otevřen\n") + memoFileName_);
    return ReadBrixMemo(memo_, Position, Coded);
}

// --- catalogs and firm lists ------------------------------------------------

TBrixCatalog::TBrixCatalog(const QString& Folder, const QString& CatalogFileName)
    : TBrixData(Folder, CatalogFileName, false)
{
    NazevUlohy = Fields().Add<TBrixFieldA>(0, QStringLiteral("NazevUlohy"), 8);
    NazevSouboru = Fields().Add<TBrixFieldA>(8, QStringLiteral("NazevSouboru"), 8);
    // Two digits are packed into one byte, so Ar takes byte 16 alone and Cesta starts at 17. The
    // record is 96 + 11 = 107 bytes.
    Ar = Fields().Add<TBrixFieldN>(16, QStringLiteral("Ar"), 2);
    Cesta = Fields().Add<TBrixFieldA>(17, QStringLiteral("Cesta"), 79);
    Navesti = Fields().Add<TBrixFieldA>(96, QStringLiteral("Navesti"), 11);
}

// Leaves the catalog on the first matching entry, from which the caller then reads the other
// fields. The comparison heeds case, unlike the search for files.
bool TBrixCatalog::Locate(const QString& Name)
{
    if (!Active())
        return false;
    for (First(); !Eof(); Next()) {
        if (NazevSouboru->AsTrimmedString() == Name)
            return true;
    }
    return false;
}

TOrbela5xCatalog::TOrbela5xCatalog(const QString& Folder) : TBrixCatalog(Folder, QStringLiteral("S.CAT")) {}

// Answers for the current entry, so Locate must have found the table first.
QString TOrbela5xCatalog::EntryFolder(const QString& InstallationFolder, const QString& FirmFolder,
                                      const QString& ServerFirmFolder) const
{
    const QString ar = Ar->AsString();
    if (ar == QLatin1String("09") || ar == QLatin1String("99"))
        return JoinIgnoringCase(InstallationFolder, {QStringLiteral("DATAPRG")});
    if (ar.startsWith(u'1'))
        return ServerFirmFolder;
    return FirmFolder;
}

// Called while the base class is being initialised, so an unknown version throws before a reader
// exists.
QString TRofaCatalog::CatalogName(int Version)
{
    if (Version != 98 && Version != 99)
        throw EBrixAssertion(QStringLiteral("Neznama verze programu Rofa"));
    return QStringLiteral("rofa%1.cat").arg(Version);
}

TRofaCatalog::TRofaCatalog(const QString& Folder, int Version)
    : TBrixCatalog(Folder, CatalogName(Version)), version_(Version)
{
}

// Moves the catalog to another entry, so a table must be located again before EntryPath is asked.
// The result is the stored path, not yet mapped to this computer.
QString TRofaCatalog::Adr01Folder()
{
    return Locate(QStringLiteral("ADR01")) ? Cesta->AsTrimmedString() : QString();
}

QString TRofaCatalog::EntryPath(const QString& InstallationFolder, const QString& Adr01Folder,
                                const QString& FirmSubfolder) const
{
    // The stored folder belongs to another machine, so just the file name is used and Ar chooses
    // the folder. An empty name or firm subfolder, where one is needed, makes the result empty.
    const QString name = DosFileNamePart(Cesta->AsTrimmedString());
    const QString ar = Ar->AsString();
    if (ar == QLatin1String("01"))
        return JoinIgnoringCase(Adr01Folder, {name});
    if (ar == QLatin1String("02"))
        return JoinIgnoringCase(Adr01Folder, {FirmSubfolder, name});
    if (ar == QLatin1String("03"))
        return JoinIgnoringCase(InstallationFolder, {name});
    return JoinIgnoringCase(InstallationFolder, {FirmSubfolder, name});
}

TOrbelaFirmy::TOrbelaFirmy(const QString& DataPrgFolder) : TBrixData(DataPrgFolder, QStringLiteral("FIRMY.000"), false)
{
    Adresar = Fields().Add<TBrixFieldA>(0, QStringLiteral("Adresář"), 8);
    Rok = Fields().Add<TBrixFieldN>(8, QStringLiteral("Rok"), 2);
    Nazev = Fields().Add<TBrixFieldA>(9, QStringLiteral("Název"), 30);
    Vyb = Fields().Add<TBrixFieldB>(39, QStringLiteral("Vyb"));
    Heslo = Fields().Add<TBrixFieldA>(40, QStringLiteral("Heslo"), 12, true);
    PrevzitPS = Fields().Add<TBrixFieldB>(52, QStringLiteral("PřevzítPS"));
    // Needed though it holds no named value: it brings the layout to 53 + 19 = 72 bytes, which
    // must equal the record length.
    Filler = Fields().Add<TBrixFieldA>(53, QStringLiteral("Filler"), 19);
}

TRofaFirmy::TRofaFirmy(const QString& Folder, bool HasDeletedFlag, const QString& FileName)
    : TBrixData(Folder, FileName, HasDeletedFlag)
{
    Dir = Fields().Add<TBrixFieldA>(0, QStringLiteral("Dir"), 8);
    // These fields cover 8 + 30 = 38 bytes; opening refuses a file whose record length differs
    // from the whole layout.
    Firma = Fields().Add<TBrixFieldA>(8, QStringLiteral("Firma"), 30);
}

} // namespace orbela::data
