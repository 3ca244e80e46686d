/*
 * Conversion in both directions runs on tables that iconv fills once, one byte at a time. Table
 * hands FromUnicode and ToUnicode the tables of the page asked for and is the one place where an
 * unsupported page is refused. After that neither direction calls iconv again, and the tables are
 * only read.
 */
#include "platform/text/CodePage.h"

#include <QHash>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace orbela::text {

namespace {

// One code page as a byte table built once through iconv: decoding is a table
// look-up and encoding a reverse hash, so text tables convert row by row cheaply.
struct CodePageTable {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
};

const char* IconvName(int codePage)
{
    switch (codePage) {
    case 1250: return "CP1250";
    case 852: return "CP852";
    default: return nullptr;
    }
}

CodePageTable BuildTable(const char* name)
{
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + name);
    CodePageTable t;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char* pin = &in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // Resets the conversion state, so that a byte that failed leaves nothing behind for the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
        // Anything but exactly one UTF-16 unit counts as undefined and stays out of the reverse
        // hash, so no character encodes to such a byte.
        if (r == static_cast<size_t>(-1) || sizeof out - outLeft != 2) {
            t.toUnicode[b] = u'\uFFFD';
            continue;
        }
        // Low byte first: 0x8A in 1250 gives 0x60, 0x01, which makes 0x0160 (Š).
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(out[0])
                                                 | (static_cast<unsigned char>(out[1]) << 8));
        t.toUnicode[b] = u;
        // Should two bytes decode to the same character, the lower byte is the one used for
        // encoding.
        if (!t.fromUnicode.contains(u))
            t.fromUnicode.insert(u, static_cast<unsigned char>(b));
    }
    iconv_close(cd);
    return t;
}

const CodePageTable& Table(int codePage)
{
    // Both tables are built on the first call, whichever page it asks for; if iconv lacks one, the
    // exception leaves that table unbuilt and the next call tries again.
    static const CodePageTable cp1250 = BuildTable("CP1250");
    static const CodePageTable cp852 = BuildTable("CP852");
    if (!IconvName(codePage))
        throw std::invalid_argument("unsupported code page " + std::to_string(codePage));
    return codePage == 1250 ? cp1250 : cp852;
}

} // namespace

QByteArray FromUnicode(const QString& s, int codePage, QString* unconvertible)
{
    const CodePageTable& t = Table(codePage);
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const auto it = t.fromUnicode.constFind(c.unicode());
        if (it != t.fromUnicode.constEnd() && c.unicode() != 0xFFFD) {
            out.append(static_cast<char>(*it));
            continue;
        }
        // A character outside the code page: one '?' per character, a surrogate
        // pair counting as one.
        QString bad(c);
        // The extra ++i steps over the low half: "a", a surrogate pair and "b" give "a?b". A lone
        // surrogate also gives one '?'.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            bad.append(s.at(++i));
        if (unconvertible && !unconvertible->contains(bad))
            unconvertible->append(bad);
        out.append('?');
    }
    return out;
}

QString ToUnicode(const QByteArray& bytes, int codePage)
{
    const CodePageTable& t = Table(codePage);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    // Without the cast a signed char such as 0x8A would index at -118.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes.at(i))]);
    return out;
}

} // namespace orbela::text
