// The edit timeout in an agenda window: a key release while a record is in
// edit starts the window's timer; when it fires, the countdown dialog saves,
// cancels or lets the user go on, and cancels when its countdown runs out.
// The timers are fired by their events (or run at one millisecond a second),
// so no test waits.

#include "AgendaFixture.h"
#include "lib/sys/ui/FSysBeep.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmAbortEdit.h"
#include "platform/ui/ui/ScreenArea.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimerEvent>

#include <functional>

namespace orbela::test {
namespace {

using shell::MainOptions;
using shell::TfmAbortEdit;

// An agenda window over the "Klic" table (main) and the series (second).
class TfmCasovac : public shell::TfmAbsDb {
    Q_OBJECT
public:
    TfmCasovac(db::TDataSource& main, db::TDataSource& second) : main_(main), second_(second)
    {
        setObjectName("fmCasovac");
        setWindowTitle("Časovač");
        DefaultSplit = 120;
        edNazev = new lib::TFDBEdit(ScrollBox1->widget());
        edNazev->setObjectName("edNazev");
        edNazev->SetDataSource(&main);
        edNazev->SetDataField("Nazev");
        edNazev->setGeometry(8, 4, 160, 22);
        edCaDoklad = new lib::TFDBEdit(ScrollBox1->widget());
        edCaDoklad->setObjectName("edCaDoklad");
        edCaDoklad->SetDataSource(&second);
        edCaDoklad->SetDataField("CaDoklad");
        edCaDoklad->setGeometry(8, 30, 160, 22);
    }
    // The order of the two AddDataSource calls matters to the tests: the main source goes in first
    // and the second one after it, and a save posts them from the last to the first, so taRady
    // comes before taKlice in the log.
    void FormCreate() override
    {
        DataSources.AddDataSource(&main_);
        DataSources.AddDataSource(&second_);
        FDBGrid1->SetDataSource(&main_);
        TfmAbsDb::FormCreate();
        for (db::TDataSource* s : {&main_, &second_})
            if (auto it = TTestAgenda::hubs.find(s); it != TTestAgenda::hubs.end())
                AddHooks(*it->second);
    }
    lib::TFDBEdit* edNazev;
    lib::TFDBEdit* edCaDoklad;

private:
    db::TDataSource& main_;
    db::TDataSource& second_;
};

// The tests share the option values set here, the log of posts and two helpers that stand in for
// time: Fire plays the end of the edit timeout, Tick one second of the countdown. A step for the
// dialog has to be queued with modal.Expect before Fire is called, because the dialog is run and
// answered inside that call.
class EditTimeout : public AgendaFixture {
protected:
    void SetUp() override
    {
        AgendaFixture::SetUp();
        // The list fills the members in their order of declaration: enabled, toEd, toAb, ms. The
        // last three are all int, so a changed order there would compile and restore wrong values.
        saved = {MainOptions.TiEdEn, MainOptions.TiToEd, MainOptions.TiToAb, TfmAbortEdit::MsPerSecond};
        MainOptions.TiEdEn = true;
        MainOptions.TiToEd = 30;
        MainOptions.TiToAb = 30;
        for (lib::TFTable* t : {klice, rady})
            t->AfterPost = [this](db::TDataSet& d) { log << "post " + d.Name; };
        klice->First();
        rady->First();
    }
    // The options are shared by the whole program and MsPerSecond is static, so without this a
    // value set by one test would carry over into the next one.
    void TearDown() override
    {
        MainOptions.TiEdEn = saved.enabled;
        MainOptions.TiToEd = saved.toEd;
        MainOptions.TiToAb = saved.toAb;
        TfmAbortEdit::MsPerSecond = saved.ms;
        AgendaFixture::TearDown();
    }
    TfmCasovac* Open()
    {
        auto* w = shell::CreateForm<TfmCasovac>(dsKlice, dsRady);
        w->SubWindow()->show();
        w->RestoreOrBringToFront();
        QApplication::processEvents();
        return w;
    }
    // keyClick sends both a press and a release. The press changes the text and so puts the record
    // in edit; the release then finds it there and starts the timer.
    static void Type(QWidget* edit, Qt::Key key = Qt::Key_X)
    {
        edit->setFocus();
        QTest::keyClick(edit, key);
    }
    // The window's timer fires.
    static void Fire(shell::TfmAbsDb* w)
    {
        ASSERT_NE(w->EditTimerId(), 0);
        // The event carries the id of the live timer and is delivered by sendEvent, which returns
        // once the window has handled it. A dialog opened by the firing has therefore been
        // answered when Fire returns.
        QTimerEvent e(w->EditTimerId());
        QApplication::sendEvent(w, &e);
    }
    // One second of the dialog's countdown.
    static void Tick(TfmAbortEdit& d)
    {
        QTimerEvent e(d.TimerId());
        QApplication::sendEvent(&d, &e);
    }
    // The cast is to a reference, so any other dialog here throws std::bad_cast instead of going
    // on with a null pointer.
    static TfmAbortEdit& Dialog(QDialog& d) { return dynamic_cast<TfmAbortEdit&>(d); }

