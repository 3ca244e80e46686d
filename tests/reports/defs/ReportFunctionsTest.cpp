// The program's report functions as templates call them, through the engine's
// expression evaluator.

#include "reports/defs/ReportFunctions.h"

#include "DefsFixture.h"

#include "data/paths/Paths.h"
#include "platform/ini/IniFile.h"
#include "platform/report/RpExpression.h"
#include "shell/LoggedIn.h"

#include <QRegularExpression>

using namespace orbela::reports;
using orbela::report::TRpFunctionLibrary;
using orbela::report::TRpValue;

namespace {

class ReportFunctions : public orbela::reports::test::DefsFixture {
protected:
    // The function library is one instance shared by the whole process. It is emptied before
    // registering, so each test starts with just the program's functions, and emptied again before
    // the base class closes the paths.
    void SetUp() override
    {
        DefsFixture::SetUp();
        TRpFunctionLibrary::Instance().Clear();
        RegisterReportFunctions();
    }
    void TearDown() override
    {
        TRpFunctionLibrary::Instance().Clear();
        DefsFixture::TearDown();
    }
};

// "text:…", "error:…" (an error with its text).
std::string Show(const TRpValue& v)
{
    // The prefix keeps an empty text apart from an error without a message: "text:" against
    // "error:".
    switch (v.GetType()) {
    case TRpValue::Type::Text: return "text:" + v.AsText().toStdString();
    case TRpValue::Type::Error: return "error:" + v.AsText().toStdString();
    default: return "other:" + v.DisplayText().toStdString();
    }
}

TEST_F(ReportFunctions, Values)
{
    const QString long300(300, 'x');
    struct Case {
        QString expression;
        std::string value;
    };
    // PSC6 puts a space after the third character, or at the end of a shorter text, and takes only
    // text. The long case ends at 255 characters: four for "xxx " and 251 more. CastkaSlovy drops
    // the fraction, so 125.9 reads like 125. It turns a logical value into its text, but refuses a
    // text or a date even when the text looks like a number.
    const Case cases[] = {
        {"PSC6('12345')", "text:123 45"},
        {"PSC6('12')", "text:12 "},
        {"PSC6(12345)", "error:"},
        {"PSC6(Date)", "error:"},
        {"PSC6(1=1)", "error:"},
        {"CastkaSlovy(125)", "text:stodvacetpět"},
        {"CastkaSlovy(125.9)", "text:stodvacetpět"},
        {"CastkaSlovy(1=1)", "text:True"},
        {"CastkaSlovy('125')", "error:Chybný datový typ ve funkci CastkaSlovy"},
        {"CastkaSlovy(Date)", "error:Chybný datový typ ve funkci CastkaSlovy"},
        {"PSC6('" + long300 + "')", "text:xxx " + std::string(251, 'x')},
        // Nobody logged in and no firm open: empty texts, not errors.
        {"Uzivatel", "text:"},
        {"NastavenaFirma", "text:"},
        {"OrbelaUsrIni", "text:"},
        {"'<'+NastavenaFirma+'>'", "text:<>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(orbela::report::RpEvaluate(c.expression)), c.value) << c.expression.toStdString();

    // An error argument stops in the evaluator with its own text; called with
    // one, the function gives its type error.
    EXPECT_EQ(Show(orbela::report::RpEvaluate("CastkaSlovy(PSC6(1))")), "error:");
    // Calling the function directly passes by the evaluator, which would have stopped at the error
    // argument. A wrong number of arguments gives the same type error, and PSC6 without arguments
    // gives its error without a message.
    EXPECT_EQ(Show(CastkaSlovyValue({TRpValue::Error("x")})), "error:Chybný datový typ ve funkci CastkaSlovy");
    EXPECT_EQ(Show(CastkaSlovyValue({TRpValue::Int(1), TRpValue::Int(2)})),
              "error:Chybný datový typ ve funkci CastkaSlovy");
    EXPECT_EQ(Show(Psc6Value({})), "error:");

    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")
                    .match(orbela::report::RpEvaluate("VerzeProgramu").AsText())
                    .hasMatch());
    EXPECT_EQ(orbela::report::RpEvaluate("ReportIni").AsText(), orbela::data::ReportsIniFile());
    // The settings file lies in the work folder of this process, so programs running side by side
    // do not share it.
    EXPECT_EQ(QFileInfo(orbela::data::ReportsIniFile()).path(), orbela::data::ProcessWorkDir());
}

TEST_F(ReportFunctions, TemplatesReadTheReportSettingsFile)
{
    {
        // The block ends the ini object's life before the template function opens the same file;
        // UpdateFile has written the value by then.
        orbela::ini::TIniFile ini(orbela::data::ReportsIniFile());
        ini.WriteString("NazevSekce", "NazevUdaje", "12");
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(Show(orbela::report::RpEvaluate("INIREAD(ReportIni, 'NazevSekce', 'NazevUdaje')")), "text:12");
}

TEST_F(ReportFunctions, TheLoggedInUserAndTheirIniFollowALogon)
{
    // The functions were registered before anybody logged on.
    const orbela::test::TLoggedIn loggedIn;
    // SetUp registered the functions before this line, so they give the right answer only if they
    // look up the user at each call instead of keeping what was known at registration.
    orbela::shell::CurrentUser.SetDisplayName("Jana Nováková");
    orbela::data::SetLoggedInUserId("01");
    {
        // The path depends on the user id, so the id has to be set first.
        orbela::ini::TIniFile ini(orbela::data::UserIniFile());
        ini.WriteString("Obalky", "Format", "C5");
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(Show(orbela::report::RpEvaluate("Uzivatel")), "text:Jana Nováková");
    EXPECT_EQ(orbela::report::RpEvaluate("OrbelaUsrIni").AsText(), orbela::data::UserIniFileOf("01"));
    EXPECT_EQ(Show(orbela::report::RpEvaluate("INIREAD(OrbelaUsrIni, 'Obalky', 'Format')")), "text:C5");
    // Name and id are global state. Left set, they would reach later tests, and the empty texts
    // expected when nobody is logged in would not come.
    orbela::shell::CurrentUser.SetDisplayName(QString());
    orbela::data::SetLoggedInUserId(QString());
}

TEST_F(ReportFunctions, RegisteredInTheirCategoryWithTheirTexts)
{
    struct Case {
        const char* name;
        const char* description;
        const char* argCode;
        const char* vendor;
    };
    // Every argument code begins with the category character that Functions is asked for below.
    const Case cases[] = {
        {"PSC6", "PSC6(<S>)|Vloží mezeru do PSČ", "7S", "cVOLKRANsw"},
        {"CastkaSlovy", "CastkaSlovy(<X>)|Převede číslo z rozsahu [1,999999] na vyjádření slovy", "7N",
         "VOLKRAN software"},
        {"VerzeProgramu", "VerzeProgramu|Vrací verzi programu", "7", "VOLKRAN software"},
        {"Uzivatel", "Uzivatel|Vrací jméno přihlášeného uživatele", "7", "VOLKRAN software"},
        {"NastavenaFirma", "NastavenaFirma|Vrací název zpracovávané firmy", "7", "VOLKRAN software"},
        {"OrbelaUsrIni", "OrbelaUsrIni|Vrací ini soubor s informacemi o uživatelském nastavení programu", "7",
         "VOLKRAN software"},
        {"ReportIni", "ReportIni|Vrací ini soubor s informacemi o nastavení sestavy", "7", "VOLKRAN software"},
    };
    // The count must match exactly, so a function added to this category also needs a row in the
    // table.
    EXPECT_EQ(TRpFunctionLibrary::Instance().Functions('7').size(), std::size(cases));
    for (const Case& c : cases) {
        const auto* f = TRpFunctionLibrary::Instance().Find(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        // The library splits the registered text at "|" into prototype and description; joining
        // them again gives the original.
        EXPECT_EQ((f->Proto + '|' + f->Description).toStdString(), std::string(c.description)) << c.name;
        EXPECT_EQ(f->ArgCode, QString(c.argCode)) << c.name;
        EXPECT_EQ(f->Vendor, QString::fromUtf8(c.vendor)) << c.name;
    }
}

TEST_F(ReportFunctions, ALibraryFunctionOfTheSameNameStays)
{
    // SetUp has already registered the program's functions. The library has to be emptied so that
    // the foreign Uzivatel is there first.
    TRpFunctionLibrary::Instance().Clear();
    TRpFunctionLibrary::Instance().RegisterFunction(
        "Uzivatel", [](const std::vector<TRpValue>&) { return TRpValue::Text("knihovna"); }, "Uzivatel|jiny", "1",
        "jiny");
    RegisterReportFunctions();
    EXPECT_EQ(Show(orbela::report::RpEvaluate("Uzivatel")), "text:knihovna");
    EXPECT_EQ(TRpFunctionLibrary::Instance().Find("Uzivatel")->Vendor, QStringLiteral("jiny"));
    // A name already taken is skipped without stopping the registration: the other functions still
    // arrive, and 11000 becomes "110 00".
    EXPECT_EQ(Show(orbela::report::RpEvaluate("PSC6('11000')")), "text:110 00");
}

} // namespace
