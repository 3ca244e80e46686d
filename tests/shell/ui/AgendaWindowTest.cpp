// The agenda window: its restored layout and settings, view modes, status
// bar, close question, Esc, change notifications, the field dictionary on its
// controls, row colours and record templates.

#include "AgendaFixture.h"
#include "data/modules/DataModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/system/TdmLsys.h"
#include "data/utils/ui/MenuClone.h"
#include "lib/ctrls/ui/DBText.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/BookmarkText.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/TfmAbsMdiData.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace orbela::test {
namespace {

using shell::MainOptions;
using shell::TfmAbsDb;

// Prepares an agenda window's INI section or its table, opens the window, acts on it by keys,
// calls or the data set, and reads back the layout, status bar, messages and files. The section
// has to be written before OpenWindow, since the window takes its settings from it while opening.
// Close is followed by Flush before the list of open windows or the saved keys are checked. The
// table and the main options outlive a window, so loops over cases set them anew or continue
// knowingly from the case before. The template tests at the end use the same fixture base but
// watch the files in the template folder.
class AgendaWindow : public AgendaFixture {
protected:
    void WriteIni(const QString& section, const QList<QPair<QString, QString>>& keys)
    {
        ini::TIniFile ini(iniFile);
        // Erasing first makes the section hold exactly the given keys; otherwise those a window
        // wrote in an earlier case would still count.
        ini.EraseSection(section);
        for (const auto& [k, v] : keys)
            ini.WriteString(section, k, v);
        // The new values have to be in the file before a window opens its own view of it.
        ini.UpdateFile();
    }
    QString ReadIni(const QString& section, const QString& key)
    {
        // A new object per read sees what the window has written in the meantime, and the default
        // tells a missing key from an empty one.
        ini::TIniFile ini(iniFile);
        return ini.ReadString(section, key, "<none>");
    }
};

TEST_F(AgendaWindow, SettingsRestoreTheLayout)
{
    items->Locate("Cislo", 5);
    const QString bmk5 = lib::BookmarkToText(items->GetBookmark());
    // The bookmark is taken while row 6 exists and the row is deleted after it, which leaves a
    // text that is well formed but leads nowhere.
    items->Locate("Cislo", 6);
    const QString bmk6 = lib::BookmarkToText(items->GetBookmark());
    items->Delete(); // a bookmark of a row gone
    items->First();

    struct Case {
        const char* what;
        QList<QPair<QString, QString>> keys;
        int mode;
        int detail;        // -1: not checked
        QString focused;   // object name, "" not checked
        QString field;     // the grid's selected field, "" not checked
        int current;       // Cislo of the current item
    } cases[] = {
        {"nothing saved", {}, 5, 120, "", "", 1},
        {"VM 133 is mode 5 with the saved split", {{"VM", "133"}, {"SplA", "80"}}, 5, 80, "", "", 1},
        {"grid maximal", {{"VM", "4"}}, 4, 1, "", "", 1},
        {"detail only", {{"VM", "1"}}, 1, -1, "", "", 1},
        {"grid only", {{"VM", "2"}}, 2, 0, "", "", 1},
        {"focused grid column and bookmark", {{"ActCtrl", "FDBGrid1"}, {"ActFld", "Castka"}, {"MBmk", bmk5}}, 5, 120,
         "FDBGrid1", "Castka", 5},
        {"focused edit", {{"ActCtrl", "edCastka"}}, 5, 120, "edCastka", "", 1},
        {"a deleted row's bookmark is ignored", {{"MBmk", bmk6}}, 5, 120, "", "", 1},
        {"an unknown control is ignored", {{"ActCtrl", "edNic"}}, 5, 120, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni("Polozky", c.keys);
        // Puts the table on item 1, so a case whose bookmark is missing or ignored must end there,
        // while the saved bookmark has to move it to 5.
        items->First();
        auto* w = OpenWindow<TfmPolozky>(dsItems);
        EXPECT_EQ(w->ViewMode, c.mode);
        // The detail-only mode carries -1, as its height is not fixed by the case.
        if (c.detail >= 0) {
            EXPECT_EQ(w->DetailHeight(), c.detail);
        }
        // Mode 1 hides the grid's panel and mode 2 the detail's. isHidden reads the panel's own
        // state, whatever its parents do.
        EXPECT_EQ(w->paGrid->isHidden(), c.mode == 1);
        EXPECT_EQ(w->paTop->isHidden(), c.mode == 2);
        if (!c.focused.isEmpty()) {
            // Without a focused widget the next line would go through a null pointer, so the test
            // stops here.
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
        }
        if (!c.field.isEmpty()) {
            EXPECT_EQ(w->FDBGrid1->SelectedField()->FieldName(), c.field);
        }
        EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), c.current);
        w->Free();
    }
}

