// Saved views: capture from the window, the field dictionary, storage, the
// application to the grid columns and the filter, the active mark and the
// filter switch.
#include "ViewsFixture.h"

#include "lib/filter/FFilter.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DBError.h"

using namespace orbela;
using namespace orbela::test;
using shell::TFormPohled;
using shell::TFormPohledy;

// Takes the state of a window's grids and filters into TFormPohled objects, stores them in the
// view tables and puts them back on the window. A view has one part for each data source, with its
// column list and its filter; TFormPohledy looks after the window's named views, the active mark,
// the current state and the filter switch. The usual path is DesignGrid, Capture, Save, then Load
// in a second object of the same name, followed by Apply or a comparison. The field dictionary is
// filled first where columns matter, since it decides which of them a window shows and how.
class SavedViews : public ViewsFixture {
protected:
    // The goods grid as designed: every data field, 50 pixels wide.
    void DesignGrid(bool withCalculated = false)
    {
        auto& g = Grid(dsZbozi);
        // Drops whatever an earlier call or an applied view left. IsCustomized goes back to false
        // with it, because applying a view sets it.
        g.Columns.clear();
        g.IsCustomized = false;
        QStringList fields{"Nazev", "Pocet", "Druh zbozi", "Datum"};
        if (withCalculated)
            fields << "CaCena";
        for (const QString& f : fields)
            g.Columns.push_back({f, f, 50});
    }
    QStringList Shown(const TFormPohled& v, int part = 0)
    {
        // Hidden columns stay in a view's list, so its count is no measure of what the grid shows;
        // they are skipped here and the order of the list is kept.
        QStringList l;
        const auto& s = v.DataPohled(part).Sloupce;
        for (int i = 0; i < s.Count(); ++i)
            if (s.Item(i).IsShown())
                l << s.Item(i).FieldName;
        return l;
    }
};

TEST_F(SavedViews, AFirstOpeningShowsTheDesignColumnsTheDictionaryAllowsForTheFirm)
{
    Dictionary("Nazev", "", true);
    Dictionary("Pocet", "P", true);
    Dictionary("Datum", "J", true);
    Dictionary("Druh zbozi", "PJ", true);  // several letters: never found
    // "CaCena" has no row: the dictionary holds stored fields, and a
    // calculated column the window lists is shown for every firm.
    struct Case { const char* typ; QStringList shown; };
    // An empty letter field, as for Nazev, admits every firm; a single letter must equal the
    // firm's type. "PJ" matches neither P nor J, so "Druh zbozi" is missing in each case, and H is
    // left with Nazev and the calculated column.
    const Case cases[] = {
        {"P", {"Nazev", "Pocet", "CaCena"}},
        {"J", {"Nazev", "Datum", "CaCena"}},
        {"H", {"Nazev", "CaCena"}},
    };
    for (const auto& c : cases) {
        data::TypOrganizaceSource = [t = QString(c.typ)] { return t; };
        // The pass before cut the grid down to its own firm's columns, so the design has to be
        // laid out again, this time with CaCena.
        DesignGrid(true);
        TFormPohledy pohledy(window);
        pohledy.Load();
        pohledy.ApplyAktualniPohled();
        EXPECT_EQ(Grid(dsZbozi).Fields(), c.shown) << c.typ;
        EXPECT_TRUE(Grid(dsZbozi).IsCustomized);
        // Applying locks the grid while it changes the columns; a lock left behind would show here
        // as a count above zero.
        EXPECT_EQ(Grid(dsZbozi).Locks, 0);
    }
}

TEST_F(SavedViews, CalculatedColumnsAreNavyAndReadOnlyOnesGrey)
{
    DictionaryAll();
    auto& t = dmG->Table("taFields");
    // The dictionary row is found by table and field together, as a field name alone may occur in
    // several tables.
    ASSERT_TRUE(t.Locate("Table;Field", QVariantList{"Zbozi.DB", "Pocet"}));
    data::TNoConfirm quiet(t);
    t.Edit();
    t.FieldByName("ReadOnly").SetAsBoolean(true);
    t.Post();
    DesignGrid(true);
    TFormPohledy pohledy(window);
    pohledy.ApplyAktualniPohled();
    auto& g = Grid(dsZbozi);
    ASSERT_EQ(g.Fields(), QStringList({"Nazev", "Pocet", "Druh zbozi", "Datum", "CaCena"}));
    // Index 4 is the calculated CaCena, index 1 is Pocet, just marked read-only in the dictionary;
    // Nazev is neither and keeps colour 0.
    EXPECT_EQ(g.Columns[4].Color, lib::clNavy);
    EXPECT_EQ(g.Columns[1].Color, lib::clGray);
    EXPECT_TRUE(g.Columns[1].ReadOnly);
    EXPECT_FALSE(g.Columns[0].ReadOnly);
    EXPECT_EQ(g.Columns[0].Color, 0u);
}

