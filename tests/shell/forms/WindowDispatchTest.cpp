// Openers and the dispatch by class name over registered fake windows.
#include "WindowsByName.h"

#include "shell/forms/Openers.h"

#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela;
using namespace orbela::shell;

namespace {

// Every class of the dispatch tables, and windows that are in none of them.
const QStringList kDispatchClasses = {
    "TfmLAdresy",  "TfmLDoklRady",    "TfmLDruhy",    "TfmLMeny",      "TfmLPZ",         "TfmLSDph",
    "TfmLStred",   "TfmLVykony",      "TfmLZakazky",  "TfmGTexty",     "TfmLRozvrh",     "TfmLSloupce",
    "TfmLAlgoritmy", "TfmLTridy",     "TfmLCeny",     "TfmLFirmaUct",  "TfmGObce",       "TfmGKalendar",
    "TfmGBanky",   "TfmGPravFrm",     "TfmGLogStanice", "TfmCDenik",   "TfmKAuta",       "TfmKTypySpotreb",
    "TfmKcesty",   "TfmLPokladna",    "TfmGFinUrad",  "TfmUzivatele",  "TfmCUzavOp",     "TfmFirmaNastaveni",
};

// Adds nothing to the shared fixture and only gives these tests a suite of their own. The log, the
// owner and the Open, Register and Instance helpers come from the base class.
class WindowDispatch : public test::WindowsByName {};

TEST_F(WindowDispatch, ProgramWideDispatchByClassName)
{
    // Each case fixes the answered window, both output flags and the exact log. The flags are
    // independent: known can be true with no window answered, as for a closed list asked for
    // without Open.
    struct Case {
        const char* what;
        const char* name;
        bool open;
        QStringList alreadyOpen;
        const char* answer; // the class whose window is answered; nullptr: none
        bool wasOpen;
        bool known;
        QStringList log;
    };
    // wasOpen reports a window that was raised, so it stays false when an open window is merely
    // answered without Open. Note the cash journal: its name is known when it is open or may be
    // opened, but when closed without Open the search passes on, and the last group, which does
    // not have the name, leaves known false.
    const Case cases[] = {
        {"names match whatever their case", "tfmlmeny", true, {}, "TfmLMeny", false, true,
         {"create TfmLMeny busy"}},
        {"an open list comes to the front", "TfmLMeny", true, {"TfmLMeny"}, "TfmLMeny", true, true,
         {"front TfmLMeny"}},
        {"a document window is not reachable, even open", "TfmLPokladna", true, {"TfmLPokladna"}, nullptr, false,
         false, {}},
        {"the tax offices have an opener but no name", "TfmGFinUrad", true, {}, nullptr, false, false, {}},
        {"a closed firm list without Open", "TfmLDruhy", false, {}, nullptr, false, true, {}},
        {"an open firm list without Open is answered, not raised", "TfmLDruhy", false, {"TfmLDruhy"}, "TfmLDruhy",
         false, true, {}},
        {"the closed cash journal without Open: the office group runs last", "TfmCDenik", false, {}, nullptr, false,
         false, {}},
        {"the cash journal with Open", "TFMCDENIK", true, {}, "TfmCDenik", false, true, {"create TfmCDenik busy"}},
        {"the open cash journal without Open", "TfmCDenik", false, {"TfmCDenik"}, "TfmCDenik", false, true, {}},
        {"the texts in the firm table open as a program-wide list", "TfmGTexty", true, {}, "TfmGTexty", false, true,
         {"create TfmGTexty"}},
        {"a program-wide list", "TfmGKalendar", true, {}, "TfmGKalendar", false, true, {"create TfmGKalendar"}},
        {"an office list", "TFMKCESTY", true, {}, "TfmKcesty", false, true, {"create TfmKcesty busy"}},
        {"a registered window outside the tables is never created", "TfmUzivatele", true, {}, nullptr, false, false,
         {}},
        {"the closing operations have no name", "TfmCUzavOp", true, {}, nullptr, false, false, {}},
        {"the firm settings have no name", "TfmFirmaNastaveni", true, {}, nullptr, false, false, {}},
        {"an unknown name", "TfmNic", true, {}, nullptr, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormRegistry().Clear();
        owner = std::make_unique<QObject>();
        Open(c.alreadyOpen);
        Register(kDispatchClasses);
        // Both flags start as the opposite of what is expected, so a call that leaves one of them
        // unset fails the case.
        bool wasOpen = !c.wasOpen, known = !c.known;
        QObject* form = OpenFormByClassName(QString::fromLatin1(c.name), wasOpen, c.open, known);
        EXPECT_EQ(form, c.answer ? Instance(QString::fromLatin1(c.answer)) : nullptr);
        // The comparison above would also pass if both sides were null, so a case that names a
        // window checks separately that one was answered.
        if (c.answer) {
            EXPECT_NE(form, nullptr);
        }
        EXPECT_EQ(wasOpen, c.wasOpen);
        EXPECT_EQ(known, c.known);
        EXPECT_EQ(log, c.log);
        // Checked in every case, since a level left above zero would keep the busy cursor on after
        // the dispatch has returned.
        EXPECT_EQ(sys::WaitCursorLevel(), 0);
    }
}

TEST_F(WindowDispatch, EachGroupFallsBackAsItsTableSays)
{
    // One registration serves all the cases, because each call passes Open as false and so creates
    // nothing that the next case could find.
    Register(kDispatchClasses);
    using TDispatcher = QObject* (*)(const QString&, bool&, bool, bool&);
    struct Case {
        const char* what;
        TDispatcher dispatcher;
        const char* name;
        bool known;
    };
    // The single-entry and office groups fall back to the firm group, and that one to the
    // program-wide group, where the search ends. So "TfmGBanky" is known to the office group two
    // steps down, while "TfmLMeny" is unknown to the program-wide group, which never looks back
    // up.
    const Case cases[] = {
        {"the firm group falls back to the program-wide one", OpenLFormByClassName, "TfmGObce", true},
        {"the program-wide group has no fallback", OpenGFormByClassName, "TfmLMeny", false},
        {"the program-wide group knows the texts too", OpenGFormByClassName, "tfmgtexty", true},
        {"the single-entry group falls back to the firm group", OpenCFormByClassName, "TfmLMeny", true},
        {"the office group falls back to the firm group", OpenKFormByClassName, "TfmGBanky", true},
        {"the office group does not know the cash journal", OpenKFormByClassName, "TfmCDenik", false},
        {"the single-entry group does not know the vehicles", OpenCFormByClassName, "TfmKAuta", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool wasOpen = true, known = !c.known;
        // Null is the right answer even where the name is known: known speaks of the name in the
        // tables, the result of an open window, and none is open here.
        EXPECT_EQ(c.dispatcher(QString::fromLatin1(c.name), wasOpen, false, known), nullptr);
        EXPECT_FALSE(wasOpen);
        EXPECT_EQ(known, c.known);
    }
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString(); // nothing opened with Open false
}

TEST_F(WindowDispatch, AnOpenerCreatesOnceThenBringsToFront)
{
    EXPECT_FALSE(OpenLMeny()); // not registered yet: nothing to show
    EXPECT_FALSE(OpenLMeny());
    Register({"TfmLMeny"});
    // An opener returns true only if the window was there already. The first call after the
    // registration creates it and returns false, the second raises it and returns true. Only the
    // creation is logged as busy.
    EXPECT_FALSE(OpenLMeny());
    EXPECT_TRUE(OpenLMeny());
    EXPECT_EQ(log, (QStringList{"create TfmLMeny busy", "front TfmLMeny"}));
    // Closed again: the slot cleared itself, the next call creates anew.
    delete Instance("TfmLMeny");
    EXPECT_FALSE(OpenLMeny());
}

TEST_F(WindowDispatch, BusyCursorWhileFirmAgendasAndMostOfficeWindowsOpen)
{
    struct Case {
        bool (*opener)();
        const char* className;
        bool busy;
    };
    // The class is listed beside its opener because the names do not always match: OpenLDph opens
    // TfmLSDph and OpenKCesty opens TfmKcesty. Among the office windows TfmKSpotreby is the one
    // here expected without the busy cursor.
    const Case cases[] = {
        {OpenFirmaNastaveni, "TfmFirmaNastaveni", true}, {OpenLDph, "TfmLSDph", true},
        {OpenLTridy, "TfmLTridy", true},                 {OpenLPrijateDokl, "TfmLPrijateDokl", true},
        {OpenCDenik, "TfmCDenik", true},                 {OpenCUzavOp, "TfmCUzavOp", true},
        {OpenKJizdy, "TfmKJizdy", true},                 {OpenKCesty, "TfmKcesty", true},
        {OpenKSpotreby, "TfmKSpotreby", false},          {OpenGObce, "TfmGObce", false},
        {OpenGFinUrad, "TfmGFinUrad", false},            {OpenGLogStanice, "TfmGLogStanice", false},
        {ELsysMsgOpen, "TfmLsysMsg", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.className);
        SCOPED_TRACE(c.className);
        // The registry and the owner are kept from case to case, so the log has to be emptied for
        // each comparison to see only its own opener.
        log.clear();
        Register({name});
        EXPECT_FALSE(c.opener());
        EXPECT_EQ(log, QStringList{c.busy ? "create " + name + " busy" : "create " + name});
        EXPECT_EQ(sys::WaitCursorLevel(), 0);
    }
}

TEST_F(WindowDispatch, AFailedCreationLeavesNoWindowAndTheCursorOff)
{
    // The factory fills the slot before it throws, as a window would that fails while opening its
    // table. The opener must then delete the object and clear the slot, or the next call would
    // raise a half-built window as if it were ready.
    FormRegistry().Register("TfmLAdresy", [this](QPointer<QObject>& slot) {
        slot = new test::TNamedFakeForm("TfmLAdresy", owner.get(), log);
        throw std::runtime_error("Tabulku nelze otevřít");
    });
    EXPECT_THROW(OpenLAdresy(), std::runtime_error);
    EXPECT_EQ(Instance("TfmLAdresy"), nullptr);
    EXPECT_TRUE(owner->children().isEmpty()); // the half-built window is gone
    // The exception leaves the opener by another way than a normal return, and the busy cursor has
    // to be taken off on that way too.
    EXPECT_EQ(sys::WaitCursorLevel(), 0);
    bool wasOpen = true, known = false;
    // The dispatch by name must let the same exception through to its caller and leave the slot
    // empty as well, instead of turning the failure into a null answer.
    EXPECT_THROW(OpenFormByClassName("TfmLAdresy", wasOpen, true, known), std::runtime_error);
    EXPECT_EQ(Instance("TfmLAdresy"), nullptr);
}

} // namespace
