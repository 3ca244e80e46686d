// The calculator dialog: what a typed expression shows and what OK gives, the
// expression history, the VAT breakdown with and without an open firm, and
// the calculator command of an agenda window.
#include "shell/ui/AgendaFixture.h"

#include "data/global/VatRates.h"

#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "platform/ini/IniFile.h"
#include "reports/ui/InstallReports.h"
#include "reports/ui/TfmKalkulacka.h"
#include "shell/menus/MainCommands.h"
#include "shell/startup/ProgramData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace orbela::test {
namespace {

using reports::TfmKalkulacka;

// Drives the modal calculator dialog with key presses and mouse clicks and checks what it shows,
// returns and keeps in the user's ini file. Each test queues a handler with modal.Expect before
// the call that opens the dialog, since that call returns only after the dialog has closed; what
// the handler captures is checked afterwards. OpenFirm supplies the firm and the rates for the VAT
// tests, and the tests that skip it see the plain calculator. The open firm and the command hooks
// are global, so TearDown resets them before the next test.
class Calculator : public AgendaFixture {
protected:
    void TearDown() override
    {
        shell::SetFirma(QString());
        shell::MainCommandHooks() = {};
        // Both modules were created on the fixture's session, so they go before the base class
        // tears down; in tests without a firm the pointers are empty and nothing happens.
        firmModule.reset();
        firmSystem.reset();
        AgendaFixture::TearDown();
    }

    // A firm of the given state and VAT rounding, open, with the VAT rates
    // 10 % and 20 % from 1.1.2010, 15 % (no mark) and 21 % (marked "Z") from
    // 1.1.2013.
    void OpenFirm(const QString& stat, bool nahoru)
    {
        QString error, firmRoot;
        ASSERT_TRUE(schema::SetupEmptyFirm(tmp.file("root"), "ALFA", &error, &firmRoot)) << error.toStdString();
        firmSystem = data::CreateDataModule<data::TdmLsys>(*session);
        firmModule = data::CreateDataModule<ledger::TdmL>(*session);
        ASSERT_TRUE(firmSystem->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        ASSERT_TRUE(firmModule->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        // The only firm row. A later test changes its state and rounding in place instead of
        // opening another firm.
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Nazev, TypOrganizace, Stat, DPHNahoru) VALUES('Alfa', 'P', ?, ?)")
                             .arg(ledger::StoredTableName(firmModule->taFirma())),
                         {stat, nahoru});
        auto& dph = dmG->Table("taDph");
        dph.ConfirmUsrPost = false;
        // The basic rate comes before the reduced one. The mark belongs to the basic rate and
        // stands in place of its percentage in the row titles, as in "Z zaokr. ze základu".
        AddVat(dph, QDate(2010, 1, 1), 20, 10, "");
        AddVat(dph, QDate(2013, 1, 1), 21, 15, "Z");
        shell::SetFirma("ALFA");
        ASSERT_TRUE(shell::IsFirmaOpen());
    }

    // Types text into the expression field; Enter evaluates it when asked.
    static void Type(TfmKalkulacka& f, const QString& text, bool enter)
    {
        f.cbExpr->setFocus();
        // Typing replaces the selection; without it the keys would be added to the value already
        // in the field.
        f.cbExpr->lineEdit()->selectAll();
        QTest::keyClicks(f.cbExpr->lineEdit(), text);
        if (enter)
            QTest::keyClick(f.cbExpr->lineEdit(), Qt::Key_Return);
    }
    // The cast to a reference throws when some other dialog has opened, so a test cannot go on
    // with the wrong one.
    static TfmKalkulacka& Form(QDialog& d) { return dynamic_cast<TfmKalkulacka&>(d); }
    static QString Cell(TfmKalkulacka& f, int row, int column)
    {
        const QTableWidgetItem* item = f.sgDPH->item(row, column);
        // A cell that was never filled has no item and reads as empty text, which the test without
        // a firm relies on.
        return item ? item->text() : QString();
    }

