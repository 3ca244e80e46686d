#pragma once
// Writes small data and memo files of the older database system for tests:
// the header, records with or without a deletion byte, every field type, memo
// texts with links, and scrambled texts (through the reader's own
// UnscrambleBrixByte, so both change together).

#include "data/import/BrixText.h"
#include "platform/text/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orbela::test {

inline unsigned char ScrambleBrixByte(unsigned char Plain)
{
    for (int s = 0; s < 256; ++s) {
        if (data::UnscrambleBrixByte(static_cast<unsigned char>(s)) == Plain)
            return static_cast<unsigned char>(s);
    }
    throw std::logic_error("the unscrambling routine is not one to one");
}

inline QByteArray Scrambled(const QByteArray& Plain)
{
    QByteArray out = Plain;
    for (auto& c : out)
        c = static_cast<char>(ScrambleBrixByte(static_cast<unsigned char>(c)));
    return out;
}

// Text in code page 852.
inline QByteArray Cp852(const QString& Text) { return text::FromUnicode(Text, 852); }

inline QByteArray LittleEndian(qint64 Value, int Bytes)
{
    QByteArray out(Bytes, '\0');
    for (int i = 0; i < Bytes; ++i)
        out[i] = static_cast<char>((static_cast<quint64>(Value) >> (8 * i)) & 0xFF);
    return out;
}

// The 6-byte real nearest to Value.
inline QByteArray Real48(double Value)
{
    QByteArray out(6, '\0');
    if (Value == 0)
        return out;
    int e = 0;
    const double f = std::frexp(std::fabs(Value), &e); // 0.5 <= f < 1
    quint64 m = static_cast<quint64>(std::llround((2 * f - 1) * std::ldexp(1.0, 39)));
    if (m >> 39) { // rounded up to the next power of two
        m = 0;
        ++e;
    }
    out[0] = static_cast<char>(e + 128);
    for (int i = 1; i <= 5; ++i)
        out[i] = static_cast<char>((m >> (8 * (i - 1))) & 0xFF);
    if (Value < 0)
        out[5] = static_cast<char>(out[5] | 0x80);
    return out;
}

// One record, filled field by field at absolute offsets.
class BrixRecord {
public:
    explicit BrixRecord(int Length) : bytes_(Length, '\0') {}
    BrixRecord& Raw(int Offset, const QByteArray& Bytes)
    {
        if (Offset + Bytes.size() > bytes_.size())
            throw std::out_of_range("field beyond the record");
        bytes_.replace(Offset, Bytes.size(), Bytes);
        return *this;
    }
    // "A": the text in code page 852, padded with zeros to Width.
    BrixRecord& A(int Offset, const QString& Text, int Width, bool Coded = false)
    {
        QByteArray b = Cp852(Text).left(Width);
        if (Coded)
            b = Scrambled(b + QByteArray(Width - b.size(), '\0'));
        return Raw(Offset, b);
    }
    // "F": Value (already scaled to an integer) big-endian in Bytes bytes.
    BrixRecord& F(int Offset, qint64 Value, int Bytes)
    {
        QByteArray le = LittleEndian(Value, Bytes);
        std::reverse(le.begin(), le.end());
        return Raw(Offset, le);
    }
    // "N": the digits packed two to a byte.
    BrixRecord& N(int Offset, const QString& Digits)
    {
        QByteArray b((Digits.size() + 1) / 2, '\0');
        for (int i = 0; i < Digits.size(); ++i) {
            const int d = Digits.at(i).unicode() - u'0';
            b[i / 2] = static_cast<char>(b[i / 2] | (i % 2 == 0 ? d << 4 : d));
        }
        return Raw(Offset, b);
    }
    BrixRecord& R(int Offset, double Value) { return Raw(Offset, Real48(Value)); }
    BrixRecord& B(int Offset, unsigned char Value) { return Raw(Offset, QByteArray(1, static_cast<char>(Value))); }
    BrixRecord& M(int Offset, qint32 Position) { return Raw(Offset, LittleEndian(Position, 4)); }
    const QByteArray& Bytes() const { return bytes_; }
private:
    QByteArray bytes_;
};

// A data file: the header and the records.
class BrixFileWriter {
public:
    explicit BrixFileWriter(int RecordLength) : length_(RecordLength) {}
    // A record; its first byte is the deletion byte of files that have one.
    BrixRecord& Add()
    {
        records_.append(BrixRecord(length_));
        return records_.last();
    }
    // The header's count as stored (the number of records unless set).
    BrixFileWriter& StoredCount(qint32 Count)
    {
        count_ = Count;
        countSet_ = true;
        return *this;
    }
    QByteArray Bytes() const
    {
        QByteArray out = LittleEndian(countSet_ ? count_ : records_.size(), 4) + LittleEndian(length_, 2);
        for (const BrixRecord& r : records_)
            out += r.Bytes();
        return out;
    }
    void Save(const QString& Path) const { SaveBytes(Path, Bytes()); }
    static void SaveBytes(const QString& Path, const QByteArray& Bytes)
    {
        QFile f(Path);
        if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
            throw std::runtime_error("cannot write " + Path.toStdString());
    }
private:
    int length_;
    qint32 count_ = 0;
    bool countSet_ = false;
    QList<BrixRecord> records_;
};

// A memo file in blocks of 256 bytes; the first block holds no text.
class BrixMemoWriter {
public:
    BrixMemoWriter() : bytes_(256, '\0') {}
    // A text of the pieces: the count, the first piece, then a link to the
    // next block for each further piece. Returns its position.
    qint32 Add(const QList<QString>& Pieces, bool Coded = false)
    {
        QList<QByteArray> stored;
        int count = 0;
        for (const QString& p : Pieces) {
            const QByteArray b = Cp852(p);
            count += b.size();
            stored.append(Coded ? Scrambled(b) : b);
        }
        const qint32 start = NextBlock();
        QByteArray text = LittleEndian(count, 2);
        for (int i = 0; i < stored.size(); ++i) {
            text += stored[i];
            if (i + 1 < stored.size()) {
                const qint32 next = static_cast<qint32>(((bytes_.size() + text.size() + 4 + 255) / 256) * 256);
                text += LittleEndian(next, 4);
                Put(bytes_.size(), text);
                text.clear();
                bytes_.resize(next, '\0');
            }
        }
        Put(bytes_.size(), text);
        return start;
    }
    qint32 Add(const QString& Text, bool Coded = false) { return Add(QList<QString>{Text}, Coded); }
    // Bytes at a position, the file growing as needed.
    void Put(qsizetype Position, const QByteArray& Bytes)
    {
        if (bytes_.size() < Position + Bytes.size())
            bytes_.resize(Position + Bytes.size(), '\0');
        bytes_.replace(Position, Bytes.size(), Bytes);
    }
    // The start of a new block.
    qint32 NextBlock()
    {
        bytes_.resize(((bytes_.size() + 255) / 256) * 256, '\0');
        return static_cast<qint32>(bytes_.size());
    }
    const QByteArray& Bytes() const { return bytes_; }
    void Save(const QString& Path) const { BrixFileWriter::SaveBytes(Path, bytes_); }
private:
    QByteArray bytes_;
};

} // namespace orbela::test
