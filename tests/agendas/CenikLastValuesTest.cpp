// The price list's last-used values: each field under its own ini key, texts
// as typed and numbers in the program's number format, and only the seven
// fields remembered; the detail tabs by the firm's type.

#include "agendas/CenikLastValues.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace orbela::test {
namespace {

using agendas::TCenikLastValues;

TEST(PriceListWindow, TheSevenLastValuesAreWrittenUnderTheirKeysAndReadBackAfterARestart)
{
    struct Case {
        const char* field;
        QVariant typed;
        const char* key;
        const char* written;
        QVariant readBack;
    };
    const Case cases[] = {
        {"TypPolozky", "Z", "LastTypPolozky", "Z", "Z"},
        {"Jednotka", "ks", "LastJednotka", "ks", "ks"},
        {"SazbaDPHn", "21", "LastDPHn", "21", "21"},
        {"SazbaDPHp", "12", "LastDPHp", "12", "12"},
        {"marze", 12.5, "LastMarze", "12,5", 12.5},    // any case of the field's name
        {"Prirazka", QVariant(), "LastPrirazka", "0", 0.0}, // cleared: nought
        {"Rabat", 0.1, "LastRada", "0,1", 0.1},         // the discount's own key
    };
    TempDir dir;
    const QString file = dir.file("user.ini");
    TCenikLastValues values;
    for (const Case& c : cases)
        EXPECT_TRUE(values.Take(c.field, c.typed)) << c.field;
    EXPECT_FALSE(values.Take("Nazev", "Šroub"));
    EXPECT_FALSE(values.Value("Nazev").isValid());
    {
        ini::TIniFile ini(file);
        values.Write(ini, "fmLCenik");
    }
    ini::TIniFile ini(file);
    TCenikLastValues restarted;
    restarted.Read(ini, "fmLCenik");
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString("fmLCenik", c.key), QString::fromUtf8(c.written)) << c.key;
        EXPECT_EQ(restarted.Value(c.field), c.readBack) << c.field;
    }
}

TEST(PriceListWindow, NothingStoredGivesEmptyTextsAndNoughtsAndAKeyThatIsNoNumberGivesNought)
{
    TempDir dir;
    ini::TIniFile ini(dir.file("user.ini"));
    ini.WriteString("fmLCenik", "LastMarze", "hodně");
    TCenikLastValues values;
    values.Take("Jednotka", "kg");
    values.Read(ini, "fmLCenik");
    EXPECT_EQ(values.Value("Jednotka"), QVariant(QString()));
    EXPECT_EQ(values.Value("Marze"), QVariant(0.0));
    EXPECT_EQ(values.Value("Rabat"), QVariant(0.0));
}

TEST(PriceListWindow, TheAccountingTabOnlyForFirmsThatPost)
{
    const QStringList five{"C&eny", "B&alení", "&Množ", "&PS", "&Obr"};
    EXPECT_EQ(agendas::CenikDetailTabs(true), five);
    EXPECT_EQ(agendas::CenikDetailTabs(false), five + QStringList{"&Účt"});
}

} // namespace
} // namespace orbela::test
