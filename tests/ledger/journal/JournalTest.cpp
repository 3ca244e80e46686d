// The cash journal: its totals in the columns and kinds, rows written by a
// document's rules, and the rows the user changes in the journal window.
#include "support/JournalFirmFixture.h"

#include "ledger/rules/DuplicateNumber.h"
#include "support/Worker.h"

using namespace orbela;
using namespace orbela::test;

namespace {

using Journal = JournalFixture;

// The steps build on each other, so a change to one shifts the expected totals of those after it.
TEST_F(Journal, TotalsRuleOverInsertEditMoveAndDelete)
{
    Open();
    dmC->taDenik().Open();
    struct Step {
        const char* what;
        std::function<void(ledger::TdmC&)> op;
        const char* totals; // PR.Obrat PR.PS VY.Obrat VY.PS | TR NA PS
    };
    // A column's Obrat takes rows of ordinary kinds dated in the tracked period. Its PS takes
    // opening balances whatever their date, with a sign: expense 30 gives -30, then income 50 from
    // 2025 gives 20, and direction X adds nothing. The kind's total is unsigned and bound to the
    // period, so PS gets 30, stays at 30, then becomes 30 + 9 = 39.
    const Step steps[] = {
        {"insert in period", [](auto& c) { c.WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2026), "TR", "P", "PR", 100)); },
         "100 0 0 0 | 100 0 0"},
        {"date leaves the period", [](auto& c) { c.WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(31, 12, 2025), "TR", "P", "PR", 100)); },
         "0 0 0 0 | 0 0 0"},
        {"date back, column changed", [](auto& c) { c.WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 1, 2026), "TR", "P", "VY", 100)); },
         "0 0 100 0 | 100 0 0"},
        {"kind changed", [](auto& c) { c.WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 1, 2026), "NA", "V", "VY", 100)); },
         "0 0 100 0 | 0 100 0"},
        {"opening balance, expense, in period", [](auto& c) { c.WriteDenikRadek("PD", "0002", 0, Row("0002", 0, Day(2, 1, 2026), "PS", "V", "PR", 30)); },
         "0 -30 100 0 | 0 100 30"},
        {"opening balance, income, outside", [](auto& c) { c.WriteDenikRadek("PD", "0003", 0, Row("0003", 0, Day(2, 1, 2025), "PS", "P", "PR", 50)); },
         "0 20 100 0 | 0 100 30"},
        {"opening balance, other direction", [](auto& c) { c.WriteDenikRadek("PD", "0004", 0, Row("0004", 0, Day(2, 1, 2026), "PS", "X", "PR", 9)); },
         "0 20 100 0 | 0 100 39"},
        {"unknown kind still saves", [](auto& c) { c.WriteDenikRadek("PD", "0005", 0, Row("0005", 0, Day(3, 1, 2026), "ZZ", "P", "PR", 7)); },
         "7 20 100 0 | 0 100 39"},
        {"re-keyed row moves", [](auto& c) { c.WriteDenikRadek("PD", "0005", 0, Row("0006", 1, Day(3, 1, 2026), "TR", "P", "PR", 7.5)); },
         "7.5 20 100 0 | 7.5 100 39"},
        {"delete", [](auto& c) { c.DeleteDenikRadek("PD", "0001", 0); }, "7.5 20 0 0 | 7.5 0 39"},
        {"delete of a missing row", [](auto& c) { c.DeleteDenikRadek("PD", "0001", 0); }, "7.5 20 0 0 | 7.5 0 39"},
    };
    for (const Step& s : steps) {
        s.op(*dmC);
        EXPECT_EQ(Totals(), s.totals) << s.what;
        // The kept totals are compared with Rebuilt() after every step, so a drift is pinned to
        // the step that caused it and cannot cancel out later.
        EXPECT_EQ(Totals(), Rebuilt()) << s.what;
        EXPECT_EQ(dmC->taDenik().State(), db::TDataSetState::dsBrowse) << s.what;
    }
    // Left are 0002, 0003, 0004 and 0006: row 0001 was deleted, and 0005 was moved to number 0006
    // with Klic 1 rather than copied.
    EXPECT_EQ(Rows(), 4);
    EXPECT_TRUE(dmC->Guard());
}