TEST_F(AgendaWindow, TheCodeListDefaultsToTheGridOnly)
{
    auto* w = OpenWindow<TfmKody>(dsCodes);
    // No section was written for this window, so mode 2 is its own default, where the items window
    // falls back to 5.
    EXPECT_EQ(w->ViewMode, 2);
    EXPECT_TRUE(w->paTop->isHidden());
}

TEST_F(AgendaWindow, TheSavedSplitServesTheFirstLayoutAndF11TogglesGridAndSplit)
{
    WriteIni("Polozky", {{"VM", "5"}, {"SplA", "80"}});
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EXPECT_EQ(w->DetailHeight(), 80);
    // The default split is 120, so the saved 80 does not count as one.
    EXPECT_FALSE(w->IsDefaultSplit());
    w->FDBGrid1->setFocus();
    // F11 in the split enlarges the grid, mode 4 with a detail of 1; pressed again it returns to
    // mode 5, but with the default 120. The saved 80 is used for the first layout only.
    Key(Qt::Key_F11);
    EXPECT_EQ(w->ViewMode, 4);
    EXPECT_EQ(w->DetailHeight(), 1);
    EXPECT_TRUE(w->IsGridMaximized());
    Key(Qt::Key_F11);
    EXPECT_EQ(w->ViewMode, 5);
    EXPECT_EQ(w->DetailHeight(), 120);
    EXPECT_TRUE(w->IsDefaultSplit());

    w->SetViewMode(3);
    EXPECT_TRUE(w->IsDetailMaximized());
    EXPECT_FALSE(w->IsGridMaximized());
    // The grid had the focus in the split: it goes to the detail.
    EXPECT_TRUE(w->ScrollBox1->isAncestorOf(QApplication::focusWidget()));
    Key(Qt::Key_F11); // mode 3 stays
    EXPECT_EQ(w->ViewMode, 3);
    w->SetViewMode(4);
    // In mode 4 the grid gets back the focus that mode 3 had moved to the detail.
    EXPECT_EQ(QApplication::focusWidget(), w->FDBGrid1);
    // Mode 1 hides the grid's panel, so the return to 5 has to show it again and lay out the
    // default split.
    w->SetViewMode(1);
    w->SetViewMode(5);
    EXPECT_FALSE(w->paGrid->isHidden());
    EXPECT_FALSE(w->paTop->isHidden());
    EXPECT_EQ(w->DetailHeight(), 120);
}

TEST_F(AgendaWindow, TheKeysAreWrittenAtClose)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    items->Locate("Cislo", 7);
    // Taken before the close in the text form that the window writes, so the two can be compared
    // as strings.
    const QString bmk = lib::BookmarkToText(items->GetBookmark());
    FocusGridColumn(w, "Misto");
    w->SetViewMode(4);
    // Only the grid colour is changed. The other three are expected below with their defaults, as
    // the close writes all four.
    w->SetGridColor(lib::clCream);
    w->FDBGrid1->SetMultiLineHeader(false);
    w->Close();
    Flush();
    // An empty list shows that the window is really gone after the Flush, so its keys must be in
    // the file by now.
    EXPECT_TRUE(shell::DataForms().isEmpty());
    const QList<QPair<QString, QString>> expected = {
        {"VM", "4"},          {"SplA", "1"},         {"ActCtrl", "FDBGrid1"}, {"ActFld", "Misto"},
        {"MBmk", bmk},        {"FDBGrid1MLH", "0"},  {"RootColors", "0"},
        {"clGrid", QString::number(lib::clCream)},   {"clCalc", QString::number(lib::clNavy)},
        {"clLkp", QString::number(lib::clBlue)},     {"clSel", QString::number(lib::clYellow)},
    };
    for (const auto& [k, v] : expected)
        EXPECT_EQ(ReadIni("Polozky", k), v) << k.toStdString();

    // And read back.
    auto* again = OpenWindow<TfmPolozky>(dsItems);
    EXPECT_EQ(again->ViewMode, 4);
    EXPECT_EQ(again->GridColor, lib::clCream);
    EXPECT_FALSE(again->FDBGrid1->MultiLineHeader());
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 7);
}

