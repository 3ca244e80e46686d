// The report model: names, lookups, copies and lengths.

#include "platform/report/RpModel.h"
#include "platform/report/RpRegistry.h"

#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

// Checks the in-memory report tree and its length arithmetic. SmallReport hands its caller a
// freshly built report, so a test may rename, extend or clone it without touching another; the
// lookup, naming and copy tests turn on the names in it, where Popis stands beside Popis2. The
// last two tests build no report: one takes texts to lengths and back, the other asks the shared
// class registry.
std::unique_ptr<TRpReport> SmallReport()
{
    auto r = std::make_unique<TRpReport>();
    TRpBand& h = r->AddBand(TRpBandKind::PageHeader, "Zahlavi");
    h.Add<TRpLabel>("NazevSestavy").Caption = "Pokladní kniha";
    TRpBand& d = r->AddBand(TRpBandKind::Detail, "Detail");
    d.Add<TRpDBText>("Castka");
    d.Add<TRpLabel>("Popis");
    d.Add<TRpLabel>("Popis2");
    return r;
}

} // namespace

TEST(RpModel, FindComponentIgnoresCaseAndFindsTheDetailBandByKind)
{
    auto r = SmallReport();
    ASSERT_NE(r->FindComponent("nazevsestavy"), nullptr);
    EXPECT_EQ(r->Find<TRpLabel>("NAZEVSESTAVY")->Caption, "Pokladní kniha");
    EXPECT_EQ(r->Find<TRpLabel>("Castka"), nullptr);   // a data text, not a label
    EXPECT_EQ(r->FindComponent("Nic"), nullptr);
    EXPECT_EQ(r->FindComponent(""), nullptr);
    // The band is still found under its new name, so DetailBand goes by kind and not by the name
    // Detail.
    r->DetailBand()->Name = "Renamed";
    EXPECT_EQ(r->DetailBand(), r->Bands[1].get());
}

TEST(RpModel, MakeUniqueNameKeepsAFreeNameElseNumbersItOrUsesTheClassName)
{
    auto r = SmallReport();
    // A wanted name that is empty or no usable name, such as the one with a digit first and a
    // blank inside, gives way to the class name without its T: TRpExpr becomes RpExpr.
    struct Case { const char* wanted; const char* cls; const char* expected; } cases[] = {
        {"Novy", "TRpLabel", "Novy"},
        {"popis", "TRpLabel", "popis3"},        // Popis and Popis2 are taken, ignoring case
        {"Castka", "TRpDBText", "Castka2"},
        {"Zahlavi", "TRpLabel", "Zahlavi2"},    // band names count too
        {"", "TRpLabel", "RpLabel"},
        {"2 words", "TRpExpr", "RpExpr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r->MakeUniqueName(c.wanted, c.cls), c.expected) << c.wanted;
    // Once RpLabel is held the fallback is numbered as well, from 2.
    r->DetailBand()->Add<TRpLabel>("RpLabel");
    EXPECT_EQ(r->MakeUniqueName("", "TRpLabel"), "RpLabel2");
}

TEST(RpModel, CloneIsADeepCopy)
{
    auto r = SmallReport();
    r->Find<TRpLabel>("Popis")->UnknownAttributes.push_back({"x", "1"});
    auto c = r->Clone();
    c->Find<TRpLabel>("NazevSestavy")->Caption = "Jiná";
    c->DetailBand()->Height = 700;
    EXPECT_EQ(r->Find<TRpLabel>("NazevSestavy")->Caption, "Pokladní kniha");
    EXPECT_EQ(r->DetailBand()->Height, 0);
    ASSERT_NE(c->Find<TRpLabel>("Popis"), nullptr);
    EXPECT_EQ(c->Find<TRpLabel>("Popis")->UnknownAttributes, r->Find<TRpLabel>("Popis")->UnknownAttributes);
    EXPECT_NE(c->FindComponent("Popis"), r->FindComponent("Popis"));
}

TEST(RpModel, LengthsAreExactHundredthsOfAMillimetre)
{
    // A length counts hundredths of a millimetre, so 0.125 is 12.5 of them, is held as 13 and
    // comes back as 0.13. The limit of 1000 mm is itself allowed; 1000.01 is not.
    struct Case { const char* text; bool ok; TRpLength value; const char* back; } cases[] = {
        {"12.5", true, 1250, "12.5"}, {"18", true, 1800, "18"}, {"0.01", true, 1, "0.01"},
        {"-3.25", true, -325, "-3.25"}, {"0.125", true, 13, "0.13"}, {"1000", true, 100000, "1000"},
        {"1000.01", false, 0, ""}, {"nan", false, 0, ""}, {"inf", false, 0, ""}, {"1e300", false, 0, ""},
        {"", false, 0, ""}, {"10mm", false, 0, ""},
    };
    for (const Case& c : cases) {
        TRpLength v = -1;
        EXPECT_EQ(RpParseLength(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(RpLengthText(v), c.back) << c.text;
        }
    }
    // Pagination adds exactly: a hundred bands of 2.97 mm are 297 mm.
    TRpLength sum = 0, band = 0;
    ASSERT_TRUE(RpParseLength("2.97", band));
    for (int i = 0; i < 100; ++i)
        sum += band;
    EXPECT_EQ(sum, 29700);
}

TEST(RpModel, TheRegistryRefusesAHeldClassId)
{
    TRpClassInfo again;
    again.ClassId = "Label";
    again.Create = [] { return std::make_unique<TRpLabel>(); };
    // The refused entry has no caption, so Popis on the next line shows that the first
    // registration stayed in place.
    EXPECT_FALSE(TRpElementRegistry::Instance().Register(again));
    EXPECT_EQ(TRpElementRegistry::Instance().Find("Label")->Caption, "Popis");
    for (const char* id : {"Label", "DBText", "Expr", "Shape", "Image"})
        EXPECT_NE(TRpElementRegistry::Instance().Find(id), nullptr) << id;
}
