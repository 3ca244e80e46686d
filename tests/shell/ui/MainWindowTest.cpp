// The main window: its settings and options, the shared colours, the
// background, Esc, the firm's windows and the report previews.
#include "ShellUiFixture.h"

#include "lib/ctrls/ui/FMainStatusBar.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ScreenArea.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/MdiClient.h"
#include "shell/ui/PreviewWindow.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

using namespace orbela;
using namespace orbela::shell;
using lib::TColor;

namespace orbela::agendas {

QStringList g_calls;

// Stand-ins: a data window base of that class name, a data window, a plain
// MDI child and a dialog, each recording what the main window asks of it.
class TfmAbsDb : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmAbsDb(const QString& name) : QWidget(nullptr), TfmAbsMdi(this), edit(new QLineEdit(this))
    {
        setObjectName(name);
        resize(300, 200);
    }
    void FirmChanged() override { g_calls << Name() + " FirmChanged " + fmMain->windowTitle(); }
    void AfterCreate() override { g_calls << Name() + " AfterCreate"; }
    bool CanCloseByEsc() const override { return closeByEsc; }
    void closeEvent(QCloseEvent* e) override
    {
        g_calls << Name() + " closed";
        QWidget::closeEvent(e);
    }
    bool closeByEsc = true;
    QLineEdit* edit;
    // A freed window's memory is scribbled over (as an allocator may reuse
    // it), so that reaching a freed window fails at once instead of by luck.
    static void operator delete(void* p, std::size_t size)
    {
        std::memset(p, 0xA5, size);
        ::operator delete(p);
    }
};
class TfmLFaktury : public TfmAbsDb {
    Q_OBJECT
public:
    TfmLFaktury() : TfmAbsDb("fmLFaktury") {}
};
class TfmMapa : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    TfmMapa() : QWidget(nullptr), TfmAbsMdi(this) { setObjectName("fmMapa"); }
    void FirmChanged() override { g_calls << "fmMapa FirmChanged"; }
};
// A window whose firm reaction frees others: it closes its own helper
// window, or answers a box, whose loop runs the deletes of closed windows.
class TfmDotaz : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    TfmDotaz() : QWidget(nullptr), TfmAbsMdi(this) { setObjectName("fmDotaz"); }
    void FirmChanged() override
    {
        g_calls << "fmDotaz FirmChanged";
        if (onFirm)
            onFirm();
    }
    std::function<void()> onFirm;
};
class TfmVolby : public QDialog, public TfmAbs {
    Q_OBJECT
public:
    TfmVolby() : QDialog(nullptr), TfmAbs(this) { setObjectName("fmVolby"); }
};

// A report preview: refuses to close while it prints.
class TFakePreview : public QWidget, public IPreviewWindow {
public:
    explicit TFakePreview(QString n) : name(std::move(n)) {}
    bool LastCloseAccepted() const override { return accepted; }
    void closeEvent(QCloseEvent* e) override
    {
        g_calls << name + (printing ? " refuses" : " closes");
        accepted = !printing;
        if (printing)
            e->ignore();
    }
    QString name;
    bool printing = false;
    bool accepted = false;
};

} // namespace orbela::agendas

using namespace orbela::agendas;