TEST_F(AgendaWindow, RootColorsFollowTheMainWindow)
{
    // These four differ from the four in the section, so a colour taken from the wrong place
    // cannot match by chance.
    MainOptions.clRGrid = lib::clAqua;
    MainOptions.clRCalc = lib::clMaroon;
    MainOptions.clRLkp = lib::clTeal;
    MainOptions.clRSel = lib::clLime;
    for (bool root : {true, false}) {
        SCOPED_TRACE(root ? "RootColors" : "own colours");
        // The window's own colours are in the section in both passes; with RootColors on they must
        // lose to those of the main window.
        WriteIni("Polozky", {{"RootColors", root ? "1" : "0"},
                             {"clGrid", QString::number(lib::clCream)},
                             {"clCalc", QString::number(lib::clRed)},
                             {"clLkp", QString::number(lib::clPurple)},
                             {"clSel", QString::number(lib::clSilver)}});
        auto* w = OpenWindow<TfmPolozky>(dsItems);
        EXPECT_EQ(w->GridColor, root ? lib::clAqua : lib::clCream);
        EXPECT_EQ(w->CalcColor, root ? lib::clMaroon : lib::clRed);
        EXPECT_EQ(w->LkpColor, root ? lib::clTeal : lib::clPurple);
        EXPECT_EQ(w->MarkColor, root ? lib::clLime : lib::clSilver);
        // The window hands its colours on: the mark colour to the table and the lookup colour to
        // the grid.
        EXPECT_EQ(items->MarkColor(), w->MarkColor);
        EXPECT_EQ(w->FDBGrid1->LkpColor(), w->LkpColor);
        w->Free();
    }
}

TEST_F(AgendaWindow, StatusBarShowsCountStateAndHints)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    // The hint in the third panel belongs to the focused column, so the test begins in a known
    // one.
    FocusGridColumn(w, "Nazev");
    const QString save = " Záznam uložíte klávesou F9.";
    struct Case {
        const char* what;
        std::function<void()> act;
        QString count, countHint;
        shell::TStateImage image;
        QString stateHint;
    } cases[] = {
        {"browse", [] {}, "Vše 20", "Počet všech záznamů", shell::TStateImage::BrowseMode, "Stav záznamu"},
        {"edit", [&] { items->Edit(); }, "Vše 20", "Počet všech záznamů", shell::TStateImage::EditMode,
         "Změněný a neuložený záznam." + save},
        {"insert", [&] { items->Cancel(); items->Insert(); }, "Vše 20", "Počet všech záznamů",
         shell::TStateImage::InsertMode, "Nově zadávaný záznam." + save},
        {"append mode", [&] { items->Cancel(); items->SetAppendMode(true); }, "Vše 20", "Počet všech záznamů",
         shell::TStateImage::AppendMode, "Nově zadávané záznamy." + save},
        {"filtered", [&] {
             items->SetAppendMode(false);
             items->Cancel();
             items->SetFilter("(Kod='K1')");
             items->SetFiltered(true);
             items->First();
         },
         "Výběr 4", "Počet záznamů vyhovujících podmínce \n(Kod='K1')", shell::TStateImage::BrowseMode,
         "Stav záznamu"},
    };
    // The cases run on one open window and each continues from the state the last one left, so
    // several begin with a Cancel. Changing their order would change their results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // Lets pending events run before the panels are read.
        QApplication::processEvents();
        EXPECT_EQ(w->StatusBar1->Text(0), c.count);
        // The hint of a filtered count carries the filter expression itself on its second line.
        EXPECT_EQ(w->StatusBar1->Hint(0), c.countHint);
        EXPECT_EQ(w->StatusBar1->Image(), c.image);
        EXPECT_EQ(w->StatusBar1->Hint(1), c.stateHint);
    }
    items->SetFiltered(false);
    // The field hint: the dictionary's short hint of the focused field (a new
    // record starts in the grid's first column: back to Nazev).
    FocusGridColumn(w, "Nazev");
    EXPECT_EQ(w->StatusBar1->Text(2), "Název položky - nápověda");
    // No table: nothing.
    w->ShowRecordCount(nullptr);
    EXPECT_EQ(w->StatusBar1->Text(0), "");
}

