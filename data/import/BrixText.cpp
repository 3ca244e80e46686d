/*
 * Converts the old files' bytes to Unicode through two tables, each built once on first use.
 * DosToWinTable maps the upper half of code page 852 to 1250, and BuildUnicodeTable chains it with
 * the decoding of 1250, so BrixTextToUnicode needs one lookup per byte.
 */
#include "data/import/BrixText.h"

#include "platform/text/CodePage.h"

namespace orbela::data {

namespace {

bool IsBoxCharacter(int b)
{
    return (b >= 0xB0 && b <= 0xB4) || (b >= 0xB9 && b <= 0xBC) || (b >= 0xBF && b <= 0xC5)
           || (b >= 0xC8 && b <= 0xCE) || (b >= 0xD9 && b <= 0xDC) || b == 0xDF || b == 0xFE;
}

TDosToWinTable BuildDosToWinTable()
{
    TDosToWinTable t{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        // The fallback stays for box characters and for a character that code page 1250 cannot
        // hold as exactly one byte.
        unsigned char w = 0xA4;
        if (b == 0xAA) {
            w = 0xA0;
        } else if (b == 0xFA) {
            w = 0xB7;
        } else if (b == 0xFF) {
            w = 0x20;
        } else if (!IsBoxCharacter(b)) {
            const QString c = text::ToUnicode(QByteArray(1, static_cast<char>(b)), 852);
            QString bad;
            const QByteArray win = text::FromUnicode(c, 1250, &bad);
            if (bad.isEmpty() && win.size() == 1)
                w = static_cast<unsigned char>(win.at(0));
        }
        t[b - 0x80] = w;
    }
    return t;
}

// The whole way from a byte of code page 852 to its character.
std::array<char16_t, 256> BuildUnicodeTable()
{
    const TDosToWinTable& dos = DosToWinTable();
    // All 256 bytes are decoded in one call; the indexing by byte below relies on each giving
    // exactly one UTF-16 unit.
    QByteArray win(256, '\0');
    for (int b = 0; b < 256; ++b)
        win[b] = static_cast<char>(b < 0x80 ? b : dos[b - 0x80]);
    const QString u = text::ToUnicode(win, 1250);
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = u.at(b).unicode();
    return t;
}

} // namespace

const TDosToWinTable& DosToWinTable()
{
    static const TDosToWinTable table = BuildDosToWinTable();
    return table;
}

QString BrixTextToUnicode(const unsigned char* Bytes, qsizetype Length)
{
    static const std::array<char16_t, 256> table = BuildUnicodeTable();
    QString out(Length, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < Length; ++i)
        d[i] = QChar(table[Bytes[i]]);
    return out;
}

} // namespace orbela::data