    std::unique_ptr<data::TdmLsys> firmSystem;
    std::unique_ptr<ledger::TdmL> firmModule;
};

TEST_F(Calculator, TypedExpressionsShowTheirValueAndOkTakesTheShownNumber)
{
    // The comma is the decimal sign, even between the arguments of a function: MAX(1,2) gives 1.2.
    // An expression that cannot be evaluated is treated in two ways. After Enter, "1/0" shows the
    // box and the field returns to 7, which OK then gives. Without Enter, OK itself shows the box,
    // the text stays and nothing is returned. The syntax error "1 +" keeps its text either way.
    struct Case {
        const char* typed;
        bool evaluate;     // Enter after typing
        QString box;       // part of the one box it shows
        const char* shown; // the field's text afterwards
        double result;     // what OK gives, starting at 7; -1: nothing, the field keeps its value
    } cases[] = {
        {"1000+800/2", true, "", "1400", 1400},
        {"1400*1,21", true, "", "1694", 1694},
        {"1,5*2", true, "", "3", 3},
        {"0,1+0,2", true, "", "0,3", 0.3},
        {"MAX(1,2)", true, "", "1,2", 1.2},
        // the parser's box once, on Enter; OK then gives nothing
        {"1 +", true, "Nalezen symbol: <konec>", "1 +", -1},
        {"'abc'", true, "'abc' není platné číslo", "7", 7},
        {"1/0", true, "Výraz nelze vyhodnotit.", "7", 7},
        {"ABC", true, "Výraz nelze vyhodnotit.", "7", 7},
        {"123,5", false, "", "123,5", 123.5},
        // typed without "=": OK evaluates it, and an error is shown then
        {"2*3", false, "", "2*3", 6},
        {"1400*1,21", false, "", "1400*1,21", 1694},
        {"1 +", false, "Nalezen symbol: <konec>", "1 +", -1},
        {"1/0", false, "Výraz nelze vyhodnotit.", "1/0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.evaluate ? " =" : ""));
        // Queued before the dialog opens, because the box appears while the dialog's own handler
        // is still running.
        if (!c.box.isEmpty())
            messages.Expect(ui::IDOK, c.box);
        QString shown;
        modal.Expect(
            [&](QDialog& d) {
                TfmKalkulacka& f = Form(d);
                EXPECT_EQ(f.cbExpr->currentText(), "7");
                Type(f, c.typed, c.evaluate);
                // Taken before OK is clicked, since OK evaluates a text that Enter has not
                // evaluated yet.
                shown = f.cbExpr->currentText();
                if (c.evaluate && c.box.isEmpty()) {
                    EXPECT_EQ(f.focusWidget(), f.btOK); // no VAT part: on to OK
                }
                QTest::mouseClick(f.btOK, Qt::LeftButton);
            },
            "fmKalkulacka");
        // The same -1 that marks "nothing" in the table, so the last check also proves that a
        // refused OK leaves the caller's variable untouched.
        double value = -1;
        EXPECT_EQ(reports::ShowKalkulacka(value, 7), c.result != -1);
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
        EXPECT_EQ(shown, c.shown);
        EXPECT_DOUBLE_EQ(value, c.result);
    }
}

TEST_F(Calculator, TheShownValueReadsBackToTheSameNumber)
{
    const std::pair<double, const char*> cases[] = {
        {1400, "1400"}, {1.5, "1,5"}, {1234567.89, "1234567,89"}, {1E20, "1E20"}, {-0.001, "-0,001"}, {0, "0"},
    };
    for (const auto& [start, text] : cases) {
        SCOPED_TRACE(text);
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        modal.Expect([&, text = text](QDialog& d) {
            EXPECT_EQ(Form(d).cbExpr->currentText(), text);
            d.done(ui::IDOK);
        });
        double value = -1;
        EXPECT_TRUE(reports::ShowKalkulacka(value, start));
        // Compared exactly and not within a tolerance, so a digit lost on the way, as in
        // 1234567.89, would fail.
        EXPECT_EQ(value, start);
    }
    // Cancel gives nothing.
    modal.Expect([](QDialog& d) { QTest::mouseClick(Form(d).btStorno, Qt::LeftButton); });
    double value = -1;
    EXPECT_FALSE(reports::ShowKalkulacka(value, 5));
    EXPECT_EQ(value, -1);
}

TEST_F(Calculator, TheHistoryKeepsTheSevenLatestWithTheLastEvaluatedOnTop)
{
    modal.Expect([](QDialog& d) {
        TfmKalkulacka& f = Form(d);
        // Eight different expressions push out the oldest, 1+1. The repeated 3+3 then moves to the
        // top instead of being listed twice, which leaves seven.
        for (const char* e : {"1+1", "2+2", "3+3", "4+4", "5+5", "6+6", "7+7", "8+8", "3+3"})
            Type(f, e, true);
        // Closed with Cancel on purpose: evaluated expressions stay in the history whatever the
        // dialog returns.
        d.done(ui::IDCANCEL);
    });
    double value = 0;
    reports::ShowKalkulacka(value, 0);
    const QStringList expected{"3+3", "8+8", "7+7", "6+6", "5+5", "4+4", "2+2"};
    QStringList listed;
    // A second dialog reads the list, so the history has to outlive the first one.
    modal.Expect([&](QDialog& d) {
        for (int i = 0; i < Form(d).cbExpr->count(); ++i)
            listed << Form(d).cbExpr->itemText(i);
        d.done(ui::IDCANCEL);
    });
    reports::ShowKalkulacka(value, 0);
    EXPECT_EQ(listed, expected);
    ini::TIniFile ini(data::UserIniFile());
    // Entry 0 is the latest expression, the same order as in the list.
    EXPECT_EQ(ini.ReadString("Params.THistExpr", "0"), "3+3");
    EXPECT_EQ(ini.ReadInteger("Params.THistExpr", "Cnt", 0), 7);
}

TEST_F(Calculator, WithoutAFirmTheVatPartStaysOffAndNothingOfAFirmIsRead)
{
    ASSERT_FALSE(shell::IsFirmaOpen());
    {
        // The inner block ends the life of this ini object before the dialog opens. The stored
        // setting asks for the VAT part to be shown, and without a firm it must be ignored.
        ini::TIniFile ini(data::UserIniFile());
        ini.WriteBool("Kalkulac", "More", true);
        ini.UpdateFile();
    }
    for (bool vatMode : {false, true}) {
        SCOPED_TRACE(vatMode ? "with VAT" : "plain");
        modal.Expect([](QDialog& d) {
            TfmKalkulacka& f = Form(d);
            EXPECT_FALSE(f.ckVypocetDPH->isEnabled());
            EXPECT_FALSE(f.edDatumDPH->isEnabled());
            EXPECT_FALSE(f.DphShown());
            EXPECT_FALSE(f.paSpodek->isVisible());
            EXPECT_TRUE(f.Radky().empty());
            EXPECT_EQ(Cell(f, 1, 0), QString());
            Type(f, "100+21", true);
            QTest::keyClick(f.btOK, Qt::Key_Return);
        });
        // Base and tax start at -1, which no result here would give, and "shown" starts as true,
        // so the checks can tell an output that was written from one left alone.
        double value = 0, zaklad = -1, dph = -1;
        bool snizena = true, shown = true;
        if (vatMode) {
            EXPECT_TRUE(reports::ShowKalkulackaDPH(snizena, value, shown, 50, 0, zaklad, dph));
            EXPECT_FALSE(shown);
            EXPECT_TRUE(snizena);
            EXPECT_EQ(zaklad, -1);
            EXPECT_EQ(dph, -1);
        } else {
            EXPECT_TRUE(reports::ShowKalkulacka(value, 0));
        }
        EXPECT_EQ(value, 121);
    }
}

TEST_F(Calculator, VatModePreselectsTheAskedRateAndReturnsTheChosenRow)
{
    // Row 0 is the header. With "CZ" each rate has four rows, the reduced one from row 1 and the
    // basic one from row 5, and the choice moves down by 2 when the firm does not round up: basic
    // without rounding up is 5 + 2 = 7. With "SK" each rate has two rows, so the choice is 1 or 3
    // and the grid has 5 rows.
    struct Case {
        const char* stat;
        bool nahoru;
        bool snizena;
        int preselected;
        int rows;
    } cases[] = {
        {"CZ", true, true, 1, 9},  {"CZ", false, true, 3, 9}, {"CZ", true, false, 5, 9},
        {"CZ", false, false, 7, 9}, {"SK", false, true, 1, 5}, {"SK", false, false, 3, 5},
    };
    OpenFirm("CZ", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stat) + (c.nahoru ? " up" : "") + (c.snizena ? " reduced" : " basic"));
        // Changed behind the open firm, so each new dialog has to read the state and the rounding
        // again.
        session->ExecSQL(QStringLiteral("UPDATE %1 SET Stat = ?, DPHNahoru = ?")
                             .arg(ledger::StoredTableName(firmModule->taFirma())),
                         {c.stat, c.nahoru});
        int selected = 0, rows = 0;
        modal.Expect([&](QDialog& d) {
            selected = Form(d).SelectedRow();
            rows = Form(d).sgDPH->rowCount();
            d.done(ui::IDCANCEL);
        });
        bool snizena = c.snizena, shown = false;
        double value = 0, zaklad = 0, dph = 0;
        EXPECT_FALSE(reports::ShowKalkulackaDPH(snizena, value, shown, 121, lib::QDateToDateTime(QDate(2024, 5, 1)),
                                                zaklad, dph));
        EXPECT_EQ(selected, c.preselected);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(snizena, c.snizena); // Cancel changes nothing
        EXPECT_EQ(value, 0);
    }
}