TEST_F(AgendaWindow, ClosingOverAnUnsavedRecordAsks)
{
    const QString question = "Máte rozpracovaný záznam. Opravdu skončit?";
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    items->Insert();
    items->FieldByName("Cislo").SetAsInteger(500);
    // Queues the answer No and names the expected text and buttons; No is also the default button
    // of the question.
    messages.Expect(ui::IDNO, question, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
    w->Close();
    Flush();
    ASSERT_EQ(shell::DataForms().size(), 1);
    // After No both the window and the unfinished insert are still there.
    EXPECT_EQ(items->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(messages.Shown().back().caption, "Polozky");

    messages.Expect(ui::IDYES, question);
    w->Close();
    Flush();
    EXPECT_TRUE(shell::DataForms().isEmpty());
    EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse);
    // Yes throws the new record away: the count is still 20, so item 500 was not stored.
    EXPECT_EQ(items->RecordCount(), 20);
}

TEST_F(AgendaWindow, EscCancelsAnEditThroughTheControlAndClosesInBrowse)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    w->edits[0]->setFocus();
    items->Edit();
    // An edit under way blocks closing by Esc, so the key below must leave the window in the list.
    EXPECT_FALSE(w->CanCloseByEsc());
    Key(Qt::Key_Escape);
    Flush();
    EXPECT_EQ(shell::DataForms().size(), 1);
    // From here on the table is in browse state, where the same key closes the window.
    items->Cancel();
    EXPECT_TRUE(w->CanCloseByEsc());
    Key(Qt::Key_Escape);
    Flush();
    EXPECT_TRUE(shell::DataForms().isEmpty());
}

TEST_F(AgendaWindow, NotificationsArriveInSubscriptionOrder)
{
    data::TNotifyEvents& hub = *TTestAgenda::hubs[&dsItems];
    int msgRecordChanged = 0;
    shell::MsgWindowHooks().SourceChanged = [] {};
    shell::MsgWindowHooks().RecordChanged = [&] { ++msgRecordChanged; };
    auto make = [&](const QString& name) {
        auto* w = shell::CreateForm<TTestAgenda>(name, dsItems, QStringList{});
        w->SubWindow()->show();
        return w;
    };
    // The order in which the two windows are made is the order of their subscriptions, and so of
    // the log entries below.
    auto* a = make("fmPrvni");
    auto* b = make("fmDruhe");
    EXPECT_EQ(hub.List(data::htAfterScroll).Count(), 2);
    // Opening the windows may already have logged events; only those of the next step are to be
    // compared.
    TTestAgenda::log.clear();
    items->Next();
    EXPECT_EQ(TTestAgenda::log, QStringList({"scroll fmPrvni", "scroll fmDruhe"}));
    // One step of the table counts twice, once for each open window.
    EXPECT_EQ(msgRecordChanged, 2);
    EXPECT_EQ(a->StatusBar1->Text(0), "Vše 20");
    TTestAgenda::log.clear();
    items->Edit();
    EXPECT_EQ(TTestAgenda::log, QStringList({"state fmPrvni", "state fmDruhe"}));
    items->Cancel();
    a->Free();
    b->Free();
    // Both unsubscribed from every list.
    EXPECT_NO_THROW(hub.CheckNoSubscribers());
}

