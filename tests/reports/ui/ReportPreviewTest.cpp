// The preview window over a report of 300 pages made while it is shown: the
// pages, state texts and icons as they come, the remembered page, the caption
// of a minimised window, the release of the report record, cancel and close
// while preparing, zoom and keys, save, open, print and the sweep of old spools.

#include "shell/ui/ShellUiFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpExport.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/ui/RpPreviewControl.h"
#include "reports/ui/TfmPreview.h"
#include "support/PdfPages.h"
#include "support/RpLongReport.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace orbela::test {
namespace {

using report::TRpPreparedReport;
using reports::TfmPreview;


// The program's previews, with a look at the window at each page as it comes.
class TWatchedPreviews : public report::IRpPreviewInterface {
public:
    reports::TQRMDIPreviewInterface Program;
    // Turns null when the window is deleted, which is how the tests see that it is really gone.
    QPointer<TfmPreview> Window;
    std::function<void(TfmPreview&, int)> OnPage;
    std::function<void(TfmPreview&, int)> OnProgress;
    // The program's preview is made first and the callbacks are connected after it. Qt calls slots
    // in the order of connection, so OnPage finds the window already updated for the page. The
    // window is the context of both connections, so they end with it.
    QWidget* Show(std::shared_ptr<TRpPreparedReport> report) override
    {
        QWidget* w = Program.Show(report);
        Window = dynamic_cast<TfmPreview*>(w);
        QObject::connect(report.get(), &TRpPreparedReport::pageAdded, w, [this](int n) {
            if (OnPage && Window)
                OnPage(*Window, n);
        });
        QObject::connect(report.get(), &TRpPreparedReport::progress, w, [this](int p) {
            if (OnProgress && Window)
                OnProgress(*Window, p);
        });
        return w;
    }
    // A modal preview is passed on unwatched: `Window` and the callbacks do not apply to it.
    void ShowModal(std::shared_ptr<TRpPreparedReport> report) override { Program.ShowModal(report); }
};

// The preparation runs inside Run(), which returns when the report is finished or cancelled.
// Whatever has to happen while it runs is therefore set in previews.OnPage or OnProgress
// beforehand, and questions raised there are scripted in `messages`.
class ReportPreview : public ShellUiTest {
protected:
    // InstallPreview() comes before the watching interface is set, so the watcher is the one in
    // force and `previous` holds what TearDown() has to put back.
    void SetUp() override
    {
        ShellUiTest::SetUp();
        report::RpSetSpoolDir(data::ProcessTempDir());
        reports::InstallPreview();
        previous = report::SetRpPreviewInterface(&previews);
        CreateMain();
    }
    // The output file, the interface and the spool folder are settings of the whole program. The
    // interface in particular must be restored before `previews`, a member of this fixture, is
    // destroyed.
    void TearDown() override
    {
        TfmPreview::PrintOutputFile().clear();
        report::SetRpPreviewInterface(previous);
        report::RpSetSpoolDir(QString());
        ShellUiTest::TearDown();
    }
    std::shared_ptr<TRpPreparedReport> Run(TRpLongReport& r)
    {
        return report::RpPreview(*r.Report, r.Resolver, measurer);
    }
    // A small finished preview of `pages` pages.
    TfmPreview& Small(int pages = 5)
    {
        // Rows are counted so that they fill whole pages: 5 pages take 5 times kRowsPerPage. A
        // second call replaces `small` and moves previews.Window to the newer window; the earlier
        // window stays open and keeps its own prepared report.
        small = std::make_unique<TRpLongReport>(pages * TRpLongReport::kRowsPerPage);
        Run(*small);
        return *previews.Window;
    }
    // Windows closed outside an event loop go when their deferred deletes run.
    static void Gone() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Must run before the preview is opened. A failed ASSERT here leaves only this helper, but it
    // still marks the test as failed.
    void WriteIni(const QString& key, int value)
    {
        ini::TIniFile ini(iniFile);
        ini.WriteInteger("Preview", key, value);
        ASSERT_TRUE(ini.UpdateFile());
    }