TEST_F(Journal, AnotherStationsFirmValuesAreUsedByTheNextSave)
{
    Open();
    dmC->taDenik().Open();
    dmC->WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2027), "TR", "P", "PR", 10));
    EXPECT_EQ(Totals(), "0 0 0 0 | 0 0 0");
    // Both values change in the database without this module being told: the period now reaches
    // the end of 2027 and TR becomes the opening-balance kind. The next save must read them anew,
    // so its 5 goes to PR.PS and not to PR.Obrat, while the kind TR still gets 5.
    Other("UPDATE %1.LFirma SET SledovaneObdobiDo = '2027-12-31', DruhPS = 'TR'");
    dmC->WriteDenikRadek("PD", "0002", 0, Row("0002", 0, Day(1, 3, 2027), "TR", "P", "PR", 5));
    // The new row is an opening balance in the period; the old one stays as it was saved.
    EXPECT_EQ(Totals(), "0 5 0 0 | 5 0 0");
}

TEST_F(Journal, AKindRecreatedUnderAJournalCodeGetsItsTurnover)
{
    Open();
    dmC->taDenik().Open();
    // NO is not yet in the list of kinds, so there is no kind row that could hold this amount.
    dmC->WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2026), "NO", "P", "PR", 12.34));
    dmL->taDruhy().Open();
    auto& t = dmL->taDruhy();
    t.Insert();
    Quiet(t.FieldByName("Druh"), "NO");
    Quiet(t.FieldByName("Nazev"), "Nový");
    Quiet(t.FieldByName("Sloupec"), "PR");
    Quiet(t.FieldByName("SmerPlatby"), "P");
    // The test does not fill in Obrat. Saving the kind has to sum the journal rows that already
    // carry its code, or the 12.34 would be missing.
    t.Post();
    EXPECT_DOUBLE_EQ(Total("Ldruhy", "Druh", "NO", "Obrat"), 12.34);
}

TEST_F(Journal, AHouseholdGetsItsDocumentsRowsButCannotChangeTheJournal)
{
    Open("H");
    auto& t = dmC->taDenik();
    t.Open();
    // A write through WriteDenikRadek passes in a household firm; the refusal below concerns the
    // user's own Insert, Edit and Delete on the table.
    EXPECT_TRUE(dmC->WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2026), "TR", "P", "PR", 10)));
    EXPECT_EQ(Rows(), 1);
    const QString text = QStringLiteral(
        "Změny do peněžního deníku nejsou povoleny. Záznam můžete změnit v prvotní evidenci (hotovost, banka), kterou "
        "otevřete funkcí (F10) Prvotní doklad nebo poklepáním na záznam v tabulce.");
    // One box for each of the three refused calls, announced before the calls that show them.
    for (int i = 0; i < 3; ++i)
        boxes.Expect(ui::IDOK, text);
    EXPECT_THROW(t.Insert(), db::EAbort);
    t.First();
    EXPECT_THROW(t.Edit(), db::EAbort);
    EXPECT_THROW(t.Delete(), db::EAbort);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Peněžní deník"));
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    EXPECT_TRUE(dmC->DeleteDenikRadek("PD", "0001", 0));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Totals(), "0 0 0 0 | 0 0 0");
}