TEST_F(AgendaWindow, TheDictionaryMarksLookupsHintsAndReadOnlyControls)
{
    // Tags the dictionary set earlier: every field of the kind marked.
    for (int i = 0; i < klice->FieldCount(); ++i)
        klice->Fields(i).Tag = 1;
    auto* w = OpenWindow<TfmKlice>(dsKlice);
    struct Case {
        QString field;
        int tag;
    } cases[] = {
        {"Doklad", 1},  // its window is known
        {"Kod", 0},     // the program does not know its window
        {"Nazev", 0},   // no lookup
        {"Klic", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(klice->FieldByName(c.field).Tag, c.tag) << c.field.toStdString();
    EXPECT_EQ(w->edits[1]->toolTip(), "Doklad - nápověda");
    // The labels of the edits: the lookup mark and its hint, the lookup
    // colour and the edit's fields companion.
    const QString f12 = "F12 - otevřít seznam";
    auto* kod = new lib::TFDBEdit(w->ScrollBox1->widget());
    kod->SetDataSource(&dsKlice);
    kod->SetDataField("Kod");
    auto* laKod = new lib::TFLabel(w->ScrollBox1->widget());
    laKod->SetFocusControl(kod);
    // The label begins with the lookup mark and hint although the program knows no window for Kod,
    // so applying the dictionary has to take both away.
    laKod->SetLkpMode(true);
    laKod->setToolTip(f12);
    // The edit and its label were added after the window had opened, so the dictionary must be
    // applied again to reach them.
    w->ApplyDictionary();
    struct LabelCase {
        lib::TFLabel* label;
        bool lookup;
        QString hint;
    } labelCases[] = {
        {w->labels[0], false, ""}, // Nazev
        {w->labels[1], true, f12}, // Doklad
        {laKod, false, ""},        // a code list the program does not know
    };
    for (const LabelCase& c : labelCases) {
        SCOPED_TRACE(c.label->Caption().toStdString());
        EXPECT_EQ(c.label->LkpMode(), c.lookup);
        EXPECT_EQ(c.label->toolTip(), c.hint);
    }
    EXPECT_EQ(w->labels[1]->FieldsInfo(), w->fiMaster);
    // Setting the window's colour passes it on to labels that are already marked.
    w->SetLkpColor(lib::clRed);
    EXPECT_EQ(w->labels[1]->LkpColor(), lib::clRed);

    auto* p = OpenWindow<TfmPolozky>(dsItems);
    auto* nazev = p->edits[0];
    EXPECT_EQ(nazev->toolTip(), "Název položky - nápověda");
    EXPECT_FALSE(nazev->ReadOnly());
    // A read-only field of the dictionary on an edit of its own.
    auto* misto = new lib::TFDBEdit(p->ScrollBox1->widget());
    misto->SetDataSource(&dsItems);
    misto->SetDataField("Misto");
    // The new edit is made read-only only by this second application of the dictionary.
    p->ApplyDictionary();
    EXPECT_TRUE(misto->ReadOnly());
    // A read-only edit keeps the normal text colour, unlike the grid column of the same field,
    // which is shown in gray.
    EXPECT_EQ(misto->palette().color(QPalette::Text), QApplication::palette(misto).color(QPalette::Text));
    EXPECT_EQ(misto->toolTip(), "Místo - nápověda");
}

TEST_F(AgendaWindow, ADataTextLabelFollowsTheRecordAndTakesTheHintAndTheCalculatedColour)
{
    auto* w = OpenWindow<TfmKlice>(dsKlice);
    auto* text = new lib::TDBText(w->ScrollBox1->widget());
    text->SetDataSource(&dsKlice);
    text->SetDataField("Doklad");
    klice->First();
    const QString first = klice->FieldByName("Doklad").DisplayText();
    EXPECT_EQ(text->text(), first);
    klice->Next();
    // Makes sure there is a second record, as the comparison below would say nothing about
    // following the table if it had not moved.
    ASSERT_FALSE(klice->Eof());
    EXPECT_EQ(text->text(), klice->FieldByName("Doklad").DisplayText());
    // An unknown field empties the label instead of raising an error, and setting a known one
    // brings the text back.
    text->SetDataField("NoSuchField");
    EXPECT_EQ(text->text(), "");
    text->SetDataField("Doklad");

    w->ApplyDictionary();
    EXPECT_EQ(text->toolTip(), "Doklad - nápověda");
    EXPECT_EQ(text->palette().color(QPalette::WindowText), lib::ToQColor(w->CalcColor));
    // The label has taken the colour for calculated fields from the window and must follow a later
    // change of it without the dictionary being applied again.
    w->SetCalcColor(lib::clRed);
    EXPECT_EQ(text->palette().color(QPalette::WindowText), lib::ToQColor(lib::clRed));
}

TEST_F(AgendaWindow, DetailControlForFindsTheEditOfAFieldOrTheFirst)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    struct Case {
        QString field; // "" none
        QString control;
    } cases[] = {
        {"Castka", "edCastka"}, {"Kod", "edKod"}, {"Nazev", "edNazev"}, {"", "edNazev"}, {"Datum", "edNazev"},
    };
    for (const Case& c : cases) {
        // An empty name stands for no field and passes a null pointer, which must give the first
        // edit, just as Datum does, a field without an edit.
        db::TField* f = c.field.isEmpty() ? nullptr : &items->FieldByName(c.field);
        QWidget* found = w->DetailControlFor(f);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->objectName(), c.control) << c.field.toStdString();
    }
    auto* empty = OpenWindow<TfmKody>(dsCodes);
    // A window without edits has no first one to fall back on, so the result is null.
    EXPECT_EQ(empty->DetailControlFor(nullptr), nullptr);
}

