// The program map offscreen, its commands replaced by recorders: which pages
// and functions each kind of firm gets, what a click runs, the page it opens
// on, which pictures it holds and a missing picture.
#include "../../ui/ShellUiFixture.h"

#include "data/global/Modules.h"
#include "shell/forms/Openers.h"
#include "shell/map/MapPages.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/FormCreators.h"
#include "shell/ui/MapPictures.h"
#include "shell/ui/TfmGrMapa.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <set>

using namespace orbela;
using namespace orbela::shell;

namespace {

// The fixture replaces the command of each function in MapPages with a recorder that appends
// "page/function" to calls, so a click can be checked without opening what lies behind it. A test
// picks a firm with SetFirm, opens the map with Open and reaches the widgets by the names the page
// table gives. The commands, the registry and the firm are global state, so TearDown has to put
// them back for the next test.
class ProgramMap : public orbela::test::ShellUiTest {
protected:
    void SetUp() override
    {
        ShellUiTest::SetUp();
        QString error;
        ASSERT_TRUE(WriteMapPictures(data::MapDir(), &error)) << error.toStdString();
        // The copy has to be taken before the loop below, or it would hold the recorders and
        // TearDown would restore those. The last test runs the real commands from it.
        saved = MapCommands();
        // The key is built here and owned by the lambda, for example "IdNakup/Dodavatele", because
        // the recorder runs long after the loop variables are gone.
        for (const TMapPage& page : MapPages())
            for (const TMapFunction& f : page.Functions)
                MapCommands().Set(page.Id, f.Name, [this, key = page.Id + "/" + f.Name] { calls << key; });
        RegisterFormClass<TfmGrMapa>();
        CreateMain(QSize(1000, 760));
    }
    void TearDown() override
    {
        // Google Test calls TearDown even when an assertion stopped SetUp, so the main window may
        // not exist yet.
        if (fmMain)
            fmMain->Free();
        // Objects waiting for deferred deletion are destroyed here, before the registry is emptied
        // and the firm is reset.
        Flush();
        FormRegistry().Clear();
        SetFirma(QString());
        data::TypOrganizaceSource = nullptr;
        // The recorders capture this fixture; left in the global table they would write to a
        // destroyed calls list.
        MapCommands() = saved;
        ShellUiTest::TearDown();
    }
    static void Flush()
    {
        QApplication::processEvents();
        // processEvents alone does not deliver deferred deletes when no event loop is running, so
        // they are sent explicitly. The tests that close the map rely on this to see fmGrMapa
        // become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A firm of the type (a code of its own, so that each change is a change).
    void SetFirm(const QString& type, const QString& code = {})
    {
        // The type source is set before the firm changes, so that code reacting to the change
        // already finds the new type. SetFirm("J") gives the code "FJ", SetFirm("H", "XYZ") gives
        // "XYZ", and an empty type closes the firm whatever code is passed.
        data::TypOrganizaceSource = [type] { return type; };
        SetFirma(type.isEmpty() ? QString() : code.isEmpty() ? "F" + type : code);
    }
    // The pointer is read after the pending events have run. Callers wrap the call in ASSERT_TRUE,
    // so a null window ends the test before anything is read from it.
    TfmGrMapa* Open()
    {
        OpenGrMapa();
        Flush();
        return fmGrMapa;
    }
    // Reads the top-level items from top to bottom, so comparing the result checks the order of
    // the pages as well as their captions.
    QStringList TreeCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < fmGrMapa->twNavig->topLevelItemCount(); ++i)
            captions << fmGrMapa->twNavig->topLevelItem(i)->text(0);
        return captions;
    }
    template <class T>
    T* Widget(const QString& name) const
    {
        // The cast gives null both for an unknown name and for a widget of another class. ASSERT
        // macros work only in functions returning void, so the failure is recorded here with the
        // name and the null is still returned.
        auto* w = qobject_cast<T*>(fmGrMapa->PageWidget(name));
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // The active functions of the page shown, by what the user sees: the hot
    // area's tag, the grey picture over the tile and the caption's state agree.
    std::set<QString> ActiveFunctions(const TMapPage& page)
    {
        std::set<QString> active;
        for (const TMapFunction& f : page.Functions) {
            const int tag = Widget<TMapHotArea>(page.HotAreaName(f))->Tag;
            QLabel* grey = Widget<QLabel>(page.GreyName(f));
            // isHidden looks at the label's own state, whereas isVisible would also depend on its
            // parents being on screen.
            EXPECT_EQ(grey->isHidden(), tag == 1) << f.Name.toStdString();
            // An active function must have given up its grey picture, not merely hidden it.
            EXPECT_EQ(grey->pixmap().isNull(), tag == 1) << f.Name.toStdString();
            EXPECT_EQ(Widget<QLabel>(page.LabelName(f))->isEnabled(), tag == 1) << f.Name.toStdString();
            if (tag == 1)
                active.insert(f.Name);
        }
        return active;
    }
    // The mouse moving over a widget, as the window system delivers it.
    static void Hover(QWidget* w, QPoint pos = {})
    {
        // QPoint() and QPoint(0, 0) are both null, so the top left corner cannot be asked for: it
        // means the centre too.
        if (pos.isNull())
            pos = w->rect().center();
        // The event goes straight to the widget with no button held, so the test does not depend
        // on where a real pointer is.
        QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // The mouse over the function, then a click on the frame that covers it.
    void ClickFunction(const TMapPage& page, const TMapFunction& f)
    {
        auto* area = Widget<TMapHotArea>(page.HotAreaName(f));
        Hover(area);
        ASSERT_TRUE(fmGrMapa->pbimSelectionRect->isVisible());
        // The frame has to lie exactly over the hot area, because the click below is sent to the
        // frame and must run the function underneath it.
        ASSERT_EQ(fmGrMapa->pbimSelectionRect->geometry(), area->geometry());
        QTest::mouseClick(fmGrMapa->pbimSelectionRect, Qt::LeftButton);
    }

    TMapCommands saved;
    QStringList calls;
};

// The id must be that of an existing page, since the result of MapPage is dereferenced unchecked.
// A name in except that the page lacks is ignored.
std::set<QString> All(const char* id, std::set<QString> except = {})
{
    std::set<QString> names;
    for (const TMapFunction& f : MapPage(QString::fromLatin1(id))->Functions)
        if (!except.count(f.Name))
            names.insert(f.Name);
    return names;
}

TEST_F(ProgramMap, PagesAndActiveFunctionsFollowTheFirm)
{
    struct Case {
        const char* type; // "" no firm
        QStringList tree;
        // Needs one entry for each page in the tree, even when nothing on it is active, because
        // the two counts are compared below.
        std::map<QString, std::set<QString>> active; // per listed page id
    };
    // A page may be listed with nothing active on it, as IdEkonomika01 is without a firm and for
    // "P". The household gets IdEkonomika under the same caption "Účetnictví", which is why the
    // pages are told apart by id.
    const Case cases[] = {
        {"",
         {"Účetnictví", "Kancelář", "Správa"},
         {{"IdEkonomika01", {}},
          {"IdKancelar", {"Kalendar", "Kalkulacka"}},
          {"IdSprava", All("IdSprava", {"ZalohovaniDat", "NastaveniDomacnosti"})}}},
        {"J",
         {"Nákup", "Prodej", "Účetnictví", "Kancelář", "Správa"},
         {{"IdNakup", All("IdNakup", {"Posta"})},
          {"IdProdej", All("IdProdej", {"Posta"})},
          {"IdEkonomika01", All("IdEkonomika01")},
          {"IdKancelar", {"Adresar", "Kalendar", "Kalkulacka", "KnihaJizd"}},
          {"IdSprava", All("IdSprava")}}},
        {"H",
         {"Účetnictví", "Kancelář", "Správa"},
         {{"IdEkonomika", All("IdEkonomika")},
          {"IdKancelar", {"Adresar", "Kalendar", "Kalkulacka", "KnihaJizd"}},
          {"IdSprava", All("IdSprava")}}},
        {"P",
         {"Účetnictví", "Kancelář", "Správa"},
         {{"IdEkonomika01", {}},
          {"IdKancelar", {"Adresar", "Kalendar", "Kalkulacka", "KnihaJizd"}},
          {"IdSprava", All("IdSprava")}}},
    };
    // The map is opened once, before the loop, so the cases test how an open window follows a
    // change of firm.
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetFirm(QString::fromLatin1(c.type));
        EXPECT_EQ(TreeCaptions(), c.tree);
        // Equal counts, together with each id being expected, mean that no page is missing and
        // none is extra.
        ASSERT_EQ(fmGrMapa->twNavig->topLevelItemCount(), int(c.active.size()));
        for (int i = 0; i < fmGrMapa->twNavig->topLevelItemCount(); ++i) {
            const QString id = fmGrMapa->twNavig->topLevelItem(i)->data(0, Qt::UserRole).toString();
            SCOPED_TRACE(id.toStdString());
            ASSERT_TRUE(c.active.count(id)) << "page not expected";
            ASSERT_TRUE(fmGrMapa->SelectPage(id));
            EXPECT_EQ(fmGrMapa->Notebook1->currentWidget()->objectName(), id);
            const TMapPage& page = *MapPage(id);
            EXPECT_EQ(ActiveFunctions(page), c.active.at(id));
            // A click runs exactly the active functions' commands.
            calls.clear();
            QStringList expected;
            for (const TMapFunction& f : page.Functions) {
                // Inactive functions are clicked as well; one that ran would appear in calls
                // without a partner in expected.
                ClickFunction(page, f);
                if (c.active.at(id).count(f.Name))
                    expected << id + "/" + f.Name;
            }
            EXPECT_EQ(calls, expected);
        }
    }
}

TEST_F(ProgramMap, TheKeyboardReachesAndRunsAnActiveFunction)
{
    SetFirm("H");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(fmGrMapa->SelectPage("IdEkonomika"));
    fmGrMapa->twNavig->setFocus();
    // Tab from the tree must land on the first function of the page shown.
    QTest::keyClick(fmGrMapa->twNavig, Qt::Key_Tab);
    auto* first = Widget<TMapHotArea>("imFrmEkonomikaPrijmyAVydajeVHotovosti");
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(fmGrMapa->laPopis->text(), first->toolTip()) << "the focused function explains itself";
    QTest::keyClick(first, Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Space ran the first function and Return runs the second, so both keys are covered and calls
    // holds two entries.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{"IdEkonomika/PrijmyAVydajeVHotovosti", "IdEkonomika/PlanovanePrijmyAVydaje"}));
    // An inactive function does nothing from the keyboard either.
    SetFirm("J");
    ASSERT_TRUE(fmGrMapa->SelectPage("IdNakup"));
    auto* posta = Widget<TMapHotArea>("imFrmNakupPosta");
    posta->setFocus();
    QTest::keyClick(posta, Qt::Key_Space);
    // Still the two calls made for the household: the key press on "Posta" added none.
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(ProgramMap, TheHintsFollowTheMouse)
{
    // No firm is set, so the map opens on Správa with the backup inactive and the program settings
    // active, which gives one function of each kind to hover over.
    ASSERT_TRUE(Open());
    auto* background = Widget<QLabel>("SpravaPlocha");
    EXPECT_EQ(fmGrMapa->laPopis->text(), background->toolTip());
    EXPECT_TRUE(background->toolTip().contains("Správa"));
    auto* backup = Widget<TMapHotArea>("imFrmSpravaZalohovaniDat");
    Hover(backup);
    EXPECT_EQ(fmGrMapa->laPopis->text(), backup->toolTip());
    // An inactive function has no frame drawn, only the no-entry cursor.
    EXPECT_EQ(fmGrMapa->pbimSelectionRect->Tag, 0);
    EXPECT_EQ(fmGrMapa->pbimSelectionRect->cursor().shape(), Qt::ForbiddenCursor);
    auto* settings = Widget<TMapHotArea>("imFrmSpravaNastaveniProgramu");
    Hover(settings);
    EXPECT_EQ(fmGrMapa->pbimSelectionRect->Tag, 1);
    EXPECT_EQ(fmGrMapa->pbimSelectionRect->cursor().shape(), Qt::PointingHandCursor);
    const QImage frame = fmGrMapa->pbimSelectionRect->grab().toImage();
    // The pixel is taken on the left edge at half height, where only the frame's side line can be.
    EXPECT_EQ(frame.pixelColor(0, frame.height() / 2), QColor(0x80, 0, 0)) << "a maroon frame";
    // Back on the page: the frame goes, the page explains itself again.
    Hover(background, QPoint(5, 5));
    EXPECT_FALSE(fmGrMapa->pbimSelectionRect->isVisible());
    EXPECT_EQ(fmGrMapa->laPopis->text(), background->toolTip());
    // The subject captions of Správa, with their line break.
    EXPECT_EQ(Widget<QLabel>("laSpravaZavedeniNoveDomacnosti")->text(), "Zavedení nové\nfirmy");
}

TEST_F(ProgramMap, ReopensOnThePageItWasLeftOn)
{
    orbela::test::TLoggedIn loggedIn;
    ASSERT_TRUE(Open());
    EXPECT_EQ(fmGrMapa->GetPageId(), "IdSprava") << "a first opening";
    EXPECT_EQ(fmGrMapa->Notebook1->currentWidget()->objectName(), "IdSprava");
    ASSERT_TRUE(fmGrMapa->SelectPage("IdKancelar"));
    fmGrMapa->Close();
    // The closed window must really be gone, otherwise the next Open would find the old one
    // instead of building a new one that has to recall its page.
    Flush();
    ASSERT_FALSE(fmGrMapa);
    ASSERT_TRUE(Open());
    EXPECT_EQ(fmGrMapa->GetPageId(), "IdKancelar");
    EXPECT_EQ(fmGrMapa->Notebook1->currentWidget()->objectName(), "IdKancelar");
    EXPECT_TRUE(OpenGrMapa()) << "one map: the open one comes to the front";

    // The page of the last run is not offered for this firm: Správa instead.
    ASSERT_TRUE(fmGrMapa->SelectPage("IdEkonomika01"));
    fmGrMapa->Close();
    Flush();
    // The firm changes while the map is closed. A household lists IdEkonomika and not
    // IdEkonomika01, so the remembered page cannot be used.
    SetFirm("H");
    ASSERT_TRUE(Open());
    EXPECT_EQ(fmGrMapa->GetPageId(), "IdSprava");
    EXPECT_EQ(fmGrMapa->Notebook1->currentWidget()->objectName(), "IdSprava");
}

TEST_F(ProgramMap, AFirmOfAnotherTypeDropsThePageShown)
{
    SetFirm("J");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(fmGrMapa->SelectPage("IdNakup"));
    SetFirm("H", "XYZ");
    EXPECT_EQ(TreeCaptions(), (QStringList{"Účetnictví", "Kancelář", "Správa"}));
    // The selection is empty although the notebook still shows the old page; the two are separate
    // states.
    EXPECT_EQ(fmGrMapa->GetPageId(), "");
    // Still in view, but nothing on it runs for the household.
    EXPECT_EQ(fmGrMapa->Notebook1->currentWidget()->objectName(), "IdNakup");
    EXPECT_EQ(ActiveFunctions(*MapPage("IdNakup")), std::set<QString>{});
    ClickFunction(*MapPage("IdNakup"), *MapPage("IdNakup")->Function("Dodavatele"));
    EXPECT_TRUE(calls.isEmpty());
    // A page that stays listed stays selected, with its functions for the new firm.
    ASSERT_TRUE(fmGrMapa->SelectPage("IdKancelar"));
    // Closing the firm takes "Adresar" and "KnihaJizd" away and leaves the calendar and the
    // calculator.
    SetFirm("");
    EXPECT_EQ(fmGrMapa->GetPageId(), "IdKancelar");
    EXPECT_EQ(ActiveFunctions(*MapPage("IdKancelar")), (std::set<QString>{"Kalendar", "Kalkulacka"}));
}

TEST_F(ProgramMap, OnlyTheShownPagesPicturesAreHeld)
{
    SetFirm("J");
    ASSERT_TRUE(Open());
    for (const char* shown : {"IdNakup", "IdEkonomika01", "IdSprava"}) {
        SCOPED_TRACE(shown);
        ASSERT_TRUE(fmGrMapa->SelectPage(shown));
        for (const TMapPage& page : MapPages()) {
            const bool isShown = page.Id == QLatin1String(shown);
            EXPECT_EQ(Widget<QLabel>(page.BackgroundName())->pixmap().isNull(), !isShown) << page.Id.toStdString();
            for (const TMapFunction& f : page.Functions) {
                const bool held = !Widget<QLabel>(page.GreyName(f))->pixmap().isNull();
                // On the page shown, a grey picture is held only for inactive functions, so this
                // loop can demand an empty one just on the other pages.
                if (!isShown) {
                    EXPECT_FALSE(held) << page.GreyName(f).toStdString();
                }
            }
        }
    }
    // The grey picture of Nákup's "Pošta" is the only one that page needs.
    ASSERT_TRUE(fmGrMapa->SelectPage("IdNakup"));
    EXPECT_FALSE(Widget<QLabel>("NakupPosta")->pixmap().isNull());
    EXPECT_TRUE(Widget<QLabel>("NakupDodavatele")->pixmap().isNull());
}

TEST_F(ProgramMap, AMissingOrBrokenPictureIsReportedAndThePageStillWorks)
{
    ASSERT_TRUE(QFile::remove(data::MapDir() + "/SpravaPlocha.bmp"));
    // One file is missing and the other exists but is no bitmap. Without a firm the backup is
    // inactive, so its grey picture is needed and the bad file gets read.
    QFile broken(data::MapDir() + "/SpravaZalohovaniDat.bmp");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("BM not really");
    broken.close();
    // Has to be announced before Open, because the box comes up while the page is being loaded.
    messages.Expect(ui::IDOK, "SpravaPlocha.bmp nelze otevřít.\n");
    ASSERT_TRUE(Open());
    ASSERT_EQ(messages.Shown().size(), 1u) << "one box for the page";
    EXPECT_TRUE(messages.Shown()[0].text.contains("SpravaZalohovaniDat.bmp nelze otevřít."));
    EXPECT_EQ(messages.Shown()[0].flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    EXPECT_EQ(fmGrMapa->GetPageId(), "IdSprava");
    EXPECT_TRUE(Widget<QLabel>("SpravaPlocha")->pixmap().isNull());
    const TMapPage& sprava = *MapPage("IdSprava");
    ClickFunction(sprava, *sprava.Function("NastaveniProgramu"));
    EXPECT_EQ(calls, QStringList{"IdSprava/NastaveniProgramu"});
}

TEST_F(ProgramMap, TheHouseholdsFunctionsOpenTheirAgendasAndTheSuppliersABox)
{
    QStringList created;
    const char* agendas[] = {"TfmLPokladna", "TfmLPZ",    "TfmLPrevPrik", "TfmLBanka",
                             "TfmCDenik",    "TfmLDruhy", "TfmKSpotreby"};
    // These creators only note the name and leave the slot empty, so no agenda window is built.
    for (const char* name : agendas)
        FormRegistry().Register(name, [&created, name](QPointer<QObject>&) { created << name; });
    // The real commands come from saved, since MapCommands holds recorders here. The expected list
    // follows the order of the page's functions.
    for (const TMapFunction& f : MapPage("IdEkonomika")->Functions)
        saved.Get("IdEkonomika", f.Name)();
    EXPECT_EQ(created, (QStringList{"TfmLPokladna", "TfmLPZ", "TfmLPrevPrik", "TfmLBanka", "TfmCDenik", "TfmLDruhy",
                                    "TfmKSpotreby"}));
    messages.Expect(ui::IDOK, "Dodavatele", ui::MB_OK);
    saved.Get("IdNakup", "Dodavatele")();
    // The command is tested for being empty, not called.
    EXPECT_FALSE(saved.Get("IdNakup", "Posta")) << "a function that only explains itself";
}

} // namespace
