// The payment orders window driven by keys on the firm's books: opened by
// Ctrl+R, an order typed with the account name remembered, an item paying a
// payable chosen by its designation, the order's sums shown, the order
// exported as the payment file from the functions menu, and exported again
// over the same file; the report groups by the firm's type and the template
// without a series.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/TfmLPrevPrik.h"
#include "data/paths/Paths.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/Colors.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/RootForm.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/LazyPart.h"
#include "shell/views/ViewStore.h"
#include "shell/views/ViewWindow.h"
#include "shell/views/Views.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QThread>

#include <functional>
#include <optional>

namespace orbela::test {
namespace {

using agendas::TfmLPrevPrik;
using db::TDataSetState;

class PaymentOrdersWindow : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        RegisterFakeDocuments();
    }
    // The firm with the order series "pp", its account "A" (the firm record's
    // own) with the bank's client data, and the payable f0002 to the
    // partner's account.
    void Firm(const QString& type)
    {
        AddPaymentOrderLists();
        OpenFirm(type);
        AddPaymentOrderFirm();
        Other("UPDATE %1.LFirma SET BaUcet = '2000145399', KodBanky = '0800'");
        Other("UPDATE %1.LFirmaUc SET ZkrNazev = 'Ukazkova firma', CisloKlienta = '1234567890', IntervalOd = '001',"
              " IntervalDo = '999', PevnaCastKlice = '000000', CisloPobocky = '001', CestaProPP = ?",
              {dir.path()});
        Other("UPDATE %1.Lpz SET BaUcet = '1234567899', KodBanky = '0100', KonSym = '0308', SpecSym = '5'"
              " WHERE DokladS = 'f0002'");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirmaUct(), &dmL->taAdresy(), &dmL->taFirma(), &dmL->taPZ()})
            t->Refresh();
        dmG->Table("taFields").Refresh();
    }
    TfmLPrevPrik* OpenByKeys()
    {
        keys->Key(Qt::Key_R, Qt::ControlModifier);
        return dynamic_cast<TfmLPrevPrik*>(keys->WaitActive("TfmLPrevPrik"));
    }
    lib::TFTable& Prik() const { return dmL->taPrevPrik(); }
    lib::TFTable& PrikItems() const { return dmL->taPrevPrikP(); }
    static int Column(lib::TFDBGrid* grid, const QString& field)
    {
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c) && grid->ColumnField(c)->FieldName() == field)
                return c;
        return -1;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    TempDir dir;
};

TEST_F(PaymentOrdersWindow, TheMainRoadByKeys)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Příkazy k úhradě");
    EXPECT_EQ(w->NazevUctu, "A") << "the firm's own account, in a fresh ini";
    EXPECT_EQ(w->GetReportKey(), "PrevodniPrikazy");

    // Alt+B to the series, a new order: the account name suggested, the rules fill the account.
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    ASSERT_EQ(Tree(w).SelectedSeries(), "pp");
    keys->Focus("fedNazevUctu");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Prik().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Prik().FieldByName("Doklad").AsString(), "pp0001");
    keys->Focus("fedDatum");
    keys->Focus("fedNazevUctu");
    EXPECT_EQ(Prik().FieldByName("NazevUctu").AsString(), "A");
    EXPECT_EQ(Prik().FieldByName("BaUcet").AsString(), "2000145399");
    EXPECT_EQ(Prik().FieldByName("KodBanky").AsString(), "0800");
    keys->Focus("fedDatumSpl");
    keys->Type("15.3.2026");

    // Alt+P saves the order as its items are entered; a new item paying the
    // payable f0002: Yes to the question copies its account, symbols and amount.
    keys->Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(w->Tabs->Tab(), 1);
    EXPECT_EQ(Prik().State(), TDataSetState::dsBrowse);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(PrikItems().State(), TDataSetState::dsInsert);
    w->Tabs->FDBGrid2->SetSelectedIndex(Column(w->Tabs->FDBGrid2, "DokladS"));
    boxes.Expect(ui::IDYES, "Přepsat hodnoty");
    PrikItems().FieldByName("DokladS").SetAsString("f0002");
    keys->Key(Qt::Key_F9);
    for (const auto& l : dialogs.Lists())
        ADD_FAILURE() << (l.errors + l.warnings).join("; ").toStdString();
    ASSERT_EQ(PrikItems().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(PrikItems().FieldByName("BaUcet").AsString(), "1234567899");
    EXPECT_EQ(PrikItems().FieldByName("VarSym").AsString(), "222");
    EXPECT_EQ(PrikItems().FieldByName("Castka").AsFloat(), 1000);
    // The order shows its sums.
    keys->Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Prik().FieldByName("Celkem").AsFloat(), 1000);
    EXPECT_EQ(Prik().FieldByName("PocetPolozek").AsInteger(), 1);

    // "&Export" from the functions menu: the save dialog proposes the name,
    // without its own overwrite question.
    const QString file = dir.file("14030001.KPC");
    dialogs.Expect(file);
    ASSERT_TRUE(w->Commands->RunItem(w->miExport));
    ASSERT_EQ(dialogs.OfferedFiles().size(), 1u);
    EXPECT_EQ(dialogs.OfferedFiles()[0].name, file);
    EXPECT_FALSE(dialogs.OfferedFiles()[0].confirmOverwrite);
    EXPECT_EQ(Read(file), "UHL1140326Ukazkova firma      1234567890001999000000      \r\n"
                          "1 1501 001001 0800\r\n"
                          "2 0000002000145399 100000 150326\r\n"
                          "0000001234567899 100000 222 01000308 5\r\n"
                          "3 +\r\n"
                          "5 +\r\n");
    // Again, and No keeps the file.
    QFile::resize(file, 10);
    dialogs.Expect(file);
    boxes.Expect(ui::IDNO, "již existuje, přepsat?");
    ASSERT_TRUE(w->Commands->RunItem(w->miExport));
    EXPECT_EQ(Read(file).size(), 10);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();

    // Closed and opened again: the account name is remembered.
    CloseWindows();
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->NazevUctu, "A");
}

