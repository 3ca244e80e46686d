// The calendar window: "&Nový rok" adds the next year, "&Dnes" goes to
// today's row (and stays put without one), a pick for an empty date stands
// on today, weekends and holidays are coloured, and the start-up's reminder
// marks today's row.

#include "CodeListFixture.h"

#include "agendas/ui/TfmGKalendar.h"
#include "data/schema/DeliveredLists.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/forms/Openers.h"

#include <QAction>

namespace orbela::test {
namespace {

using agendas::TfmGKalendar;

class CalendarWindow : public CodeListFixture {
protected:
    void SetUp() override
    {
        CodeListFixture::SetUp();
        lib::SetClock([] { return QDateTime(QDate(2026, 5, 13), QTime(8, 0)); }); // a Wednesday
    }
    lib::TFTable& Kal() { return dmG->Table("taKalendar"); }
    QDate Current() { return Kal().FieldByName("Datum").AsDate(); }
    TfmGKalendar* Calendar()
    {
        OpenCodeLists("J");
        lib::TFTable& svatky = dmG->Table("taSvatky");
        session->ExecSQL("DELETE FROM " + ledger::StoredTableName(svatky));
        session->ExecSQL("INSERT INTO " + ledger::StoredTableName(svatky)
                         + "(Mesic, Den, Jmeno, Svatek, Dan) VALUES (5, 1, 'Svátek práce', 1, ''), (5, 13, 'Servác', 0, "
                           "'DPH')");
        svatky.Refresh();
        session->ExecSQL("DELETE FROM " + ledger::StoredTableName(Kal()));
        Kal().Refresh();
        return dynamic_cast<TfmGKalendar*>(OpenWindow("TfmGKalendar"));
    }
};

TEST_F(CalendarWindow, NovyRokAddsTheYearAndDnesGoesToTodaysRow)
{
    TfmGKalendar* w = Calendar();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Dnes()); // no rows yet: nothing to go to
    w->miNovyRok->trigger();
    TKeyDriver::Settle();
    EXPECT_EQ(Scalar("SELECT min(Datum) || '..' || max(Datum) FROM " + ledger::StoredTableName(Kal())).toString(),
              "2026-01-01..2026-12-31");
    EXPECT_EQ(keys->GridRows({"Datum"}).value(0), "1.1.2026");
    Kal().First();
    w->miDnes->trigger();
    TKeyDriver::Settle();
    EXPECT_EQ(Current(), QDate(2026, 5, 13));
    EXPECT_EQ(Kal().FieldByName("Dan").AsString(), "DPH");

