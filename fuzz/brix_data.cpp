// Layer: data
// The reader over a data file, its memo file and a layout, all three taken
// from the input:
//   byte 0          bit 0 the deletion byte, bits 1-2 Coded of A and M fields
//   byte 1          the number of fields (up to 15)
//   9 bytes a field its type (0-6: F R A N D B M), offset (int32), parameter
//                   (int32: the width of A, the digits of N, F's digits as
//                   two half-bytes)
//   uint16          the size of the data file; the rest is the memo file.
// Invariants: no crash and no sanitizer report (the sanitizers and libFuzzer's
// own limits), the walk ends within as many steps as the data file has bytes,
// and a memo text is never longer than its 16-bit count.

#include "FuzzSupport.h"
#include "data/import/QGBrixData.h"

using namespace orbela::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    orbela::fuzz::TInput in(Data, Size);
    const uint8_t flags = in.Byte();
    const int fields = in.Byte() % 16;
    struct Def {
        int type;
        int32_t offset, param;
    };
    Def defs[16];
    for (int i = 0; i < fields; ++i)
        defs[i] = {in.Byte() % 7, in.Int32(), in.Int32()};
    const QByteArray data = in.Take(in.UInt16());
    const QByteArray memo = in.Rest();
    orbela::fuzz::WriteScratch("T.DAT", data);
    orbela::fuzz::WriteScratch("t.tat", memo);

    TBrixData r(orbela::fuzz::ScratchFolder(), "t.dat", flags & 1);
    int reports = 0;
    r.SetErrorSink([&](const TBrixFieldError&) { ++reports; });
    for (int i = 0; i < fields; ++i) {
        const Def& d = defs[i];
        const QString name = QStringLiteral("F%1").arg(i);
        try {
            switch (d.type) {
            case 0: r.Fields().Add<TBrixFieldF>(d.offset, name, d.param & 0xFF, (d.param >> 8) & 0xFF); break;
            case 1: r.Fields().Add<TBrixFieldR>(d.offset, name); break;
            case 2: r.Fields().Add<TBrixFieldA>(d.offset, name, d.param, flags & 2); break;
            case 3: r.Fields().Add<TBrixFieldN>(d.offset, name, d.param); break;
            case 4: r.Fields().Add<TBrixFieldD>(d.offset, name); break;
            case 5: r.Fields().Add<TBrixFieldB>(d.offset, name); break;
            default: r.Fields().Add<TBrixFieldT>(d.offset, name, flags & 4); break;
            }
        } catch (const EBrixFieldError&) {
        }
    }
    r.Open();
    if (!r.Active())
        return 0;
    FUZZ_CHECK(r.RecordLength() >= 1 && 6 + r.RecordCount() * r.RecordLength() == data.size());
    qint64 steps = 0;
    for (r.First(); !r.Eof(); r.Next()) {
        FUZZ_CHECK(++steps <= data.size());
        for (int i = 0; i < r.Fields().Count(); ++i) {
            TBrixField* f = r.Fields().Items(i);
            try {
                const QString s = f->AsString();
                if (f->UsesMemo())
                    FUZZ_CHECK(s.size() <= 65535);
                f->AsTrimmedString();
                f->AsFloat();
                f->AsInteger();
                f->IsNotEmpty();
            } catch (const EInOutError&) {
                FUZZ_CHECK(f->UsesMemo());
            }
        }
    }
    return 0;
}