// A data source's grid is the first in the window's order of its children
// (each before its own), wherever it stands: deep in frames beside layouts,
// actions and plain objects, or after a grid of another source.
TEST_F(AgendaWindow, TheGridOfADataSourceIsTheFirstInTheWindowsOrder)
{
    db::TDataSource a, b, none;
    QWidget owner;
    // Objects that are no widgets stand in the tree as well, and the search has to pass over them.
    auto* plain = new QObject(&owner);
    new QObject(plain);
    auto* outer = new QFrame(&owner);
    auto* column = new QVBoxLayout(outer);
    outer->addAction(new QAction(QStringLiteral("akce"), outer));
    auto* inner = new QWidget(outer);
    column->addWidget(inner);
    auto grid = [](QWidget* parent, const char* name, db::TDataSource& source) {
        auto* g = new lib::TFDBGrid(parent);
        g->setObjectName(QLatin1String(name));
        g->SetDataSource(&source);
        return g;
    };
    // Source b has two grids: deepB lies two levels down but within an earlier child, laterB
    // directly under the owner but later. A search level by level would find laterB; the window's
    // order gives deepB.
    lib::TFDBGrid* deepB = grid(inner, "deepB", b);
    lib::TFDBGrid* onlyA = grid(&owner, "onlyA", a);
    grid(&owner, "laterB", b);
    struct TCase {
        db::TDataSource* source;
        lib::TFDBGrid* grid;
    };
    // A source without a grid and a null source both give no grid.
    for (const TCase& c : {TCase{&a, onlyA}, TCase{&b, deepB}, TCase{&none, nullptr}, TCase{nullptr, nullptr}}) {
        lib::TFDBGrid* found = shell::TfmAbsMdiData::GridOfDataSource(&owner, c.source);
        EXPECT_EQ(found, c.grid) << (found ? found->objectName().toStdString() : "none");
    }
}

TEST_F(AgendaWindow, ThousandsSeparatorOfTheWindowsOwnFields)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    items->FieldByName("Castka").DisplayFormat = "0.00";
    // The switch reaches the tables listed here, so the items table has to be added for its format
    // to change.
    w->OwnDataSets << items;
    struct Case {
        bool on;
        QString before, after;
    } cases[] = {
        {true, "0.00", ",0.00"},
        {true, ",0.00", ",0.00"},
        {false, ",0.00", "0.00"},
        {false, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        items->FieldByName("Castka").DisplayFormat = c.before;
        // The option is first put to the opposite value, so the call below is a real switch in
        // each case.
        MainOptions.SepThousand = !c.on;
        MainOptions.SetSepThousand(c.on);
        // Switching on puts one comma before the format and never a second: both "0.00" and
        // ",0.00" become ",0.00". Switching off removes it if it is there.
        EXPECT_EQ(items->FieldByName("Castka").DisplayFormat, c.after) << c.before.toStdString();
    }
    // The table outlives this window, so its format is emptied again.
    items->FieldByName("Castka").DisplayFormat.clear();
}

// A window whose own table shows its amounts (as an invoice window does).
class TfmVlastniPolozky : public TfmPolozky {
public:
    // The table is listed already in the constructor, before the window is shown, so the first
    // showing can set its formats.
    explicit TfmVlastniPolozky(db::TDataSource& s) : TfmPolozky(s) { OwnDataSets << s.DataSet(); }
};

// The window's own tables group the thousands of their amounts from the
// window's first showing, as the modules' tables do.
TEST_F(AgendaWindow, TheWindowsOwnAmountsGroupThousandsFromTheStart)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Set directly and not through SetSepThousand, so the grouping found below must come from
        // opening the window.
        MainOptions.SepThousand = on;
        items->FieldByName("Castka").DisplayFormat = "0.00";
        auto* w = OpenWindow<TfmVlastniPolozky>(dsItems);
        EXPECT_EQ(items->FieldByName("Castka").DisplayFormat, on ? ",0.00" : "0.00");
        w->close();
        Flush();
    }
    items->FieldByName("Castka").DisplayFormat.clear();
}