    // A day the calendar does not hold: the row stays.
    lib::SetClock([] { return QDateTime(QDate(2027, 2, 1), QTime(8, 0)); });
    w->miDnes->trigger();
    EXPECT_EQ(Current(), QDate(2026, 5, 13));
    // The next year follows the last day.
    w->miNovyRok->trigger();
    TKeyDriver::Settle();
    EXPECT_EQ(Scalar("SELECT max(Datum) FROM " + ledger::StoredTableName(Kal())).toString(), "2027-12-31");
    EXPECT_EQ(Current(), QDate(2026, 5, 13));
}

TEST_F(CalendarWindow, APickForAnEmptyDateStandsOnTodayAndDaysOffAreColoured)
{
    TfmGKalendar* w = Calendar();
    ASSERT_TRUE(w->NovyRok());
    Kal().First();
    w->LocateValue("Datum", QVariant());
    EXPECT_EQ(Current(), QDate(2026, 5, 13));
    w->LocateValue("Datum", QDate(2026, 2, 3));
    EXPECT_EQ(Current(), QDate(2026, 2, 3));

    struct Case {
        QDate day;
        bool highlighted;
        QColor brush;
    };
    const QColor plain(1, 2, 3);
    const Case cases[] = {
        {QDate(2026, 5, 13), false, plain},                 // a Wednesday
        {QDate(2026, 5, 16), false, QColor(240, 240, 240)}, // a Saturday
        {QDate(2026, 5, 1), false, QColor(192, 220, 192)},  // a holiday on a Friday
        {QDate(2026, 5, 16), true, plain},                  // the highlighted cell keeps its colours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(Kal().Locate("Datum", c.day));
        lib::TCellPaintState state;
        state.Brush = plain;
        state.Highlighted = c.highlighted;
        w->GridCalcCellColor(*w->FDBGrid1, 0, 0, state);
        EXPECT_EQ(state.Brush, c.brush);
    }
}

// The lists delivered with the program give the year its holidays, name days
// and deadlines: Christmas is marked, the weekend after it too, and a deadline
// on a day off waits for the next working day.
TEST_F(CalendarWindow, TheDeliveredListsMarkChristmasAndCarryADeadlineOverTheHolidays)
{
    OpenCodeLists("J");
    lib::TFTable& svatky = dmG->Table("taSvatky");
    session->ExecSQL("DELETE FROM " + ledger::StoredTableName(svatky));
    std::vector<schema::TDeliveredList> lists;
    ASSERT_EQ(schema::ReadDeliveredListFolder(ORBELA_SOURCE_DIR "/data/delivered/Seznamy", schema::TableGroup::GL,
                                              &lists),
              QString());
    ASSERT_EQ(schema::LoadDeliveredLists(*svatky.Database(), lists), QString());
    svatky.Refresh();
    session->ExecSQL("DELETE FROM " + ledger::StoredTableName(Kal()));
    Kal().Refresh();
    auto* w = dynamic_cast<TfmGKalendar*>(OpenWindow("TfmGKalendar"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->NovyRok());

    const QColor plain(1, 2, 3), weekend(240, 240, 240), holiday(192, 220, 192);
    struct Case {
        int day;
        QColor brush;
        const char* name;
    };
    const Case cases[] = {
        {23, plain, "Vlasta"},           // a Wednesday
        {24, holiday, "Adam a Eva"},
        {25, holiday, "Boží hod vánoční"},
        {26, holiday, "Štěpán"},         // a Saturday, a holiday first
        {27, weekend, "Žaneta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        ASSERT_TRUE(Kal().Locate("Datum", QDate(2026, 12, c.day)));
        lib::TCellPaintState state;
        state.Brush = plain;
        w->GridCalcCellColor(*w->FDBGrid1, 0, 0, state);
        EXPECT_EQ(state.Brush, c.brush);
        EXPECT_EQ(Kal().FieldByName("Jmeno").AsString(), QString::fromUtf8(c.name));
    }
    // The VAT deadline of Friday 25 December waits over the weekend for Monday.
    ASSERT_TRUE(Kal().Locate("Datum", QDate(2026, 12, 25)));
    EXPECT_EQ(Kal().FieldByName("Dan").AsString(), QString());
    ASSERT_TRUE(Kal().Locate("Datum", QDate(2026, 12, 28)));
    EXPECT_EQ(Kal().FieldByName("Dan").AsString(), QStringLiteral("DPH, KH, SH, spotř.;"));
}

// F3 in the date column searches as the date is typed, in any form a date
// field takes; Enter keeps the row found.
TEST_F(CalendarWindow, F3FindsTheDayTypedInAnyFormOfADate)
{
    TfmGKalendar* w = Calendar();
    ASSERT_TRUE(w->NovyRok());
    keys->Activate();
    struct Case {
        const char* typed;
        QDate found;
    };
    const Case cases[] = {
        {"15.12.2026", QDate(2026, 12, 15)},
        {"3.2.26", QDate(2026, 2, 3)},  // a two-digit year
        {"20.7.", QDate(2026, 7, 20)},  // the current year
        {"0904", QDate(2026, 4, 9)},    // digits only: day and month
        {"31", QDate(2026, 5, 31)},     // a day of the current month
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Kal().First();
        lib::TFDBGrid* grid = w->FDBGrid1;
        grid->setFocus(Qt::OtherFocusReason);
        for (int col = 0; col < grid->ColumnCount(); ++col)
            if (grid->ColumnField(col) && grid->ColumnField(col)->FieldName() == "Datum")
                grid->SetSelectedIndex(col);
        TKeyDriver::Settle();
        keys->Key(Qt::Key_F3);
        ASSERT_TRUE(w->FastSearchActive);
        keys->Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(Current(), c.found);
        keys->Key(Qt::Key_Return);
        EXPECT_FALSE(w->FastSearchActive);
        EXPECT_EQ(Current(), c.found);
    }
}

TEST_F(CalendarWindow, TheRemindersOfTheDayOpenItOnTheirMarkedRow)
{
    TfmGKalendar* w = Calendar();
    ASSERT_TRUE(w->NovyRok());
    w->Free();
    TKeyDriver::Settle();
    session->ExecSQL("UPDATE " + ledger::StoredTableName(Kal()) + " SET Upozornit = 1, Akce = 'Porada' WHERE Datum = "
                                                                  "'2026-05-13'");
    Kal().Refresh();
    EXPECT_TRUE(shell::ShowKalendarReminders(lib::Today()));
    TKeyDriver::Settle();
    w = Window<TfmGKalendar>("TfmGKalendar");
    ASSERT_TRUE(w);
    EXPECT_EQ(Current(), QDate(2026, 5, 13));
    EXPECT_TRUE(w->GridMarkedRows()->IsCurrentMarked());
}

} // namespace
} // namespace orbela::test
