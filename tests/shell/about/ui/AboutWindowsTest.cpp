// The system information window with facts of the test's own, and the about
// box: its version, its links and its way to the system information.
#include "../../ui/ShellUiFixture.h"

#include "lib/sys/FSysUtils.h"
#include "shell/ui/TfmAbout.h"
#include "shell/ui/TfmBdeProperty.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <stdexcept>

using namespace orbela;
using namespace orbela::shell;

namespace {

// Stands in for the real source of facts. Read() returns a copy of the current facts, so a test
// can change them between two calls of ShowSystemInformation, and with fail set it throws, which
// stands for facts that cannot be read.
class TFakeFacts final : public ISystemFactsSource {
public:
    TSystemFacts facts;
    bool fail = false;
    TSystemFacts Read() override
    {
        if (fail)
            throw std::runtime_error("Stav databáze nelze zjistit.");
        return facts;
    }
};

using SystemInformation = orbela::test::ShellUiTest;

// One source is shown three times: complete, without the free disk space, and failing. The facts
// are changed in place between the calls.
TEST_F(SystemInformation, ShowsTheFactsLineByLineAndTheChosenLibrarysFile)
{
    TFakeFacts source;
    TSystemFacts& f = source.facts;
    f.Engine.DatabaseFile = "/data/DATAPRG/OrbelaSession.sqlite";
    f.Engine.Version = "3.40.1";
    // The seconds are there to be dropped: 14:03:47 must appear as "14:03", with the minute
    // padded. The file time further down does keep its seconds.
    f.Engine.VersionDateTime = QDateTime(QDate(2022, 12, 28), QTime(14, 3, 47));
    f.Engine.Collation = "ICU 72.1, cs 153.112";
    f.Engine.ActiveDatabases = 4;
    f.Engine.ActiveCursors = 17;
    f.Engine.BufferSizeK = 512;
    f.Engine.HeapSizeK = 2048;
    f.QtVersion = "6.4.2";
    // Only the first of the two listed libraries is created on disk. The second is just a path,
    // which gives the case of a library without a file.
    QFile lib(tmp.file("libsqlite3.so.0"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(QByteArray(4096, '\0'));
    lib.close();
    ASSERT_TRUE(lib.open(QIODevice::ReadOnly)); // the time set last, after the writing
    ASSERT_TRUE(lib.setFileTime(QDateTime(QDate(2024, 11, 2), QTime(17, 45, 9)), QFileDevice::FileModificationTime));
    lib.close();
    f.Libraries = {lib.fileName(), tmp.file("libicuuc.so.72")};
    f.SystemVersion = "Debian GNU/Linux 12 (bookworm) x86_64";
    f.DiskFolder = "/";
    f.DiskFreeMB = 1234;

    // The handler has to be registered before ShowSystemInformation, since it runs while the
    // window is open. It must also close the window itself, here with Escape as the last step.
    modal.Expect(
        [&](QDialog& d) {
            // The cast is to a reference, so a window of another class throws std::bad_cast
            // instead of being read as the wrong type.
            auto& w = dynamic_cast<TfmBdeProperty&>(d);
            EXPECT_EQ(w.windowTitle(), "Systémové informace");
            QStringList lines;
            for (int i = 0; i < w.SysInformation->count(); ++i)
                lines << w.SysInformation->item(i)->text();
            EXPECT_EQ(lines, (QStringList{
                                 "Database File:\t/data/DATAPRG/OrbelaSession.sqlite",
                                 "SQLite Version:\t3.40.1",
                                 "Version Date:\t28.12.2022",
                                 "Version Time:\t14:03",
                                 "Qt Version:\t6.4.2",
                                 "Collation:\tICU 72.1, cs 153.112",
                                 "Active Databases:\t4",
                                 "Active Cursors:\t17",
                                 "Buffer Size:\t512 K",
                                 "Heap Size:\t2048 K",
                             }));
            // Guards the item(0) calls below, which would give a null pointer on an empty list.
            ASSERT_EQ(w.BDEDLLList->count(), 2);
            EXPECT_EQ(w.BDEDLLList->item(0)->text(), "libsqlite3.so.0");
            // Nothing has been clicked yet: the first library must be selected as the window
            // opens, and the size, date and time below must already belong to it.
            EXPECT_TRUE(w.BDEDLLList->item(0)->isSelected());
            EXPECT_EQ(w.FSL->text(), "4096");
            EXPECT_EQ(w.FDL->text(), "2.11.2024");
            EXPECT_EQ(w.FTL->text(), "17:45:09");
            // A library whose file is not there shows nothing of a file.
            w.BDEDLLList->setFocus();
            // The key moves the selection from the existing file to the missing one. The labels
            // must be cleared, or "4096" and "2.11.2024" would seem to describe the second
            // library.
            QTest::keyClick(w.BDEDLLList, Qt::Key_Down);
            EXPECT_EQ(w.FSL->text(), "");
            EXPECT_EQ(w.FDL->text(), "");
            EXPECT_EQ(w.laWinVersion->text(), "Debian GNU/Linux 12 (bookworm) x86_64");
            // isHidden() tells whether the label itself was hidden, whatever the state of its
            // parent window, so it is the right question for a line left out on purpose.
            EXPECT_FALSE(w.laDiskFreeSize->isHidden());
            EXPECT_EQ(w.laDiskFreeSize->text(), "Volné místo na disku / 1234 MB");
            QTest::keyClick(&w, Qt::Key_Escape);
        },
        "fmBdeProperty");
    ShowSystemInformation(source);
    EXPECT_EQ(modal.Shown(), QStringList{"fmBdeProperty"});

    // Free space unknown: no disk line at all.
    f.DiskFreeMB = -1;
    f.DiskFolder.clear();
    // The second showing is checked only for the disk line and then closed through reject().
    modal.Expect([](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<TfmBdeProperty&>(d).laDiskFreeSize->isHidden());
        d.reject();
    });
    ShowSystemInformation(source);

    // Facts that cannot be read: the reason, and no window.
    source.fail = true;
    // The text of the exception is expected in the box unchanged, so the user sees the reason
    // given by the source.
    messages.Expect(ui::IDOK, "Stav databáze nelze zjistit.");
    ShowSystemInformation(source);
    // Still the two windows of the earlier calls: the third call got as far as the message and
    // opened nothing.
    EXPECT_EQ(modal.Shown().size(), 2);
}

// The project's version as CMakeLists.txt declares it, "major.minor.patch".
QString ProjectVersion()
{
    // ORBELA_SOURCE_DIR has to be a string literal, because it is joined with the file name at
    // compile time.
    QFile cmake(QStringLiteral(ORBELA_SOURCE_DIR "/CMakeLists.txt"));
    // An unreadable file gives an empty string, which the about box test rejects before it
    // compares any version.
    if (!cmake.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(R"(project\(Orbela\s+VERSION\s+([0-9.]+))").match(QString::fromUtf8(cmake.readAll()));
    QStringList parts = m.captured(1).split('.');
    while (parts.size() < 3)
        parts << "0";
    return parts.mid(0, 3).join('.');
}

using AboutBox = orbela::test::ShellUiTest;

TEST_F(AboutBox, ShowsTheBuildsVersionAndOpensItsLinks)
{
    // The title is set first because the about box builds its own caption from it.
    sys::SetApplicationTitle("Orbela 2000");
    ASSERT_FALSE(ProjectVersion().isEmpty());
    modal.Expect(
        [&](QDialog& d) {
            auto& about = dynamic_cast<TfmAbout&>(d);
            EXPECT_EQ(about.windowTitle(), "O aplikaci Orbela 2000");
            EXPECT_EQ(about.laVersion->text(), "Verze " + ProjectVersion());
            EXPECT_EQ(about.laDKOnly->text(), "Ekonomický software");
            // Centred on the screen.
            const QRect screen = about.screen()->geometry();
            // Half of the space left over goes above the window: on a screen 1080 high, a window
            // of 400 starts at 340. The limit of 0 keeps the top edge on the screen when the
            // window is taller than the screen; the left edge follows the same rule.
            EXPECT_EQ(about.FormGeometry().top(), std::max(0, (screen.height() - about.FormGeometry().height()) / 2));
            EXPECT_EQ(about.FormGeometry().left(), std::max(0, (screen.width() - about.FormGeometry().width()) / 2));

            // The signals are emitted directly, with no need to hit the link text with the mouse.
            // The mail address is then compared with the label's "caption" property, which holds
            // the plain text behind the link.
            emit about.laMail->linkActivated(QString());
            emit about.laWWW->linkActivated(QString());
            // Both addresses must have been recorded, in the order of the signals, before they are
            // read by index.
            ASSERT_EQ(dialogs.OpenedUrls().size(), 2u);
            EXPECT_EQ(dialogs.OpenedUrls()[0].scheme(), "mailto");
            EXPECT_EQ(dialogs.OpenedUrls()[0].toString(), "mailto:" + about.laMail->property("caption").toString());
            EXPECT_EQ(dialogs.OpenedUrls()[1].scheme(), "https");
            EXPECT_TRUE(about.laMail->text().contains(about.laMail->property("caption").toString()));

            // No program for the link: said so.
            dialogs.SetOpenUrlResult(false);
            // The box has to be expected before the link is activated again, since the refusal is
            // reported during that call.
            messages.Expect(ui::IDOK, "nelze otevřít");
            emit about.laWWW->linkActivated(QString());

            // "&Informace" without a database to ask: the reason, no window.
            messages.Expect(ui::IDOK, "Databázové spojení programu není otevřeno.");
            // The failed request for system information must leave the about box open and usable,
            // as the Return key on the next line is what closes it.
            QTest::mouseClick(about.btInformace, Qt::LeftButton);
            QTest::keyClick(&about, Qt::Key_Return); // OK is the default button
        },
        "fmAbout");
    ShowAbout();
    // Only the about box is listed, which confirms that the button opened no system information
    // window.
    EXPECT_EQ(modal.Shown(), QStringList{"fmAbout"});
    EXPECT_EQ(modal.Report(), "");
}

TEST(AboutLinks, ACaptionWithoutASchemeGetsOne)
{
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"podpora@orbela.example", true, "mailto:podpora@orbela.example"},
        {"mailto:podpora@orbela.example", true, "mailto:podpora@orbela.example"},
        {"www.orbela.example", false, "https://www.orbela.example"},
        {"http://www.orbela.example/cesta", false, "http://www.orbela.example/cesta"},
    };
    for (const auto& [caption, mail, url] : cases)
        EXPECT_EQ(AboutLinkUrl(QString::fromUtf8(caption), mail).toString(), QString::fromLatin1(url)) << caption;
}

} // namespace