TEST_F(AgendaWindow, OutOfPeriodAndPickedRowsAreColoured)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    dmG->RegisterDataSet(*items, true);
    // Item 2 is the only one out of the period, so a changed brush for another row must have
    // another reason.
    items->OnIsInDTInterval = [](lib::TFTable& t, bool& in) { in = t.FieldByName("Cislo").AsInteger() != 2; };
    dmG->SetCheckObdobi(true);
    // Makes item 3 the located row, which the pick mode is to colour.
    items->Locate("Cislo", 3);
    struct Case {
        const char* what;
        int cislo;
        bool pickMode;
        bool marked;
        QColor brush;
    } cases[] = {
        {"in the period", 1, false, false, Qt::white},
        {"out of the period", 2, false, false, lib::ToQColor(w->OutOfPeriodColor)},
        {"out of the period but marked", 2, false, true, Qt::white},
        {"the located row in pick mode", 3, true, false, lib::ToQColor(w->PickedColor)},
        {"the located row without pick mode", 3, false, false, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->PickMode = c.pickMode;
        // The colouring looks at the table's current record. Each case therefore goes to its row
        // and afterwards back to where the table stood.
        const db::TBookmark at = items->GetBookmark();
        items->Locate("Cislo", c.cislo);
        lib::TCellPaintState st;
        // The brush starts white and stays so when no rule applies. A marked row also keeps it, so
        // the period colour yields to the mark.
        st.Brush = Qt::white;
        st.Marked = c.marked;
        w->GridCalcCellColor(*w->FDBGrid1, 0, 0, st);
        EXPECT_EQ(st.Brush, c.brush);
        items->GotoBookmark(at);
    }
    w->PickMode = false;
    // The check, the callback and the registration are undone in the opposite order to that in
    // which they were made.
    dmG->SetCheckObdobi(false);
    items->OnIsInDTInterval = nullptr;
    dmG->UnregisterDataSet(*items);
}

// --- record templates ----------------------------------------------------------------------------

class RecordTemplates : public AgendaFixture {};

TEST_F(RecordTemplates, TheMenuCreatesInsertsAndDeletesTemplates)
{
    auto* w = shell::CreateForm<TTestAgenda>("fmLPokladna", dsKlice, QStringList{"Nazev"});
    w->SubWindow()->show();
    const QString folder = data::TemplatesDir();
    // Looked up by name at each use, since miVzor1 appears in the menu only once a template
    // exists.
    auto action = [&](const QString& name) { return w->miVzory->findChild<QAction*>(name); };
    ASSERT_TRUE(action("miVzorNovy"));
    // Without templates there is nothing to separate or delete, so both entries are hidden until
    // the first one is saved.
    EXPECT_FALSE(action("miVzorySep")->isVisible());
    EXPECT_FALSE(action("miVzorSmazat")->isVisible());
    EXPECT_EQ(action("miVzorNovy")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));

    // "Nazev" of the record is the suggested name.
    klice->Locate("Klic", 1);
    klice->Edit();
    klice->FieldByName("Nazev").SetAsString("nájem");
    klice->FieldByName("Castka").SetAsFloat(1200.5);
    klice->FieldByName("Datum").SetValue(QDate(2024, 10, 1));
    klice->Post();
    QString suggested;
    // Stands in for the dialog that asks for the name: the name comes in with the suggestion and
    // true accepts it unchanged.
    shell::DataWindowServices().SaveVzorAs = [&](QString& name, const QStringList&) {
        suggested = name;
        return true;
    };
    action("miVzorNovy")->trigger();
    EXPECT_EQ(suggested, "nájem");
    // The window's name loses its "fm" and is cut to eight characters: fmLPokladna gives LPokladn
    // for the list file. A template's file adds its name with a capital first letter, so "nájem"
    // ends in LPokladnNájem.txt.
    EXPECT_TRUE(QFile::exists(folder + "/LPokladn.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/LPokladnNájem.txt"));
    QFile f(folder + "/LPokladnNájem.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line per field with CRLF ends, in a single-byte encoding where "á" is the byte E1, with
    // a decimal comma and the date as day.month.year. Empty fields are written too, and so is
    // Klic, although inserting leaves it out.
    EXPECT_EQ(f.readAll(), QByteArray("Klic=1\r\nNazev=n\xE1jem\r\nCastka=1200,5\r\nDatum=1.10.2024\r\nDoklad=\r\n"
                                      "DoklRada=\r\nKod=\r\n"));
    EXPECT_TRUE(action("miVzorySep")->isVisible());
    EXPECT_TRUE(action("miVzorSmazat")->isVisible());
    ASSERT_TRUE(action("miVzor1"));
    EXPECT_EQ(action("miVzor1")->text(), "&1. nájem");

    // The same name in another case: the template is overwritten.
    shell::DataWindowServices().SaveVzorAs = [&](QString& name, const QStringList& existing) {
        // The dialog is given the saved names. The answer differs from "nájem" only in case, so
        // the list must keep its single entry in the old spelling.
        EXPECT_EQ(existing, QStringList({"nájem"}));
        name = "NÁJEM";
        return true;
    };
    action("miVzorNovy")->trigger();
    EXPECT_EQ(w->Templates(), QStringList({"nájem"}));

    // Inserting: a new record in insert state, "Klic" not copied.
    action("miVzor1")->trigger();
    EXPECT_EQ(klice->State(), db::TDataSetState::dsInsert);
    // The file does hold Klic=1; copying it would give the new record the key of the old one.
    EXPECT_TRUE(klice->FieldByName("Klic").IsNull());
    EXPECT_EQ(klice->FieldByName("Nazev").AsString(), "nájem");
    EXPECT_DOUBLE_EQ(klice->FieldByName("Castka").AsFloat(), 1200.5);
    EXPECT_EQ(klice->FieldByName("Datum").AsDate(), QDate(2024, 10, 1));
    // Drops the inserted record, as an unsaved one would bring up the question when the window
    // closes.
    klice->Cancel();

    // Deleting the last: its file goes now, the list file at the close.
    shell::DataWindowServices().ChooseFromList = [](const QString& caption, const QStringList& items, int& index) {
        EXPECT_EQ(caption, "Smazat vzor");
        EXPECT_EQ(items, QStringList({"nájem"}));
        // Picks the first entry of the list, and true confirms the choice.
        index = 0;
        return true;
    };
    action("miVzorSmazat")->trigger();
    EXPECT_FALSE(QFile::exists(folder + "/LPokladnNájem.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/LPokladn.txt"));
    EXPECT_FALSE(action("miVzorSmazat")->isVisible());
    w->Close();
    Flush();
    EXPECT_FALSE(QFile::exists(folder + "/LPokladn.txt"));
}