    report::TRpFixedMeasurer measurer;
    TWatchedPreviews previews;
    report::IRpPreviewInterface* previous = nullptr;
    std::unique_ptr<TRpLongReport> small;
};

TEST_F(ReportPreview, PagesStateAndTheRememberedPageFollowThePreparation)
{
    // Page 120 lies well inside the 300, so the states before and after the jump can both be seen.
    WriteIni("PgNo", 120);
    auto record = std::make_shared<int>(0);
    QStringList calls;
    // The callback notes when the tables are let go; `calls` later gives its order relative to the
    // end of Run().
    reports::SetPreviewReport({record, [&] { calls << "ReleaseTables"; }});
    // A copy of the window's state at one page, because by the time Run() returns the window shows
    // only the final state.
    struct TSeen {
        TRpPreparedReport::TState State;
        int Shown, Max;
        QString StateText, Caption;
        TfmPreview::TStateIcon Icon;
    };
    std::map<int, TSeen> seen;
    QString minimisedCaption;
    bool barWhilePreparing = false;
    // Pages 1 and 2 show the start, 119 and 120 the two sides of the remembered page. Page 150
    // minimises the window, so that the next progress report finds it so.
    previews.OnPage = [&](TfmPreview& w, int n) {
        if (n == 2)
            barWhilePreparing = w.ProgressBar1->isVisibleTo(&w);
        if (n == 150)
            w.Frame()->showMinimized();
        if (n == 1 || n == 2 || n == 119 || n == 120)
            seen[n] = {w.Report()->State(), w.QRPreview1->PageNumber(), w.sePage->maximum(), w.StateText->text(),
                       w.windowTitle(), w.StateIcon()};
    };
    // Only the first caption of the minimised window is kept; the window is then restored and the
    // preparation goes on.
    previews.OnProgress = [&](TfmPreview& w, int) {
        if (w.Frame()->isMinimized() && minimisedCaption.isEmpty()) {
            minimisedCaption = w.windowTitle();
            w.Frame()->showNormal();
        }
    };
    TRpLongReport fixture;
    const auto prepared = Run(fixture);
    // Added after Run() has returned, so the order checked below proves that the tables were
    // released before that.
    calls << "Release";

    EXPECT_EQ(seen[1].State, TRpPreparedReport::TState::Preparing);
    EXPECT_EQ(seen[1].Shown, 1);
    EXPECT_EQ(seen[1].Max, 1);
    EXPECT_EQ(seen[1].StateText, "Probíhá příprava náhledu");
    EXPECT_EQ(seen[1].Icon, TfmPreview::TStateIcon::Start);
    EXPECT_EQ(seen[2].Max, 2);
    // While the remembered page does not exist yet, the first page stays on show; the jump comes
    // with page 120 itself, not at the end.
    EXPECT_EQ(seen[119].Shown, 1);
    EXPECT_EQ(seen[120].Shown, 120);
    EXPECT_EQ(seen[120].Max, 120);
    // The percentage stands before the usual caption, for instance "50% Náhled - Seznam dokladů".
    // Once the report is ready, the caption is plain again.
    EXPECT_TRUE(QRegularExpression("^\\d+% Náhled - Seznam dokladů$").match(minimisedCaption).hasMatch())
        << minimisedCaption.toStdString();

    ASSERT_TRUE(previews.Window);
    TfmPreview& w = *previews.Window;
    EXPECT_EQ(prepared->PageCount(), 300);
    EXPECT_EQ(w.sePage->maximum(), 300);
    EXPECT_EQ(w.QRPreview1->PageNumber(), 120);
    EXPECT_EQ(w.PageText->text(), "120 z 300");
    EXPECT_EQ(w.StateText->text(), "Náhled je připraven");
    EXPECT_TRUE(barWhilePreparing) << "the progress is shown while the preview is prepared";
    // isVisibleTo() asks whether the bar is hidden within the window, whatever the state of the
    // window itself.
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w)) << "no percentage beside the ready state";
    EXPECT_EQ(w.StateIcon(), TfmPreview::TStateIcon::Finished);
    EXPECT_EQ(w.windowTitle(), "Náhled - Seznam dokladů");
    EXPECT_FALSE(w.acCancelPreview->isEnabled());
    EXPECT_TRUE(w.acPrint->isEnabled());
    EXPECT_EQ(calls, (QStringList{"ReleaseTables", "Release"}));
    // No page is left to jump to; otherwise a later change could move the user away from the page
    // he is reading.
    EXPECT_EQ(w.JumpPage(), -1);
    w.Close();
}

