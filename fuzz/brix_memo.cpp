// Layer: data
// The memo reader alone: the first four bytes are the position (int32), one
// more byte chooses Scrambled, the rest is the memo file. Invariants: no crash
// and no sanitizer report, a text within its 16-bit count, and only the
// reader's input/output error escapes.

#include "FuzzSupport.h"
#include "data/import/QGBrixData.h"

#include <QFile>

using namespace orbela::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    orbela::fuzz::TInput in(Data, Size);
    const qint64 position = in.Int32();
    const bool scrambled = in.Byte() & 1;
    QFile memo(orbela::fuzz::WriteScratch("M.T00", in.Rest()));
    if (!memo.open(QIODevice::ReadOnly))
        return 0;
    try {
        const QString text = ReadBrixMemo(memo, position, scrambled);
        FUZZ_CHECK(text.size() <= 65535);
    } catch (const EInOutError&) {
    }
    return 0;
}
