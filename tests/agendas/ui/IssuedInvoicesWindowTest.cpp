// The issued invoices window driven by keys on a single-entry firm: opened by
// Ctrl+K, an invoice without items whose typed VAT table gives the total
// rounded to the firm's order, the customer's and the recipient's pages, and
// the first saved item that makes both totals the items' own.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/TfmLVydaneDokl.h"
#include "data/global/TdmG.h"
#include "data/schema/FieldDictionary.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"
#include "support/EditRoom.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::kEditable;
using agendas::kReadOnly;
using agendas::TfmLVydaneDokl;
using db::TDataSetState;

class IssuedInvoicesWindow : public InvoiceWindowFixture {
protected:
    TfmLVydaneDokl* OpenByKeys()
    {
        keys->Key(Qt::Key_K, Qt::ControlModifier);
        return dynamic_cast<TfmLVydaneDokl*>(keys->WaitActive("TfmLVydaneDokl"));
    }
    // Replaces the text of the edit of the field and leaves it.
    void TypeInto(const QString& field, const QString& text, const QString& next)
    {
        keys->Focus("fed" + field);
        keys->SelectAll();
        keys->Type(text);
        keys->Focus("fed" + next);
    }
};

TEST_F(IssuedInvoicesWindow, WithoutItemsTheTypedVatTableGivesTheRoundedTotalAndTheFirstItemTakesIt)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    const qint64 version = SharedDataVersion();
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Vystavené faktury");
    EXPECT_EQ(w->GetReportKey(), "VydaneFaktury");
    EXPECT_EQ(SharedDataVersion(), version) << "opening writes nothing";
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "vs ... Vystavené"}));
    EXPECT_TRUE(w->findChild<QWidget*>("laStredisko")->isVisibleTo(w)) << "single-entry books name the centre";
    EXPECT_FALSE(w->findChild<QWidget*>("fedZpusobUctovani")->isVisibleTo(w));
    EXPECT_FALSE(w->paMena->isEnabled()) << "no foreign currencies";

    // A new invoice of the series: the firm's account and the due days.
    ASSERT_EQ(Tree(w).SelectedSeries(), "vs");
    keys->Focus("fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& h = w->Header();
    ASSERT_EQ(h.State(), TDataSetState::dsInsert);
    EXPECT_EQ(h.FieldByName("DokladS").AsString(), "vs0001");
    EXPECT_EQ(h.FieldByName("DatumSpl").AsDate(), QDate(2026, 3, 28));
    EXPECT_EQ(h.FieldByName("BaUcet").AsString(), "19-2000145399");
    EXPECT_EQ(State(*w, "Celkem"), kEditable);
    EXPECT_EQ(State(*w, "CelkemVlastni"), kEditable);
    EXPECT_EQ(State(*w, "Zalohy"), kReadOnly);

    // The VAT table typed: the total is its sum in whole crowns.
    keys->Focus("fedDruh");
    keys->Type("TR");
    TypeInto("DatumDPH", "1.3.2026", "ZaklDPHz");
    EXPECT_EQ(VatTableState(*w), kEditable);
    TypeInto("ZaklDPHz", "100,40", "DPHz");
    TypeInto("DPHz", "21,08", "BezDane");
    EXPECT_EQ(h.FieldByName("Celkem").AsFloat(), 121);
    EXPECT_EQ(h.FieldByName("CelkemVlastni").AsFloat(), 121);
    // A total typed by hand stays.
    TypeInto("Celkem", "122", "Text");
    EXPECT_EQ(h.FieldByName("Celkem").AsFloat(), 122);

    // The customer's and the recipient's pages: the focus leaves the page that hides.
    keys->Focus("fedFirmaNazev");
    w->TabSet2->setCurrentIndex(1);
    EXPECT_TRUE(w->paPrijemce->isVisibleTo(w));
    EXPECT_FALSE(w->paOdberatel->isVisibleTo(w));
    EXPECT_EQ(Focused(), "fedPrijemce");
    w->TabSet2->setCurrentIndex(0);
    EXPECT_EQ(Focused(), "fedFirma");
    keys->Type("00001");
    EXPECT_EQ(keys->Status(0), "Vše 0");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(h.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(keys->Status(0), "Vše 1") << "the saved invoice counted";
    EXPECT_EQ(Value("SELECT Celkem || ' ' || ZaklDPHz || ' ' || FirmaNazev FROM %1.Lpz WHERE DokladS = 'vs0001'")
                  .toString(),
              "122.0 100.4 Beta");

    // The first saved item: the totals are the recapitulation's, no longer typed.
    keys->Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(w->Tabs->Tab(), 1);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& p = w->Items();
    ASSERT_EQ(p.State(), TDataSetState::dsInsert);
    EXPECT_EQ(State(*w, "Celkem"), kEditable) << "until the item is saved";
    p.FieldByName("PolozkaSkladu").SetAsString("SROUB");
    EXPECT_EQ(p.FieldByName("ZkrDPH").AsString(), "Z") << "the price list's sales rate";
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(h.FieldByName("PocetPolozek").AsInteger(), 1);
    EXPECT_EQ(Value("SELECT PolozkaSkladu || ' ' || Text FROM %1.Lpzp").toString(), "SROUB Šroub");
    EXPECT_EQ(h.FieldByName("Celkem").AsFloat(), 12) << "10 and its 2.10 of VAT in whole crowns";
    EXPECT_EQ(State(*w, "Celkem"), kReadOnly);
    EXPECT_EQ(State(*w, "CelkemVlastni"), kReadOnly);
    EXPECT_EQ(VatTableState(*w), kReadOnly);

    // A double click on the list opens the items.
    keys->Key(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(w->Tabs->Tab(), 0);
    keys->DoubleClickCurrent(*w->FDBGrid1);
    EXPECT_EQ(w->Tabs->Tab(), 1);
    EXPECT_EQ(w->FDBGrid1->OpenEditor(), nullptr);
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// The three rows of the VAT table are headed by the marks of their rates at
// the VAT date, as it is typed; without a date they read "Sazba". The table's
// total stands on a row of its own, "Celkem", never in the zero rate's row.
TEST_F(IssuedInvoicesWindow, EachVatRowIsHeadedByTheMarkOfItsRateAtTheVatDate)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    keys->Focus("fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& h = w->Header();
    ASSERT_EQ(h.State(), TDataSetState::dsInsert);
    auto headings = [w] {
        QStringList captions;
        for (const char* row : {"ZaklDPHz", "ZaklDPHs", "BezDane", "CaCelkemTabDPH"}) {
            auto* edit = w->Edit(QLatin1String(row));
            lib::TFLabel* heading = nullptr;
            for (lib::TFLabel* l : w->findChildren<lib::TFLabel*>())
                if (edit && l->FocusControl() == edit)
                    heading = l;
            captions << (heading ? heading->Caption() : QStringLiteral("(none)"));
        }
        return captions;
    };
    TypeInto("DatumDPH", "1.3.2026", "ZaklDPHz");
    EXPECT_EQ(headings(), QStringList({"21%", "12%", "0%", "Celkem"}));
    keys->Focus("fedDatumDPH");
    keys->SelectAll();
    keys->Key(Qt::Key_Delete);
    keys->Focus("fedText");
    ASSERT_TRUE(h.FieldByName("DatumDPH").IsNull());
    EXPECT_EQ(headings(), QStringList({"Sazba", "Sazba", "Sazba", "Celkem"}));
    h.Cancel();
}

// Three items typed into the grid, each 1 x 33,33 less 5 %: each shows
// 31,66 and the invoice shows and stores their sum, 94,98.
TEST_F(IssuedInvoicesWindow, DiscountedItemsTypedInTheGridGiveTheSumOfWhatTheyShow)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    Other("UPDATE %1.LFirma SET ZaokCelkem = -2");
    dmL->taFirma().Refresh();
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    keys->Focus("fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& h = w->Header();
    ASSERT_EQ(h.State(), TDataSetState::dsInsert);
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Focus("fedFirma");
    keys->Type("00001");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(h.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();

    keys->Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(w->Tabs->Tab(), 1);
    lib::TFTable& p = w->Items();
    for (int i = 0; i < 3; ++i) {
        ItemColumn(*w, "Text");
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(p.State(), TDataSetState::dsInsert) << i << " " << dialogs.Report().toStdString();
        for (const auto& [field, text] : {std::pair{"Text", "Lak"}, {"JednCena", "33,33"}, {"ProcSlevy", "5"}}) {
            ItemColumn(*w, field);
            const QString typed = QString::fromUtf8(text);
            keys->Type(typed.left(1)); // the first key opens the cell's editor
            keys->Type(typed.mid(1));
        }
        keys->Key(Qt::Key_F9);
        ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    }
    QStringList shown;
    for (p.First(); !p.Eof(); p.Next())
        shown << p.FieldByName("Text").AsString() + "|" + p.FieldByName("CaCelkem").DisplayText();
    EXPECT_EQ(shown, QStringList({"Lak|31,66", "Lak|31,66", "Lak|31,66"}));
    EXPECT_EQ(w->Edit("Celkem")->text(), "94,98");
    EXPECT_EQ(Value("SELECT Celkem || ' ' || PocetPolozek FROM %1.Lpz WHERE DokladS = 'vs0001'").toString(), "94.98 3");
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// An invoice of 10 000,00 and its VAT in the main window of 1280 × 800: every
// amount and date of the header shows whole, and so does every caption (the
// bold "K úhradě" as well).
TEST_F(IssuedInvoicesWindow, AnInvoiceOfTenThousandShowsEveryAmountAndCaptionWhole)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    shell::fmMain->resize(1280, 800);
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Datum, DatumDPH, Druh, Firma, FirmaNazev, TypDPH,"
          " ZaklDPHz, DPHz, Celkem, CelkemVlastni, Uhrazeno, UhrazVlastni, PocetPolozek)"
          " VALUES ('vs', '0001', 'vs0001', '2026-03-14', '2026-03-14', 'TR', '00001', 'Beta', 'TU',"
          " 10000, 2100, 12100, 12100, 0, 0, 1)");
    Other("INSERT INTO %1.Lpzp(DoklSRada, DoklSCislo, Klic, Text, Mnozstvi, JednCena, ZkrDPH)"
          " VALUES ('vs', '0001', 1, 'Šroub', 1000, 10, 'Z')");
    dmL->taPZ().Refresh();
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    lib::TFTable& h = w->Header();
    ASSERT_TRUE(h.Locate("DokladS", "vs0001"));
    ASSERT_EQ(h.FieldByName("ZaklDPHz").DisplayText(), QStringLiteral("10\u00a0000,00")); // thousands grouped, as the option is on
    TKeyDriver::Settle();

    int amounts = 0;
    for (const lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>()) {
        const db::TField* f = e->Field();
        if (!f || !e->isVisibleTo(w) || f->IsNull() || db::WidestDisplayText(*f).isEmpty())
            continue;
        ++amounts;
        EXPECT_TRUE(ShowsWhole(*e, f->DisplayText()))
            << e->objectName().toStdString() << " \"" << f->DisplayText().toStdString() << "\" in " << e->width();
    }
    EXPECT_GE(amounts, 8); // the VAT table, the totals and the dates
    // A caption cut at its label's edge leaves ink in the label's first column.
    for (lib::TFLabel* l : w->findChildren<lib::TFLabel*>()) {
        if (!l->isVisibleTo(w) || l->Caption().isEmpty())
            continue;
        const QImage image = l->grab().toImage();
        const QRgb background = image.pixel(0, 0);
        bool ink = false;
        for (int y = 0; y < image.height(); ++y)
            ink = ink || image.pixel(0, y) != background;
        EXPECT_FALSE(ink) << l->objectName().toStdString() << " \"" << l->Caption().toStdString() << "\"";
    }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// An item's amounts show as the other amounts do: aligned right in the
// items' list, and the discount in per cent at two decimals beside the unit
// price.
TEST_F(IssuedInvoicesWindow, AnItemsPriceAndDiscountAlignRightWithTwoDecimals)
{
    Firm("J");
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Datum, Druh, Firma, PocetPolozek)"
          " VALUES ('vs', '0001', 'vs0001', '2026-03-14', 'TR', '00001', 1)");
    Other("INSERT INTO %1.Lpzp(DoklSRada, DoklSCislo, Klic, Text, Mnozstvi, JednCena, ProcSlevy, ZkrDPH)"
          " VALUES ('vs', '0001', 1, 'Šroub', 2, 10, 0, 'Z')");
    dmL->taPZ().Refresh();
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Header().Locate("DokladS", "vs0001"));
    TKeyDriver::Settle();
    const lib::TFDBGrid& grid = *w->Tabs->FDBGrid2;
    struct Case {
        const char* field;
        const char* shown;
    };
    for (const Case& c : {Case{"JednCena", "10,00"}, Case{"ProcSlevy", "0,00"}}) {
        int col = -1;
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Columns()[size_t(i)].FieldName == QLatin1String(c.field))
                col = i;
        ASSERT_GE(col, 0) << c.field;
        const db::TField* f = grid.ColumnField(col);
        ASSERT_TRUE(f) << c.field;
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.shown)) << c.field;
        const Qt::Alignment align = grid.Columns()[size_t(col)].Alignment ? grid.Columns()[size_t(col)].Alignment : f->Alignment;
        EXPECT_TRUE(align & Qt::AlignRight) << c.field;
    }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// The list opened at the first start: each column as wide as its title on
