// The transcript of a list ("Opis", and F6 "Základní sestava" where the window
// has no basic report of its own) started in every agenda window while its
// list's record is being edited: by its keys and by its menu items, with a
// refused value typed into a list cell, a valid one, or none. The program goes
// on, the window stays open, and the record is saved and printed, or left in
// edit with the refusal's message shown once.

#include "FirmSettingsFixture.h"

#include "agendas/ui/SeriesTree.h"
#include "data/paths/Paths.h"
#include "lib/table/ui/FDBGrid.h"
#include "office/ui/OfficeForms.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/ReportDesignerDialogCore.h"
#include "platform/report/RpPreparedReport.h"
#include "platform/ui/MessageService.h"
#include "reports/defs/InstallReportsCore.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/ui/GridTranscript.h"
#include "shell/forms/Openers.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/TfmAbsMdiData.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <memory>

namespace orbela::test {
namespace {

// The preview and the designer: they run the template over the list's
// records (as the preview does, moving through them with the window's
// controls quiet) and note that they were asked.
class TNotedDesigner : public report::TReportDesignerDialogCore {
public:
    int Calls = 0;
    int Pages = 0;
    bool Preview(const QString& path, bool) override { return Ran(path); }
    bool Print(const QString& path) override { return Ran(path); }
    bool Design(const QString& path) override { return Ran(path); }

private:
    bool Ran(const QString& path)
    {
        ++Calls;
        const std::shared_ptr<report::TRpPreparedReport> run = Run(path);
        Pages = run ? run->PageCount() : 0;
        return run != nullptr;
    }
};

struct TWindowCase {
    const char* window;
    bool (*open)();
    const char* record = "";       // "Field=value": the record edited ("": the first)
    const char* checkRefusal = ""; // the window's check refusing the sample record ("": it saves)
};
// Every agenda window the program's menus and map open.
const TWindowCase kWindows[] = {
    {"Vystavené faktury", shell::OpenLVydaneDokl, "DokladS=vs0001"},
    {"Přijaté faktury", shell::OpenLPrijateDokl, "DokladS=f0001"},
    {"Pokladna", shell::OpenLPokladna},
    {"Banka", shell::OpenLBanka},
    {"Převodní příkazy", shell::OpenLPrevPrik},
    {"Pohledávky a závazky", shell::OpenLPZ, "DokladS=pz0001", "nevyplněná tabulka DPH"},
    {"Interní doklady", shell::OpenLIntDokl},
    {"Adresář", shell::OpenLAdresy},
    {"Ceník", shell::OpenLCenik},
    {"Cenotvorba", shell::OpenLCeny},
    {"Druhy", shell::OpenLDruhy},
    {"Dokladové řady", shell::OpenLDoklRady, "Rada=p"},
    {"Měny", shell::OpenLMeny},
    {"Typy DPH", shell::OpenLSDph, "", "Chybná hodnota typu zdanitelného plnění"},
    {"Střediska", shell::OpenLStred},
    {"Výkony", shell::OpenLVykony},
    {"Zakázky", shell::OpenLZakazky},
    {"Účtový rozvrh", shell::OpenLRozvrh},
    {"Sloupce", shell::OpenLSloupce},
    {"Účty firmy", shell::OpenLFirmaUct},
    {"Deník", shell::OpenCDenik, "", "Chybná řada dokladů"},
    {"Uzávěrkové operace", shell::OpenCUzavOp},
    {"Kalendář", shell::OpenGKalendar},
    {"Obce", shell::OpenGObce},
    {"Banky", shell::OpenGBanky},
    {"Právní formy", shell::OpenGPravFrm},
    {"Finanční úřady", shell::OpenGFinUrad},
    {"Texty", shell::OpenGTexty},
    {"Algoritmy", shell::OpenLAlgoritmy},
    {"Třídy", shell::OpenLTridy},
    {"Kniha jízd", shell::OpenKJizdy},
    {"Vozidla", shell::OpenKAuta},
    {"Cesty", shell::OpenKCesty},
    {"Typy spotřeb", shell::OpenKTypySpotreb},
    {"Spotřeby", shell::OpenKSpotreby},
};

enum class TTyped { Nothing, Refused, Valid };
enum class TRoad { OpisKey, F6Key, OpisMenu, ZakladniMenu };

class TranscriptInEdit : public FirmSettingsFixture {
protected:
    void SetUp() override
    {
        FirmSettingsFixture::SetUp();
        office::RegisterOfficeForms();
        reports::InstallReportsCore();
        auto noted = std::make_unique<TNotedDesigner>();
        designer = noted.get();
        reports::SetReportDesignerDialog(std::move(noted));
        auto& s = shell::DataWindowServices();
        s.HasDefaultReport = [](const QString&) { return false; };
        s.PrintGridTranscript = reports::PrintGridTranscript;
    }
    void TearDown() override
    {
        shell::DataWindowServices() = {};
        reports::SetReportDesignerDialog(nullptr);
        designer = nullptr;
        FirmSettingsFixture::TearDown();
    }
    // Records the lists' rules take as they stand: a receipt of the cash book
    // (with its journal row), a bank statement, the fixture's received
    // invoices, an issued invoice, a receivable, a partner and a stock item.
    void Books()
    {
        AddVatRates();
        Firm(QStringLiteral("J"));
        QDir().mkpath(data::ProcessWorkDir());
        Other("UPDATE %1.LFirma SET PlatDPH = 1, BaUcet = '19-2000145399', KodBanky = '0800'");
        Other("UPDATE %1.Ldruhy SET TypDPH = 'TU'");
        Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni) VALUES ('TU', 'Tuzemsko', 'A')");
        Other("UPDATE %1.Lpz SET TypDPH = 'TU', DatumDPH = Datum, Agenda = 'PF', BaUcet = '1234567899', KodBanky = '0100'");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
              " VALUES ('vs', 'Vystavené', 'VF', '0002', 'CZK', 0, 0, 0, 'F'), ('pz', 'Pohledávky', 'PZ', '0002', 'CZK',"
              " 0, 0, 0, '')");
        for (const char* rada : {"vs", "pz"})
            Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda, Datum, DatumDPH, DatumSpl, Druh,"
                  " SmerPlatby, Mena, Firma, FirmaNazev, TypDPH, Celkem, CelkemVlastni, Uhrazeno, UhrazVlastni,"
                  " PocetPolozek, ZpusobUctovani, BaUcet, KodBanky)"
                  " VALUES (?1, '0001', ?1 || '0001', ?2, '2026-03-02', ?3, '2026-03-16', 'TR', 'P', 'CZK',"
                  " '00001', 'Beta', ?4, 0, 0, 0, 0, 0, 'A', '1234567899', '0100')",
                  {QString::fromLatin1(rada), QString::fromLatin1(rada) == "vs" ? "VF" : "PZ",
                   QString::fromLatin1(rada) == "vs" ? "2026-03-02" : "", QString::fromLatin1(rada) == "vs" ? "TU" : ""});
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto) VALUES ('00001', 'Beta', 'Brno')");
        Other("INSERT INTO %1.LCenik(Sklad, PolozkaSkladu, Nazev, Jednotka, ProdejniCena)"
              " VALUES ('00000', 'TUZKA', 'Tužka', 'ks', 250)");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirma(), &dmL->taDruhy(), &dmL->taSDph(), &dmL->taPZ(),
                                &dmL->taAdresy(), &dmL->taCenik()})
            t->Refresh();
        Add(QStringLiteral("p0001"), QStringLiteral("TR"), 100);
        NewStatement(QStringLiteral("b0001"));
        // A vehicle and its trip of the log book.
        lib::TFTable& auta = dmK->TableByName("taAuta");
        lib::TFTable& jizdy = dmK->TableByName("taJizdy");
        auta.ConfirmUsrPost = jizdy.ConfirmUsrPost = false;
        auta.Insert();
        auta.FieldByName("Vozidlo").SetAsString(QStringLiteral("V1"));
        auta.FieldByName("Nazev").SetAsString(QStringLiteral("Auto V1"));
        auta.FieldByName("PocStavKm").SetAsInteger(1000);
        auta.Post();
        jizdy.Insert();
        jizdy.FieldByName("Vozidlo").SetAsString(QStringLiteral("V1"));
        jizdy.FieldByName("Datum").SetValue(QDate(2026, 3, 2));
        jizdy.FieldByName("Vzdalenost").SetAsInteger(120);
        jizdy.FieldByName("PocStavTachometru").SetAsInteger(1000);
        jizdy.FieldByName("KonStavTachometru").SetAsInteger(1120);
        jizdy.Post();
    }

    // The window of the opener, active, showing all its records.
    shell::TfmAbsDb* OpenList(bool (*open)())
    {
        open();
        TKeyDriver::Settle();
        shell::TfmAbsDb* w = keys->Active();
        if (w)
            if (agendas::TSeriesTree* tree = agendas::TSeriesTree::Of(w))
                tree->SelectRoot();
        TKeyDriver::Settle();
        return w;
    }
    static db::TDataSet* DataSetOf(shell::TfmAbsDb& w)
    {
        db::TDataSource* s = w.FDBGrid1->DataSource();
        return s ? s->DataSet() : nullptr;
    }
    // The list's first cell that takes typing: a date's where the list has one,
    // else a text's; -1 when none does.
    static int EditableColumn(shell::TfmAbsDb& w)
    {
        lib::TFDBGrid& grid = *w.FDBGrid1;
        const int row = std::max(0, grid.currentIndex().row());
        int found = -1;
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            const db::TField* f = grid.ColumnField(i);
            const QModelIndex index = grid.model()->index(row, grid.DataToRawColumn(i));
            if (!f || grid.isColumnHidden(grid.DataToRawColumn(i)) || !(grid.model()->flags(index) & Qt::ItemIsEditable))
                continue;
            if (f->DataType() == db::TFieldType::ftDate)
                return i;
            // A text no key or rule requires (the first column is the key).
            if (found < 0 && i > 0 && f->DataType() == db::TFieldType::ftString && !f->Required)
                found = i;
        }
        return found;
    }
    void Run(shell::TfmAbsDb& w, TRoad road)
    {
        switch (road) {
        case TRoad::OpisKey:
            keys->Key(Qt::Key_F6, Qt::AltModifier | Qt::ShiftModifier);
            break;
        case TRoad::F6Key:
            keys->Key(Qt::Key_F6);
            break;
        case TRoad::OpisMenu:
            w.Commands->miOpis->trigger();
            break;
        case TRoad::ZakladniMenu:
            w.Commands->miZakladniSestava->trigger();
            break;
        }
        TKeyDriver::Settle();
    }

    TNotedDesigner* designer = nullptr;
};