// The account name remembered in the ini is taken as it stands, an empty one
// too; only an ini without it suggests the firm's own account.
TEST_F(PaymentOrdersWindow, TheRememberedAccountNameIsTakenAsStored)
{
    Firm("J");
    const QString section = shell::GetFormKey(QStringLiteral("fmLPrevPrik"));
    struct TCase {
        const char* name;
        std::optional<QString> stored;
        QString shown;
    };
    const TCase cases[] = {
        {"none stored: the firm's own account", std::nullopt, QStringLiteral("A")},
        {"another account stored", QStringLiteral("B"), QStringLiteral("B")},
        {"an empty name stored", QString(), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ini::TIniFile ini(data::UserIniFile());
            ini.DeleteKey(section, QStringLiteral("NazevUctu"));
            if (c.stored)
                ini.WriteString(section, QStringLiteral("NazevUctu"), *c.stored);
            ASSERT_TRUE(ini.UpdateFile());
        }
        TfmLPrevPrik* w = OpenByKeys();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->NazevUctu, c.shown);
        CloseWindows();
    }
}

TEST_F(PaymentOrdersWindow, TheReportGroupFollowsTheFirmAndATemplateNeedsASeries)
{
    Firm("J");
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1));
    Prik().Insert();
    Prik().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
    Prik().FieldByName("NazevUctu").SetAsString("A");
    Prik().Post();
    PrikItems().Insert();
    PrikItems().FieldByName("Firma").SetAsString("00001");
    PrikItems().FieldByName("Castka").SetAsFloat(70);
    PrikItems().Post();
    const QString text = w->GetRecordText();
    ASSERT_TRUE(Tree(w).SelectRoot());
    boxes.Expect(ui::IDOK, "Nový příkaz podle vzoru lze uložit pouze do konkrétní řady dokladů. Vyberte řadu v obsahu (Alt+B).");
    w->InsertFromText(text);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    ASSERT_TRUE(Tree(w).Select(1));
    {
        lib::TClockOverride clock(QDate(2026, 4, 2));
        w->InsertFromText(text);
    }
    EXPECT_EQ(Prik().FieldByName("Doklad").AsString(), "pp0002");
    EXPECT_EQ(Prik().FieldByName("DatumSpl").AsDate(), QDate(2026, 4, 2));
    EXPECT_EQ(Prik().FieldByName("Celkem").AsFloat(), 70);
    EXPECT_EQ(PrikItems().RecordCount(), 1);
    // The tab change saves nothing.
    PrikItems().Edit();
    PrikItems().FieldByName("Castka").SetAsFloat(71);
    ASSERT_TRUE(w->Tabs->ShowTab(0));
    EXPECT_EQ(PrikItems().State(), TDataSetState::dsEdit);
    PrikItems().Cancel();
    struct Case {
        const char* type;
        const char* key;
    };
    for (const Case& c : {Case{"H", "PrikazyKUhrade"}, Case{"P", ""}}) {
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {QString::fromLatin1(c.type)});
        dmL->taFirma().Refresh();
        EXPECT_EQ(w->GetReportKey(), c.key) << c.type;
    }
}