TEST_F(SavedViews, AViewAppliedPutsColumnsInOrderWithTheirWidthsAndKeepsItWhenStored)
{
    DictionaryAll();
    DesignGrid();
    TFormPohled view(window);
    view.Name = "Sklad";
    view.Capture(0);
    // The user's layout: Pocet first and wider, Datum hidden.
    auto& s = view.DataPohled(0).Sloupce;
    // Columns are ordered by this number, and it need not be a real place: -1 puts Pocet before
    // Nazev. Find gives a pointer used without a test, so the column must have been captured.
    s.Find("Pocet")->ColumnIndex = -1;
    s.Find("Pocet")->Width = 120;
    s.Find("Datum")->Visible = false;
    view.Save();

    TFormPohled back(window);
    back.Name = "Sklad";
    ASSERT_TRUE(back.Load());
    // Compared before Apply, so that it is the stored form that is checked and not the effect on
    // the grid.
    EXPECT_TRUE(back.Equals(view));
    back.Apply();
    auto& g = Grid(dsZbozi);
    EXPECT_EQ(g.Fields(), QStringList({"Pocet", "Nazev", "Druh zbozi"}));
    EXPECT_EQ(g.Columns[0].Width, 120);
}

TEST_F(SavedViews, AWindowWithoutAFormKeyStoresNoView)
{
    // Its filter rows would read as history rows.
    window.FormKey = "";
    TFormPohled view(window);
    view.Name = "X";
    // The save is refused with an exception before a row is written, as the count of 0 shows.
    EXPECT_THROW(view.Save(), lib::EInternalError);
    EXPECT_EQ(Count("taPohledy"), 0);
}

TEST_F(SavedViews, TwoViewsDifferingOnlyInAHiddenColumnsWidthAreEqual)
{
    DictionaryAll();
    DesignGrid();
    Grid(dsZbozi).RemoveColumn(3);  // Datum hidden
    TFormPohled a(window);
    a.Capture(0);
    // The clone has columns of its own: were they shared, the last change below would alter both
    // views and they would still be equal.
    auto b = a.Clone();
    ASSERT_FALSE(b->DataPohled(0).Sloupce.Find("Datum")->IsShown());
    // Equals passes over the width of a column that is not shown, while the width of Nazev, which
    // is shown, counts.
    b->DataPohled(0).Sloupce.Find("Datum")->Width = 999;
    EXPECT_TRUE(a.Equals(*b));
    b->DataPohled(0).Sloupce.Find("Nazev")->Width = 999;
    EXPECT_FALSE(a.Equals(*b));
}