    struct {
        bool enabled;
        int toEd, toAb, ms;
    } saved;
    QStringList log;
};

// The timer needs three things at once: TiEdEn on, TiToEd above zero and a record in dsEdit. Each
// of the last three cases takes away one of them.
TEST_F(EditTimeout, OnlyAKeyInAnEditedRecordStartsTheTimerWhenSwitchedOn)
{
    struct Case {
        const char* what;
        bool enabled;
        int toEd;
        bool insert;
        bool timer;
    } cases[] = {
        {"an edit after TiToEd", true, 30, false, true},
        {"TiToEd 0", true, 0, false, false},
        {"TiEdEn off", false, 30, false, false},
        {"an insert is never timed", true, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainOptions.TiEdEn = c.enabled;
        MainOptions.TiToEd = c.toEd;
        auto* w = Open();
        if (c.insert)
            klice->Insert();
        Type(w->edNazev);
        ASSERT_EQ(klice->State(), c.insert ? db::TDataSetState::dsInsert : db::TDataSetState::dsEdit);
        EXPECT_EQ(w->EditTimerId() != 0, c.timer);
        if (c.timer) {
            // Mouse work does not restart it; leaving the edit stops it.
            const int id = w->EditTimerId();
            QTest::mouseClick(w->edNazev, Qt::LeftButton);
            EXPECT_EQ(w->EditTimerId(), id);
            // The id is read right after Cancel with no events processed in between, so the timer
            // has to stop as part of leaving the edit.
            klice->Cancel();
            EXPECT_EQ(w->EditTimerId(), 0);
        }
        klice->Cancel();
        w->Free();
        Flush();
    }
    EXPECT_TRUE(modal.Shown().isEmpty());
}

TEST_F(EditTimeout, TheDialogCountsDownAndCancelsInItsLastSecond)
{
    struct Case {
        int toAb;
        QStringList texts; // the first, then after each second
    } cases[] = {
        {30, [] {
             // A start value of 30 gives 31 texts, "30 s" down to "0 s": one read before the first
             // tick and one after each of the 30 ticks.
             QStringList t;
             for (int s = 30; s >= 0; --s)
                 t << QStringLiteral("%1 s").arg(s);
             return t;
         }()},
        {0, {"0 s", "0 s"}},
    };
    // With 0 the dialog still opens with a running timer: it shows "0 s", takes one tick, shows "0
    // s" again and is done, hence two equal texts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toAb);
        MainOptions.TiToAb = c.toAb;
        auto* w = Open();
        Type(w->edNazev);
        sys::TBeepCounter beeps;
        QStringList texts;
        bool endedEarly = false;
        modal.Expect(
            [&](QDialog& d) {
                TfmAbortEdit& f = Dialog(d);
                EXPECT_EQ(beeps.Count(), 1);
                EXPECT_EQ(f.windowTitle(), w->windowTitle());
                EXPECT_EQ(f.pos(), w->mapToGlobal(QPoint(0, 0)));
                EXPECT_EQ(f.focusWidget(), f.btDaleEditovat);
                EXPECT_TRUE(f.layout()->sizeConstraint() == QLayout::SetFixedSize);
                texts << f.laCounter->text();
                // The dialog sets its timer id back to zero when the countdown is over, which ends
                // the loop. Visibility is looked at before every tick, so a dialog that closes
                // with its timer still running is caught by endedEarly.
                while (f.TimerId() != 0) {
                    endedEarly = endedEarly || !f.isVisible();
                    Tick(f);
                    texts << f.laCounter->text();
                }
            },
            "fmAbortEdit");
        const qsizetype shown = modal.Shown().size();
        Fire(w);
        EXPECT_EQ(texts, c.texts);
        EXPECT_FALSE(endedEarly);
        EXPECT_EQ(modal.Shown().size(), shown + 1);
        // Cancelled: the record is back as stored and nothing runs.
        EXPECT_EQ(klice->State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(klice->FieldByName("Nazev").AsString(), "Klíč 1");
        EXPECT_EQ(w->EditTimerId(), 0);
        w->Free();
        Flush();
    }
}

// The box opens whole inside the screen's available area, wherever its
// window is: dragged partly past an edge of the screen, or minimised.
TEST_F(EditTimeout, TheBoxOpensWholeInsideTheScreen)
{
    const QRect area(0, 0, 1024, 768);
    ui::SetAvailableScreenArea(area);
    shell::fmMain->setGeometry(QRect(0, 0, 1024, 740));
    QApplication::processEvents();
    struct Case {
        const char* what;
        std::function<void(TfmCasovac&)> place;
    } cases[] = {
        {"past the left edge", [](TfmCasovac& w) { w.SubWindow()->move(-600, 200); }},
        {"past the bottom right", [](TfmCasovac& w) { w.SubWindow()->move(980, 700); }},
        {"minimised", [](TfmCasovac& w) { w.SubWindow()->showMinimized(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = Open();
        Type(w->edNazev);
        c.place(*w);
        QApplication::processEvents();
        // The box is measured inside the step, while the dialog is open. The starting values, an
        // empty rectangle and false, fail the checks below if the step never ran.
        QRect box;
        bool visible = false;
        modal.Expect(
            [&](QDialog& d) {
                box = d.frameGeometry();
                visible = d.isVisible();
                QTest::mouseClick(Dialog(d).btDaleEditovat, Qt::LeftButton);
            },
            "fmAbortEdit");
        Fire(w);
        EXPECT_TRUE(visible);
        EXPECT_FALSE(box.isEmpty());
        EXPECT_TRUE(area.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        klice->Cancel();
        w->Free();
        Flush();
    }
    ui::SetAvailableScreenArea(QRect());
}

TEST_F(EditTimeout, GoingOnEditingWaitsTheWholeTimeAgain)
{
    auto* w = Open();
    Type(w->edNazev);
    // "&Dále editovat", then Esc, which is the same button; then "&Zrušit".
    modal.Expect([](QDialog& d) { QTest::mouseClick(Dialog(d).btDaleEditovat, Qt::LeftButton); }, "fmAbortEdit");
    modal.Expect([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, "fmAbortEdit");
    modal.Expect([](QDialog& d) { QTest::mouseClick(Dialog(d).btZrusit, Qt::LeftButton); }, "fmAbortEdit");
    // The steps are used in the order they were queued. The first two go on editing, so each round
    // must end with the record in dsEdit and a new timer; the third firing, after the loop,
    // cancels.
    for (int round = 0; round < 2; ++round) {
        Fire(w);
        EXPECT_EQ(klice->State(), db::TDataSetState::dsEdit);
        EXPECT_NE(w->EditTimerId(), 0) << "no key pressed, the timer runs again";
    }
    Fire(w);
    EXPECT_EQ(modal.Shown().size(), 3);
    EXPECT_EQ(klice->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(w->EditTimerId(), 0);
}

TEST_F(EditTimeout, SavingPostsTheEditedSourcesFromTheLastToTheFirst)
{
    auto* w = Open();
    Type(w->edNazev, Qt::Key_A);
    Type(w->edCaDoklad, Qt::Key_B);
    ASSERT_EQ(rady->State(), db::TDataSetState::dsEdit);
    const QString nazev = w->edNazev->text(), doklad = w->edCaDoklad->text();
    modal.Expect([](QDialog& d) { QTest::mouseClick(Dialog(d).btUlozit, Qt::LeftButton); }, "fmAbortEdit");
    Fire(w);
    EXPECT_EQ(log, (QStringList{"post taRady", "post taKlice"}));
    EXPECT_EQ(klice->FieldByName("Nazev").AsString(), nazev);
    EXPECT_EQ(rady->FieldByName("CaDoklad").AsString(), doklad);
    EXPECT_NE(nazev, "Klíč 1");
    EXPECT_EQ(w->EditTimerId(), 0);
}

// "Uložit" is the save key's: a new record being typed beside the edited one
// is saved too, and nothing stays new ("*").
TEST_F(EditTimeout, SavingSavesANewRecordBesideTheEditedOne)
{
    auto* w = Open();
    // The insert starts no timer; it is the key typed into the other table's edit that does. Only
    // the edited source brings up the dialog, and the save then takes both.
    rady->Append();
    rady->FieldByName("Rada").SetAsString("NR");
    rady->FieldByName("CaDoklad").SetAsString("nová");
    Type(w->edNazev, Qt::Key_A);
    modal.Expect([](QDialog& d) { QTest::mouseClick(Dialog(d).btUlozit, Qt::LeftButton); }, "fmAbortEdit");
    Fire(w);
    EXPECT_EQ(log, (QStringList{"post taRady", "post taKlice"}));
    EXPECT_EQ(rady->State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(rady->Locate("Rada", "NR"));
    EXPECT_EQ(klice->State(), db::TDataSetState::dsBrowse);
}

// A box open over the program is the user's to answer first: the timer
// waits again, the record under the box stays in edit, and no countdown
// shows over the box; once the box is gone the next firing asks.
TEST_F(EditTimeout, WaitsWhileABoxIsOpen)
{
    auto* w = Open();
    Type(w->edNazev);
    // The box is shown with show() and not run in a loop of its own, so the test keeps control and
    // can fire the timer beneath it.
    QDialog box(shell::fmMain);
    box.setModal(true);
    box.show();
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::activeModalWidget());
    const qsizetype shown = modal.Shown().size();
    Fire(w);
    EXPECT_EQ(modal.Shown().size(), shown) << "no countdown over the box";
    EXPECT_EQ(klice->State(), db::TDataSetState::dsEdit);
    EXPECT_NE(w->EditTimerId(), 0) << "the wait begins again";
    box.hide();
    QApplication::processEvents();
    modal.Expect(
        [](QDialog& d) {
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), &d) << "the countdown's box is in front";
            QTest::mouseClick(Dialog(d).btZrusit, Qt::LeftButton);
        },
        "fmAbortEdit");
    Fire(w);
    EXPECT_EQ(modal.Shown().size(), shown + 1);
    EXPECT_EQ(klice->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(klice->FieldByName("Nazev").AsString(), "Klíč 1");
}

TEST_F(EditTimeout, ARefusedSaveLeavesTheRecordInEditAndTheTimerOffUntilTheNextKey)
{
    auto* w = Open();
    Type(w->edNazev);
    // The refusal is raised from BeforePost, so the post stops before anything is written. Its
    // text must reach the user as a message, which is why one is queued besides the dialog step.
    klice->BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Název nesmí končit písmenem x."); };
    modal.Expect([](QDialog& d) { QTest::mouseClick(Dialog(d).btUlozit, Qt::LeftButton); }, "fmAbortEdit");
    messages.Expect(ui::IDOK, "Název nesmí končit písmenem x.");
    Fire(w);
    EXPECT_EQ(klice->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(klice->FieldByName("Nazev").AsString(), w->edNazev->text());
    // Unlike going on editing, a failed save does not start the wait again by itself; it takes
    // another key, sent below.
    EXPECT_EQ(w->EditTimerId(), 0);
    Type(w->edNazev, Qt::Key_Y);
    EXPECT_NE(w->EditTimerId(), 0);
    klice->BeforePost = nullptr;
    klice->Cancel();
}

TEST_F(EditTimeout, TheRealTimersRunAtTheInjectedPace)
{
    // One millisecond a second makes the edit timeout 3 ms and the countdown 2 ms. All three
    // values are set before the window is opened and the key typed, since the key starts the real
    // timer.
    TfmAbortEdit::MsPerSecond = 1;
    MainOptions.TiToEd = 3;
    MainOptions.TiToAb = 2;
    auto* w = Open();
    Type(w->edNazev);
    QStringList texts;
    modal.Expect(
        [&](QDialog& d) {
            TfmAbortEdit& f = Dialog(d);
            texts << f.laCounter->text();
            QDeadlineTimer deadline(5000);
            while (f.isVisible() && !deadline.hasExpired())
                QTest::qWait(1);
            texts << f.laCounter->text();
        },
        "fmAbortEdit");
    QDeadlineTimer deadline(5000);
    // The dialog runs inside the qWait of this loop, so when the loop tests Shown again the
    // countdown is already over and texts is complete.
    while (modal.Shown().isEmpty() && !deadline.hasExpired())
        QTest::qWait(1);
    EXPECT_EQ(texts, (QStringList{"2 s", "0 s"}));
    EXPECT_EQ(klice->State(), db::TDataSetState::dsBrowse);
}

} // namespace
} // namespace orbela::test

#include "EditTimeoutWindowTest.moc"
