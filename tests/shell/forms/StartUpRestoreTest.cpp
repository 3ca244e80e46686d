// The windows of the last run reopened from the user ini's "StartUp" section,
// over registered fake windows; the calendar reminder over the real calendar.
#include "WindowsByName.h"

#include "data/global/GlobalFixture.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"
#include "shell/startup/ProgramData.h"
#include "support/TempDir.h"

#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela;
using namespace orbela::shell;

namespace {

// Every window a start may reopen, and those it never does.
const QStringList kClasses = {
    "TfmGrMapa", "TfmFirmy", "TfmUzivatele", "TfmSestavy", "TfmFirmaNastaveni", "TfmLDoklRady", "TfmLDruhy",
    "TfmLMeny", "TfmLPZ", "TfmLSDph", "TfmLStred", "TfmLVykony", "TfmLZakazky", "TfmLRozvrh", "TfmLSloupce",
    "TfmLAlgoritmy", "TfmLTridy", "TfmLCenik", "TfmLVydaneDokl", "TfmLAdresy", "TfmLPokladna", "TfmLBanka",
    "TfmLPrevPrik", "TfmLsysMsg", "TfmCDenik", "TfmCUzavOp", "TfmKAuta", "TfmKJizdy", "TfmKTypySpotreb",
    "TfmKSpotreby", "TfmKcesty", "TfmGTexty", "TfmGKalendar", "TfmGObce", "TfmGBanky", "TfmGPravFrm",
    "TfmGFinUrad", "TfmGLogStanice", "TfmPohledy", "TfmLPrijateDokl", "TfmLIntDokl", "TfmLCeny", "TfmLFirmaUct",
};

// Runs the restore over fake windows owned by one QObject. The restore reaches the open windows
// and repaints them through RestoreHooks, so the fixture points those hooks at the owner's
// children and at the log, whose lines then show the order of the steps.
class StartUpRestore : public test::WindowsByName {
protected:
    void SetUp() override
    {
        // The list is built anew at each call, so windows created during the restore appear in it.
        // Every child of the owner must also be a TRootForm; another object would enter the list
        // as a null pointer.
        RestoreHooks().ScreenForms = [this] {
            QList<TRootForm*> forms;
            for (QObject* child : owner->children())
                forms << dynamic_cast<TRootForm*>(child);
            return forms;
        };
        RestoreHooks().Repaint = [this](QObject* form) { log << "repaint " + dynamic_cast<TRootForm*>(form)->ClassName(); };
    }
    void TearDown() override
    {
        // The firm and the hooks are global and outlive the test. Both hooks capture this fixture,
        // so they must be emptied before it is destroyed.
        SetFirma(QString());
        RestoreHooks() = {};
        WindowsByName::TearDown();
    }
    test::TempDir tmp;
};

TEST_F(StartUpRestore, WindowsOfTheLastRunComeBackInTheirOrder)
{
    // The whole order with a firm: the keys are written in reverse, so the
    // order is the restore's own.
    const QStringList everyWindow = {
        "create TfmGrMapa", "create TfmFirmy", "repaint TfmFirmy", "create TfmUzivatele", "repaint TfmUzivatele",
        "create TfmSestavy", "repaint TfmSestavy", "create TfmFirmaNastaveni", "repaint TfmFirmaNastaveni",
        "refresh TfmFirmy", "create TfmLDoklRady", "create TfmLDruhy", "create TfmLMeny", "create TfmLPZ",
        "create TfmLSDph", "create TfmLStred", "create TfmLVykony", "create TfmLZakazky", "create TfmLRozvrh",
        "create TfmLSloupce", "create TfmLAlgoritmy", "create TfmLTridy", "create TfmLCenik",
        "create TfmLVydaneDokl", "create TfmLAdresy", "create TfmLPokladna", "create TfmLBanka",
        "create TfmLPrevPrik", "create TfmLsysMsg", "create TfmCDenik", "create TfmCUzavOp", "create TfmKAuta",
        "create TfmKJizdy", "create TfmKTypySpotreb", "create TfmKSpotreby", "create TfmKcesty",
        "create TfmGTexty", "create TfmGKalendar", "create TfmGObce", "create TfmGBanky", "create TfmGPravFrm",
        "create TfmGFinUrad", "create TfmGLogStanice", "create TfmPohledy", "repaint TfmPohledy",
        "front TfmLMeny"};
    // The reversed list also holds the four firm windows that are never reopened. The first case
    // therefore checks two things at once: the fixed order, and that those four keys are passed
    // over even with a firm open.
    QStringList reversed = kClasses;
    std::reverse(reversed.begin(), reversed.end());

    struct Case {
        const char* what;
        bool firm;
        QStringList keys; // true keys of "StartUp", in the order written
        QStringList falseKeys;
        QStringList alreadyOpen;
        const char* active;
        QStringList log;
    };
    // A window is expected back only if its key is true, it is not open yet and, for a firm's
    // window, a firm is open. The "front" line comes after the creations, and the firm manager is
    // refreshed even when no key asks for any window.
    const Case cases[] = {
        {"everything, with a firm", true, reversed, {}, {}, "TfmLMeny", everyWindow},
        {"a firm window's key without a firm reopens nothing", false,
         {"TfmLMeny", "TfmCDenik", "TfmKAuta", "TfmLsysMsg", "TfmFirmaNastaveni", "TfmPohledy"}, {}, {}, "", {}},
        {"a program-wide list and a manager reopen without a firm", false, {"TfmGObce", "TfmUzivatele"}, {}, {}, "",
         {"create TfmUzivatele", "repaint TfmUzivatele", "create TfmGObce"}},
        {"four firm windows are never reopened", true,
         {"TfmLPrijateDokl", "TfmLIntDokl", "TfmLCeny", "TfmLFirmaUct"}, {}, {}, "", {}},
        {"a false key, and an open window is not made again", true, {"TfmGBanky"}, {"TfmGObce"}, {"TfmGBanky"}, "",
         {}},
        {"the active window is found by its exact name", false, {"TfmGObce", "TfmGTexty"}, {}, {}, "TfmGObce",
         {"create TfmGTexty", "create TfmGObce", "front TfmGObce"}},
        {"another case is another name", false, {"TfmGObce"}, {}, {}, "tfmgobce", {"create TfmGObce"}},
        {"the firm manager's list is refreshed when it is open", true, {}, {}, {"TfmFirmy"}, "",
         {"refresh TfmFirmy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts afresh: the registry is emptied, and replacing the owner deletes the
        // windows that the previous case left open.
        FormRegistry().Clear();
        owner = std::make_unique<QObject>();
        SetFirma(c.firm ? QStringLiteral("ABC") : QString());
        Open(c.alreadyOpen);
        Register(kClasses);
        // The distance of c from the start of the array is the index of the case, so the cases
        // write u0.ini, u1.ini and so on, and no key carries over from one to the next. This needs
        // c to be a reference into the array, not a copy.
        const QString file = tmp.file(QStringLiteral("u%1.ini").arg(&c - cases));
        {
            // The writer lives only in this block, so it is gone before the file is opened again
            // below. The restore then works from what UpdateFile stored.
            ini::TIniFile ini(file);
            for (const QString& key : c.keys)
                ini.WriteBool("StartUp", key, true);
            for (const QString& key : c.falseKeys)
                ini.WriteBool("StartUp", key, false);
            ini.WriteString("StartUp", "Active", QString::fromLatin1(c.active));
            // The stored firm is the same in every case, also where no firm is open. The second
            // case expects an empty log all the same, so this key alone does not bring a firm's
            // windows back.
            ini.WriteString("StartUp", "Firma", "ABC");
            ini.UpdateFile();
        }
        const ini::TIniFile ini(file);
        RestoreStartUpWindows(ini);
        EXPECT_EQ(log, c.log);
    }
}

// A calendar window without widgets: its grid is a data control on the
// calendar table with the grid's marked-rows adapter.
class TFakeCalendar : public QObject, public test::TFakeWindow, public IMarkedRowsWindow, public lib::IDataControl {
public:
    explicit TFakeCalendar(QObject* owner) : QObject(owner), TFakeWindow("TfmGKalendar"), marks_(*this) {}
    lib::TInterfaceToMarkedRows* GridMarkedRows() override { return &marks_; }
    // The data source is looked up in the global data module at each call, so the window keeps no
    // pointer of its own to it.
    db::TDataSource* DataSource() const override { return &data::dmG->DataSourceOf("taKalendar"); }

private:
    lib::TGridMarkedRows marks_;
};

// Pairs the real calendar table with a fake window. The factory counts its runs in created, which
// lets a test tell a calendar brought forward from one made again, while kal shows on which row
// the code left the table.
class CalendarReminder : public test::GlobalFixture {
protected:
    void SetUp() override
    {
        // The base class has to go first, since the table is taken from dmG further down.
        GlobalFixture::SetUp();
        FormRegistry().Register("TfmGKalendar", [this](QPointer<QObject>& slot) {
            slot = new TFakeCalendar(&owner);
            ++created;
        });
        kal = &dmG->Table("taKalendar");
        kal->ConfirmUsrPost = false;
        // Two neighbouring days carry a reminder and the third has an entry without one. A test
        // can so tell an exact match of the day from a match on any flagged row or on any entry.
        AddRow(QDate(2024, 3, 5), "Jiný den", true);
        AddRow(QDate(2024, 3, 6), "Daň z příjmů", true);
        AddRow(QDate(2024, 3, 7), "Porada", false);
        // Returns to the row of 5 March, so finding the table on 6 March later proves that the
        // reminder moved it.
        kal->First();
    }
    void TearDown() override
    {
        // The registered factory captures this fixture and must not stay in the global registry
        // after it.
        FormRegistry().Clear();
        GlobalFixture::TearDown();
    }
    void AddRow(const QDate& day, const char* akce, bool upozornit)
    {
        kal->Append();
        kal->FieldByName("Datum").SetValue(day);
        kal->FieldByName("Akce").SetAsString(QString::fromUtf8(akce));
        kal->FieldByName("Upozornit").SetAsBoolean(upozornit);
        kal->Post();
    }
    // Gives null while no calendar window exists, so a test that is not sure of the window checks
    // the result before using it.
    lib::TInterfaceToMarkedRows* Marks()
    {
        auto* calendar = dynamic_cast<TFakeCalendar*>(FormRegistry().Instance("TfmGKalendar"));
        return calendar ? calendar->GridMarkedRows() : nullptr;
    }
    QObject owner;
    lib::TFTable* kal = nullptr;
    int created = 0;
};

TEST_F(CalendarReminder, ADueReminderOpensTheCalendarOnItsRowMarked)
{
    // RestoreStartUpWindows takes no date, so the day has to come from the overridden clock. The
    // override must stay alive until the call has returned.
    const lib::TClockOverride day(QDate(2024, 3, 6));
    test::TempDir tmp;
    const ini::TIniFile ini(tmp.file("u.ini")); // no window of the last run
    RestoreStartUpWindows(ini);
    ASSERT_EQ(created, 1);
    ASSERT_NE(Marks(), nullptr);
    EXPECT_EQ(kal->FieldByName("Akce").AsString(), QStringLiteral("Daň z příjmů"));
    EXPECT_TRUE(Marks()->IsCurrentMarked());
    // A count of one shows that the row of 5 March, flagged as well but for another day, was not
    // marked.
    EXPECT_EQ(Marks()->Count(), 1);
}

TEST_F(CalendarReminder, ADayWithoutReminderOpensTheCalendarAndMarksNothing)
{
    // The row of 7 March exists but its Upozornit is false, so the answer is false. The direct
    // call opens the calendar nevertheless, unlike the start tested below.
    EXPECT_FALSE(ShowKalendarReminders(D(7, 3, 2024)));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Marks()->Count(), 0);
    // A start on that day does not open it at all.
    delete FormRegistry().Instance("TfmGKalendar");
    const lib::TClockOverride day(QDate(2024, 3, 7));
    test::TempDir tmp;
    RestoreStartUpWindows(ini::TIniFile(tmp.file("u.ini")));
    // The counter still stands at the one creation made by the direct call, although the window
    // was deleted in between.
    EXPECT_EQ(created, 1);
}

// The result tells whether the day has a reminder, not whether its row ends up marked. Both calls
// return true, yet the second finds the row already marked and takes the mark off.
TEST_F(CalendarReminder, ShowingTheReminderAgainTogglesTheMarkOff)
{
    EXPECT_TRUE(ShowKalendarReminders(D(6, 3, 2024)));
    EXPECT_TRUE(ShowKalendarReminders(D(6, 3, 2024))); // the calendar is brought forward, not made again
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(Marks()->IsCurrentMarked());
}

} // namespace
