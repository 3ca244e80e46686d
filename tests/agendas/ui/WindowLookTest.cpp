// How the agenda windows look in a main window of 1280 × 800: the invoices'
// read-only amounts drawn as values in the normal text colour, and every
// window at its first size showing ten rows of its list and its detail and
// tree whole, with a split the user moved kept.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/SeriesTree.h"
#include "agendas/ui/TfmLPrijateDokl.h"
#include "agendas/ui/TfmLVydaneDokl.h"
#include "data/paths/Paths.h"
#include "lib/table/MarkedRows.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ScreenArea.h"
#include "shell/forms/Openers.h"
#include "shell/ui/TfmAbsDbNvg.h"

#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace orbela::test {
namespace {

struct TAgendaCase {
    const char* window;
    bool (*open)();
};
// Every agenda window of the ledger, by its opener.
const TAgendaCase kAgendaWindows[] = {
    {"Vystavené faktury", shell::OpenLVydaneDokl},
    {"Přijaté faktury", shell::OpenLPrijateDokl},
    {"Pokladna", shell::OpenLPokladna},
    {"Banka", shell::OpenLBanka},
    {"Převodní příkazy", shell::OpenLPrevPrik},
    {"Pohledávky a závazky", shell::OpenLPZ},
    {"Interní doklady", shell::OpenLIntDokl},
    {"Adresář", shell::OpenLAdresy},
    {"Ceník", shell::OpenLCenik},
    {"Cenotvorba", shell::OpenLCeny},
    {"Druhy", shell::OpenLDruhy},
    {"Dokladové řady", shell::OpenLDoklRady},
    {"Měny", shell::OpenLMeny},
    {"Typy DPH", shell::OpenLSDph},
    {"Střediska", shell::OpenLStred},
    {"Výkony", shell::OpenLVykony},
    {"Zakázky", shell::OpenLZakazky},
    {"Účtový rozvrh", shell::OpenLRozvrh},
    {"Sloupce", shell::OpenLSloupce},
    {"Účty firmy", shell::OpenLFirmaUct},
    {"Deník", shell::OpenCDenik},
    {"Uzávěrkové operace", shell::OpenCUzavOp},
    {"Kalendář", shell::OpenGKalendar},
    {"Obce", shell::OpenGObce},
    {"Banky", shell::OpenGBanky},
    {"Právní formy", shell::OpenGPravFrm},
    {"Finanční úřady", shell::OpenGFinUrad},
    {"Texty", shell::OpenGTexty},
    {"Algoritmy", shell::OpenLAlgoritmy},
    {"Třídy", shell::OpenLTridy},
};

class WindowLook : public InvoiceWindowFixture {
protected:
    // The window a menu command opened, active in the main window.
    shell::TfmAbsDb* Open(bool (*open)())
    {
        open();
        TKeyDriver::Settle();
        return keys->Active();
    }
    // The whole rows the list shows.
    static int ListRows(const lib::TFDBGrid& grid)
    {
        return grid.viewport()->height() / std::max(1, grid.verticalHeader()->defaultSectionSize());
    }
    // Ten rows of the list under the detail; where they do not fit beside the
    // whole form, the window is as high as the main window's area, its
    // detail keeps no more than its form and the list has the rest.
    static void ExpectListRows(shell::TfmAbsDb& w, int areaHeight)
    {
        const int rows = ListRows(*w.FDBGrid1);
        if (rows >= 10)
            return;
        EXPECT_GE(rows, 1);
        EXPECT_EQ(w.Frame()->height(), areaHeight) << rows << " rows";
        if (w.paTop->isVisible()) {
            EXPECT_LE(w.ScrollBox1->viewport()->height(), w.ScrollBox1->widget()->sizeHint().height()) << rows << " rows";
        }
    }
    // The first start in a firm of the kind (see the tests below).
    void FirstStart(const QString& kind);
    // The darkest colour painted inside the edit's frame: its text's.
    static QColor Ink(QWidget& edit)
    {
        const QImage image = edit.grab().toImage();
        QColor darkest(Qt::white);
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() < darkest.lightness())
                    darkest = c;
            }
        return darkest;
    }
};

