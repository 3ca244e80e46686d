/*
 * Checks the message box helpers and the wait cursor against a scripted message service, which
 * gives prepared answers and records what was shown. A test first queues the answer with Expect,
 * then calls the helper, then looks at the last entry of Shown. An unmet or unexpected box is
 * reported when the test is torn down.
 */
#include "lib/sys/FSysUtils.h"
#include "platform/ui/ScriptedMessageService.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orbela::sys;
using orbela::ui::TScriptedMessageService;

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { SetApplicationTitle("Orbela 2000"); }
    // Verifying here covers all tests of the fixture, so a queued box that never came up fails its
    // test without a check of its own.
    void TearDown() override { EXPECT_TRUE(script.Verify()) << script.Report().toStdString(); }
    TScriptedMessageService script;
};

TEST_F(MessageBoxes, CaptionIsTheTitleOrTitleDashContext)
{
    EXPECT_EQ(AppCaption(""), QStringLiteral("Orbela 2000"));
    EXPECT_EQ(AppCaption("Banky"), QStringLiteral("Orbela 2000 - Banky"));
}

TEST_F(MessageBoxes, EachBoxAddsItsIconToTheCallersButtonsAndPassesTheAnswerBack)
{
    struct Case {
        const char* name;
        std::function<int(const QString&, const QString&, int)> box;
        int buttons, style, answer;
    };
    // The style is the sum of the caller's buttons and the icon of the helper. For ErrorBox that
    // is 0x100 for the second default button, 1 for OK and Cancel and 16 for the stop icon; for
    // QuestionBox with Yes and No it is 4 + 32 = 36.
    const Case cases[] = {
        {"WarningBox", WarningBox, MB_OK, 48, IDOK},
        {"ErrorBox", ErrorBox, MB_OKCANCEL | MB_DEFBUTTON2, 0x100 + 1 + 16, IDCANCEL},
        {"InfoBox", InfoBox, MB_OK, 64, IDOK},
        {"QuestionBox", QuestionBox, MB_YESNO, 36, IDNO},
        {"QuestionBox", QuestionBox, MB_YESNOCANCEL, 35, IDCANCEL},
    };
    for (const Case& c : cases) {
        script.Expect(c.answer, "Text", c.style);
        EXPECT_EQ(c.box("Pokladna", "Text", c.buttons), c.answer) << c.name;
        EXPECT_EQ(script.Shown().back().caption, QStringLiteral("Orbela 2000 - Pokladna")) << c.name;
    }
    // Without a context the caption must be the bare title, with no dash left behind.
    script.Expect(IDOK, "", 16);
    ErrorBox("", "Bez kontextu");
    EXPECT_EQ(script.Shown().back().caption, QStringLiteral("Orbela 2000"));
}

TEST_F(MessageBoxes, ErrorListIsOneStopBoxAndNothingWhenEmpty)
{
    ShowErrorList("Faktury", {});
    EXPECT_TRUE(script.Shown().empty());

    script.Expect(IDOK, "", MB_OK | MB_ICONHAND);
    ShowErrorList("Faktury", {"E001 Chybí datum", "E002 Chybí částka"});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, QStringLiteral("E001 Chybí datum\nE002 Chybí částka\n"));
}

TEST_F(MessageBoxes, WarningListAsksWhetherToSaveAnywayAndEmptyListSaysYes)
{
    EXPECT_EQ(AskWarningList("Faktury", {}), IDYES);
    EXPECT_TRUE(script.Shown().empty());

    // Any warning brings up a Yes/No box, and the answer goes back to the caller unchanged. Only
    // the empty list above skips the box and counts as Yes.
    script.Expect(IDNO, "", MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(AskWarningList("Faktury", {"W001 Datum je v budoucnosti"}), IDNO);
    EXPECT_EQ(script.Shown()[0].text,
              QStringLiteral("W001 Datum je v budoucnosti\n\nChcete záznam přesto uložit?"));
}

TEST_F(MessageBoxes, BusyCursorNestsAndExtraOffIsHarmless)
{
    WaitCursorOn();
    WaitCursorOn();
    WaitCursorOn();
    WaitCursorOff();
    WaitCursorOff();
    EXPECT_TRUE(script.Busy());
    WaitCursorOff();
    EXPECT_FALSE(script.Busy());
    // One Off too many must leave the level at 0, not -1, or the next On would not show the busy
    // cursor.
    WaitCursorOff();
    EXPECT_EQ(WaitCursorLevel(), 0);
    EXPECT_EQ(script.BusySwitches(), 2); // one on, one off: the nesting is not forwarded
    try {
        // The object switches the cursor on for its lifetime, so leaving the block by an exception
        // must switch it off as well.
        TWaitCursor busy;
        EXPECT_TRUE(script.Busy());
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(script.Busy());
}

} // namespace