TEST_F(Calculator, VatRowsBreakTheValueDownAtTheRatesOfTheDate)
{
    OpenFirm("CZ", true);
    modal.Expect([&](QDialog& d) {
        TfmKalkulacka& f = Form(d);
        EXPECT_TRUE(f.DphShown());
        EXPECT_TRUE(f.paSpodek->isVisible());
        EXPECT_EQ(f.edDatumDPH->text(), "1.5.2024");
        const QStringList header{"Sazba", "Základ", "DPH", "Celkem"};
        // Tax is rounded up to tenths. On a base of 121 at 15 % it is 18.15, shown as 18,20, and
        // at 21 % it is 25.41, shown as 25,50. Row 8 takes 121 as the total instead, so the tax is
        // taken out of it and the base is what remains.
        const QStringList row1{"15% zaokr. ze základu", "121,00", "18,20", "139,20"};
        const QStringList row5{"Z zaokr. ze základu", "121,00", "25,50", "146,50"};
        const QStringList row8{"Z z celkové částky", "99,90", "21,10", "121,00"};
        for (auto [row, texts] : {std::pair{0, header}, std::pair{1, row1}, std::pair{5, row5}, std::pair{8, row8}})
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Cell(f, row, c), texts[c]) << row << "," << c;
        // A new value recomputes the rows; the money has thousands separated.
        Type(f, "1694", true);
        EXPECT_EQ(f.focusWidget(), f.sgDPH);
        // The separator is a no-break space, so an ordinary space in the expected text would not
        // match.
        EXPECT_EQ(Cell(f, 5, 1), QString("1\u00A0694,00"));
        // Back to the starting value, so that the results after the dialog can be worked out from
        // 121.
        Type(f, "121", true);
        // The basic rate from the total, chosen by Enter in the grid.
        f.sgDPH->setCurrentCell(8, 0);
        f.sgDPH->setFocus();
        // This key press is what closes the dialog with OK; the handler makes no other call to end
        // it.
        QTest::keyClick(f.sgDPH, Qt::Key_Return);
    });
    // Both flags start as the opposite of what is expected, so they must have been set from the
    // chosen row, which is one of the basic rate.
    bool snizena = true, shown = false;
    double value = 0, zaklad = 0, dph = 0;
    ASSERT_TRUE(reports::ShowKalkulackaDPH(snizena, value, shown, 121, lib::QDateToDateTime(QDate(2024, 5, 1)), zaklad,
                                           dph));
    EXPECT_EQ(value, 121);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(snizena);
    // 121 x 0.1736 = 21.0056, rounded up to tenths by the firm's rounding.
    EXPECT_DOUBLE_EQ(dph, 21.1);
    // The total less the rounded tax: 121 - 21.1 = 99.9.
    EXPECT_DOUBLE_EQ(zaklad, 99.9);
}

