// Names of printable ASCII found without regard to their ASCII case.
#include "platform/text/PlainNames.h"

#include <QString>
#include <gtest/gtest.h>

using namespace orbela::text;

namespace {

// Plain means from the space to the tilde, 0x20 to 0x7E, and an empty name counts as plain. A tab,
// 0x7F and the no-break space fall just outside.
TEST(PlainNames, OnlyPrintableAsciiIsPlain)
{
    struct Case { const char16_t* name; bool plain; };
    const Case cases[] = {
        {u"Castka", true}, {u"Dat_Zaloz 2", true}, {u"", true}, {u"~!@[]`{}", true},
        {u"Částka", false}, {u"Tab\tulka", false}, {u"Del\x7f", false}, {u"\u00a0Mezera", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainName(QString::fromUtf16(c.name)), c.plain) << QString::fromUtf16(c.name).toStdString();
}

TEST(PlainNames, TheIndexFindsANameInAnyAsciiCaseAndOnlyThatName)
{
    TPlainNameIndex<int> index;
    EXPECT_TRUE(index.AddFirst("Castka", 0));
    EXPECT_TRUE(index.AddFirst("CastkaM", 1));
    // A refused name changes nothing: "castka" is still found at place 0 below.
    EXPECT_FALSE(index.AddFirst("CASTKA", 2)) << "the first of a name wins";
    EXPECT_TRUE(index.AddFirst("Kod[1]", 5));
    // Unlike AddFirst, the index operator adds a missing name and overwrites an existing one, so
    // "Datum" ends at 4 and counts once in the size.
    index["Datum"] = 3;
    index["DATUM"] = 4; // the same name: its place replaced
    EXPECT_EQ(index.Size(), 4);
    struct Case { const char* name; int place; };
    const Case cases[] = {
        {"castka", 0}, {"cAsTkA", 0}, {"CASTKAm", 1}, {"datum", 4},
        {"KOD[1]", 5}, {"kod{1}", -1}, // only letters fold: '[' is not '{' 32 below
        {"Castk", -1}, {"Castka_", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        // Find answers null for a missing name; -1 can stand for that here because no stored place
        // is negative. "Castk" and "Castka_" show that a shorter or longer name does not match.
        const int* found = index.Find(c.name);
        EXPECT_EQ(found ? *found : -1, c.place) << c.name;
    }
    index.Clear();
    EXPECT_EQ(index.Find("Castka"), nullptr);
}

} // namespace
