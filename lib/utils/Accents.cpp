/*
 * Holds two fixed tables of accented letters and looks characters up in them. One steps a letter
 * through the accented forms of its own case; the other maps a letter to its unaccented ASCII
 * form. The second feeds both BaseLetters, which is indexed by code-page byte, and BaseLetterOf,
 * which searches by character, so the two agree.
 */
#include "lib/utils/Accents.h"

#include <QString>

namespace orbela::lib {

namespace {

// Accent cycles, each closed: the letter after the last is the first.
constexpr const char16_t* kCycles[] = {
    u"AÁÂÄĂĄ", u"CČÇĆ", u"DĎĐ", u"EÉĚËĘ", u"IÍÎ", u"LĽŁĹ", u"NŇŃ", u"OÓÔÖŐ",
    u"RŘŔ", u"SŠŞ", u"TŤŢ", u"UÚŮÜŰ", u"YÝ", u"ZŽŹŻ",
    u"aáâäăą", u"cčçć", u"dďđ", u"eéěëę", u"iíî", u"lľłĺ", u"nňń", u"oóôöő",
    u"rřŕ", u"sšş", u"tťţ", u"uúůüű", u"yý", u"zžźż",
};

struct TBaseLetter {
    unsigned char cp1250;
    char16_t letter;
    char base;
};

// The Czech and Slovak letters with their code-page-1250 codes.
constexpr TBaseLetter kBaseLetters[] = {
    {0x8A, u'Š', 'S'}, {0x8D, u'Ť', 'T'}, {0x8E, u'Ž', 'Z'}, {0x9A, u'š', 's'},
    {0x9D, u'ť', 't'}, {0x9E, u'ž', 'z'}, {0xBC, u'Ľ', 'L'}, {0xBE, u'ľ', 'l'},
    {0xC0, u'Ŕ', 'R'}, {0xC1, u'Á', 'A'}, {0xC4, u'Ä', 'A'}, {0xC5, u'Ĺ', 'L'},
    {0xC8, u'Č', 'C'}, {0xC9, u'É', 'E'}, {0xCC, u'Ě', 'E'}, {0xCD, u'Í', 'I'},
    {0xCF, u'Ď', 'D'}, {0xD2, u'Ň', 'N'}, {0xD3, u'Ó', 'O'}, {0xD4, u'Ô', 'O'},
    {0xD6, u'Ö', 'O'}, {0xD8, u'Ř', 'R'}, {0xD9, u'Ů', 'U'}, {0xDA, u'Ú', 'U'},
    {0xDC, u'Ü', 'U'}, {0xDD, u'Ý', 'Y'}, {0xE0, u'ŕ', 'r'}, {0xE1, u'á', 'a'},
    {0xE4, u'ä', 'a'}, {0xE5, u'ĺ', 'l'}, {0xE8, u'č', 'c'}, {0xE9, u'é', 'e'},
    {0xEC, u'ě', 'e'}, {0xED, u'í', 'i'}, {0xEF, u'ď', 'd'}, {0xF2, u'ň', 'n'},
    {0xF3, u'ó', 'o'}, {0xF4, u'ô', 'o'}, {0xF6, u'ö', 'o'}, {0xF8, u'ř', 'r'},
    {0xF9, u'ů', 'u'}, {0xFA, u'ú', 'u'}, {0xFC, u'ü', 'u'}, {0xFD, u'ý', 'y'},
};

// Evaluated at compile time, so BaseLetters is already filled when dynamic initialisers run. Codes
// without an entry keep the zero of the empty initialiser; 0x8A lands at index 138 - 128 = 10.
constexpr std::array<char, 128> MakeBaseLetters()
{
    std::array<char, 128> table{};
    for (const TBaseLetter& l : kBaseLetters)
        table[l.cp1250 - 128] = l.base;
    return table;
}

} // namespace

const std::array<char, 128> BaseLetters = MakeBaseLetters();

QChar NextAccentVariant(QChar Ch)
{
    for (const char16_t* cycle : kCycles) {
        const QString c = QString::fromUtf16(cycle);
        // For Ą the index is 5 of 6, and (5 + 1) % 6 leads back to A.
        const qsizetype i = c.indexOf(Ch);
        if (i >= 0)
            return c[(i + 1) % c.size()];
    }
    return Ch;
}

QChar BaseLetterOf(QChar Ch)
{
    for (const TBaseLetter& l : kBaseLetters)
        if (l.letter == Ch.unicode())
            return QLatin1Char(l.base);
    return QChar();
}

} // namespace orbela::lib
