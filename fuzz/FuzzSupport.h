#pragma once
// What the fuzz targets share: a scratch folder of the process and a reader of
// the input's parts.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <algorithm>

namespace orbela::fuzz {

// A folder of this process, on a memory file system where there is one.
const QString& ScratchFolder();
// Writes the bytes to the file of the scratch folder and gives its path.
QString WriteScratch(const QString& Name, const QByteArray& Bytes);

// Takes the input apart from its beginning; past the end it gives zeros.
class TInput {
public:
    TInput(const uint8_t* Data, size_t Size) : data_(Data), size_(Size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t Int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    uint16_t UInt16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    // At most Max further bytes.
    QByteArray Take(size_t Max)
    {
        const size_t n = std::min(Max, size_ - std::min(pos_, size_));
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return out;
    }
    QByteArray Rest() { return Take(size_); }
private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A broken invariant: reported and turned into a crash libFuzzer keeps.
#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

} // namespace orbela::fuzz