namespace {

class MainWindow : public test::ShellUiTest {
protected:
    void SetUp() override
    {
        ShellUiTest::SetUp();
        g_calls.clear();
        // No printers of the machine: the tests choose their own.
        MainOptions.Printers.Names = [] { return QStringList(); };
        MainOptions.Printers.DefaultName = [] { return QString(); };
    }
    void TearDown() override
    {
        if (fmMain)
            fmMain->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellUiTest::TearDown();
    }
    TfmMain* Create()
    {
        CreateForm<TfmMain>(&fmMain);
        placed = fmMain->geometry(); // as read (showing may add the platform's frame)
        fmMain->show();
        QApplication::processEvents();
        return fmMain;
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QRect placed;
    static QMdiSubWindow* Show(TfmAbsMdi* form)
    {
        form->SubWindow()->show();
        return form->SubWindow();
    }
};

TEST_F(MainWindow, WithoutItsSectionTheWindowIsCentredAndTheOptionsAreTheDefaults)
{
    const QRect s(0, 0, 800, 600); // a screen of 800 x 600
    ui::SetAvailableScreenArea(s);
    Create();
    ui::SetAvailableScreenArea(QRect());
    EXPECT_EQ(placed.size(), QSize(800, 573));
    EXPECT_EQ(placed.topLeft(), s.topLeft() + QPoint((s.width() - 800) / 2, (s.height() - 573) / 2));
    EXPECT_TRUE(MainOptions.ConfDel);
    EXPECT_FALSE(MainOptions.ConfPost);
    EXPECT_EQ(MainOptions.TiToEd, 30);
    EXPECT_EQ(MainOptions.TiToAb, 30);
    EXPECT_EQ(MainOptions.Bkg, bkTile);
    EXPECT_EQ(MainOptions.BkgFile, TMainOptions::DefaultBkgFile()); // missing, and no box for it
    EXPECT_TRUE(fmMain->Client()->Picture().isNull());
    EXPECT_EQ(fmMain->StatusBar()->PanelCount(), 1); // no passwords in use
    EXPECT_EQ(fmMain->windowTitle(), sys::ApplicationTitle());
}

// At the first start a screen larger than 800 × 600 gives the main window its
// whole available area; a smaller one keeps the 800 × 573 in its middle. A
// kept size larger than the screen is cut to it.
TEST_F(MainWindow, TheFirstStartTakesTheAvailableAreaOfAScreenLargerThan800x600)
{
    struct Case {
        QRect area;
        const char* kept; // the window's place in the user ini
        QRect expected;
    };
    const Case cases[] = {
        {QRect(0, 0, 1280, 800), "", QRect(0, 0, 1280, 800)},
        {QRect(0, 32, 1024, 736), "", QRect(0, 32, 1024, 736)}, // a panel at the top
        {QRect(0, 0, 800, 600), "", QRect(0, 13, 800, 573)},
        {QRect(0, 0, 1024, 768), "L=100\nT=50\nW=1200\nH=900", QRect(0, 0, 1024, 768)},
        {QRect(0, 0, 1280, 800), "L=100\nT=50\nW=900\nH=600", QRect(100, 50, 900, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area.width());
        ui::SetAvailableScreenArea(c.area);
        {
            ini::TIniFile ini(iniFile);
            ini.EraseSection("Main");
            for (const QString& line : QString::fromLatin1(c.kept).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                ini.WriteInteger("Main", line.section('=', 0, 0), line.section('=', 1).toInt());
            ASSERT_TRUE(ini.UpdateFile());
        }
        Create();
        EXPECT_EQ(placed, c.expected);
        fmMain->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::SetAvailableScreenArea(QRect());
}

TEST_F(MainWindow, ASavedPlaceOffTheScreenIsPulledBackAndTheOptionsAreRead)
{
    {
        ini::TIniFile ini(iniFile);
        ini.WriteInteger("Main", "L", 9000);
        ini.WriteInteger("Main", "T", -400);
        ini.WriteInteger("Main", "W", 500);
        ini.WriteInteger("Main", "H", 300);
        ini.WriteBool("Main", "Hints", false);
        ini.WriteInteger("Main", "clRSel", 255);
        ASSERT_TRUE(ini.UpdateFile());
    }
    Create();
    const QRect s = Screen();
    EXPECT_EQ(placed, QRect(s.left() + s.width() - 500, s.top(), 500, 300));
    EXPECT_FALSE(fmMain->ShowHint());
    EXPECT_FALSE(MainOptions.Hints);
    EXPECT_EQ(MainOptions.clRSel, 255);
    TFormPtr<TfmVolby> dialog(CreateForm<TfmVolby>());
    EXPECT_FALSE(dialog->ShowHint()); // follows the main window
}

TEST_F(MainWindow, RootColourSettersRecolourOnlyTheWindowsUsingTheRootColours)
{
    Create();
    auto* shared = CreateForm<TfmLFaktury>();
    auto* own = CreateForm<TfmAbsDb>("fmLBanka");
    auto* map = CreateForm<TfmMapa>();
    TFormPtr<TfmVolby> dialog(CreateForm<TfmVolby>());
    shared->RootColors = map->RootColors = dialog->RootColors = true;
    own->RootColors = false;
    const TColor ownForm = own->GetFormColor(), ownMark = own->MarkColor, mapMark = map->MarkColor;

    MainOptions.SetRootSelColor(lib::clLime);
    EXPECT_EQ(shared->MarkColor, lib::clLime);
    EXPECT_EQ(own->MarkColor, ownMark);
    EXPECT_EQ(map->MarkColor, mapMark); // not a data window

    MainOptions.SetRootGridColor(lib::clCream);
    MainOptions.SetRootCalcColor(lib::clMaroon);
    MainOptions.SetRootLkpColor(lib::clTeal);
    EXPECT_EQ(shared->GridColor, lib::clCream);
    EXPECT_EQ(shared->CalcColor, lib::clMaroon);
    EXPECT_EQ(shared->LkpColor, lib::clTeal);
    EXPECT_NE(own->GridColor, lib::clCream);

    MainOptions.SetRootFormColor(lib::clAqua);
    for (TfmAbs* f : std::initializer_list<TfmAbs*>{shared, map, dialog.get()})
        EXPECT_EQ(f->GetFormColor(), lib::clAqua) << f->Name().toStdString();
    EXPECT_EQ(own->GetFormColor(), ownForm);
    EXPECT_NE(fmMain->GetFormColor(), lib::clAqua); // the main window keeps its own
}

TEST_F(MainWindow, BackgroundModesDrawnIntoAnImage)
{
    // A 2 x 2 picture of four colours.
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    pic.setPixel(1, 0, qRgb(0, 255, 0));
    pic.setPixel(0, 1, qRgb(0, 0, 255));
    pic.setPixel(1, 1, qRgb(255, 255, 0));
    const QRgb erase = qRgb(10, 20, 30), before = qRgb(1, 2, 3);
    const auto draw = [&](const QImage& picture, int mode, QSize size) {
        QImage out(size, QImage::Format_RGB32);
        out.fill(before);
        QPainter p(&out);
        PaintBackground(p, out.rect(), picture, mode, QBrush(QColor(erase)));
        p.end();
        return out;
    };

    const QImage tiled = draw(pic, bkTile, QSize(5, 5));
    EXPECT_EQ(tiled.pixel(0, 0), pic.pixel(0, 0));
    EXPECT_EQ(tiled.pixel(2, 0), pic.pixel(0, 0)); // the next tile to the right
    EXPECT_EQ(tiled.pixel(3, 3), pic.pixel(1, 1));
    EXPECT_EQ(tiled.pixel(4, 2), pic.pixel(0, 0));

    const QImage centred = draw(pic, bkCenter, QSize(6, 6));
    EXPECT_EQ(centred.pixel(0, 0), erase);
    EXPECT_EQ(centred.pixel(2, 2), pic.pixel(0, 0));
    EXPECT_EQ(centred.pixel(3, 3), pic.pixel(1, 1));
    const QImage large = pic.scaled(20, 20); // larger than the area: from the top-left
    const QImage clipped = draw(large, bkCenter, QSize(6, 6));
    EXPECT_EQ(clipped.pixel(0, 0), pic.pixel(0, 0));
    EXPECT_EQ(clipped.pixel(5, 5), pic.pixel(0, 0)); // still the first quarter of the picture

    const QImage stretched = draw(pic, bkStretch, QSize(8, 8));
    EXPECT_EQ(stretched.pixel(3, 0), pic.pixel(0, 0));
    EXPECT_EQ(stretched.pixel(4, 0), pic.pixel(1, 0));
    EXPECT_EQ(stretched.pixel(7, 7), pic.pixel(1, 1));

    EXPECT_EQ(draw(pic, 4, QSize(4, 4)).pixel(1, 1), before); // nothing painted
    EXPECT_EQ(draw(pic, bkNone, QSize(4, 4)).pixel(1, 1), erase);
    EXPECT_EQ(draw(QImage(), bkTile, QSize(4, 4)).pixel(1, 1), erase); // no picture: the workspace
}

TEST_F(MainWindow, APictureThatCannotBeLoadedIsShownAndThePreviousOneStays)
{
    Create();
    QImage pic(3, 3, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(tmp.file("pozadi.jpg"), "JPG"));
    MainOptions.SetBkgFile(tmp.file("pozadi.jpg"));
    EXPECT_EQ(fmMain->Client()->Picture().size(), QSize(3, 3));

    QFile bad(tmp.file("rozbity.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    // The reader's cause in Czech, its English left to the log.
    messages.Expect(ui::IDOK, "Obrázek " + tmp.file("rozbity.bmp") + " nelze načíst.\nFormát obrázku není podporován.",
                    ui::MB_ICONHAND);
    MainOptions.SetBkgFile(tmp.file("rozbity.bmp"));
    EXPECT_EQ(fmMain->Client()->Picture().size(), QSize(3, 3));
}

TEST_F(MainWindow, EscClosesTheMainWindowOnlyWhenItHasTheFocus)
{
    Create();
    auto* child = CreateForm<TfmLFaktury>();
    child->closeByEsc = false;
    Show(child);
    fmMain->MdiArea()->setActiveSubWindow(child->SubWindow());
    fmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmMain));
    child->edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), child->edit);
    QTest::keyClick(child->edit, Qt::Key_Escape); // the child's key, which it does not take
    EXPECT_TRUE(fmMain->isVisible());
    EXPECT_TRUE(child->SubWindow()->isVisible());

    child->closeByEsc = true;
    QTest::keyClick(child->edit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmMain->CountMdiChildren("TfmAbsDb"), 0);
    EXPECT_TRUE(fmMain->isVisible());

    QSignalSpy closed(fmMain, &TfmMain::Closed);
    fmMain->MdiArea()->setFocus();
    QTest::keyClick(fmMain->MdiArea(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(fmMain->isVisible());
}

TEST_F(MainWindow, FirmChangesReachEveryWindowAndClosingTheFirmClosesTheDataWindows)
{
    Create();
    auto* a = CreateForm<TfmLFaktury>();
    auto* b = CreateForm<TfmAbsDb>("fmLBanka");
    Show(a);
    Show(b);
    Show(CreateForm<TfmMapa>());
    g_calls.clear();

    SetFirma("ALFA");
    const QString caption = sys::ApplicationTitle() + ", ALFA";
    EXPECT_EQ(fmMain->windowTitle(), caption);
    EXPECT_EQ(g_calls, (QStringList{"fmLFaktury FirmChanged " + caption, "fmLBanka FirmChanged " + caption,
                                    "fmMapa FirmChanged"}));
    g_calls.clear();
    SetFirma("ALFA");
    EXPECT_TRUE(g_calls.isEmpty());
    SetFirma("BETA"); // the windows of ALFA stay open
    EXPECT_EQ(g_calls.size(), 3);
    EXPECT_EQ(fmMain->CountOpenDbForms(), 2);
    EXPECT_EQ(fmMain->CountDbForms("fmL"), 2);
    EXPECT_EQ(fmMain->CountMdiChildren("TfmLFaktury"), 1);

    g_calls.clear();
    CloseFirma(); // the data windows go, from the last to the first
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_calls, (QStringList{"fmLBanka closed", "fmLFaktury closed", "fmMapa FirmChanged"}));
    EXPECT_EQ(fmMain->CountOpenDbForms(), 0);
    EXPECT_EQ(fmMain->CountMdiChildren("TfmMapa"), 1);
    EXPECT_EQ(fmMain->windowTitle(), sys::ApplicationTitle());
}

// The data windows hold the firm's tables until they are freed: closing them
// for a change of firm frees them before it returns, so that the connection
// can move right after (no event loop runs in between).
TEST_F(MainWindow, ClosingTheDataWindowsFreesThemBeforeItReturns)
{
    Create();
    QPointer<TfmAbsDb> a = CreateForm<TfmLFaktury>();
    QPointer<TfmAbsDb> b = CreateForm<TfmAbsDb>("fmLBanka");
    QPointer<TfmMapa> map = CreateForm<TfmMapa>();
    Show(a);
    Show(b);
    Show(map);
    g_calls.clear();
    EXPECT_TRUE(fmMain->CloseAllDbForms());
    EXPECT_EQ(g_calls, (QStringList{"fmLBanka closed", "fmLFaktury closed"}));
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(map.isNull()) << "a window of no data stays";
}

TEST_F(MainWindow, AWindowFreedWhileTheFirmChangesIsReachedNoMore)
{
    Create();
    auto* asking = CreateForm<TfmDotaz>(); // first in the list of forms
    Show(asking);
    auto* a = CreateForm<TfmLFaktury>();
    auto* b = CreateForm<TfmAbsDb>("fmLBanka");
    Show(a);
    Show(b);

    // Freed at once by the answer of a window before it.
    asking->onFirm = [b] { b->Free(); };
    g_calls.clear();
    SetFirma("ALFA");
    EXPECT_EQ(g_calls, (QStringList{"fmDotaz FirmChanged", "fmLFaktury FirmChanged " + fmMain->windowTitle()}));
    EXPECT_FALSE(Forms().contains(static_cast<TfmAbs*>(b)));

    // Closed with the firm and freed by the box the first window answers.
    asking->onFirm = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    g_calls.clear();
    CloseFirma();
    EXPECT_EQ(g_calls, (QStringList{"fmLFaktury closed", "fmDotaz FirmChanged"}));
    EXPECT_EQ(fmMain->CountOpenDbForms(), 0);
    EXPECT_EQ(Forms().size(), 2) << "the main window and the asking one";
}

TEST_F(MainWindow, AfterALogonEveryChildAppliesItsRightsAgain)
{
    Create();
    Show(CreateForm<TfmLFaktury>());
    g_calls.clear();
    WindowHooks().AfterCreateAll();
    EXPECT_EQ(g_calls, QStringList{"fmLFaktury AfterCreate"});
}

TEST_F(MainWindow, PreviewsAreClosedBeforeAFirmChange)
{
    Create();
    const auto add = [](const QString& name) {
        auto* p = new TFakePreview(name);
        QMdiSubWindow* sub = fmMain->MdiArea()->addSubWindow(p);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return p;
    };
    EXPECT_TRUE(fmMain->ClosePreviews()); // none open

    TFakePreview* first = add("first");
    TFakePreview* second = add("second");
    second->printing = true;
    EXPECT_FALSE(FirmaHooks().ClosePreviews());
    EXPECT_EQ(g_calls, (QStringList{"second refuses", "first closes"})); // from the last to the first

    // A preview whose close was accepted is on its way out: the answer is yes at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first is gone
    g_calls.clear();
    QPointer<TFakePreview> closing = add("third");
    closing->accepted = true;
    EXPECT_TRUE(fmMain->ClosePreviews());
    EXPECT_TRUE(g_calls.isEmpty());
    (void)first;
}

} // namespace

#include "MainWindowTest.moc"
