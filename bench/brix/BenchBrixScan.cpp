// Walking an older database file: BM_BrixScan/orbela walks 1,000,000 records
// of a layout of 12 fields (A, F, N, R, D, B and M, with the memo file) through
// the reader, reading every field as text and as a number; BM_BrixScan/raw
// decodes the same fields in one hand-written buffered pass into the same
// values (the same number, date and code-page texts). The figure to read is
// the ratio of the two.
//
// The files are written once per run in ORBELA_BENCH_DIR or the system's
// temporary folder and removed at the end.

#include "BenchCommon.h"
#include "data/import/BrixText.h"
#include "data/import/QGBrixData.h"
#include "lib/utils/CzechLocale.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/NumberUtils.h"
#include "support/BrixWriter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace orbela;
using namespace orbela::data;

namespace {

// The count goes into the file header as four bytes. The six-digit field at offset 31 takes i %
// 1000000, so at this count its values run from 000000 to 999999 without a repeat.
constexpr int kRecords = 1000000;
// Must equal the end of the last field: the memo position at offset 70 takes 4 bytes, and 70 + 4 =
// 74. ScanRaw steps through its block by this length.
constexpr int kLength = 74;

// The layout: offset, type letter and its parameters.
struct TFieldDef {
    int offset;
    char type;
    int a, b;  // A: width, coded; F: int digits, decimals; N: digits
    // Bytes taken in the record. An F of 7 + 2 digits needs 4, an N packs two digits to a byte, so
    // 6 digits need 3.
    int size;
};
// The fields lie end to end, so an offset plus its size gives the next offset (20 + 4 = 24, 24 + 7
// = 31). Both passes decode by this table, while TFiles writes with the offsets spelled out; a
// change here has to be repeated there.
const TFieldDef kLayout[12] = {
    {0, 'A', 20, 0, 20}, {20, 'F', 7, 2, 4}, {24, 'F', 13, 2, 7}, {31, 'N', 6, 0, 3},
    {34, 'N', 2, 0, 1},  {35, 'R', 0, 0, 6}, {41, 'R', 0, 0, 6},  {47, 'D', 0, 0, 6},
    {53, 'D', 0, 0, 6},  {59, 'B', 0, 0, 1}, {60, 'A', 10, 1, 10}, {70, 'M', 0, 0, 4},
};

class TFiles {
public:
    TFiles() : folder_(BenchRunFolder("brix"))
    {
        // The header is six bytes, the record count in four and the record length in two, low byte
        // first. The raw pass reads those six bytes before its first block.
        QByteArray data = test::LittleEndian(kRecords, 4) + test::LittleEndian(kLength, 2);
        data.reserve(6 + qsizetype(kRecords) * kLength);
        test::BrixMemoWriter memo;
        for (int i = 0; i < kRecords; ++i) {
            test::BrixRecord r(kLength);
            // F values are passed as scaled integers: record 0 stores -350000, which two decimals
            // turn into -3500.00. The 0.25 gives the second date field a time of day, while the
            // first holds whole days, so both forms of date text occur. One record in ten has a
            // memo, every second of those is written in two pieces, and the others store position
            // 0.
            r.A(0, QStringLiteral("Položka č. %1").arg(i), 20)
                .F(20, i * 7 - 350000, 4)
                .F(24, qint64(i) * 123456789 - 5000000000LL, 7)
                .N(31, QStringLiteral("%1").arg(i % 1000000, 6, 10, QChar(u'0')))
                .N(34, QStringLiteral("%1").arg(i % 100, 2, 10, QChar(u'0')))
                .R(35, i / 8.0)
                .R(41, -i * 0.01)
                .R(47, 693594 + 36000 + i % 20000)
                .R(53, 693594 + 40000 + (i % 3000) + 0.25)
                .B(59, i % 2)
                .A(60, QStringLiteral("kód%1").arg(i % 97), 10, true)
                .M(70, i % 10 == 0 ? memo.Add(i % 20 == 0 ? QList<QString>{"Poznámka ", QString::number(i)}
                                                          : QList<QString>{"Krátká poznámka"})
                                   : 0);
            data += r.Bytes();
        }
        test::BrixFileWriter::SaveBytes(folder_ + "/SCAN.DAT", data);
        memo.Save(folder_ + "/SCAN.TAT");
    }
    // Runs when the static object in Files is destroyed, which is after main has returned.
    ~TFiles() { QDir(folder_).removeRecursively(); }
    const QString& Folder() const { return folder_; }
private:
    QString folder_;
};

TFiles& Files()
{
    // Built on the first call and shared by both passes, so they read the same bytes. BM_BrixScan
    // makes that call before the timed loop starts.
    static TFiles files;
    return files;
}

// What every pass sums, so that nothing is optimised away and both passes can
// be compared.
struct TSums {
    // Both passes add record by record in layout order. Floating-point sums depend on the order of
    // adding, so another order could change the last digits of the counter.
    double numbers = 0;
    qint64 textLength = 0;
};

void ScanOrbela(benchmark::State& state)
{
    for (auto _ : state) {
        // The reader is made, given its fields and opened inside the timing, just as ScanRaw opens
        // its files anew in each iteration.
        TBrixData r(Files().Folder(), "SCAN.DAT", false);
        for (const TFieldDef& f : kLayout) {
            // Offsets are unique in the layout, so names such as F20 and F24 are unique too.
            const QString n = QStringLiteral("F%1").arg(f.offset);
            switch (f.type) {
            case 'A': r.Fields().Add<TBrixFieldA>(f.offset, n, f.a, f.b != 0); break;
            case 'F': r.Fields().Add<TBrixFieldF>(f.offset, n, f.a, f.b); break;
            case 'N': r.Fields().Add<TBrixFieldN>(f.offset, n, f.a); break;
            case 'R': r.Fields().Add<TBrixFieldR>(f.offset, n); break;
            case 'D': r.Fields().Add<TBrixFieldD>(f.offset, n); break;
            case 'B': r.Fields().Add<TBrixFieldB>(f.offset, n); break;
            // The one letter left for this branch is M, the memo field.
            default: r.Fields().Add<TBrixFieldT>(f.offset, n); break;
            }
        }
        r.Open();
        // A failed Open shows in Active. After SkipWithError the loop has to be left at once,
        // hence the return.
        if (!r.Active()) {
            state.SkipWithError(qPrintable(r.LastError()));
            return;
        }
        TSums sums;
        const int count = r.Fields().Count();
        for (r.First(); !r.Eof(); r.Next()) {
            for (int i = 0; i < count; ++i) {
                const TBrixField* f = r.Fields().Items(i);
                // Text and number are both asked of every field, whatever its type, so the
                // conversions are part of the measured work.
                sums.textLength += f->AsString().size();
                sums.numbers += f->AsFloat();
            }
        }
        benchmark::DoNotOptimize(sums);
        state.counters["sum"] = sums.numbers;
        state.counters["chars"] = static_cast<double>(sums.textLength);
    }
}

// --- the hand-written pass ----------------------------------------------------

double Real48(const unsigned char* d)
{
    // A zero exponent byte means the value 0, whatever the other bytes hold. Without this test the
    // implied top bit below would give a tiny number instead.
    if (d[0] == 0)
        return 0;
    // Bytes 5 down to 1 form a 40-bit number whose top bit is the sign. The mantissa's leading 1
    // is not stored, so it is put in the sign's place. For 1.0 the exponent byte is 129 and the
    // mantissa becomes 2^39, scaled by 2^(129 - 168), which gives 1.
    quint64 m = 0;
    for (int i = 5; i >= 1; --i)
        m = (m << 8) | d[i];
    const bool neg = m >> 39;
    const double v = std::ldexp(double((m & ((quint64(1) << 39) - 1)) | (quint64(1) << 39)), d[0] - 168);
    return neg ? -v : v;
}

QString MemoText(std::FILE* memo, qint32 pos, std::vector<unsigned char>& buf)
{
    // Position 0 stands for a record without a memo and gives an empty text.
    if (pos == 0)
        return {};
    unsigned char c[2];
    std::fseek(memo, pos, SEEK_SET);
    if (std::fread(c, 1, 2, memo) != 2)
        return {};
    // The first piece starts with the length of the whole text in two bytes, low byte first. Later
    // pieces carry text from their first byte.
    const int count = c[0] | c[1] << 8;
    QByteArray text;
    while (text.size() < count) {
        // A piece that ends early is followed by a four-byte link. Reading the missing characters
        // plus 4 bytes therefore gets the text and the link in one read.
        buf.resize(count - text.size() + 4);
        const size_t got = std::fread(buf.data(), 1, buf.size(), memo);
        size_t i = 0;
        while (i < got && text.size() < count && buf[i] != 0)
            text.append(char(buf[i++]));
        // Stops when the text is complete or when the file ended before a whole link. In the
        // second case the characters gathered so far are still returned.
        if (text.size() >= count || i + 4 > got)
            break;
        // The zero byte that ended the text is itself the low byte of the link: 00 02 00 00 leads
        // to position 512. The top byte is shifted as unsigned so that a high bit does not
        // overflow int.
        const qint32 link = qint32(buf[i] | buf[i + 1] << 8 | buf[i + 2] << 16 | quint32(buf[i + 3]) << 24);
        std::fseek(memo, link, SEEK_SET);
    }
    return BrixTextToUnicode(reinterpret_cast<const unsigned char*>(text.constData()), text.size());
}

void ScanRaw(benchmark::State& state)
{
    // Indexed by the number of decimals, so an F field of the layout may have at most 15.
    static const double scale[16] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7,
                                     1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
    for (auto _ : state) {
        std::FILE* data = std::fopen(qPrintable(Files().Folder() + "/SCAN.DAT"), "rb");
        std::FILE* memo = std::fopen(qPrintable(Files().Folder() + "/SCAN.TAT"), "rb");
        unsigned char header[6];
        if (!data || !memo || std::fread(header, 1, 6, data) != 6) {
            state.SkipWithError("cannot read the files");
            return;
        }
        // A whole number of records, 3542 * 74 = 262108 bytes, so no record is split between two
        // reads. A rest shorter than one record ends the loop.
        std::vector<unsigned char> block(3542 * kLength), memoBuf;
        TSums sums;
        size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), data)) >= size_t(kLength)) {
            for (size_t at = 0; at + kLength <= got; at += kLength) {
                const unsigned char* rec = block.data() + at;
                for (const TFieldDef& f : kLayout) {
                    const unsigned char* d = rec + f.offset;
                    QString s;
                    double v = 0;
                    switch (f.type) {
                    case 'A': {
                        // Sized for the widest A field in the layout, 20 characters; a wider one
                        // needs a larger array.
                        unsigned char plain[20];
                        int n = 0;
                        // The byte is decoded before it is compared with zero, because in a coded
                        // field the end mark is coded as well. A text that fills its width has no
                        // end mark.
                        while (n < f.a && (plain[n] = f.b ? UnscrambleBrixByte(d[n]) : d[n]) != 0)
                            ++n;
                        s = BrixTextToUnicode(plain, n);
                        break;
                    }
                    case 'F': {
                        // High byte first, in two's complement. Starting from -1 when the top bit
                        // is set extends the sign: FF FA A8 D0 becomes -350000, and with two
                        // decimals -3500.
                        qint64 x = (d[0] & 0x80) ? -1 : 0;
                        for (int i = 0; i < f.size; ++i)
                            x = qint64(quint64(x) << 8 | d[i]);
                        v = double(x) * scale[f.b];
                        s = lib::FloatToStr(v);
                        break;
                    }
                    case 'N': {
                        qint64 x = 0;
                        s.reserve(f.size * 2);
                        for (int i = 0; i < f.size; ++i) {
                            s += QChar(u'0' + (d[i] >> 4));
                            s += QChar(u'0' + (d[i] & 15));
                        }
                        // An odd number of digits leaves a filler in the last half byte, which is
                        // cut off here. The widths in this layout, 6 and 2, are even.
                        if (f.a % 2)
                            s.chop(1);
                        for (QChar c : s)
                            x = x * 10 + (c.unicode() - u'0');
                        v = double(x);
                        break;
                    }
                    case 'R':
                        v = Real48(d);
                        // The 40-bit mantissa can't hold a value such as -0.01 exactly. Rounding
                        // to 11 significant digits brings the text back to -0.01, while the sum
                        // takes the unrounded number.
                        s = lib::FloatToStr(QString::number(v, 'g', 11).toDouble());
                        break;
                    case 'D': {
                        v = TBrixFieldD::DayNumberToDateTime(Real48(d));
                        const QDateTime dt = lib::DateTimeToQDateTime(v);
                        s = dt.date().toString(lib::CzechLocale::ShortDateFormat);
                        // Midnight counts as a date without a time, so the time is added for the
                        // field written with 0.25 and left out for the one with whole days.
                        if (dt.time() != QTime(0, 0))
                            s += u' ' + dt.time().toString(lib::CzechLocale::LongTimeFormat);
                        break;
                    }
                    case 'B':
                        v = d[0];
                        s = d[0] ? QStringLiteral("True") : QStringLiteral("False");
                        break;
                    default: {
                        const qint32 pos = qint32(d[0] | d[1] << 8 | d[2] << 16 | quint32(d[3]) << 24);
                        // The position itself counts as the number of a memo field.
                        v = pos;
                        s = MemoText(memo, pos, memoBuf);
                        break;
                    }
                    }
                    sums.textLength += s.size();
                    sums.numbers += v;
                }
            }
        }
        std::fclose(data);
        std::fclose(memo);
        benchmark::DoNotOptimize(sums);
        state.counters["sum"] = sums.numbers;
        state.counters["chars"] = static_cast<double>(sums.textLength);
    }
}

void BM_BrixScan(benchmark::State& state, bool raw)
{
    Files();
    raw ? ScanRaw(state) : ScanOrbela(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_BrixScan, orbela, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BrixScan, raw, true)->Unit(benchmark::kMillisecond)->Iterations(3);

// Written out instead of using the library's main so that a QCoreApplication exists while the
// benchmarks run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