// one line, so the title row is one line high, also for the columns whose
// fields the window makes when its data opens.
TEST_F(IssuedInvoicesWindow, TheListsTitlesAreOneLineHighAtTheFirstOpening)
{
    Firm("J");
    // The dictionary's labels, the program's own.
    lib::TFTable& fields = dmG->Table("taFields");
    for (int i = 0; i < dmL->taPZ().FieldCount(); ++i) {
        const QString name = dmL->taPZ().Fields(i).FieldName();
        session->ExecSQL(QStringLiteral("UPDATE %1 SET DisplayLabel = ? WHERE \"Table\" = 'Lpz.DB' AND \"Field\" = ?")
                             .arg(ledger::StoredTableName(fields)),
                         {schema::FieldLabel(QStringLiteral("Lpz.DB"), name), name});
    }
    // A field the dictionary hides, as the delivered one hides some.
    session->ExecSQL(QStringLiteral("UPDATE %1 SET Visible = 0 WHERE \"Table\" = 'Lpz.DB' AND \"Field\" = 'Agenda'")
                         .arg(ledger::StoredTableName(fields)));
    fields.Refresh();
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    const lib::TFDBGrid& grid = *w->FDBGrid1;
    ASSERT_EQ(grid.ColumnField(0)->DisplayLabel(), QStringLiteral("Řada dokladu"));
    const QFontMetrics titles(grid.horizontalHeader()->font());
    // A width the window's view set is one the titles fit in too.
    int shown = 0;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        if (grid.isColumnHidden(i))
            continue;
        shown += grid.ColumnField(i) != nullptr;
        const int least = titles.horizontalAdvance(grid.ColumnTitle(i)) + 3;
        EXPECT_LE(least, grid.columnWidth(i)) << grid.ColumnTitle(i).toStdString();
        const int own = grid.Columns()[size_t(i)].Width;
        EXPECT_TRUE(own < 0 || own >= least) << grid.ColumnTitle(i).toStdString() << " " << own;
    }
    EXPECT_GT(shown, 20);
    EXPECT_LT(grid.TitleHeight(), 2 * titles.lineSpacing());
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

} // namespace
} // namespace orbela::test