TEST_F(Journal, TheRebuildIsAllOrNothingAndEqualsThePostings)
{
    Open();
    dmC->taDenik().Open();
    // In doubles 0.10 + 0.20 is 0.30000000000000004, so this pair shows whether the postings and
    // the rebuild both come to a plain 0.3.
    dmC->WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2026), "TR", "P", "PR", 0.10));
    dmC->WriteDenikRadek("PD", "0002", 0, Row("0002", 0, Day(1, 3, 2026), "TR", "P", "PR", 0.20));
    dmC->WriteDenikRadek("PD", "0003", 0, Row("0003", 0, Day(2, 1, 2026), "PS", "V", "PR", 30));
    const QString posted = Totals();
    EXPECT_EQ(posted, "0.3 -30 0 0 | 0.3 0 30");
    // Totals spoilt behind the module's back; a cancel at any call keeps them.
    Other("UPDATE %1.LSloupce SET Obrat = 99, PS = 99");
    Other("UPDATE %1.Ldruhy SET Obrat = 99");
    const QString spoilt = Totals();
    // Both callbacks share one counter, so stopAt counts calls of either kind: 0 cancels at the
    // first call, 3 at the fourth. A false result asks the rebuild to stop.
    for (int stopAt = 0; stopAt < 4; ++stopAt) {
        int calls = 0;
        auto progress = [&](int, int, const QString&) { return calls++ != stopAt; };
        dmC->RebuildAditivniVazby(progress, progress);
        EXPECT_EQ(Totals(), spoilt) << stopAt;
    }
    // The hook throws inside the rebuild, which must pass the exception on and leave the spoilt
    // totals whole, just as after a cancel.
    dmC->RebuildFault = [] { throw db::EDatabaseError("injected"); };
    EXPECT_THROW(dmC->RebuildAditivniVazby(nullptr, nullptr), db::EDatabaseError);
    EXPECT_EQ(Totals(), spoilt);
    dmC->RebuildFault = nullptr;
    QStringList overall;
    dmC->RebuildAditivniVazby([&](int, int, const QString& t) { overall << t; return true; }, nullptr);
    EXPECT_EQ(overall, (QStringList{"", "Peněžní deník", "Hotovo"}));
    // The sum the postings kept, 0.10 + 0.20 as 0.30.
    EXPECT_EQ(Totals(), posted);
    // A changed tracked period: the recalculation equals a rebuild.
    Other("UPDATE %1.LFirma SET SledovaneObdobiOd = '2026-02-01'");
    // The period now starts on 1 February. The opening balance of 2 January drops out of the
    // kind's total, 30 to 0, but stays as -30 in PR.PS, which does not depend on the period; the
    // March rows remain.
    dmC->RecalcSledovaneObdobi();
    EXPECT_EQ(Totals(), "0.3 -30 0 0 | 0.3 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(Journal, TheRebuildOfAnEmptyJournalZeroesAndReportsAboutAHundredDetails)
{
    Open();
    // With no journal rows there is nothing to add up, so the rebuild must write zeros itself
    // rather than touch only the columns that have rows.
    Other("UPDATE %1.LSloupce SET Obrat = 5, PS = 5");
    QStringList overall;
    dmC->RebuildAditivniVazby([&](int, int, const QString& t) { overall << t; return true; }, nullptr);
    EXPECT_EQ(overall.back(), "Hotovo");
    EXPECT_EQ(Totals(), "0 0 0 0 | 0 0 0");

    // 10,000 rows written behind the module's back.
    db::TStmt st(*session, QStringLiteral("INSERT INTO %1(DoklRada, DoklCislo, Klic, Druh, Sloupec, SmerPlatby, Celkem)"
                                          " VALUES('PD', ?, 0, 'TR', 'PR', 'P', 1)")
                               .arg(ledger::StoredTableName(dmC->taDenik())));
    session->ExecSQL("BEGIN");
    for (int i = 0; i < 10000; ++i) {
        st.Reset();
        st.BindAll({QString::number(i)});
        st.Run();
    }
    session->ExecSQL("COMMIT");
    int details = 0;
    QList<int> first;
    dmC->RebuildAditivniVazby(nullptr, [&](int i, int n, const QString&) {
        if (first.isEmpty())
            first = {i, n};
        ++details;
        return true;
    });
    EXPECT_EQ(first, (QList<int>{0, 10000}));
    // 101 fits a report at 0 and one for each further hundredth of the rows: 10,000 / 100 = 100,
    // plus 1.
    EXPECT_EQ(details, 101);
}

// The next number offered on a duplicate: in the journal window (its
// designation splits into the key), in the closing operations (no change
// reaction: the key follows all the same), never for a row a document writes.
TEST_F(Journal, ADuplicateNumberOffersTheNextOneAndKeepsTheRowInEdit)
{
    Open();
    auto& t = dmC->taDenik();
    t.Open();
    dmC->WriteDenikRadek("PD", "0009", 0, Row("0009", 0, Day(1, 3, 2026), "TR", "P", "PR", 10));
    // Fills an insert with the taken key and leaves it unsaved, so that the caller chooses when
    // the save happens. The key parts and the designation are set to agree with each other.
    auto userRow = [&] {
        t.Insert();
        t.FieldByName("DoklRada").SetAsString("PD");
        t.FieldByName("DoklCislo").SetAsString("0009");
        t.FieldByName("Klic").SetValue(0);
        t.FieldByName("Doklad").SetAsString("PD0009");
        t.FieldByName("Datum").SetValue(Day(2, 3, 2026));
        t.FieldByName("Druh").SetAsString("TR");
        t.FieldByName("SmerPlatby").SetAsString("P");
        t.FieldByName("Sloupec").SetAsString("PR");
        t.FieldByName("Celkem").SetAsFloat(5);
    };
    // No: the row stays as it was, unsaved.
    userRow();
    boxes.Expect(ui::IDNO, ledger::DuplicateNumberText());
    // The save is given up with EAbort whichever button is chosen; the answer decides only whether
    // the number changes.
    EXPECT_THROW(t.Post(), db::EAbort);
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(t.FieldByName("Doklad").AsString(), "PD0009");
    // Yes: the next number, still unsaved; the next save takes it.
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_THROW(t.Post(), db::EAbort);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Peněžní deník"));
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
    // The number goes up by one within its four places, 0009 to 0010, and the designation and
    // DoklCislo change together.
    EXPECT_EQ(t.FieldByName("Doklad").AsString(), "PD0010");
    EXPECT_EQ(t.FieldByName("DoklCislo").AsString(), "0010");
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Totals(), "10 0 0 0 | 10 0 0");
    // Number 0010 is free, so this save needs no box and adds 5 to the 10.
    t.Post();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Totals(), "15 0 0 0 | 15 0 0");

    // The closing operations.
    auto& u = dmC->taUzavOp();
    u.Open();
    // The first pass saves PD0009. The second leaves an equal row in insert, ready to collide.
    for (int i = 0; i < 2; ++i) {
        u.Insert();
        u.FieldByName("DoklRada").SetAsString("PD");
        u.FieldByName("DoklCislo").SetAsString("0009");
        u.FieldByName("Doklad").SetAsString("PD0009");
        u.FieldByName("Datum").SetValue(Day(31, 12, 2026));
        if (i == 0)
            u.Post();
    }
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_THROW(u.Post(), db::EAbort);
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Uzávěrkové operace"));
    EXPECT_EQ(u.FieldByName("Doklad").AsString(), "PD0010");
    EXPECT_EQ(u.FieldByName("DoklCislo").AsString(), "0010");
    u.Post();
    EXPECT_EQ(u.State(), db::TDataSetState::dsBrowse);

    // A document moving its row onto a taken key: no box, the error goes on
    // to the document's save and nothing moved.
    const QString before = Totals();
    // Row 0009 is to become 0010, the number the user's row took above. Kind and column change as
    // well, so a partly done move would show in the totals.
    EXPECT_THROW(dmC->WriteDenikRadek("PD", "0009", 0, Row("0010", 0, Day(1, 3, 2026), "NA", "V", "VY", 10)),
                 db::EDBEngineError);
    EXPECT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Totals(), before);
    EXPECT_TRUE(dmC->Guard());
}

