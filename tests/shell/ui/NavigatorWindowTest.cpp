// The navigator window (its tree beside the detail, the tree's width kept in
// the user ini, Enter and F12 in the tree, the refresh of every navigator) and
// the four agenda bases that apply the logged-in user's rights.

#include "AgendaFixture.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/AgendaBases.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <functional>

namespace orbela::test {
namespace {

using shell::TfmAbsDbNvg;

// A node object that counts its destruction.
struct TCountedNode : shell::TNavNodeObject {
    // Keeps a reference to the counter, so the counter has to outlive every node. The static freed
    // of the navigator class does, which lets nodes destroyed together with their window still be
    // counted.
    explicit TCountedNode(int& freed) : freed_(freed) {}
    ~TCountedNode() override { ++freed_; }
    int& freed_;
};

// The detail edits of a test window, made on its scroll box.
void AddEdits(shell::TfmAbsDb& w, db::TDataSource& source, const QStringList& fields, QList<lib::TFDBEdit*>& edits)
{
    // Each edit is 22 high and the step is 26, which leaves a gap of 4. Two fields therefore land
    // at y 4 and y 30.
    int y = 4;
    for (const QString& f : fields) {
        // The scroll box's inner widget is the Qt parent and so owns the edit; the edits list
        // holds plain pointers that are valid only while the window lives.
        auto* e = new lib::TFDBEdit(w.ScrollBox1->widget());
        e->setObjectName("ed" + f);
        e->SetDataSource(&source);
        e->SetDataField(f);
        e->setGeometry(8, y, 160, 22);
        y += 26;
        // The order follows the fields argument, and the tests index by it: in a navigator
        // edits[0] is Nazev and edits[1] is Doklad.
        edits << e;
    }
}

// A navigator over the "Klic" table whose tree holds the document series of
// "Rady.DB", read through the window's own NavTable.
template <class Base>
class TNavigatorOf : public Base {
public:
    // The source and the database are only kept here and get connected in FormCreate. Both are
    // held by reference, so they must outlive the window.
    TNavigatorOf(const QString& name, db::TDataSource& source, db::TDatabase& database)
        : source_(source), database_(database)
    {
        this->setObjectName(name);
        // Drops the two-letter prefix, so "fmNavKlice" gives "NavKlice", the same text the width
        // tests use as their ini section.
        this->setWindowTitle(name.mid(2));
        this->DefaultSplit = 120;
        // The tree's table exists, closed, before the form's content.
        tableBeforeContent = this->NavTable() && !this->NavTable()->Active() && this->NavDataSource();
        AddEdits(*this, source, {"Nazev", "Doklad"}, edits);
    }
    // Connects the grid, the field information and the tree first and calls the base last, so that
    // Base::FormCreate runs over a window whose sources are attached and whose tree is filled.
    void FormCreate() override
    {
        this->DataSources.AddDataSource(&source_);
        this->fiMaster->SetDataSource(&source_);
        this->FDBGrid1->SetDataSource(&source_);
        this->FDBGrid1->SetFieldsInfo(this->fiMaster);
        this->NavTable()->SetDatabase(&database_);
        this->NavTable()->SetTableName("Rady.DB");
        // Must come before BuildTree, which walks the rows of this table.
        this->NavTable()->Open();
        BuildTree();
        Base::FormCreate();
    }
    // Rebuilds the whole tree from the table: one root "Vše" and under it one node for each row,
    // in table order. It runs at creation and again whenever a refresh names this window's own
    // table.
    void BuildTree()
    {
        // Without clearing first, a second build would add another root beside the old one.
        // Clearing also destroys the old node objects, which the freed counter records.
        this->ClearNavigator();
        auto* root = new QTreeWidgetItem(this->twNavig, QStringList{"Vše"});
        db::TTable& t = *this->NavTable();
        for (t.First(); !t.Eof(); t.Next()) {
            auto* node = new QTreeWidgetItem(root, QStringList{t.FieldByName("Rada").AsString()});
            // Ownership of the node object passes to the window here. The root is given none, so
            // NodeObject returns null for it.
            this->SetNodeObject(node, std::make_unique<TCountedNode>(freed));
        }
    }
    void RefreshNavigator(db::TDataSet* table) override
    {
        // Recorded before the comparison, so a test can tell a notice that arrived and was ignored
        // from one that never came.
        refreshed << table;
        if (table == this->NavTable())
            BuildTree();
    }
    // Only counts the call, which lets the F12 test tell this route from the code list pick
    // without a real list window.
    void OpenNavigatorList() override { ++listsOpened; }
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override
    {
        // Shares the opener of the plain test windows, so a pick started in a navigator goes
        // through the same hook. With no opener set the answer is null, and wasOpen and known keep
        // the caller's values.
        return TTestAgenda::opener ? TTestAgenda::opener(className, wasOpen, known, open) : nullptr;
    }