// A view's stored rows are read as the tables hold them, whatever order they
// were written in: numbers rounded as a number field reads them, a missing
// flag as false, a missing sort position as none; the window's n-th data
// source takes the columns of the n-th stored part.
TEST_F(SavedViews, AStoredViewReadsItsRowsAsTheyStandWhateverOrderTheyWereWrittenIn)
{
    DictionaryAll();
    // Writes straight through SQL, past the datasets, so that nulls, fractions and chosen row ids
    // land in the table as given. One question mark is made for each value, so columns and values
    // must agree in number.
    auto insert = [&](const char* component, const QString& columns, const QVariantList& values) {
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks << "?";
        session->ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(dmG->Table(component).QualifiedName(), columns, marks.join(",")),
                         values);
    };
    const QVariant null;
    const qint64 hidden = shell::kNoColumnIndex;
    const QString columns = "_rid, PohledID, DataID, Field, Visible, Width, ColumnIndex, Duplicate, Tabelator, SortDir, SortIndex";
    // Puts a column into one string to compare: "Nazev|1|86|1|0|1|1|0" is the field, shown, width
    // 86, place 1, no duplicate flag, tabelator on, sort direction 1, sort position 0.
    auto column = [](const shell::TSloupec& c) {
        return QStringList{c.FieldName, QString::number(c.IsShown()), QString::number(c.Width),
                           QString::number(c.ColumnIndex), QString::number(c.Duplicate), QString::number(c.Tabelator),
                           QString::number(c.SortDir), QString::number(c.SortIndex)}
            .join("|");
    };
    struct Case {
        const char* what;
        // The DataID stored for the second part. The window numbers its parts 0 and 1, so 5 does
        // not fit, yet the columns must still reach part 1.
        qint64 secondDataID;
        bool verbatim;
    };
    const Case cases[] = {
        {"the parts as the window has them", 1, true},
        {"a second part of another number", 5, false},
    };
    qint64 pohledID = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The view's number also spaces out the row ids: view 41 uses 412 and 413 for its parts
        // and 4101 to 4130 for its columns.
        ++pohledID;
        const QString name = QStringLiteral("Pohled %1").arg(pohledID);
        insert("taPohledy", "PohledID, Form, Pohled, Aktivni, System", {pohledID, "Zbozi", name, 0, 0});
        insert("taPohlData", "_rid, PohledID, DataID, Data", {pohledID * 10 + 3, pohledID, c.secondDataID, "dsDruhy"});
        insert("taPohlData", "_rid, PohledID, DataID, Data", {pohledID * 10 + 2, pohledID, 0, "dsZbozi"});
        const qint64 r = pohledID * 100;
        // Written first and with a higher row id than Pocet, but its place is 1 and that of Pocet
        // 0, so it is read second. The width 85.6 becomes 86.
        insert("taPohlSloupce", columns, {r + 20, pohledID, 0, "Nazev", 1, 85.6, 1, 0, 1, 1, 0});
        insert("taPohlSloupce", columns, {r + 11, pohledID, 0, "Pocet", 1, 40, 0, 1, null, null, null});
        // Without a flag the column counts as hidden, and the missing width reads as 0.
        insert("taPohlSloupce", columns, {r + 15, pohledID, 0, "Datum", null, null, hidden, 0, 0, 0, null});
        insert("taPohlSloupce", columns, {r + 12, pohledID, 0, "Druh zbozi", 0, 33.4, hidden, 0, 0, 0, null});
        insert("taPohlSloupce", columns, {r + 30, pohledID, c.secondDataID, "Popis", 1, 60.5, 1, 0, 0, 2, 0});
        insert("taPohlSloupce", columns, {r + 1, pohledID, c.secondDataID, "Druh", 1, 50, 0, 0, 0, 0, null});

        TFormPohled view(window);
        view.Name = name;
        ASSERT_TRUE(view.Load());
        QStringList zbozi, druhy;
        for (int i = 0; i < view.DataPohled(0).Sloupce.Count(); ++i)
            zbozi << column(view.DataPohled(0).Sloupce.Item(i));
        for (int i = 0; i < view.DataPohled(1).Sloupce.Count(); ++i)
            druhy << column(view.DataPohled(1).Sloupce.Item(i));
        const QString none = QString::number(hidden);
        // Places 0 and 1 come first, then the hidden columns, Datum before "Druh zbozi" although
        // its row id is higher. Missing sort positions read as -1, and 33.4 is rounded down to 33.
        EXPECT_EQ(zbozi, QStringList({"Pocet|1|40|0|1|0|0|-1", "Nazev|1|86|1|0|1|1|0", "Datum|0|0|" + none + "|0|0|0|-1",
                                      "Druh zbozi|0|33|" + none + "|0|0|0|-1"}));
        EXPECT_EQ(druhy, QStringList({"Druh|1|50|0|0|0|0|-1", "Popis|1|61|1|0|0|2|0"}));
        // Tells whether the stored rows had the window's own part numbers; with 5 in place of 1 it
        // is false although the columns read the same.
        EXPECT_EQ(view.LoadedVerbatim, c.verbatim);
    }
}

