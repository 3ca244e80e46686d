// A journal row's save does not grow with the journal: the SQLite VM steps of
// one save on 100,000 rows against those on 10 (a count, not a timing).
#include "support/JournalFirmFixture.h"

#include <cstdio>

using namespace orbela;
using namespace orbela::test;

namespace {

using JournalSize = JournalFixture;

TEST_F(JournalSize, ARowSaveCostsTheSameStepsOnALargeJournal)
{
    Open();
    auto& t = dmC->taDenik();
    // As the journal window leaves it: by date within the series, linked to
    // the series chosen in its tree.
    lib::TFTable navigator(*session);
    navigator.SetDatabase(dmL->taDoklRady().Database());
    navigator.SetTableName("Ldoklady.DB");
    navigator.Open();
    ASSERT_TRUE(navigator.Locate("Rada", "PD"));
    db::TDataSource source(&navigator);
    t.SetIndexName("ixRadaDatum");
    t.SetMasterFields("Rada");
    t.SetMasterSource(&source);
    t.Open();

    // Rows of the series written behind the module's back, numbered "A…".
    int filled = 0;
    auto fill = [&](int count) {
        db::TStmt st(*session, QStringLiteral("INSERT INTO %1(DoklRada, DoklCislo, Klic, Doklad, Datum, Druh, Sloupec, "
                                              "SmerPlatby, Celkem) VALUES('PD', ?, 0, ?, ?, 'TR', 'PR', 'P', 1)")
                                   .arg(ledger::StoredTableName(t)));
        session->ExecSQL("BEGIN");
        for (; filled < count; ++filled) {
            const QString cislo = QStringLiteral("A%1").arg(filled, 7, 10, QLatin1Char('0'));
            st.Reset();
            st.BindAll({cislo, "PD" + cislo, Day(1, 1, 2026).addDays(filled % 365).toString(Qt::ISODate)});
            st.Run();
        }
        session->ExecSQL("COMMIT");
        t.Refresh();
    };
    // The steps of a document's row written and of a row the user enters.
    int number = 0;
    auto saves = [&] {
        ++number;
        const QString cislo = QStringLiteral("B%1").arg(number, 4, 10, QLatin1Char('0'));
        quint64 before = session->VmStepsRun();
        dmC->WriteDenikRadek("PD", cislo, 0, Row(cislo, 0, Day(1, 6, 2026), "TR", "P", "PR", 10));
        const quint64 written = session->VmStepsRun() - before;
        ++number;
        const QString user = QStringLiteral("B%1").arg(number, 4, 10, QLatin1Char('0'));
        before = session->VmStepsRun();
        t.Append();
        t.FieldByName("Doklad").SetAsString("PD" + user);
        t.FieldByName("Klic").SetValue(0);
        t.FieldByName("Datum").SetValue(Day(2, 6, 2026));
        t.FieldByName("Druh").SetAsString("TR");
        t.FieldByName("Celkem").SetAsFloat(5);
        t.Post();
        const quint64 entered = session->VmStepsRun() - before;
        return std::make_pair(written, entered);
    };
    fill(10);
    saves();
    const auto small = saves();
    fill(100000);
    saves();
    const auto large = saves();
    // A deeper index costs a few steps more per seek, never a page of rows.
    EXPECT_LE(large.first, small.first + 100) << small.first << " -> " << large.first;
    EXPECT_LE(large.second, small.second + 100) << small.second << " -> " << large.second;
    // Nor does a save read the code lists, the firm record or the series list
    // again for every field it sets (about 500 steps for the document's row
    // and 570 for the user's were measured; the user's cost about ten times
    // that while each change of a field read them afresh).
    EXPECT_LE(small.first, 580u);
    EXPECT_LE(small.second, 650u);
    std::printf("steps of a row save on 10 / 100,000 rows: written %llu / %llu, entered %llu / %llu\n",
                (unsigned long long)small.first, (unsigned long long)large.first, (unsigned long long)small.second,
                (unsigned long long)large.second);
}

} // namespace