// The data maintenance runs the rebuild on its worker, which owns the
// connection meanwhile: the totals come out the same, and the busy cursor is
// left to the user interface's thread.
TEST_F(Journal, AClosingOperationsDesignationIsSplitIntoItsSeriesAndNumber)
{
    Open();
    auto& u = dmC->taUzavOp();
    u.Open();
    // Only the designation is given; DoklRada and DoklCislo have to come from it, and the query
    // below reads them back from the stored rows.
    const auto operation = [&u](const QString& doklad) {
        u.Insert();
        u.FieldByName("Doklad").SetAsString(doklad);
        u.FieldByName("Datum").SetValue(Day(31, 12, 2026));
        u.FieldByName("Castka").SetAsFloat(10);
    };
    for (const char* doklad : {"PD0001", "PD0002"}) {
        operation(doklad);
        u.Post();
    }
    db::TStmt st(*session, "SELECT group_concat(DoklRada || '|' || DoklCislo || '|' || Doklad, ', ') FROM "
                               + ledger::StoredTableName(u));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Column(0).toString(), "PD|0001|PD0001, PD|0002|PD0002");

    // A series missing from the list is refused and the parts stay as they were.
    operation("PD0003");
    // Answers the list of findings, which opens while the field is being set and not at the save.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(u.FieldByName("Doklad").SetAsString("XY0001"), db::EAbort);
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Uzávěrkové operace");
    EXPECT_EQ(u.FieldByName("Doklad").AsString(), "PD0003");
    EXPECT_EQ(u.FieldByName("DoklCislo").AsString(), "0003");
    u.Cancel();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(Journal, TheRebuildRunsOnTheMaintenanceWorker)
{
    Open();
    dmC->taDenik().Open();
    dmC->WriteDenikRadek("PD", "0001", 0, Row("0001", 0, Day(1, 3, 2026), "TR", "P", "PR", 100));
    const QString posted = Totals();
    // -1 means the callback was never called, so a 0 from the worker proves both that it ran and
    // that no wait cursor was set there.
    int cursorOnGui = -1, cursorOnWorker = -1;
    Other("UPDATE %1.LSloupce SET Obrat = 99");
    dmC->RebuildAditivniVazby(nullptr, [&](int, int, const QString&) {
        cursorOnGui = orbela::sys::WaitCursorLevel();
        return true;
    });
    EXPECT_GT(cursorOnGui, 0);
    // The first rebuild has put the totals right; they are spoilt again so that the worker's run
    // has something to mend.
    Other("UPDATE %1.LSloupce SET Obrat = 99");
    const QString failure = OnWorker(*session, [&] {
        dmC->RebuildAditivniVazby(nullptr, [&](int, int, const QString&) {
            cursorOnWorker = orbela::sys::WaitCursorLevel();
            return true;
        });
    });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(cursorOnWorker, 0);
    EXPECT_EQ(Totals(), posted);
}

} // namespace