TEST_F(Calculator, TheVatPartChangesOnlyTheHeightAndPlainModeRemembersIt)
{
    OpenFirm("CZ", true);
    int topHeight = 0, fullHeight = 0, width = 0;
    modal.Expect([&](QDialog& d) {
        TfmKalkulacka& f = Form(d);
        EXPECT_FALSE(f.DphShown());
        // Measured before the VAT part is opened; the second dialog must come back to exactly this
        // height when the part is closed again.
        topHeight = d.height();
        width = d.width();
        QTest::mouseClick(f.ckVypocetDPH, Qt::LeftButton);
        EXPECT_TRUE(f.DphShown());
        EXPECT_EQ(f.focusWidget(), f.sgDPH);
        fullHeight = d.height();
        EXPECT_GT(fullHeight, topHeight);
        EXPECT_EQ(d.width(), width);
        // Not a default but a user's width, which must be found again in the next dialog and in
        // the ini file.
        f.sgDPH->setColumnWidth(0, 150);
        // A date typed in part takes the rest from today; the rates follow it.
        f.edDatumDPH->setFocus();
        f.edDatumDPH->selectAll();
        QTest::keyClicks(f.edDatumDPH, "1.1.2012");
        QTest::keyClick(f.edDatumDPH, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), f.sgDPH);
        EXPECT_EQ(f.edDatumDPH->text(), "1.1.2012");
        // The date lies between the two sets of rates, so the reduced rate of 2010 applies, 10 %
        // and not 15 %.
        EXPECT_EQ(Cell(f, 1, 0), "10% zaokr. ze základu");
        // Cancel drops the value but not the layout: the next dialog opens with the VAT part and
        // the column width as left here.
        d.done(ui::IDCANCEL);
    });
    double value = 0;
    reports::ShowKalkulacka(value, 0);
    modal.Expect([&](QDialog& d) {
        TfmKalkulacka& f = Form(d);
        EXPECT_TRUE(f.DphShown());
        EXPECT_EQ(d.height(), fullHeight);
        EXPECT_EQ(f.sgDPH->columnWidth(0), 150);
        // The date typed in the first dialog is not among the things remembered.
        EXPECT_EQ(f.edDatumDPH->text(), lib::DateToStr(lib::Today())); // plain mode: today
        QTest::mouseClick(f.ckVypocetDPH, Qt::LeftButton);
        EXPECT_EQ(d.height(), topHeight);
        // The focus may be on the combo box or on the line edit inside it, and either will do.
        EXPECT_TRUE(f.focusWidget() == f.cbExpr || f.cbExpr->isAncestorOf(f.focusWidget()));
        d.done(ui::IDCANCEL);
    });
    reports::ShowKalkulacka(value, 0);
    ini::TIniFile ini(data::UserIniFile());
    // The default is the opposite of the expected value, so a missing entry would fail; the 0 in
    // the next check does the same for the width.
    EXPECT_FALSE(ini.ReadBool("Kalkulac", "More", true));
    EXPECT_EQ(ini.ReadInteger("Kalkulac", "W0", 0), 150);
}