// A view lists its shown columns by their places, then the hidden ones by
// their titles in Czech order, both when captured and when read back.
TEST_F(SavedViews, HiddenColumnsAreListedByTheirTitlesInCzechOrder)
{
    DictionaryAll();
    const std::pair<const char*, const char*> titles[] = {
        {"Nazev", "Šířka"}, {"Pocet", "Sklad"}, {"Druh zbozi", "cena"}, {"Datum", "Úzký"}, {"CaCena", "Cena celkem"}};
    for (const auto& [field, title] : titles)
        zboziT->FieldByName(field).SetDisplayLabel(QString::fromUtf8(title));
    auto& g = Grid(dsZbozi);
    // The grid has two columns; the dataset's other fields are captured as hidden ones.
    g.Columns = {{"Pocet", "Sklad", 50}, {"Datum", "Úzký", 50}};
    auto listed = [](const TFormPohled& v) {
        QStringList l;
        const auto& s = v.DataPohled(0).Sloupce;
        for (int i = 0; i < s.Count(); ++i)
            l << s.Item(i).FieldName;
        return l;
    };
    // The hidden titles are "cena", "Cena celkem" and "Šířka": letter case does not part the first
    // two, and the shorter goes first. By field name CaCena would come before "Druh zbozi".
    const QStringList expected{"Pocet", "Datum", "Druh zbozi", "CaCena", "Nazev"};
    TFormPohled view(window);
    view.Name = "Seznam";
    view.Capture(0);
    EXPECT_EQ(listed(view), expected);
    view.Save();
    TFormPohled back(window);
    back.Name = "Seznam";
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(listed(back), expected);
    std::vector<QString> names;
    for (const auto& [name, field] : view.DataPohled(0).FieldList())
        names.push_back(name);
    EXPECT_EQ(QStringList(names.begin(), names.end()), expected);
}

// A view captured only to be compared stores alike the one captured to be
// stored, and tells a changed width apart all the same.
TEST_F(SavedViews, AViewCapturedToCompareStoresAlikeTheOneCapturedToStore)
{
    DictionaryAll();
    DesignGrid();
    auto& g = Grid(dsZbozi);
    g.MoveColumn(3, 0);            // Datum first: the grid's order is not the dataset's
    g.RemoveColumn(g.FindColumn("Nazev"));
    TFormPohled stored(window), compared(window);
    stored.Capture(1);
    compared.Capture(1, shell::kCaptureToCompare);
    for (int i = 0; i < stored.Count(); ++i) {
        // Asked from both sides, since the two objects were captured in different ways and each
        // may be the one that is compared.
        EXPECT_TRUE(compared.DataPohled(i).StoresAlike(stored.DataPohled(i))) << i;
        EXPECT_TRUE(stored.DataPohled(i).StoresAlike(compared.DataPohled(i))) << i;
    }
    g.SetColumnWidth(g.FindColumn("Pocet"), 71);
    // Captured again into the same object, which now has 71 for Pocet while the stored one keeps
    // 50.
    compared.Capture(1, shell::kCaptureToCompare);
    EXPECT_FALSE(compared.DataPohled(0).StoresAlike(stored.DataPohled(0)));
}

TEST_F(SavedViews, TogglingTheFilterOffAndOnRestoresTheExactText)
{
    const QString text = "(Pocet>2)and(Nazev<>'Xyz')";
    zboziT->SetFilter(text);
    zboziT->SetFiltered(true);
    TFormPohledy pohledy(window);
    // The first switch keeps the text aside for the active data source, then clears and turns off
    // the dataset's filter; the second puts it back. The result tells whether there was anything
    // to switch.
    EXPECT_TRUE(pohledy.ToggleFilter());
    EXPECT_EQ(zboziT->Filter(), "");
    EXPECT_FALSE(zboziT->Filtered());
    EXPECT_EQ(zboziT->RecordCount(), 3);
    EXPECT_EQ(pohledy.GetParkedFilter(&dsZbozi), text);
    EXPECT_TRUE(pohledy.ToggleFilter());
    EXPECT_EQ(zboziT->Filter(), text);
    EXPECT_TRUE(zboziT->Filtered());
    EXPECT_EQ(zboziT->RecordCount(), 2);

    window.Active = &dsDruhy;  // nothing parked, no filter: nothing to switch
    EXPECT_FALSE(pohledy.ToggleFilter());
    EXPECT_EQ(druhyT->Filter(), "");
    // A data source the window does not know gives an empty text, not an error.
    db::TDataSource stranger;
    EXPECT_EQ(pohledy.GetParkedFilter(&stranger), "");
}