// An issued and a received invoice of one item of 1 234 567,89 at 21 %: every
// amount the user cannot change (the VAT table the items give, its total,
// the totals, the advances and the amount to pay, one of them read-only by
// the field dictionary) is drawn in the window's text colour, not greyed as
// a disabled control.
TEST_F(WindowLook, EachReadOnlyAmountOfAnInvoiceIsDrawnInTheNormalTextColour)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    shell::fmMain->resize(1280, 800);
    session->ExecSQL(QStringLiteral("UPDATE %1 SET ReadOnly = 1 WHERE \"Table\" = 'Lpz.DB' AND Field = 'Zalohy'")
                         .arg(ledger::StoredTableName(dmG->Table("taFields"))));
    dmG->Table("taFields").Refresh();
    for (const char* rada : {"vs", "pf"}) {
        const QString series = QString::fromLatin1(rada);
        Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda, Datum, DatumDPH, Druh, Firma, FirmaNazev,"
              " TypDPH, ZaklDPHz, DPHz, Celkem, CelkemVlastni, Zalohy, Uhrazeno, UhrazVlastni, PocetPolozek)"
              " VALUES (?1, '0001', ?1 || '0001', ?2, '2026-03-14', '2026-03-14', 'TR', '00001', 'Beta', 'TU',"
              " 1234567.89, 259259.26, 1493827.15, 1493827.15, 0, 0, 0, 1)",
              {series, series == QLatin1String("vs") ? QStringLiteral("VF") : QStringLiteral("PF")});
        Other("INSERT INTO %1.Lpzp(DoklSRada, DoklSCislo, Klic, Text, Mnozstvi, JednCena, ZkrDPH)"
              " VALUES (?1, '0001', 1, 'Stroj', 1, 1234567.89, 'Z')",
              {series});
    }
    dmL->taPZ().Refresh();
    struct Case {
        const char* doklad;
        bool (*open)();
    };
    for (const Case& c : {Case{"vs0001", shell::OpenLVydaneDokl}, Case{"pf0001", shell::OpenLPrijateDokl}}) {
        SCOPED_TRACE(c.doklad);
        auto* w = dynamic_cast<agendas::TInvoiceWindow*>(Open(c.open));
        ASSERT_TRUE(w);
        w->Series->SelectRoot(); // the invoices of every series
        ASSERT_TRUE(w->Header().Locate("DokladS", QString::fromLatin1(c.doklad)));
        TKeyDriver::Settle();
        QStringList amounts;
        for (lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>()) {
            const db::TField* f = e->Field();
            if (!f || !e->isVisibleTo(w) || !e->isReadOnly() || f->DataType() != db::TFieldType::ftFloat
                || f->IsNull())
                continue;
            amounts << e->DataField();
            const QColor text = QApplication::palette(e).color(QPalette::Text);
            EXPECT_EQ(Ink(*e).name().toStdString(), text.name().toStdString())
                << e->DataField().toStdString() << " " << f->DisplayText().toStdString();
        }
        for (const char* shown : {"ZaklDPHz", "DPHz", "CaCelkemTabDPH", "CaSumZakladDPH", "Zalohy", "CaKUhradeCizi"})
            EXPECT_TRUE(amounts.contains(QLatin1String(shown))) << shown << " in " << amounts.join(' ').toStdString();
        w->Free();
        TKeyDriver::Settle();
    }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// Every agenda window opened at its first size in a main window of