    bool tableBeforeContent = false;
    QList<lib::TFDBEdit*> edits;
    QList<db::TDataSet*> refreshed;
    int listsOpened = 0;
    // As a static of a class template it exists once for each Base: TfmNavKlice::freed does not
    // count nodes of TfmNavDoklady. It also survives from test to test, which is why SetUp resets
    // it.
    static inline int freed = 0;

private:
    db::TDataSource& source_;
    db::TDatabase& database_;
};

// Q_OBJECT cannot be used in a class template, so each base gets a small concrete class that adds
// the meta-object and fixes the object name.
class TfmNavKlice : public TNavigatorOf<TfmAbsDbNvg> {
    Q_OBJECT
public:
    TfmNavKlice(db::TDataSource& s, db::TDatabase& d) : TNavigatorOf("fmNavKlice", s, d) {}
};
class TfmNavDoklady : public TNavigatorOf<shell::TfmLAbsD> {
    Q_OBJECT
public:
    TfmNavDoklady(db::TDataSource& s, db::TDatabase& d) : TNavigatorOf("fmNavDoklady", s, d) {}
};
class TfmNavJednoduche : public TNavigatorOf<shell::TfmCAbsD> {
    Q_OBJECT
public:
    TfmNavJednoduche(db::TDataSource& s, db::TDatabase& d) : TNavigatorOf("fmNavJednoduche", s, d) {}
};

// A code-list window of a base, over one source.
template <class Base>
class TCodeListOf : public Base {
public:
    TCodeListOf(const QString& name, db::TDataSource& source) : source_(source)
    {
        this->setObjectName(name);
        this->setWindowTitle(name.mid(2));
        AddEdits(*this, source, {"Nazev"}, edits);
    }
    // Same order as in the navigator: the source is attached to the window and the grid before the
    // base's own creation step runs.
    void FormCreate() override
    {
        this->DataSources.AddDataSource(&source_);
        this->FDBGrid1->SetDataSource(&source_);
        Base::FormCreate();
    }
    QList<lib::TFDBEdit*> edits;

private:
    db::TDataSource& source_;
};

class TfmLKlice : public TCodeListOf<shell::TfmLAbs> {
    Q_OBJECT
public:
    explicit TfmLKlice(db::TDataSource& s) : TCodeListOf("fmLKlice", s) {}
};
class TfmGKlice : public TCodeListOf<shell::TfmGAbs> {
    Q_OBJECT
public:
    explicit TfmGKlice(db::TDataSource& s) : TCodeListOf("fmGKlice", s) {}
};
// A second class on the same base as TfmGKlice. The logon test opens it over the codes table, next
// to a TfmLAbs window over klice, to have two bases and two tables at once.
class TfmGKody : public TCodeListOf<shell::TfmGAbs> {
    Q_OBJECT
public:
    explicit TfmGKody(db::TDataSource& s) : TCodeListOf("fmGKody", s) {}
};

class NavigatorWindow : public AgendaFixture {
protected:
    // The counter is static and would otherwise start with the nodes freed by earlier tests.
    void SetUp() override
    {
        AgendaFixture::SetUp();
        TfmNavKlice::freed = 0;
    }
    // Replaces the whole section, so keys left by an earlier window or case cannot leak in. An
    // empty list leaves nothing saved at all. Call it while no window using that section is open,
    // because closing a navigator writes the section again.
    void WriteNvgW(const QString& section, const QList<QPair<QString, QString>>& keys)
    {
        ini::TIniFile ini(iniFile);
        ini.EraseSection(section);
        for (const auto& [k, v] : keys)
            ini.WriteString(section, k, v);
        ini.UpdateFile();
    }
    // Creates the navigator over the klice source, shows and activates it, and then lets Qt
    // process the pending events. The layout has to be done before a test reads a panel width.
    template <class T>
    T* OpenNavigator()
    {
        T* w = shell::CreateForm<T>(dsKlice, *database);
        w->SubWindow()->show();
        w->RestoreOrBringToFront();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(NavigatorWindow, TheTreeSitsBesideTheDetailAndItsTableIsTheWindows)
{
    auto* w = OpenNavigator<TfmNavKlice>();
    EXPECT_TRUE(w->tableBeforeContent);
    EXPECT_EQ(w->Splitter2->orientation(), Qt::Horizontal);
    EXPECT_EQ(w->Splitter2->widget(0), w->paNavig);
    EXPECT_EQ(w->Splitter2->widget(1), w->ScrollBox1);
    EXPECT_TRUE(w->paTop->isAncestorOf(w->Splitter2));
    EXPECT_EQ(w->laObsah->text(), "O&bsah");
    EXPECT_EQ(w->laObsah->buddy(), w->twNavig);
    EXPECT_EQ(w->NavDataSource()->DataSet(), w->NavTable());
    // The window's table is its own, apart from the data module's.
    EXPECT_NE(w->NavTable(), rady);
    // A single root "Vše" holds the two series of the table; the second one is "PV", which other
    // tests also reach as child(1).
    ASSERT_EQ(w->twNavig->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w->twNavig->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), "PV");
    EXPECT_TRUE(w->NodeObject(root->child(1)));
    EXPECT_FALSE(w->NodeObject(root));
}

TEST_F(NavigatorWindow, TheWidthFromTheIniTheBaseSizeAndBack)
{
    // A width of -1 stands for the designed width, which is known only once the window exists. The
    // first row reads: 200 from the ini, the designed width at base size, then 200 again after the
    // restore.
    struct Case {
        const char* what;
        QList<QPair<QString, QString>> keys;
        int width;         // after the first layout
        int afterBase;     // -1: the designed width
        int afterRestore;
    } cases[] = {
        {"NvgW 200", {{"NvgW", "200"}}, 200, -1, 200},
        {"nothing saved: the designed width", {}, -1, -1, -1},
        {"grid maximal: the base size leaves the panel alone", {{"NvgW", "200"}, {"VM", "4"}}, 200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteNvgW("NavKlice", c.keys);
        auto* w = OpenNavigator<TfmNavKlice>();
        // Taken from the window instead of being written into the table. The lambda below turns -1
        // into this value and passes other numbers through, so 200 stays 200.
        const int design = w->DesignNavWidth;
        // If the designed width were close to nothing, the -1 rows would pass even with a
        // collapsed panel.
        EXPECT_GT(design, 50);
        auto expected = [design](int v) { return v < 0 ? design : v; };
        EXPECT_EQ(w->NavWidth(), expected(c.width));
        // Holds in the row without a saved width too: -1 means that no ini width is waiting to be
        // applied.
        EXPECT_EQ(w->IniNavWidth, -1); // applied once
        w->SetBaseSize();
        QApplication::processEvents();
        EXPECT_EQ(w->NavWidth(), expected(c.afterBase));
        w->RestoreSize();
        QApplication::processEvents();
        EXPECT_EQ(w->NavWidth(), expected(c.afterRestore));
        // The window has to be gone before the next case writes its keys, since closing stores the
        // current width in that same section.
        w->Free();
        Flush();
    }
}

TEST_F(NavigatorWindow, TheWidthIsWrittenAtClose)
{
    // Read while the detail is hidden, the width is there when it shows.
    WriteNvgW("NavKlice", {{"NvgW", "200"}, {"VM", "2"}});
    auto* hidden = OpenNavigator<TfmNavKlice>();
    ASSERT_TRUE(hidden->paTop->isHidden());
    hidden->SetViewMode(shell::vmSplit);
    QApplication::processEvents();
    EXPECT_EQ(hidden->NavWidth(), 200);
    hidden->Free();
    Flush();

    // Wipes what the first window stored when it closed. The 230 read below can then come only
    // from the second window.
    WriteNvgW("NavKlice", {});
    auto* w = OpenNavigator<TfmNavKlice>();
    w->SetNavWidth(230);
    EXPECT_EQ(w->NavWidth(), 230);
    w->Free();
    Flush();
    // Opened after the window has closed, so it reads what was really stored. The default of -1
    // makes a missing key fail the comparison.
    ini::TIniFile ini(iniFile);
    EXPECT_EQ(ini.ReadInteger("NavKlice", "NvgW", -1), 230);
    EXPECT_EQ(ini.ReadInteger("NavKlice", "VM", -1), shell::vmSplit); // the agenda's keys too
    // Completes the round trip: the width written at close is the one the next window starts with.
    auto* again = OpenNavigator<TfmNavKlice>();
    EXPECT_EQ(again->NavWidth(), 230);
}

TEST_F(NavigatorWindow, EnterAndDoubleClickInTheTreeGoToTheFirstField)
{
    auto* w = OpenNavigator<TfmNavKlice>();
    QTreeWidgetItem* pv = w->twNavig->topLevelItem(0)->child(1);
    w->twNavig->setCurrentItem(pv);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The previous key moved the focus to the first edit, so each pass has to put it back into
        // the tree.
        w->twNavig->setFocus();
        int notices = 0;
        // The Enter goes no further than the tree: the form's Enter notice never comes.
        struct TNoticeWatch : QObject {
            int& n;
            explicit TNoticeWatch(int& count) : n(count) {}
            // Returns false, so the watch only counts key presses and does not swallow them.
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++n;
                return false;
            }
        } watch(notices);
        // Qt hands a key press that a widget ignores on to its parent. An Enter the tree let
        // through would therefore reach the window and raise the count.
        w->installEventFilter(&watch);
        Key(key);
        w->removeEventFilter(&watch);
        EXPECT_EQ(QApplication::focusWidget(), w->edits[0]);
        EXPECT_EQ(notices, 0);
    }
    w->twNavig->setFocus();
    const QRect r = w->twNavig->visualItemRect(pv);
    // The single click is the counterpart of the double click below: it leaves the focus in the
    // tree, so the move to the first edit is due to the double click alone.
    QTest::mouseClick(w->twNavig->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(QApplication::focusWidget(), w->twNavig);
    QTest::mouseDClick(w->twNavig->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(QApplication::focusWidget(), w->edits[0]);
    // The double click on the node has not folded the branch it sits in.
    EXPECT_TRUE(pv->parent()->isExpanded());
}

TEST_F(NavigatorWindow, F12InTheTreeOpensTheListAndElsewhereThePick)
{
    auto* w = OpenNavigator<TfmNavKlice>();
    // Focus decides what F12 does. From the tree it calls OpenNavigatorList and starts no pick, so
    // the count of opened series lists stays at 0.
    w->twNavig->setFocus();
    Key(Qt::Key_F12);
    EXPECT_EQ(w->listsOpened, 1);
    EXPECT_EQ(opened["TFMLDOKLRADY"], 0);
    // In the edit of a field with a code list: the pick, as in every agenda window.
    w->edits[1]->setFocus();
    Key(Qt::Key_F12);
    Flush();
    EXPECT_EQ(w->listsOpened, 1);
    EXPECT_EQ(opened["TFMLDOKLRADY"], 1);
}

TEST_F(NavigatorWindow, NodesNeverCollapseAndTheirObjectsAreFreed)
{
    auto* w = OpenNavigator<TfmNavKlice>();
    QTreeWidgetItem* root = w->twNavig->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    // Even a collapse asked for by code does not last: the root is open again by the time the call
    // has returned.
    w->twNavig->collapseItem(root);
    EXPECT_TRUE(root->isExpanded());
    // The series node had no children until now, so this shows that a branch added later is opened
    // as well. Its item has a valid rectangle only if every node above it is expanded.
    auto* deeper = new QTreeWidgetItem(root->child(0), QStringList{"podřízený"});
    EXPECT_TRUE(root->child(0)->isExpanded());
    EXPECT_TRUE(w->twNavig->visualItemRect(deeper).isValid());

    EXPECT_EQ(TfmNavKlice::freed, 0);
    w->ClearNavigator();
    // Two series nodes carried an object. The root and the node added by hand had none, so they do
    // not count.
    EXPECT_EQ(TfmNavKlice::freed, 2);
    EXPECT_EQ(w->twNavig->topLevelItemCount(), 0);
    // The rebuild makes two new objects, and closing the window frees them: 2 from the clearing
    // plus 2 gives 4.
    w->BuildTree();
    w->Free();
    Flush();
    EXPECT_EQ(TfmNavKlice::freed, 4); // freed with the window
}

TEST_F(NavigatorWindow, RefreshNavigatorsReachesEveryNavigator)
{
    auto* a = OpenNavigator<TfmNavKlice>();
    auto* b = OpenNavigator<TfmNavDoklady>();
    // A data window without a tree stands among the navigators, so the refresh has to work with a
    // mixed set of open windows.
    auto* plain = OpenWindow<TfmPolozky>(dsItems);
    (void)plain;
    // A new series, then the series window tells the navigators.
    rady->Append();
    rady->FieldByName("Rada").SetAsString("PX");
    rady->Post();
    // The notice carries a's own table object. Both navigators record it, but only a finds it
    // equal to its NavTable and rebuilds, reaching 3 nodes; b has a different table object and
    // keeps its 2.
    a->RefreshNavigators(a->NavTable());
    EXPECT_EQ(a->refreshed, QList<db::TDataSet*>{a->NavTable()});
    EXPECT_EQ(b->refreshed, QList<db::TDataSet*>{a->NavTable()});
    EXPECT_EQ(a->twNavig->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(b->twNavig->topLevelItem(0)->childCount(), 2); // not its table: nothing rebuilt
}

// --- rights ------------------------------------------------------------------------------------

class AgendaRights : public NavigatorWindow {
protected:
    // CurrentUser is global and outlives the test, so its rights are saved here and put back in
    // TearDown.
    void SetUp() override
    {
        NavigatorWindow::SetUp();
        savedRights = shell::CurrentUser.RightsText();
    }
    void TearDown() override
    {
        shell::CurrentUser.SetRightsText(savedRights);
        NavigatorWindow::TearDown();
    }
    // Sets every right anew on each call, so one taken away earlier comes back. With 4 only right
    // 4 is off; with -1 no index matches and all are granted.
    static void GiveAllRightsBut(int missing)
    {
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, i != missing);
    }
    // Opens a window of the named base, in each case over dsKlice, so the rights always show on
    // the klice table. A name not tested here falls through to the TfmCAbsD window; the
    // IsFormClass check in the table test would catch a mistyped one.
    shell::TfmAbsDb* OpenBase(const QString& base)
    {
        if (base == "TfmLAbs")
            return OpenWindow<TfmLKlice>(dsKlice);
        if (base == "TfmGAbs")
            return OpenWindow<TfmGKlice>(dsKlice);
        if (base == "TfmLAbsD")
            return OpenNavigator<TfmNavDoklady>();
        return OpenNavigator<TfmNavJednoduche>();
    }
    QString savedRights;
};

TEST_F(AgendaRights, EachBaseAppliesItsRightsToItsTablesWhichStayOpen)
{
    using lib::emNoDelete;
    using lib::emNoInsert;
    // Each row names a base, the one right taken away, and the mode its table must have
    // afterwards. Rows with a right that belongs to another base expect no limit at all, such as
    // TfmLAbs without right 8.
    struct Case {
        const char* base;
        int missing;  // -1: every right
        unsigned exMode;
        bool readOnly;
    } cases[] = {
        {"TfmLAbs", -1, 0, false},
        {"TfmLAbs", 3, emNoInsert, false},
        {"TfmLAbs", 4, 0, true},
        {"TfmLAbs", 5, emNoDelete, false},
        {"TfmLAbs", 8, 0, false}, // the documents' rights are not the code lists'
        {"TfmGAbs", 3, emNoInsert, false},
        {"TfmGAbs", 4, 0, true},
        {"TfmGAbs", 5, emNoDelete, false},
        // The program-wide lists also need "Editovat společné parametry".
        {"TfmGAbs", 6, emNoInsert | emNoDelete, true},
        {"TfmLAbs", 6, 0, false},
        {"TfmLAbsD", -1, 0, false},
        {"TfmLAbsD", 8, emNoInsert, false},
        {"TfmLAbsD", 9, 0, true},
        {"TfmLAbsD", 10, emNoDelete, false},
        {"TfmLAbsD", 3, 0, false},
        {"TfmCAbsD", 3, emNoInsert, false},
        {"TfmCAbsD", 4, 0, true},
        {"TfmCAbsD", 5, emNoDelete, false},
        {"TfmCAbsD", 9, 0, false}, // single-entry windows use 3 to 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " without right " + std::to_string(c.missing));
        GiveAllRightsBut(c.missing);
        klice->ExMode = emNoInsert | emNoDelete; // whatever was there before goes
        // Starts from the opposite of the expected value, so a window that never touched the flag
        // would fail. A row expecting false begins with a read-only table.
        klice->SetReadOnly(!c.readOnly);
        shell::TfmAbsDb* w = OpenBase(c.base);
        EXPECT_TRUE(shell::IsFormClass(w, c.base));
        EXPECT_EQ(klice->ExMode, c.exMode);
        EXPECT_EQ(klice->ReadOnly(), c.readOnly);
        EXPECT_TRUE(klice->Active());
        // What the mode refuses, the table refuses, naming the missing right.
        const auto refusal = [](const std::function<void()>& change) {
            try {
                change();
            } catch (const db::EDatabaseError& e) {
                return e.Message();
            }
            return QStringLiteral("(no refusal)");
        };
        // Rows with -1 expect no refusal, so the empty text is never compared.
        const QString missing = c.missing < 0 ? QString() : shell::MissingRightText(c.missing);
        if (c.readOnly) {
            EXPECT_EQ(refusal([&] { klice->Edit(); }), missing);
        }
        // For TfmGAbs without right 6 both this block and the one above run, and both refusals
        // must name the same right.
        if (c.exMode & emNoInsert) {
            EXPECT_EQ(refusal([&] { klice->Insert(); }), missing);
            // The refused insert must not leave a half-started row behind.
            EXPECT_EQ(klice->State(), db::TDataSetState::dsBrowse);
        }
        // Closed before the next row changes the rights, so that only one window at a time sets
        // the mode of klice.
        w->Free();
        Flush();
    }
}

TEST_F(AgendaRights, TheProgramWideCodeListsReportGroup)
{
    GiveAllRightsBut(-1);
    EXPECT_EQ(OpenBase("TfmGAbs")->GetReportKey(), "GSeznamy");
}

TEST_F(AgendaRights, ALogonWithOtherRightsAppliesThemToOpenWindows)
{
    GiveAllRightsBut(-1);
    OpenBase("TfmLAbs");
    OpenWindow<TfmGKody>(dsCodes);
    ASSERT_FALSE(klice->ReadOnly());
    ASSERT_FALSE(codes->ReadOnly());
    // The logon tells the main window, which runs AfterCreate of every child.
    GiveAllRightsBut(4);
    shell::WindowHooks().AfterCreateAll();
    EXPECT_TRUE(klice->ReadOnly());
    EXPECT_TRUE(codes->ReadOnly());
    EXPECT_EQ(klice->ExMode, 0u);
    // Right 4 is back and right 3 is gone. Read-only has to be lifted while inserting becomes
    // refused, which shows that the modes are replaced and not added up.
    GiveAllRightsBut(3);
    shell::WindowHooks().AfterCreateAll();
    EXPECT_FALSE(klice->ReadOnly());
    EXPECT_FALSE(codes->ReadOnly());
    EXPECT_EQ(klice->ExMode, unsigned(lib::emNoInsert));
    EXPECT_EQ(codes->ExMode, unsigned(lib::emNoInsert));
    EXPECT_TRUE(klice->Active());
    EXPECT_EQ(shell::DataForms().size(), 2);
}

TEST_F(AgendaRights, WithNobodyLoggedInTheWindowClosesOnceItsConstructionHasReturned)
{
    GiveAllRightsBut(-1);
    // Has to stand before CreateForm, as the window looks for a logged-in user while it is being
    // created.
    test::TLoggedIn nobody(false);
    // A QPointer turns null by itself when its object is destroyed, which makes it fit to watch
    // the window go.
    QPointer<TfmLKlice> global;
    TfmLKlice* w = shell::CreateForm<TfmLKlice>(&global, dsKlice);
    // The opener still has the window it asked for ...
    ASSERT_TRUE(global);
    EXPECT_EQ(global.data(), w);
    w->SubWindow()->show();
    Flush();
    // ... and reads nil once the window has closed.
    EXPECT_FALSE(global);
    EXPECT_TRUE(shell::DataForms().isEmpty());
    // Closing the window leaves the table open, since other windows may be using it.
    EXPECT_TRUE(klice->Active());
}

TEST_F(AgendaRights, AWindowOpenedBesideAnUnsavedRecordOfItsTableLeavesItInEdit)
{
    GiveAllRightsBut(-1);
    OpenBase("TfmLAbs");
    klice->Locate("Klic", 2);
    klice->Edit();
    klice->FieldByName("Nazev").SetAsString("rozepsáno");
    // A document window on the same table, for a user without the right to edit documents.
    GiveAllRightsBut(9);
    OpenBase("TfmLAbsD");
    // Read-only is applied to the table while its record stays in edit, with the typed text and
    // the position intact. This order matters: the edit was begun when the right was still there.
    EXPECT_TRUE(klice->ReadOnly());
    EXPECT_EQ(klice->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(klice->FieldByName("Nazev").AsString(), "rozepsáno");
    EXPECT_EQ(klice->FieldByName("Klic").AsInteger(), 2);
    // The record already in edit may still be saved.
    klice->Post();
    klice->Locate("Klic", 2);
    EXPECT_EQ(klice->FieldByName("Nazev").AsString(), "rozepsáno");
}

} // namespace
} // namespace orbela::test

#include "NavigatorWindowTest.moc"