TEST_F(SavedViews, ACopiedViewKeepsItsFilterUnderItsOwnNameAndLeavesTheSourcesAlone)
{
    DictionaryAll();
    DesignGrid();
    TFormPohled a(window);
    a.Name = "A";
    a.Capture(0);
    a.DataPohled(0).Filter.AddNode("Pocet", 3, "2", lib::fcEnd);
    a.Save();
    auto b = a.Clone();
    b->Name = "B";
    b->Save();
    b->DataPohled(0).Filter.Item(0).Value = "6";
    // The second save of B must change B's own filter row. Had the clone kept the key of A's
    // filter, this would overwrite Pocet>2 with Pocet>6 in A; a new row at each save would make
    // the count 3.
    b->Save();
    EXPECT_EQ(Count("taFiltry"), 2);

    for (const auto& [name, expression] : {std::pair{"A", "Pocet>2"}, {"B", "Pocet>6"}}) {
        TFormPohled back(window);
        back.Name = name;
        ASSERT_TRUE(back.Load());
        EXPECT_EQ(back.DataPohled(0).Filter.GetExpression(), expression) << name;
    }
}

TEST_F(SavedViews, AViewWithoutItsRowLoadsEmptyAndClearsTheFilterWhenApplied)
{
    DesignGrid();
    zboziT->SetFilter("Pocet>2");
    zboziT->SetFiltered(true);
    TFormPohled view(window);
    view.Name = "Chybi";
    EXPECT_FALSE(view.Load());
    EXPECT_EQ(view.DataPohled(0).Sloupce.Count(), 0);
    // Applying a view without columns leaves the grid as designed, but its empty filter still
    // replaces the one on the dataset. The disable count must be back at 0 on this path too, or
    // the grid would stay frozen.
    view.Apply();
    EXPECT_EQ(Grid(dsZbozi).Fields(), QStringList({"Nazev", "Pocet", "Druh zbozi", "Datum"}));
    EXPECT_EQ(zboziT->Filter(), "");
    EXPECT_EQ(zboziT->RecordCount(), 3);
    EXPECT_EQ(zboziT->DisableCount(), 0);
}

TEST_F(SavedViews, AReSavedActiveViewIsStillPendingActive)
{
    DictionaryAll();
    DesignGrid();
    TFormPohledy pohledy(window);
    pohledy.Load();
    TFormPohled a(window);
    a.Name = "Aktivni";
    a.Capture(0);
    // AddPohled also stores the view; the lists loaded from the tables further down rely on that.
    pohledy.AddPohled(a);
    TFormPohled other(window);
    other.Name = "Jiny";
    other.Capture(0);
    pohledy.AddPohled(other);
    ASSERT_EQ(pohledy.Count(), 2);
    EXPECT_EQ(pohledy.Names(0), "Aktivni");

    pohledy.SetActive(pohledy.GetPohled("aktivni"));  // names ignore case
    ASSERT_TRUE(pohledy.Active());
    // Saving writes the view's row anew, and the active mark has to survive it.
    pohledy.Active()->Save();  // its properties edited in the views manager

    // Stands for the next opening of the window: the mark is read from the tables and the view's
    // name waits in PendingActive.
    TFormPohledy next(window);
    next.Load();
    EXPECT_EQ(next.PendingActive, "Aktivni");
    EXPECT_EQ(next.ActiveName(), "Aktivni");
    EXPECT_EQ(Count("taPohledy", "Aktivni=1"), 1);

    // Another view made active takes the mark.
    next.SetActive(next.GetPohled("Jiny"));
    EXPECT_EQ(Count("taPohledy", "Aktivni=1 AND Pohled='Jiny'"), 1);
    EXPECT_EQ(Count("taPohledy", "Aktivni=1"), 1);
}