TEST_F(TranscriptInEdit, EveryAgendaWindowLivesThroughItsTranscriptWithItsListRecordInEdit)
{
    Books();
    const struct {
        const char* name;
        TRoad road;
    } roads[] = {
        {"Alt+Shift+F6", TRoad::OpisKey},
        {"F6", TRoad::F6Key},
        {"menu Opis", TRoad::OpisMenu},
        {"menu Základní sestava", TRoad::ZakladniMenu},
    };
    const struct {
        const char* name;
        TTyped typed;
    } states[] = {{"nothing typed", TTyped::Nothing}, {"a refused value", TTyped::Refused}, {"a valid value", TTyped::Valid}};
    QStringList refusedIn;
    for (const TWindowCase& wc : kWindows) {
        SCOPED_TRACE(wc.window);
        QPointer<shell::TfmAbsDb> w = OpenList(wc.open);
        ASSERT_TRUE(w) << "the window did not open";
        db::TDataSet* ds = DataSetOf(*w);
        ASSERT_TRUE(ds && ds->Active());
        // Whether a save asks first is the user's option: here it does not.
        if (auto* table = dynamic_cast<lib::TFTable*>(ds))
            table->ConfirmUsrPost = false;
        if (const QStringList r = QString::fromUtf8(wc.record).split('='); r.size() == 2) {
            ASSERT_TRUE(ds->Locate(r[0], r[1]));
            TKeyDriver::Settle();
        }
        const bool hasRecord = !ds->IsEmpty();
        for (const auto& state : states) {
            SCOPED_TRACE(state.name);
            const int column = EditableColumn(*w);
            if (state.typed != TTyped::Nothing && (!hasRecord || column < 0))
                continue; // no record of the list to edit, or no cell that takes typing
            const bool isDate = column >= 0 && w->FDBGrid1->ColumnField(column)->DataType() == db::TFieldType::ftDate;
            if (state.typed == TTyped::Refused && !isDate)
                continue; // a text takes any letter
            for (const auto& road : roads) {
                SCOPED_TRACE(road.name);
                w->FDBGrid1->setFocus();
                if (column >= 0)
                    w->FDBGrid1->SetSelectedIndex(column);
                TKeyDriver::Settle();
                QString typed;
                if (state.typed == TTyped::Refused)
                    typed = QStringLiteral("b");
                else if (state.typed == TTyped::Valid)
                    // Another value on each road: the same one again changes nothing.
                    typed = isDate ? QStringLiteral("1%1.03.2026").arg(int(road.road)) : QStringLiteral("Z%1").arg(int(road.road));
                if (!typed.isEmpty()) {
                    keys->Type(typed);
                    ASSERT_TRUE(w->FDBGrid1->OpenEditor()) << "the typing opened no editor";
                }
                const size_t pending = boxes.Pending();
                if (state.typed == TTyped::Refused) {
                    boxes.Expect(ui::IDOK, QStringLiteral("'b' není platné datum"));
                    if (!refusedIn.contains(QString::fromUtf8(wc.window)))
                        refusedIn << QString::fromUtf8(wc.window);
                }
                designer->Calls = 0;
                const size_t boxFailures = boxes.Failures().size(), dialogFailures = dialogs.Failures().size();
                const size_t checks = dialogs.Lists().size();
                const bool checkRefuses = state.typed == TTyped::Valid && *wc.checkRefusal;
                const size_t checkPending = dialogs.Pending();
                if (checkRefuses)
                    dialogs.ExpectCheck(ui::IDOK, 0); // back to the record
                EXPECT_NO_THROW(Run(*w, road.road));
                if (checkRefuses) {
                    EXPECT_EQ(dialogs.Lists().size(), checks + 1) << "the check's message was not shown once";
                    if (dialogs.Lists().size() > checks) {
                        const QString errors = dialogs.Lists().back().errors.join('\n');
                        EXPECT_TRUE(errors.contains(QString::fromUtf8(wc.checkRefusal))) << errors.toStdString();
                    }
                }
                ASSERT_TRUE(w) << "the window was freed";
                EXPECT_TRUE(w->SubWindow() && w->SubWindow()->isVisible()) << "the window was closed";
                EXPECT_EQ(boxes.Pending(), pending) << "the refusal's message was not shown";
                EXPECT_EQ(boxes.Failures().mid(int(boxFailures)).join('\n').toStdString(), "");
                EXPECT_EQ(dialogs.Failures().mid(int(dialogFailures)).join('\n').toStdString(), "");
                EXPECT_EQ(dialogs.Pending(), checkPending) << "the check's message was not shown";
                if (state.typed == TTyped::Refused || checkRefuses) {
                    EXPECT_EQ(designer->Calls, 0) << "printed despite the refusal";
                    EXPECT_TRUE(ds->State() == db::TDataSetState::dsEdit) << "the record left its edit";
                } else {
                    EXPECT_EQ(designer->Calls, 1) << "not printed";
                    EXPECT_GE(designer->Pages, 1) << "the transcript made no page";
                    EXPECT_TRUE(ds->State() == db::TDataSetState::dsBrowse) << "the record was not saved";
                }
                // Back to the stored record for the next road.
                if (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert)
                    ds->Cancel();
                TKeyDriver::Settle();
            }
        }
        w->Free();
        TKeyDriver::Settle();
    }
    // The lists with a date cell and a record took the refused value.
    EXPECT_EQ(refusedIn.join(", "), "Vystavené faktury, Přijaté faktury, Pokladna, Banka, Pohledávky a závazky, Deník,"
                                    " Kniha jízd");
}

} // namespace
} // namespace orbela::test