// 1280 × 800 shows at least ten rows of its list under its detail, its
// detail's rows whole across and the names of its tree whole.
TEST_F(WindowLook, EveryAgendaWindowShowsTenRowsOfItsListAndItsDetailWholeAtItsFirstSize)
{
    Firm("J");
    // The series of a new firm, whose names the trees show.
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, TypDokladu) VALUES"
          " ('P', 'Pokladna', 'P', '0001', 'Kč', ''), ('PE', 'Pokladna v eurech', 'P', '0001', 'EUR', ''),"
          " ('B', 'Běžný účet', 'B', '0001', 'Kč', ''), ('PP', 'Příkazy k úhradě', 'PP', '0001', 'Kč', ''),"
          " ('PZ', 'Pohledávky a závazky', 'PZ', '0001', 'Kč', ''), ('ID', 'Interní doklady', 'ID', '0001', 'Kč', ''),"
          " ('PF', 'Přijaté faktury', 'PF', '0001', 'Kč', 'F'), ('VF', 'Vydané faktury', 'VF', '0001', 'Kč', 'F')");
    dmL->taDoklRady().Refresh();
    shell::fmMain->resize(1280, 800);
    TKeyDriver::Settle();
    for (const TAgendaCase& c : kAgendaWindows) {
        SCOPED_TRACE(c.window);
        shell::TfmAbsDb* w = Open(c.open);
        ASSERT_TRUE(w);
        ExpectListRows(*w, shell::fmMain->MdiArea()->viewport()->height());
        if (w->paTop->isVisible()) { // the least width that shows every row whole
            EXPECT_LE(w->ScrollBox1->widget()->minimumSizeHint().width(), w->ScrollBox1->viewport()->width());
            // Every caption whole, also one the firm's kind changed.
            for (lib::TFLabel* label : w->ScrollBox1->widget()->findChildren<lib::TFLabel*>())
                if (label->isVisibleTo(w)) {
                    EXPECT_GE(label->width(), label->MeasureText().width())
                        << label->objectName().toStdString() << " " << label->Caption().toStdString();
                }
        }
        // The tree's names whole beside the detail.
        if (auto* nvg = dynamic_cast<shell::TfmAbsDbNvg*>(w))
            for (QTreeWidgetItemIterator it(nvg->twNavig); *it; ++it) {
                const QTreeWidget& tree = *nvg->twNavig;
                // A name is drawn inside the item's text margins.
                const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
                EXPECT_LE(tree.visualItemRect(*it).left() + tree.fontMetrics().horizontalAdvance((*it)->text(0))
                              + 2 * margin,
                          tree.columnWidth(0))
                    << (*it)->text(0).toStdString();
            }
        w->Free();
        TKeyDriver::Settle();
    }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// The first start on a screen of 1280 × 800 and of 1024 × 768, from a fresh
