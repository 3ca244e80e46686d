/*
 * Checks the texts that FormatParts builds from a pattern and its arguments in Czech style, with a
 * decimal comma and no-break spaces between thousands. A table runs one number through each
 * pattern, single checks cover integers, texts and argument places, and FormatNumber is tried on a
 * whole value. The last test goes through a lambda that turns an EConvertError into true, so a
 * pattern that still yields a text fails.
 */
#include "lib/utils/PartsFormat.h"
#include "lib/utils/UtilsErrors.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace orbela::lib;

namespace {
const QString nb(QChar(0x00A0));
// An underscore becomes U+00A0 after decoding, so no expected text can show a real underscore;
// ordinary spaces stay as they are and mark padding.
QString S(const char* utf8) { return QString::fromUtf8(utf8).replace(QStringLiteral("_"), nb); }
} // namespace

TEST(PartsFormat, Numbers)
{
    const struct {
        const char* pattern;
        double value;
        const char* text; // "_" stands for the no-break space
    } cases[] = {
        {"Zůstatek %9.2n", 360, "Zůstatek    360,00"},
        {"Zůstatek %9.2n", 1234567.8, "Zůstatek 1_234_567,80"}, // wider than 9: written whole
        {"Zůstatek %9.2n", -1234.5, "Zůstatek -1_234,50"},
        {"Zůstatek %9.2n", 0, "Zůstatek      0,00"},
        {"%n", 0.1 + 0.2, "0,30"},
        {"%.2n", 2.675, "2,68"},        // half away from zero, not the binary 2.67499…
        {"%.2n", -0.004, "0,00"},       // no "-0,00"
        {"%.0n", 999.5, "1_000"},
        {"%.3n", -12345.6785, "-12_345,679"},
        {"%-10.1n|", 12.25, "12,3      |"},
        {"%f", 1234567.891, "1234567,89"},
        {"%g", 0.5, "0,5"},
        {"%g", 1e20, "1E20"},
        {"%.3e", 1234.5, "1,23E+003"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatParts(QString::fromUtf8(c.pattern), c.value), S(c.text)) << c.pattern << " " << c.value;
}

TEST(PartsFormat, IntegersTextsAndPlaces)
{
    EXPECT_EQ(FormatParts("%d z %d", 3, 10), "3 z 10");
    // For an integer the precision is the least number of digits: 7 with .3 gives 007.
    EXPECT_EQ(FormatParts("%3.3d", 7), "007");
    EXPECT_EQ(FormatParts("%5d|%-5d|", -42, 42), "  -42|42   |");
    EXPECT_EQ(FormatParts("%x", 255), "FF");
    EXPECT_EQ(FormatParts("%d%% Náhled - %s", 75, QStringLiteral("Faktury")), QString::fromUtf8("75% Náhled - Faktury"));
    EXPECT_EQ(FormatParts("%-10s%-10s|", QStringLiteral("Kč"), QStringLiteral("EUR")), "Kč        EUR       |");
    EXPECT_EQ(FormatParts("%.3s", QStringLiteral("Pokladna")), "Pok");
    EXPECT_EQ(FormatParts("%*d", 4, 5), "   5");
    // An index also moves the place from which later specifiers go on: after %0:s the plain %s
    // takes argument 1, so the text ends in b.
    EXPECT_EQ(FormatParts("%1:s %0:s %s", QStringLiteral("a"), QStringLiteral("b")), "b a b");
    EXPECT_EQ(FormatParts("%.2n %s", 1.0, "Kč"), QString::fromUtf8("1,00 Kč"));
    EXPECT_EQ(FormatNumber(1000), S("1_000,00"));
}

TEST(PartsFormat, RefusesWhatItCannotWrite)
{
    // Each throws a Czech error naming the pattern, never writes half a text.
    const auto refuses = [](const QString& pattern, const QVariantList& args) {
        try {
            FormatParts(pattern, args);
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(pattern)) << e.Message().toStdString();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(refuses("%d", {QStringLiteral("12")}));
    EXPECT_TRUE(refuses("%n", {QStringLiteral("12")}));
    // A fraction is refused for %d, not cut to 1.
    EXPECT_TRUE(refuses("%d", {1.5}));
    EXPECT_TRUE(refuses("%s %s", {QStringLiteral("jen jeden")}));
    EXPECT_TRUE(refuses("%q", {1}));
    EXPECT_TRUE(refuses("konec %", {}));
    EXPECT_TRUE(refuses("%u", {-1}));
}