TEST_F(ReportPreview, ARecordFreedMeanwhileIsNotReleased)
{
    auto record = std::make_shared<int>(0);
    int released = 0;
    // Once this call has returned, `record` is the only owner. Dropping it at page 2 frees the
    // object during the preparation, and the callback must then not run, since it would act on
    // something that no longer exists.
    reports::SetPreviewReport({record, [&] { ++released; }});
    previews.OnPage = [&](TfmPreview&, int n) {
        if (n == 2)
            record.reset();   // a rescan of its group freed it
    };
    Small();
    EXPECT_EQ(released, 0);
    previews.Window->Close();
}

TEST_F(ReportPreview, CancelAndCloseWhilePreparingAskFirst)
{
    const struct {
        const char* Name;
        bool ByClose;
    } cases[] = {{"cancel command", false}, {"closing the window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The two ways ask different questions, and after a yes they also end differently: the
        // cancel command leaves the window open with the pages made so far, a close takes the
        // window away.
        const QString question = c.ByClose ? "Probíhá příprava náhledu.\nOpravdu chcete náhled ukončit?"
                                           : "Chcete ukončit přípravu náhledu?";
        int pagesAtYes = 0;
        previews.OnPage = [&](TfmPreview& w, int n) {
            // Page 3 is answered no and page 5 yes. Had the no stopped the preparation, page 5
            // would not come and `pagesAtYes` would stay at 3.
            if (n == 3 || n == 5) {
                // The question is asked inside the close or trigger call, so its answer must be
                // queued first.
                messages.Expect(n == 3 ? ui::IDNO : ui::IDYES, question);
                if (c.ByClose)
                    w.Frame()->close();
                else
                    w.acCancelPreview->trigger();
                pagesAtYes = n;
            }
        };
        TRpLongReport fixture;
        const auto prepared = Run(fixture);
        EXPECT_EQ(pagesAtYes, 5);
        EXPECT_GE(prepared->PageCount(), 5);   // what was made stays
        EXPECT_LT(prepared->PageCount(), 300);
        if (c.ByClose) {
            // The close was accepted in the middle of the preparation, so the window goes only
            // when pending events run.
            QApplication::processEvents();
            EXPECT_FALSE(previews.Window);
        } else {
            ASSERT_TRUE(previews.Window);
            EXPECT_EQ(previews.Window->StateText->text(), "Příprava náhledu byla přerušena");
            EXPECT_EQ(previews.Window->StateIcon(), TfmPreview::TStateIcon::Cancelled);
            // The preparation is over, so no question is scripted for this close.
            previews.Window->Close();
            QApplication::processEvents();
        }
    }
}

TEST_F(ReportPreview, ClosingTheMainWindowWhilePreparingCancelsAndThenCloses)
{
    previews.OnPage = [&](TfmPreview&, int n) {
        if (n == 3) {
            // The main window closes its children first, so the question comes from the preview.
            messages.Expect(ui::IDYES, "Probíhá příprava náhledu.");
            shell::fmMain->close();
        }
    };
    TRpLongReport fixture;
    const auto prepared = Run(fixture);
    EXPECT_LT(prepared->PageCount(), 300);
    ASSERT_TRUE(shell::fmMain);
    // The yes has stopped the report, but the main window may not close while the preparation is
    // still on the stack; it closes later from the event loop.
    EXPECT_TRUE(shell::fmMain->isVisible());
    // Runs the event loop for the delayed close. Afterwards the main window may be either deleted
    // or only hidden, and the last check accepts both.
    QTest::qWait(50);
    EXPECT_FALSE(previews.Window);
    EXPECT_TRUE(!shell::fmMain || !shell::fmMain->isVisible());
}

TEST_F(ReportPreview, TypedZoomsAndZoomLimits)
{
    TfmPreview& w = Small(2);
    const struct {
        const char* Text;
        bool Applied;
        int Zoom;
    } cases[] = {{"abc", false, 100}, {"80", true, 80}, {"80%", true, 80}, {"0", false, 100},
                 {"-5", false, 100}, {"100000", false, 100}, {"5%00", true, 500}};   // every "%" goes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Each row starts from 100, so a refused text must leave exactly that.
        w.ApplyZoomText("100");
        EXPECT_EQ(w.ApplyZoomText(c.Text), c.Applied);
        EXPECT_EQ(w.QRPreview1->Zoom(), c.Zoom);
        // The box is rewritten with the zoom in force: after the refused "abc" it reads "100%"
        // again.
        EXPECT_EQ(w.cbZoom->currentText(), QString("%1%").arg(c.Zoom));
    }
    // typed in the box and confirmed with Enter
    w.cbZoom->setFocus();
    w.cbZoom->lineEdit()->selectAll();
    QTest::keyClicks(w.cbZoom->lineEdit(), "75");
    QTest::keyClick(w.cbZoom->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.QRPreview1->Zoom(), 75);
    w.ZoomToFit();
    EXPECT_TRUE(w.acZoomToFit->isChecked());
    // A fixed zoom ends the fitting mode, or the next resize would undo what was typed.
    w.ApplyZoomText("500");
    EXPECT_FALSE(w.acZoomToFit->isChecked());
    w.ZoomIn();
    // 500 and 10 are the ends of the range. A step beyond them changes nothing, and from 10 the
    // first step up leads to 15.
    EXPECT_EQ(w.QRPreview1->Zoom(), 500);
    w.ApplyZoomText("10");
    w.ZoomOut();
    EXPECT_EQ(w.QRPreview1->Zoom(), 10);
    w.ZoomIn();
    EXPECT_EQ(w.QRPreview1->Zoom(), 15);
    w.Close();
}