TEST_F(RecordTemplates, AnUnsafeNameIsRefusedWithItsMessage)
{
    auto* w = shell::CreateForm<TTestAgenda>("fmLPokladna", dsKlice, QStringList{});
    w->SubWindow()->show();
    shell::DataWindowServices().SaveVzorAs = [](QString& name, const QStringList&) {
        // A template's name becomes part of a file name, so one that contains a path is refused
        // with the message below and no template is added.
        name = "../x";
        return true;
    };
    messages.Expect(ui::IDOK, "Název vzoru nelze použít: ../x");
    w->miVzory->findChild<QAction*>("miVzorNovy")->trigger();
    EXPECT_TRUE(w->Templates().isEmpty());
}

TEST_F(AgendaWindow, ClosingAndAReorderByTheFieldsCompanionDeleteTheStoredMessages)
{
    QString error, firmRoot;
    // The message table belongs to a firm's data, so an empty firm is set up in the temporary
    // folder and connected first; a failure in any of these steps ends the test with its text.
    ASSERT_TRUE(schema::SetupEmptyFirm(tmp.file("root"), "FIRMA", &error, &firmRoot)) << error.toStdString();
    auto sys = data::CreateDataModule<data::TdmLsys>(*session);
    ASSERT_TRUE(sys->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
    auto store = [&](const QString& formClass) {
        data::TMsgList errors, warnings, tips;
        // One error is enough to leave one row for the window class; the warnings and tips stay
        // empty.
        errors.Add("E01 Chybí kód");
        sys->StoreMsgs(formClass, "Položky", items, nullptr, errors, warnings, tips);
    };
    auto count = [&](const QString& formClass) {
        // The table's name is put into the text, as a name cannot be bound, while the window class
        // is bound as the first parameter.
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM %1 WHERE FormClass = ?")
                                   .arg(sys->taMsg().QualifiedName()));
        st.Bind(1, formClass);
        // A count without grouping gives exactly one row, also for no match, so a single step is
        // enough.
        st.Step();
        return st.Int64(0);
    };
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    // The re-order comes first because the close ends the window that both passes use.
    for (const char* what : {"re-order", "close"}) {
        SCOPED_TRACE(what);
        store("TfmPolozky");
        // A message of another window class is the control: it must survive, which shows that the
        // deletion goes by class.
        store("TfmJine");
        ASSERT_EQ(count("TfmPolozky"), 1);
        if (QLatin1String(what) == QLatin1String("re-order")) {
            w->fiMaster->SetOrder("Nazev", 1, false);
            w->fiMaster->ReOrderDataSet();
        } else {
            w->Close();
            Flush();
        }
        EXPECT_EQ(count("TfmPolozky"), 0);
        EXPECT_EQ(count("TfmJine"), 1); // another window's
        // Empties the table, so that the next pass again starts from one message per class.
        session->ExecSQL(QStringLiteral("DELETE FROM %1").arg(sys->taMsg().QualifiedName()));
    }
    EXPECT_TRUE(shell::DataForms().isEmpty());
}

} // namespace
} // namespace orbela::test
