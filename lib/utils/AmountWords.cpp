/*
 * Spells an amount in Czech by cutting its whole part into groups of three digits and each group
 * into additive chunks of words. NumberInWords checks the range, settles the amount at hundredths
 * and then appends the milliard, million, thousand and unit groups in that order. Each group goes
 * through WordsOf with a gender for its one and two, and the three larger ones also get a noun
 * whose form depends on the count.
 */
#include "lib/utils/AmountWords.h"

#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"

#include <QtGlobal>
#include <cmath>

namespace orbela::lib {

namespace {

enum class TGender { Masculine, Feminine, Neuter };

struct TChunk {
    int value;
    const char16_t* words;
};

// Chunks from the largest down; 2 and 1 depend on the gender.
constexpr TChunk kChunks[] = {
    {900, u"devětset"}, {800, u"osmset"}, {700, u"sedmset"}, {600, u"šestset"},
    {500, u"pětset"}, {400, u"čtyřista"}, {300, u"třista"}, {200, u"dvěstě"}, {100, u"sto"},
    {90, u"devadesát"}, {80, u"osmdesát"}, {70, u"sedmdesát"}, {60, u"šedesát"},
    {50, u"padesát"}, {40, u"čtyřicet"}, {30, u"třicet"}, {20, u"dvacet"},
    {19, u"devatenáct"}, {18, u"osmnáct"}, {17, u"sedmnáct"}, {16, u"šestnáct"},
    {15, u"patnáct"}, {14, u"čtrnáct"}, {13, u"třináct"}, {12, u"dvanáct"},
    {11, u"jedenáct"}, {10, u"deset"}, {9, u"devět"}, {8, u"osm"}, {7, u"sedm"},
    {6, u"šest"}, {5, u"pět"}, {4, u"čtyři"}, {3, u"tři"},
};

// Takes the largest chunk that fits into Rest (1..999) off it and returns its words.
QString TakeLargestChunk(int& Rest, TGender Gender)
{
    if (Rest <= 0) {
        qWarning("chyba v OdectiMax");
        return QString();
    }
    // The table ends at 3, so a remainder of 2 or 1 falls out of the loop: 342 gives 300, 40 and
    // then 2, whose word needs the gender.
    for (const TChunk& c : kChunks) {
        if (c.value <= Rest) {
            Rest -= c.value;
            return QString::fromUtf16(c.words);
        }
    }
    const int v = Rest;
    Rest = 0;
    if (v == 2)
        return Gender == TGender::Masculine ? QStringLiteral("dva") : QStringLiteral("dvě");
    switch (Gender) {
    case TGender::Masculine: return QStringLiteral("jeden");
    case TGender::Feminine: return QStringLiteral("jedna");
    default: return QStringLiteral("jedno");
    }
}

QString WordsOf(int N, TGender Gender)
{
    QString s;
    // Ends because each call takes at least 1 off N.
    while (N > 0)
        s += TakeLargestChunk(N, Gender);
    return s;
}

bool Singular(int n) { return n % 10 == 1 && n % 20 != 11; }
bool Few(int n)
{
    const int d = n % 10;
    return (d == 2 || d == 3 || d == 4) && n % 20 != d + 10;
}

void AppendGroup(QString& S, const QString& Group)
{
    // Trimming drops the blank that would lead the text while S is still empty.
    S = (S + QLatin1Char(' ') + Group).trimmed();
}

} // namespace

QString NumberInWords(long double X)
{
    // Keeps NaN and values far out of range away from the rounding; the exact limit is tested
    // again afterwards.
    if (std::isnan(X) || X > 2147483648.0L || X < -2147483648.0L)
        return FloatToStr(X);
    // An amount at hundredths first: a computed 7.99999… stands for 8.00.
    X = RoundEx(-2, X);
    // 2147483647.004 passes because it has become 2147483647.00, while 2147483647.3 is returned as
    // a number.
    if (X > 2147483647.0L || X < -2147483647.0L)
        return FloatToStr(X);
    const long long n = static_cast<long long>(std::truncl(std::fabs(X)));
    if (n == 0)
        return QStringLiteral("nula");
    // Comes after the zero test, so -0.5 gives "nula" without a minus.
    QString s = X < 0 ? QStringLiteral("minus") : QString();

    const int milliards = static_cast<int>(n / 1000000000);
    const int millions = static_cast<int>(n / 1000000 % 1000);
    const int thousands = static_cast<int>(n / 1000 % 1000);
    const int units = static_cast<int>(n % 1000);

    if (milliards > 0) {
        AppendGroup(s, WordsOf(milliards, TGender::Feminine)
                           + (Singular(milliards) ? QStringLiteral("miliarda")
                              : Few(milliards)    ? QStringLiteral("miliardy")
                                                  : QStringLiteral("miliard")));
    }
    if (millions > 0) {
        AppendGroup(s, WordsOf(millions, TGender::Masculine)
                           + (Singular(millions) ? QStringLiteral("milión")
                              : Few(millions)    ? QStringLiteral("milióny")
                                                 : QStringLiteral("miliónů")));
    }
    if (thousands > 0) {
        // One thousand and five thousand share the form "tisíc", so no test for the singular is
        // needed.
        AppendGroup(s, WordsOf(thousands, TGender::Masculine)
                           + (Few(thousands) ? QStringLiteral("tisíce") : QStringLiteral("tisíc")));
    }
    if (units > 0)
        AppendGroup(s, WordsOf(units, TGender::Feminine));
    return s;
}

} // namespace orbela::lib