TEST_F(Calculator, AnAgendaWindowsCalculatorWritesTheValueBackOnOk)
{
    // Connects the calculator to the agenda windows and to the main window's hook, which is called
    // at the end of this test.
    reports::InstallReports();
    TfmPolozky* w = OpenWindow<TfmPolozky>(dsItems);
    items->First();
    const double before = items->FieldByName("Castka").AsFloat();
    // The calculator works on the focused column, so the amount has to be chosen before F12 is
    // pressed.
    FocusGridColumn(w, "Castka");
    double started = -1;
    modal.Expect(
        [&](QDialog& d) {
            TfmKalkulacka& f = Form(d);
            // Read before anything is typed, to show that the dialog starts from the amount in the
            // record.
            started = f.Value();
            Type(f, "2*21", true);
            QTest::keyClick(f.btOK, Qt::Key_Return);
        },
        "fmKalkulacka");
    QTest::keyClick(w->FDBGrid1, Qt::Key_F12);
    EXPECT_DOUBLE_EQ(started, before);
    // The value goes into the record but is not posted; saving it is left to the user.
    EXPECT_EQ(items->State(), db::TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(items->FieldByName("Castka").AsFloat(), 42);
    // Drops the 42, so the window is not left with a pending edit when the test ends.
    items->Cancel();

    // The main window's command opens it too, its result unused.
    modal.Expect([](QDialog& d) { d.done(ui::IDOK); }, "fmKalkulacka");
    ASSERT_TRUE(shell::MainCommandHooks().ShowKalkulacka);
    shell::MainCommandHooks().ShowKalkulacka();
}

} // namespace
} // namespace orbela::test