// user ini: the main window takes the screen's available area, and every
// agenda window opens inside it showing its detail's form whole, without a
// scroll bar, and under it ten rows of its list where both fit (else the
// form whole first and the list the rest).
void WindowLook::FirstStart(const QString& kind)
{
    Firm(kind);
    for (const QRect& screen : {QRect(0, 0, 1280, 800), QRect(0, 0, 1024, 768)}) {
        SCOPED_TRACE(screen.width());
        ui::SetAvailableScreenArea(screen);
        QFile::remove(data::UserIniFile());
        shell::fmMain->ReadIni(ini::TIniFile(data::UserIniFile()));
        TKeyDriver::Settle();
        EXPECT_EQ(shell::fmMain->geometry(), screen);
        const QWidget* area = shell::fmMain->MdiArea()->viewport();
        for (const TAgendaCase& c : kAgendaWindows) {
            SCOPED_TRACE(c.window);
            shell::TfmAbsDb* w = Open(c.open);
            ASSERT_TRUE(w);
            const QRect frame = w->Frame()->geometry();
            EXPECT_TRUE(area->rect().contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            if (w->paTop->isVisible()) { // a list alone has no form
                EXPECT_FALSE(w->ScrollBox1->verticalScrollBar()->isVisible());
                EXPECT_FALSE(w->ScrollBox1->horizontalScrollBar()->isVisible());
                QWidget* form = w->ScrollBox1->widget();
                const QRect shown = w->ScrollBox1->viewport()->rect();
                for (QWidget* control : form->findChildren<QWidget*>())
                    if (control->isVisibleTo(form)
                        && (dynamic_cast<lib::IDataControl*>(control) || qobject_cast<lib::TFLabel*>(control))) {
                        const QRect r(control->mapTo(w->ScrollBox1->viewport(), QPoint(0, 0)), control->size());
                        EXPECT_TRUE(shown.contains(r)) << control->objectName().toStdString();
                    }
            }
            ExpectListRows(*w, area->height());
            // Every title of the list on its line whole, and a list alone
            // whole across.
            const lib::TFDBGrid& grid = *w->FDBGrid1;
            const QFontMetrics titles(grid.horizontalHeader()->font());
            for (int i = 0; i < grid.ColumnCount(); ++i)
                if (!grid.isColumnHidden(i)) {
                    EXPECT_LE(titles.horizontalAdvance(grid.ColumnTitle(i)) + 3, grid.columnWidth(i))
                        << grid.ColumnTitle(i).toStdString();
                }
            if (!w->paTop->isVisible()) {
                EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
            }
            // Columns that fit the area are shown whole across beside a form too.
            if (grid.horizontalHeader()->length() + frame.width() - grid.viewport()->width() <= area->width()) {
                EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
            }
            w->Free();
            TKeyDriver::Settle();
        }
    }
    ui::SetAvailableScreenArea(QRect());
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

TEST_F(WindowLook, AtTheFirstStartEveryAgendaWindowShowsItsFormWholeAndThenItsRows)
{
    FirstStart(QStringLiteral("J"));
}

TEST_F(WindowLook, AtTheFirstStartEveryWindowOfADoubleEntryFirmShowsItsFormWholeAndThenItsRows)
{
    FirstStart(QStringLiteral("P"));
}

// The cash book at its first size on a screen of 1280 × 800 and of
// 1024 × 768, from a fresh user ini: the name of the record's column and the
// names of the series in the tree are shown whole, a tree's name on as many
// lines as its width needs.
TEST_F(WindowLook, TheCashBooksColumnNameAndSeriesNamesAreWholeOnBothScreens)
{
    Firm("J");
    Other("INSERT INTO %1.LSloupce(Sloupec, Nazev, Typ, Obrat, PS, Rozpocet)"
          " SELECT '20', 'Průběžné položky', 'X', 0, 0, 0"
          " WHERE NOT EXISTS (SELECT 1 FROM %1.LSloupce WHERE Sloupec = '20')");
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, TypDokladu) VALUES"
          " ('PE', 'Pokladna v eurech', 'P', '0001', 'EUR', '')");
    dmL->taDoklRady().Refresh();
    dmL->taSloupce().Refresh();
    for (const QRect& screen : {QRect(0, 0, 1280, 800), QRect(0, 0, 1024, 768)}) {
        SCOPED_TRACE(screen.width());
        ui::SetAvailableScreenArea(screen);
        QFile::remove(data::UserIniFile());
        shell::fmMain->ReadIni(ini::TIniFile(data::UserIniFile()));
        TKeyDriver::Settle();
        shell::TfmAbsDb* w = Open(shell::OpenLPokladna);
        ASSERT_TRUE(w);
        const auto* name = w->findChild<lib::TFDBEdit*>(QStringLiteral("fedCaNazevSloupce"));
        ASSERT_TRUE(name);
        // A receipt of the column of running items.
        Pokl().Append();
        Pokl().FieldByName("Sloupec").SetAsString(QStringLiteral("20"));
        TKeyDriver::Settle();
        ASSERT_EQ(name->text(), QStringLiteral("Průběžné položky"));
        // The line edit's text area: inside its frame, its text margins and
        // its margin of 2 on each side.
        const QMargins text = name->textMargins();
        const int frame = name->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, name);
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()),
                  name->contentsRect().width() - text.left() - text.right() - 2 * frame - 2 * 2)
            << name->width();
        auto* nvg = dynamic_cast<shell::TfmAbsDbNvg*>(w);
        ASSERT_TRUE(nvg);
        const QTreeWidget& tree = *nvg->twNavig;
        const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
        int names = 0;
        for (QTreeWidgetItemIterator it(nvg->twNavig); *it; ++it, ++names) {
            const QRect item = tree.visualItemRect(*it);
            const int room = tree.columnWidth(0) - item.left() - 2 * margin;
            const QRect need = tree.fontMetrics().boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, (*it)->text(0));
            EXPECT_LE(need.width(), room) << (*it)->text(0).toStdString();
            EXPECT_LE(need.height(), item.height()) << (*it)->text(0).toStdString();
        }
        EXPECT_GE(names, 3); // the whole book and its two series
        Pokl().Cancel();
        w->Free();
        TKeyDriver::Settle();
    }
    ui::SetAvailableScreenArea(QRect());
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// The split the user moves is the window's from then on: opened again, the
// window shows it, not its first one.
TEST_F(WindowLook, ASplitTheUserMovedIsKeptWhenTheWindowOpensAgain)
{
    Firm("J");
    shell::fmMain->resize(1280, 800);
    shell::TfmAbsDb* w = Open(shell::OpenLVydaneDokl);
    ASSERT_TRUE(w);
    const int first = w->DetailHeight();
    const QList<int> sizes = w->Splitter1->sizes();
    ASSERT_EQ(sizes.size(), 2);
    w->Splitter1->setSizes({sizes[0] + 60, sizes[1] - 60}); // the user drags the splitter down
    TKeyDriver::Settle();
    const int moved = w->DetailHeight();
    ASSERT_NE(moved, first);
    w->Close();
    TKeyDriver::Settle();
    w = Open(shell::OpenLVydaneDokl);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DetailHeight(), moved);
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// The cash book from a fresh user ini on a screen of 1024 × 768 and of
// 1920 × 1080: its form is whole when it first opens; closed and opened
// again without a move of the split, it shows the same split (the one stored
// is the one shown), and a split the user moved comes back as moved.
TEST_F(WindowLook, TheCashBookReopensWithTheSplitItWasLeftWith)
{
    Firm("J");
    for (const QRect& screen : {QRect(0, 0, 1024, 768), QRect(0, 0, 1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        ui::SetAvailableScreenArea(screen);
        QFile::remove(data::UserIniFile());
        shell::fmMain->ReadIni(ini::TIniFile(data::UserIniFile()));
        TKeyDriver::Settle();
        const auto formLack = [](shell::TfmAbsDb& w) {
            return w.ScrollBox1->widget()->sizeHint().height() - w.ScrollBox1->viewport()->height();
        };
        const auto reopen = [&](shell::TfmAbsDb*& w) {
            w->Close();
            TKeyDriver::Settle();
            w = Open(shell::OpenLPokladna);
            ASSERT_TRUE(w);
            TKeyDriver::Settle();
        };
        shell::TfmAbsDb* w = Open(shell::OpenLPokladna);
        ASSERT_TRUE(w);
        TKeyDriver::Settle();
        const int first = w->DetailHeight();
        EXPECT_LE(formLack(*w), 0) << "the form whole at its first opening";
        reopen(w);
        EXPECT_EQ(ini::TIniFile(data::UserIniFile()).ReadInteger("LPokladn", "SplA", -1), first);
        EXPECT_EQ(w->DetailHeight(), first);
        EXPECT_LE(formLack(*w), 0);
        reopen(w);
        EXPECT_EQ(w->DetailHeight(), first) << "a second time";

        const QList<int> sizes = w->Splitter1->sizes();
        w->Splitter1->setSizes({sizes[0] + 40, sizes[1] - 40}); // the user drags the splitter down
        TKeyDriver::Settle();
        const int moved = w->DetailHeight();
        ASSERT_NE(moved, first);
        reopen(w);
        EXPECT_EQ(ini::TIniFile(data::UserIniFile()).ReadInteger("LPokladn", "SplA", -1), moved);
        EXPECT_EQ(w->DetailHeight(), moved);
        w->Close();
        TKeyDriver::Settle();
    }
    ui::SetAvailableScreenArea(QRect());
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

} // namespace
} // namespace orbela::test