TEST_F(SavedViews, NamedViewsAreListedInCzechOrder)
{
    DictionaryAll();
    DesignGrid();
    TFormPohledy pohledy(window);
    pohledy.Load();
    // Added out of order. Sorting by character codes would put "chyby" and the names with accented
    // capitals after "Zboží".
    for (const char* name : {"Úzký", "Široký", "Zboží", "Sklad", "Čistý", "Cena", "chyby"}) {
        TFormPohled v(window);
        v.Name = QString::fromUtf8(name);
        v.Capture(0);
        pohledy.AddPohled(v);
    }
    QStringList names;
    for (int i = 0; i < pohledy.Count(); ++i)
        names << pohledy.Names(i);
    // Czech: "č" after "c", "ch" after "h", "š" after "s", "ú" beside "u".
    EXPECT_EQ(names, QStringList({"Cena", "Čistý", "chyby", "Sklad", "Široký", "Úzký", "Zboží"}));

    TFormPohledy again(window);
    again.Load();
    QStringList loaded;
    for (int i = 0; i < again.Count(); ++i)
        loaded << again.Names(i);
    EXPECT_EQ(loaded, names);
}

TEST_F(SavedViews, AFailedSaveLeavesTheEarlierViewCompleteAndTheBoxComesAfterTheRollback)
{
    DictionaryAll();
    DesignGrid();
    TFormPohledy pohledy(window);
    zboziT->SetFilter("Pocet>1");
    pohledy.SaveAktualniPohled();
    const qint64 columns = Count("taPohlSloupce");
    ASSERT_GT(columns, 0);

    // The state has to differ from the stored one, since a current view that would store the same
    // rows is not written again and the failure would not be reached.
    Grid(dsZbozi).RemoveColumn(1);
    zboziT->SetFilter("");
    dmG->Table("taPohlSloupce").BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Disk je plný"); };
    // SaveAktualniPohled catches the error and shows it in a box, where TFormPohled::Save lets it
    // through to the caller.
    boxes.Expect(ui::IDOK, "Disk je plný");
    pohledy.SaveAktualniPohled();
    dmG->Table("taPohlSloupce").BeforePost = nullptr;

    EXPECT_EQ(Count("taPohlSloupce"), columns);
    EXPECT_EQ(Count("taPohledy"), 1);
    TFormPohled current(window);
    ASSERT_TRUE(current.Load());
    // Pocet, removed from the grid before the failed save, is still among the shown columns: what
    // was stored earlier came back whole.
    EXPECT_EQ(Shown(current), QStringList({"Nazev", "Pocet", "Druh zbozi", "Datum"}));
}

// The current view is saved as its window closes: a locked file costs the
// view, and the box asks nothing to be tried again (the window is gone).
TEST_F(SavedViews, AViewNotSavedForALockedFileIsToldWithoutARetryRequest)
{
    DictionaryAll();
    DesignGrid();
    TFormPohledy pohledy(window);
    dmG->Table("taPohledy").BeforePost = [](db::TDataSet&) {
        throw db::EDBEngineError(db::kErrLocked, "Data jsou zamčena jiným uživatelem. Zkuste to prosím znovu.");
    };
    // The error's own text asks the user to try again; the box is expected with another text that
    // says the current view was not saved.
    boxes.Expect(ui::IDOK, "Data jsou zamčena jiným uživatelem: aktuální pohled okna nebyl uložen.");
    pohledy.SaveAktualniPohled();
    dmG->Table("taPohledy").BeforePost = nullptr;
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(Count("taPohledy"), 0);
}

TEST_F(SavedViews, TheCurrentStateIsShownAgainAtTheNextOpening)
{
    DictionaryAll();
    DesignGrid();
    Grid(dsZbozi).MoveColumn(2, 0);
    // Index 0 is "Druh zbozi" by now, moved there from index 2 in the line above.
    Grid(dsZbozi).SetColumnWidth(0, 90);
    // Applied from conditions through the history, so stored with the view.
    TFormPohled edited(window);
    edited.DataPohled(0).Filter.AddNode("Pocet", 3, "2", lib::fcEnd);
    shell::TFilterHist hist({&dsZbozi, "dsZbozi"});
    hist.Load();
    // The filter must be in the history before it is applied, so that saving gets its conditions
    // back from the dataset; as a bare text it would not be stored with the view.
    edited.DataPohled(0).AddFilterToHistory(hist);
    edited.DataPohled(0).ApplyFilter();
    TFormPohledy(window).SaveAktualniPohled();

    // Puts grid and filter back as a freshly opened window has them, so that what is seen below
    // comes from the stored state.
    DesignGrid();
    zboziT->SetFilter("");
    TFormPohledy pohledy(window);
    pohledy.Load();
    EXPECT_EQ(pohledy.Count(), 0);  // the current state is no named view
    pohledy.ApplyAktualniPohled();
    EXPECT_EQ(Grid(dsZbozi).Fields(), QStringList({"Druh zbozi", "Nazev", "Pocet", "Datum"}));
    EXPECT_EQ(Grid(dsZbozi).Columns[0].Width, 90);
    EXPECT_EQ(zboziT->Filter(), "Pocet>2");
    EXPECT_TRUE(zboziT->Filtered());
}

