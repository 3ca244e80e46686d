/*
 * Checks CheckDiskSpace, which compares the free megabytes of a folder's disk with a minimum and
 * answers whether work may go on. The fixture replaces the measurement with a fixed figure, and a
 * scripted message service answers the boxes, so the tests depend on neither the disk nor a user.
 * Install the figure and the script before the call. One test leaves the figure out and measures a
 * real folder.
 */
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <climits>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela::data;
namespace ui = orbela::ui;

namespace {

class DiskSpace : public ::testing::Test {
protected:
    // The title set here is expected as the caption of the warning boxes.
    void SetUp() override { orbela::sys::SetApplicationTitle("Orbela 2000"); }
    // The installed source refers to this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { SetDiskFreeSource({}); }
    // Makes the measurement answer the given number of megabytes, and notes the folders it was
    // asked about.
    void Free(qint64 mb)
    {
        SetDiskFreeSource([this, mb](const QString& folder) {
            asked << folder;
            return mb;
        });
    }
    QStringList asked;
};

// The full text for 25 MB free and a minimum of 30. The free space is written with two decimals,
// the minimum as a plain number.
const QString kWarning = QString::fromUtf8("Volné místo na disku s daty /srv/data je již pouze 25,00 MB.\n"
                                           "Minimální doporučovaná velikost je 30 MB.\n"
                                           "Doporučuje se nejprve uvolnit příslušný prostor.");

TEST_F(DiskSpace, ShortOfSpaceWarnsAsAskedAndAnswersWhetherToGoOn)
{
    struct Case {
        const char* name;
        bool warn, ask;
        int answer;     // 0: no box expected
        int flags;
        QString text;
        bool result;
    };
    // With too little space the answer is true only when the question was put and answered yes.
    // Asking depends on warning: ask without warn shows no box and answers false.
    const Case cases[] = {
        {"silent", false, false, 0, 0, {}, false},
        {"silent even with ask", false, true, 0, 0, {}, false},
        {"warning only", true, false, ui::IDOK, ui::MB_OK | ui::MB_ICONWARNING, kWarning, false},
        {"question, yes", true, true, ui::IDYES, ui::MB_YESNO | ui::MB_ICONWARNING,
         kWarning + QString::fromUtf8("\nChcete přesto pokračovat?"), true},
        {"question, no", true, true, ui::IDNO, ui::MB_YESNO | ui::MB_ICONWARNING,
         kWarning + QString::fromUtf8("\nChcete přesto pokračovat?"), false},
    };
    Free(25);
    for (const Case& c : cases) {
        ui::TScriptedMessageService script;
        // A silent case expects nothing, so a box shown there makes Verify fail.
        if (c.answer)
            script.Expect(c.answer, "", c.flags);
        EXPECT_EQ(CheckDiskSpace("/srv/data", 30, c.warn, c.ask), c.result) << c.name;
        EXPECT_TRUE(script.Verify()) << c.name << ": " << script.Report().toStdString();
        if (c.answer) {
            ASSERT_EQ(script.Shown().size(), 1u) << c.name;
            EXPECT_EQ(script.Shown()[0].text, c.text) << c.name;
            EXPECT_EQ(script.Shown()[0].caption, "Orbela 2000") << c.name;
        }
    }
    EXPECT_EQ(asked.value(0), "/srv/data");
}

TEST_F(DiskSpace, EnoughOrUnknownSpacePassesWithoutABox)
{
    ui::TScriptedMessageService script; // fails on any box
    // Exactly the minimum is enough: 30 of 30 passes. -1 stands for an unknown size and must not
    // block the work.
    for (qint64 free : {30LL, 31LL, 100000LL, -1LL}) {
        Free(free);
        EXPECT_TRUE(CheckDiskSpace("/srv/data", 30, true, true)) << free;
    }
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
}

TEST_F(DiskSpace, AFullDiskIsShortOfSpace)
{
    // Less than half a megabyte reads as 0 MB: the case the check is for,
    // not a reason to let the work go on.
    Free(0);
    EXPECT_FALSE(CheckDiskSpace("/srv/data", 5, false, false));
    // A minimum of 0 is met even by a full disk, since 0 is not less than 0.
    EXPECT_TRUE(CheckDiskSpace("/srv/data", 0, false, false));
}

TEST_F(DiskSpace, LargeFiguresAreGroupedByThousands)
{
    Free(1234567);
    ui::TScriptedMessageService script;
    script.Expect(ui::IDOK);
    EXPECT_FALSE(CheckDiskSpace("/srv/data", 2000000, true, false));
    ASSERT_EQ(script.Shown().size(), 1u);
    // The thousands are parted by no-break spaces, so 1234567 reads "1 234 567,00" and cannot wrap
    // in the box. The minimum is not grouped.
    EXPECT_TRUE(script.Shown()[0].text.contains(QString::fromUtf8("pouze 1\u00A0234\u00A0567,00 MB.")))
        << script.Shown()[0].text.toStdString();
    EXPECT_TRUE(script.Shown()[0].text.contains("velikost je 2000000 MB."));
    // Grouping begins with the fourth digit: 999 has no separator, 1000 has one.
    EXPECT_EQ(FormatThousands(999), "999,00");
    EXPECT_EQ(FormatThousands(1000), QString::fromUtf8("1\u00A0000,00"));
}

TEST_F(DiskSpace, WithoutAnInstalledSourceTheRealFileSystemIsMeasured)
{
    orbela::test::TempDir tmp;
    EXPECT_TRUE(CheckDiskSpace(tmp.path(), 0, false, false));
    // INT_MAX megabytes is about two petabytes, far above what an ordinary disk has free.
    EXPECT_FALSE(CheckDiskSpace(tmp.path(), INT_MAX, false, false));
    EXPECT_TRUE(CheckDiskSpace(tmp.file("not/yet/there"), 1, false, false)); // nearest existing parent
}

} // namespace