// --- the items' grid, built when first shown -------------------------------------------------

class PaymentOrderItemsGrid : public PaymentOrdersWindow {
protected:
    // The firm with two orders of two items each, every field of theirs in
    // the dictionary; the window's settings and views as none were stored.
    void Orders()
    {
        Firm("J");
        PrikItems().Open();
        TMainWindowHarness::Dictionary(*session, *dmG, {&Prik(), &PrikItems()});
        TfmLPrevPrik* w = OpenByKeys();
        ASSERT_TRUE(w);
        ASSERT_TRUE(Tree(w).Select(1));
        for (int order = 0; order < 2; ++order) {
            Prik().Insert();
            Prik().FieldByName("Datum").SetValue(QDate(2026, 3, 10 + order));
            Prik().FieldByName("NazevUctu").SetAsString("A");
            Prik().Post();
            for (int item = 0; item < 2; ++item) {
                PrikItems().Insert();
                PrikItems().FieldByName("Firma").SetAsString("00001");
                PrikItems().FieldByName("Castka").SetAsFloat(10 * order + item + 1);
                PrikItems().FieldByName("VarSym").SetAsString(QString::number(100 + 10 * order + item));
                PrikItems().Post();
            }
        }
        PrikItems().First();
        PrikItems().Next();
        CloseWindows();
        for (lib::TFTable* t : {&shell::views::PohlSloupce(), &shell::views::PohlData(), &shell::views::Pohledy()}) {
            session->ExecSQL(QStringLiteral("DELETE FROM ") + t->QualifiedName());
            t->Refresh();
        }
        QFile::remove(data::UserIniFile());
    }
    // The window as the program opens it, or made with its items' grid built
    // before its creation, as every grid was before.
    TfmLPrevPrik* Open(bool gridFirst)
    {
        return gridFirst ? MadeWithEveryPart(new TfmLPrevPrik()) : OpenByKeys();
    }
    lib::TFDBGrid* Items(TfmLPrevPrik* w) { return w->findChild<lib::TFDBGrid*>(QStringLiteral("FDBGrid2")); }
    // What the items' grid shows and does.
    static QStringList Looks(lib::TFDBGrid& g)
    {
        QStringList looks;
        for (int c = 0; c < g.ColumnCount(); ++c) {
            const lib::TColumn& col = g.Columns()[size_t(c)];
            looks << QStringLiteral("%1 title=%2 width=%3 shown=%4 ro=%5 font=%6 colour=%7")
                         .arg(col.FieldName, g.model()->headerData(c, Qt::Horizontal).toString())
                         .arg(g.columnWidth(c))
                         .arg(col.Visible && !g.isColumnHidden(c))
                         .arg(col.ReadOnly)
                         .arg(col.FontColor.isValid() ? col.FontColor.name() : QStringLiteral("-"))
                         .arg(col.Color.isValid() ? col.Color.name() : QStringLiteral("-"));
        }
        looks << QStringLiteral("base=%1 titles=%2 mode=%3 menu=%4 info=%5 cells=%6 suggests=%7 source=%8")
                     .arg(g.palette().color(QPalette::Base).name())
                     .arg(g.MultiLineHeader())
                     .arg(int(g.InterfaceMode()))
                     .arg(int(g.contextMenuPolicy()))
                     .arg(g.FieldsInfo() ? g.FieldsInfo()->objectName() : QString())
                     .arg(bool(g.OnCalcCellColor))
                     .arg(bool(g.OnDefaultValue))
                     .arg(g.DataSource() ? g.DataSource()->DataSet()->Name : QString());
        looks << QStringLiteral("rows=%1 current=%2,%3 text=%4")
                     .arg(g.model()->rowCount())
                     .arg(g.currentIndex().row())
                     .arg(g.currentIndex().column())
                     .arg(g.model()->index(1, 0).data().toString());
        return looks;
    }
    struct TFileState {
        QByteArray bytes;
        QDateTime modified;
        bool operator==(const TFileState&) const = default;
    };
    static TFileState IniState()
    {
        QFile f(data::UserIniFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return {f.readAll(), QFileInfo(data::UserIniFile()).fileTime(QFileDevice::FileModificationTime)};
    }
};

// The open makes no items' grid; the items' tab builds it once, shown,
// focused and bound to the items.
TEST_F(PaymentOrderItemsGrid, TheOpenBuildsNoItemsGridAndTheItemsTabBuildsItOnce)
{
    Orders();
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_FALSE(Items(w));
    EXPECT_FALSE(w->Tabs->FDBGrid2);
    keys->Key(Qt::Key_P, Qt::AltModifier);
    lib::TFDBGrid* grid = Items(w);
    ASSERT_TRUE(grid);
    EXPECT_EQ(w->Tabs->FDBGrid2, grid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(w->FDBGrid1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->model()->rowCount(), 2) << "the order's items";
    keys->Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(grid->isVisible());
    keys->Key(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(w->findChildren<lib::TFDBGrid*>(QStringLiteral("FDBGrid2")).size(), 1);
    EXPECT_EQ(Items(w), grid);
    EXPECT_TRUE(grid->isVisible());
}

// Built when first shown, the items' grid is the grid built with the window:
// the same columns, titles, widths, colours, title rows, menus, suggestions
// and current item, with the window's settings and views as stored.
TEST_F(PaymentOrderItemsGrid, BuiltWhenShownItIsTheGridBuiltWithTheWindow)
{
    Orders();
    struct TCase {
        const char* name;
        std::function<void()> stored;
        // What the open window is given before its items are shown.
        std::function<void(TfmLPrevPrik&)> given = [](TfmLPrevPrik&) {};
    };
    const TCase cases[] = {
        {"nothing stored", [] {}},
        {"a widened and a hidden column in the stored view",
         [this] {
             TfmLPrevPrik* w = Open(true);
             lib::TFDBGrid* g = Items(w);
             g->horizontalHeader()->resizeSection(1, g->columnWidth(1) + 37);
             TKeyDriver::Settle();
             w->Tabs->ShowTab(0);
             CloseWindows();
             session->ExecSQL(QStringLiteral("UPDATE %1 SET Visible = 0 WHERE Field = 'VarSym'")
                                  .arg(shell::views::PohlSloupce().QualifiedName()));
             shell::views::PohlSloupce().Refresh();
         }},
        {"single title rows stored, the window's colours changed",
         [this] {
             TfmLPrevPrik* w = Open(false);
             const QString section = w->GetIniSection();
             CloseWindows();
             ini::TIniFile ini(data::UserIniFile());
             ini.WriteBool(section, QStringLiteral("FDBGrid2MLH"), false);
             ini.UpdateFile();
         },
         [](TfmLPrevPrik& w) {
             w.SetGridColor(lib::clCream);
             w.SetCalcColor(lib::clMaroon);
             w.SetLkpColor(lib::clGreen);
             w.SetInterfaceMode(shell::imOld);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.stored();
        // The settings as a close leaves them, for both to start from.
        OpenByKeys();
        CloseWindows();
        QStringList looks[2];
        for (bool gridFirst : {true, false}) {
            TfmLPrevPrik* w = Open(gridFirst);
            ASSERT_TRUE(w);
            EXPECT_EQ(Items(w) != nullptr, gridFirst);
            ASSERT_TRUE(Tree(w).Select(1));
            // (The colours may be the program's for every window: the next
            // opening starts from them as they were.)
            const lib::TColor grid = w->GridColor, calc = w->CalcColor, lkp = w->LkpColor;
            const int mode = w->InterfaceMode;
            c.given(*w);
            keys->Key(Qt::Key_P, Qt::AltModifier);
            ASSERT_TRUE(Items(w));
            looks[gridFirst] = Looks(*Items(w));
            w->SetGridColor(grid);
            w->SetCalcColor(calc);
            w->SetLkpColor(lkp);
            w->SetInterfaceMode(mode);
            keys->Key(Qt::Key_S, Qt::AltModifier);
            CloseWindows();
        }
        EXPECT_EQ(looks[false].join('\n').toStdString(), looks[true].join('\n').toStdString());
    }
}

// Every road that asks for the items' grid builds it with the columns the
// stored view gives it: the items' tab, a field of an item brought to the
// user, the views (applied, edited, searched in), the firm's change and a
// window whose last focus was in the items.
TEST_F(PaymentOrderItemsGrid, EveryRoadThatAsksForTheItemsGridBuildsIt)
{
    Orders();
    {
        TfmLPrevPrik* w = Open(true);
        lib::TFDBGrid* g = Items(w);
        g->horizontalHeader()->resizeSection(2, g->columnWidth(2) + 21);
        TKeyDriver::Settle();
        CloseWindows();
    }
    QStringList stored;
    {
        TfmLPrevPrik* w = Open(true);
        stored = Looks(*Items(w));
        CloseWindows();
    }
    struct TRoad {
        const char* name;
        std::function<void(TfmLPrevPrik&)> take;
    };
    const TRoad roads[] = {
        {"the items' tab", [](TfmLPrevPrik& w) { w.Tabs->ShowTab(1); }},
        {"an item's field focused", [this](TfmLPrevPrik& w) { w.FocusGridColumn(&PrikItems().FieldByName("VarSym")); }},
        {"the views' columns of the items",
         [this](TfmLPrevPrik& w) { w.ViewWindow()->Grid(&dmL->DataSource(QStringLiteral("PrevPrikP"))); }},
        {"the firm changed", [](TfmLPrevPrik& w) { w.FirmChanged(); }},
    };
    for (const TRoad& r : roads) {
        SCOPED_TRACE(r.name);
        TfmLPrevPrik* w = OpenByKeys();
        ASSERT_TRUE(w);
        ASSERT_FALSE(Items(w));
        r.take(*w);
        TKeyDriver::Settle();
        ASSERT_TRUE(Items(w));
        w->Tabs->ShowTab(1);
        TKeyDriver::Settle();
        QStringList looks = Looks(*Items(w));
        // (The focus and the current column are the road's own.)
        looks.removeLast();
        QStringList expected = stored;
        expected.removeLast();
        EXPECT_EQ(looks.join('\n').toStdString(), expected.join('\n').toStdString());
        w->Tabs->ShowTab(0);
        CloseWindows();
    }
    // Closed with the focus in the items, the window opens with it there.
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    w->Tabs->ShowTab(1);
    TKeyDriver::Settle();
    ASSERT_EQ(QApplication::focusWidget(), Items(w));
    CloseWindows();
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_TRUE(Items(w)) << "the grid last focused";
    CloseWindows();
}

// A column of the items widened by hand stays as wide through closes that
// never showed the items: one that changed nothing writes nothing, one that
// stores the view stores the items' columns as they were.
TEST_F(PaymentOrderItemsGrid, AWidenedItemsColumnSurvivesClosesThatNeverShowedTheItems)
{
    Orders();
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    keys->Key(Qt::Key_P, Qt::AltModifier);
    const int widened = Items(w)->columnWidth(1) + 37;
    Items(w)->horizontalHeader()->resizeSection(1, widened);
    keys->Key(Qt::Key_S, Qt::AltModifier);
    TKeyDriver::Settle();
    CloseWindows();
    const TFileState before = IniState();
    ASSERT_FALSE(before.bytes.isEmpty());

    QThread::msleep(20); // a file written now would show another time
    w = OpenByKeys();
    ASSERT_TRUE(w);
    const int captures = shell::TFormPohled::Captures();
    CloseWindows();
    EXPECT_TRUE(IniState() == before) << "nothing changed: the settings file is not written";
    EXPECT_EQ(shell::TFormPohled::Captures(), captures) << "nothing changed: no view is captured";

    // The list's column widened: the close stores the view, the items' too.
    w = OpenByKeys();
    ASSERT_TRUE(w);
    w->FDBGrid1->horizontalHeader()->resizeSection(1, w->FDBGrid1->columnWidth(1) + 11);
    TKeyDriver::Settle();
    CloseWindows();
    EXPECT_GT(shell::TFormPohled::Captures(), captures);
    w = OpenByKeys();
    ASSERT_TRUE(w);
    keys->Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(Items(w));
    EXPECT_EQ(Items(w)->columnWidth(1), widened);
    CloseWindows();
}

} // namespace
} // namespace orbela::test