// Closing a window stores its current view; a view stored as it stands is
// not written again, and any stored difference, even one the views' own
// comparison passes over, is written.
TEST_F(SavedViews, TheCurrentViewIsWrittenOnlyWhenItsStoredRowsWouldChange)
{
    DictionaryAll();
    DesignGrid();
    Grid(dsZbozi).RemoveColumn(3); // Datum hidden
    // Lists the row ids of the five view and filter tables, so rows replaced under new ids are
    // noticed where a count would stay the same.
    auto rows = [&] {
        QStringList l;
        for (const char* t : {"taPohledy", "taPohlData", "taPohlSloupce", "taFiltry", "taFiltr"}) {
            db::TStmt st(*session, QStringLiteral("SELECT group_concat(_rid) FROM %1").arg(dmG->Table(t).QualifiedName()));
            st.Step();
            l << st.Text(0);
        }
        return l.join(" / ").toStdString();
    };
    TFormPohledy pohledy(window);
    pohledy.SaveAktualniPohled();
    const std::string first = rows();
    pohledy.SaveAktualniPohled();
    EXPECT_EQ(rows(), first);

    TFormPohled stored(window);
    // Set before Load so that the row of the current state is found; the clones below are given
    // the same kind so that they are compared with, and saved over, that row.
    stored.Kind = 1;
    ASSERT_TRUE(stored.Load());
    EXPECT_TRUE(stored.StoredAlike());
    struct Case {
        const char* what;
        std::function<void(TFormPohled&)> change;
    };
    const Case cases[] = {
        {"a shown column's width", [](TFormPohled& v) { v.DataPohled(0).Sloupce.Find("Nazev")->Width = 77; }},
        {"a hidden column's width", [](TFormPohled& v) { v.DataPohled(0).Sloupce.Find("Datum")->Width = 77; }},
        {"a sort key", [](TFormPohled& v) {
             v.DataPohled(0).Sloupce.Find("Pocet")->SortDir = 2;
             v.DataPohled(0).Sloupce.Find("Pocet")->SortIndex = 0;
         }},
        {"a filter condition", [](TFormPohled& v) { v.DataPohled(0).Filter.AddNode("Pocet", 1, "5", lib::fcEnd); }},
        {"the filter's options",
         [](TFormPohled& v) {
             // The options are stored with the filter's row, and a filter without conditions has
             // none, so one condition is added to carry them.
             v.DataPohled(0).Filter.AddNode("Pocet", 1, "5", lib::fcEnd);
             v.DataPohled(0).Filter.SetOptions(true, true);
         }},
    };
    // Each case goes round once: a changed clone differs from the tables, is saved and then
    // matches them; saving the untouched view puts the first state back for the next case.
    for (const Case& c : cases) {
        auto changed = stored.Clone();
        changed->Kind = 1;
        c.change(*changed);
        EXPECT_FALSE(changed->StoredAlike()) << c.what;
        changed->Save();
        EXPECT_TRUE(changed->StoredAlike()) << c.what;
        stored.Save();
        EXPECT_TRUE(stored.StoredAlike()) << c.what;
    }
    // A row changed beside the program: the view is written again.
    session->ExecSQL(QStringLiteral("UPDATE %1 SET Width = Width + 1").arg(dmG->Table("taPohlSloupce").QualifiedName()));
    // The view in memory was not touched, so the difference can be found only by reading the
    // tables, not from a remembered copy.
    EXPECT_FALSE(stored.StoredAlike());
}