TEST_F(ReportPreview, TheWindowsKeys)
{
    TfmPreview& w = Small(5);
    // At a size that fits the window the scroll bars would have a maximum of 0, and top and bottom
    // could not be told apart.
    w.ApplyZoomText("200");   // room to scroll
    QScrollBar* v = w.QRPreview1->verticalScrollBar();
    QScrollBar* h = w.QRPreview1->horizontalScrollBar();
    // With Ctrl, Home, End and the page keys change the page, while the arrows go to the end of
    // the scroll range. Without it, Home and End scroll within the page. The page is compared in
    // every row, so a row that only scrolls repeats its start page.
    const struct {
        const char* Name;
        int StartPage;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        int Page;       // the page after the key (0: unchanged)
        int Vertical;   // -1 top, 1 bottom, 2 one step down, 0 not checked
        int Horizontal;
    } cases[] = {
        {"PgDn", 2, Qt::Key_PageDown, Qt::NoModifier, 3, 0, 0},
        {"Ctrl+PgDn", 2, Qt::Key_PageDown, Qt::ControlModifier, 5, 0, 0},
        {"PgUp", 2, Qt::Key_PageUp, Qt::NoModifier, 1, 0, 0},
        {"PgUp on the first", 1, Qt::Key_PageUp, Qt::NoModifier, 1, 0, 0},
        {"PgDn on the last", 5, Qt::Key_PageDown, Qt::NoModifier, 5, 0, 0},
        {"Ctrl+PgUp", 4, Qt::Key_PageUp, Qt::ControlModifier, 1, 0, 0},
        {"Ctrl+Home", 4, Qt::Key_Home, Qt::ControlModifier, 1, 0, 0},
        {"Ctrl+End", 2, Qt::Key_End, Qt::ControlModifier, 5, 0, 0},
        {"End", 2, Qt::Key_End, Qt::NoModifier, 2, 1, 0},
        {"Home", 2, Qt::Key_Home, Qt::NoModifier, 2, -1, 0},
        {"Down", 2, Qt::Key_Down, Qt::NoModifier, 2, 2, 0},
        {"Ctrl+Down", 2, Qt::Key_Down, Qt::ControlModifier, 2, 1, 0},
        {"Up at the top", 2, Qt::Key_Up, Qt::NoModifier, 2, -1, 0},
        {"Ctrl+Right", 2, Qt::Key_Right, Qt::ControlModifier, 2, 0, 1},
        {"Left", 2, Qt::Key_Left, Qt::NoModifier, 2, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        w.ShowPage(c.StartPage);
        v->setValue(0);
        // The row for "Left" starts one step to the right, so that reaching 0 shows a real move.
        h->setValue(c.Horizontal < 0 ? h->singleStep() : 0);
        w.QRPreview1->setFocus();
        QTest::keyClick(w.QRPreview1, c.Key, c.Mods);
        EXPECT_EQ(w.QRPreview1->PageNumber(), c.Page);
        // The page box must follow the keys as well, not only the view.
        EXPECT_EQ(w.sePage->value(), c.Page);
        if (c.Vertical == 1) {
            EXPECT_EQ(v->value(), v->maximum());
        }
        if (c.Vertical == -1) {
            EXPECT_EQ(v->value(), 0);
        }
        if (c.Vertical == 2) {
            EXPECT_EQ(v->value(), v->singleStep());
        }
        if (c.Horizontal == 1) {
            EXPECT_EQ(h->value(), h->maximum());
        }
        if (c.Horizontal == -1) {
            EXPECT_EQ(h->value(), 0);
        }
    }
    // In the page box: keypad plus and minus page, Enter goes on to the zoom box.
    w.ShowPage(2);
    w.sePage->setFocus();
    // The modifier marks the key as one of the keypad.
    QTest::keyClick(w.sePage, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w.QRPreview1->PageNumber(), 3);
    QTest::keyClick(w.sePage, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(w.QRPreview1->PageNumber(), 2);
    QTest::keyClick(w.sePage, Qt::Key_Return);   // not typed: the page stays
    EXPECT_EQ(w.QRPreview1->PageNumber(), 2);
    // Esc closes.
    QPointer<TfmPreview> alive(&w);
    w.QRPreview1->setFocus();
    QTest::keyClick(w.QRPreview1, Qt::Key_Escape);
    // Esc only asks for the deletion. After it has run, `w` refers to nothing and only the guarded
    // pointer may be used.
    Gone();
    EXPECT_FALSE(alive);
}

TEST_F(ReportPreview, SaveUnderAFilterAndOpenAgain)
{
    TfmPreview& w = Small(3);
    const auto& filters = report::TRpExportFilters::Instance().Filters();
    // A folder name with a dot: the extension must be looked for in the file name alone, or
    // "v1.2/report" would seem to have one already.
    QDir().mkpath(tmp.file("out/v1.2"));
    // The chosen name has no extension and gets that of the filter: "out/report" under the PDF
    // filter is written as "out/report.pdf".
    const struct {
        QString Chosen;
        QString Filter;
        QString Written;
    } cases[] = {
        {tmp.file("out/report"), "Sestavy (*.qrp)", tmp.file("out/report.qrp")},
        {tmp.file("out/report"), "Dokument PDF (*.pdf)", tmp.file("out/report.pdf")},
        {tmp.file("out/v1.2/report"), "Sestavy (*.qrp)", tmp.file("out/v1.2/report.qrp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Written.toStdString());
        dialogs.ExpectSave(c.Chosen, c.Filter);
        w.Save();
        EXPECT_TRUE(QFile::exists(c.Written));
    }
    ASSERT_FALSE(dialogs.OfferedFiles().empty());
    EXPECT_EQ(dialogs.OfferedFiles().back().selectedFilter, filters[0].NameFilter());
    EXPECT_TRUE(dialogs.OfferedFiles().back().confirmOverwrite);
    const int pdfPages = PdfPages(tmp.file("out/report.pdf"));
    // The pages are compared only when a count could be had; a negative result skips the check.
    // The same holds for the prints below.
    if (pdfPages >= 0) {
        EXPECT_EQ(pdfPages, 3);
    }

    // Another preview opens the saved report: its title and pages.
    TfmPreview& other = Small(1);
    dialogs.Expect(tmp.file("out/report.qrp"));
    // The loaded report replaces the one-page report of this window, so count, title, page text
    // and the print command must all follow it.
    other.Open();
    EXPECT_EQ(other.Report()->PageCount(), 3);
    EXPECT_EQ(other.windowTitle(), "Náhled - Seznam dokladů");
    EXPECT_EQ(other.PageText->text(), "1 z 3");
    EXPECT_TRUE(other.acPrint->isEnabled());

    // A missing, a truncated and an altered file: the message, nothing opened.
    QFile::copy(tmp.file("out/report.qrp"), tmp.file("out/cut.qrp"));
    QFile::resize(tmp.file("out/cut.qrp"), QFileInfo(tmp.file("out/cut.qrp")).size() - 5);
    QFile f(tmp.file("out/altered.qrp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QFile good(tmp.file("out/report.qrp"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    // XOR with a value other than zero is sure to change the byte, while the length stays the
    // same. Only a check of the content can notice it, unlike in the shortened file.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    f.write(bytes);
    // Closed before it is opened below, so that the altered bytes are really on disk.
    f.close();
    for (const char* name : {"out/missing.qrp", "out/cut.qrp", "out/altered.qrp"}) {
        SCOPED_TRACE(name);
        dialogs.Expect(tmp.file(name));
        messages.Expect(ui::IDOK, QString("Soubor %1 nelze přečíst").arg(tmp.file(name)));
        w.Open();
        // A failed open must leave the window with the report it had, pages and caption alike.
        EXPECT_EQ(w.Report()->PageCount(), 3);
        EXPECT_EQ(w.windowTitle(), "Náhled - Seznam dokladů");
    }
    w.Close();
    other.Close();
}

TEST_F(ReportPreview, PrintingClosesTheWindowAndAClosePrintingIsRefusedOnce)
{
    // With this path set, printing goes to a file whose pages can be counted, and no real printer
    // is needed.
    TfmPreview::PrintOutputFile() = tmp.file("print.pdf");
    {
        SCOPED_TRACE("the whole report");
        QPointer<TfmPreview> w(&Small(4));
        w->acPrint->trigger();
        // A finished print closes the window, but its deletion is deferred and has to be run here.
        Gone();
        EXPECT_FALSE(w);
        const int pages = PdfPages(tmp.file("print.pdf"));
        if (pages >= 0) {
            EXPECT_EQ(pages, 4);
        }
    }
    {
        SCOPED_TRACE("from the shown page");
        QPointer<TfmPreview> w(&Small(4));
        w->ShowPage(3);
        w->acPrintFromPage->trigger();
        const int pages = PdfPages(tmp.file("print.pdf"));
        if (pages >= 0) {
            // From page 3 of 4 to the end makes two pages.
            EXPECT_EQ(pages, 2);
        }
    }
    {
        SCOPED_TRACE("page set-up refused");
        // The blocks before have left a file of this name; it must go, or the check below would
        // find the old one.
        QFile::remove(tmp.file("print.pdf"));
        QPointer<TfmPreview> w(&Small(2));
        modal.Expect([](QDialog& d) { d.done(QDialog::Rejected); }, "PrintDialog");
        w->acPrintPageSetup->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(w);
        EXPECT_FALSE(QFile::exists(tmp.file("print.pdf")));
        w->Close();
    }
    {
        SCOPED_TRACE("page set-up with a range");
        QFile::remove(tmp.file("print.pdf"));
        QPointer<TfmPreview> w(&Small(4));
        modal.Expect(
            [](QDialog& d) {
                // The range is set on the dialog's own printer, as the user's choice in it would
                // do: pages 2 to 3 make two pages.
                auto& p = *static_cast<QPrintDialog&>(d).printer();
                p.setPrintRange(QPrinter::PageRange);
                p.setFromTo(2, 3);
                d.done(QDialog::Accepted);
            },
            "PrintDialog");
        w->acPrintPageSetup->trigger();
        const int pages = PdfPages(tmp.file("print.pdf"));
        if (pages >= 0) {
            EXPECT_EQ(pages, 2);
        }
        // The print may already have closed the window, so the guarded pointer is tested first.
        // The range chosen for this one print must not enter the remembered values.
        EXPECT_EQ(w ? w->PrintValues().Range : 0, 0);   // the remembered values stay as read
    }
    {
        SCOPED_TRACE("a close while printing");
        QPointer<TfmPreview> w(&Small(40));
        bool firstRefused = false;
        // A timer of zero fires as soon as events are processed, which happens during the print;
        // that is how the close gets into the middle of it.
        QTimer::singleShot(0, [&] {
            messages.Expect(ui::IDOK, "Náhled nelze ukončit před dokončením tisku.");
            firstRefused = !w->Frame()->close() && w && !w->LastCloseAccepted();
            // The second close has no message scripted, so the refusal is announced once only.
            QTimer::singleShot(0, [&] { w->Frame()->close(); });
        });
        w->acPrint->trigger();
        // Also proves that the timer ran before the print returned.
        EXPECT_TRUE(firstRefused);
        Gone();
        EXPECT_FALSE(w);
    }
}

// Inside the main window, whose report manager has the same key, Ctrl+P in
// the preview prints it.
TEST_F(ReportPreview, CtrlPInsideTheMainWindowPrintsThePreview)
{
    TfmPreview::PrintOutputFile() = tmp.file("keys.pdf");
    QPointer<TfmPreview> w(&Small(3));
    ASSERT_TRUE(shell::fmMain);
    // Both windows must be there with the shortcut. When two active actions share a key, Qt
    // reports it as ambiguous and triggers neither, so the printed file shows that the preview's
    // action alone took it.
    shell::fmMain->show();
    w->QRPreview1->setFocus();
    QTest::keyClick(w->QRPreview1, Qt::Key_P, Qt::ControlModifier);
    Gone();
    EXPECT_FALSE(w);
    EXPECT_TRUE(QFile::exists(tmp.file("keys.pdf")));
}

TEST_F(ReportPreview, OldSpoolsAreSweptFromTheProcessFolderOnly)
{
    // The folder may not exist yet, as no preview has been made in this test.
    QDir().mkpath(data::ProcessTempDir());
    const QString ours = data::ProcessTempDir() + "/QRP1234.tmp";
    // Both names follow the same pattern, so only the folder decides. The unique id keeps the test
    // from touching a foreign file in the shared folder.
    const QString shared = QDir::tempPath() + "/QRP" + QUuid::createUuid().toString(QUuid::Id128) + ".tmp";
    for (const QString& f : {ours, shared}) {
        QFile file(f);
        // Each file is created empty and closed at the end of its round, so an open handle cannot
        // prevent its removal.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Small(1).Close();
    EXPECT_FALSE(QFile::exists(ours));
    EXPECT_TRUE(QFile::exists(shared));
    // The sweep leaves this file alone, so the test has to remove it itself.
    QFile::remove(shared);
}

} // namespace
} // namespace orbela::test
