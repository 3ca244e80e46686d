// The calendar's next year generated from the fixed-date events: the days it
// adds after an empty calendar, a 31 December before a leap year and a June
// day; deadlines of days off carried to the next working day and not into
// the next year; names and carried texts stored whole, also in program data
// made before the calendar's fields were widened; a failure or another
// station's year leaving the calendar as it was.

#include "data/global/GlobalFixture.h"

#include "agendas/NovyRok.h"
#include "data/schema/DatabaseTableStore.h"
#include "data/schema/SchemaUpgrade.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "platform/db/DBError.h"
#include "platform/db/TableDefs.h"

#include <QDir>

namespace orbela::test {
namespace {

using namespace schema::notation;

const QString kTwenty1 = QStringLiteral("Přiznání DPH za únor"); // 20 characters each
const QString kTwenty2 = QStringLiteral("Záloha daně z příjmů");
const QString kTwenty3 = QStringLiteral("Silniční daň, záloha");
const QString kLongName = QStringLiteral("Jan Nepomuk Vladimír");

// The calendar as the program data of earlier versions held it.
constexpr schema::FieldDef kOldKalendFields[] = {
    D("Datum"), A("Dan", 20), A("Akce", 40), A("Jmeno", 15), L("Svatek"), L("Upozornit"), A("Poznamka", 30),
    I("CisPozn"), A("Uzivatel", 2), TS("Zmeneno"), A("Vyber", 2),
};
constexpr schema::TableDef kOldKalend{"GKalend.DB", kOldKalendFields, "Datum", {}};

class CalendarNewYear : public GlobalFixture {
protected:
    void SetUp() override
    {
        GlobalFixture::SetUp();
        Today(QDate(2026, 5, 10));
        Events();
    }
    void Today(const QDate& day)
    {
        lib::SetClock([day] { return QDateTime(day, QTime(9, 0)); });
    }
    lib::TFTable& Kal() { return dmG->Table(QStringLiteral("taKalendar")); }
    lib::TFTable& Svatky() { return dmG->Table(QStringLiteral("taSvatky")); }
    QString Stored(lib::TFTable& t) { return ledger::StoredTableName(t); }

    // The fixed-date events of every year.
    void Events()
    {
        session->ExecSQL("DELETE FROM " + Stored(Svatky()));
        struct Event {
            int m, d;
            QString jmeno;
            bool svatek;
            QString dan;
        };
        const Event events[] = {
            {1, 1, "Nový rok", true, ""},
            {3, 14, "Matylda", false, kTwenty1},       // a Saturday in 2026
            {3, 15, "Kristýna", false, kTwenty2},      // a Sunday
            {3, 16, kLongName, false, kTwenty3},       // the Monday
            {10, 28, "Den vzniku státu", true, "DPH"}, // a Wednesday, a holiday
            {10, 29, "Silvie", false, "Spotřební daň"},
            {12, 30, "David", false, "Konec"},         // a Saturday in 2028
        };
        for (const Event& e : events)
            session->ExecSQL("INSERT INTO " + Stored(Svatky()) + "(Mesic, Den, Jmeno, Svatek, Dan) VALUES (?, ?, ?, ?, ?)",
                             {e.m, e.d, e.jmeno, e.svatek, e.dan});
        Svatky().Refresh();
    }
    void CalendarEndingOn(const QDate& last)
    {
        session->ExecSQL("INSERT INTO " + Stored(Kal()) + "(Datum) VALUES (?)", {last.toString(Qt::ISODate)});
        Kal().Refresh();
    }
    QVariant Value(const QString& field, const QDate& day)
    {
        db::TStmt st(*session, "SELECT " + field + " FROM " + Stored(Kal()) + " WHERE Datum = ?");
        st.Bind(1, day.toString(Qt::ISODate));
        return st.Step() ? st.Column(0) : QVariant();
    }
    QString Dan(const QDate& day) { return Value("Dan", day).toString(); }
    // Every stored day: date, name, holiday, deadlines.
    QStringList Days()
    {
        QStringList rows;
        db::TStmt st(*session, "SELECT Datum, Jmeno, Svatek, Dan FROM " + Stored(Kal()) + " ORDER BY Datum");
        while (st.Step())
            rows << QStringList{st.Text(0), st.Text(1), st.Text(2), st.Text(3)}.join('|');
        return rows;
    }
    // The year 2026 added to an empty calendar, as the program writes it.
    void ExpectYear2026()
    {
        const auto result = agendas::NovyRok(Kal(), Svatky());
        ASSERT_TRUE(result.Ok);
        EXPECT_FALSE(session->InTransaction());
        // The Saturday's and Sunday's deadlines wait for Monday, before its own.
        EXPECT_EQ(Dan(QDate(2026, 3, 14)), "");
        EXPECT_EQ(Dan(QDate(2026, 3, 15)), "");
        EXPECT_EQ(Dan(QDate(2026, 3, 16)), kTwenty1 + kTwenty2 + kTwenty3);
        EXPECT_EQ(Value("Jmeno", QDate(2026, 3, 16)).toString(), kLongName);
        // A holiday's deadline moves to the next working day.
        EXPECT_EQ(Value("Svatek", QDate(2026, 10, 28)).toInt(), 1);
        EXPECT_EQ(Dan(QDate(2026, 10, 28)), "");
        EXPECT_EQ(Dan(QDate(2026, 10, 29)), "DPHSpotřební daň");
        // A day with no event has no name; the user's columns stay empty.
        EXPECT_EQ(Value("Jmeno", QDate(2026, 3, 17)).toString(), "");
        EXPECT_EQ(Value("coalesce(Akce, '') || coalesce(Upozornit, 0) || coalesce(Poznamka, '')", QDate(2026, 3, 17))
                      .toString(),
                  "0");
    }
};

TEST_F(CalendarNewYear, AddsTheDaysUpToTheEndOfTheYearAfterTheCalendarsLastDay)
{
    struct Case {
        const char* name;
        QDate lastDay; // invalid: an empty calendar
        QDate first, last;
        int days;
    };
    const Case cases[] = {
        {"empty: the current year", QDate(), QDate(2026, 1, 1), QDate(2026, 12, 31), 365},
        {"31 December before a leap year", QDate(2027, 12, 31), QDate(2028, 1, 1), QDate(2028, 12, 31), 366},
        {"June: the rest of the year", QDate(2026, 6, 15), QDate(2026, 6, 16), QDate(2026, 12, 31), 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->ExecSQL("DELETE FROM " + Stored(Kal()));
        Kal().Refresh();
        if (c.lastDay.isValid())
            CalendarEndingOn(c.lastDay);
        const auto result = agendas::NovyRok(Kal(), Svatky());
        ASSERT_TRUE(result.Ok);
        EXPECT_EQ(result.First, c.first);
        EXPECT_EQ(result.Last, c.last);
        const QStringList days = Days();
        EXPECT_EQ(days.size(), c.days + (c.lastDay.isValid() ? 1 : 0));
        EXPECT_TRUE(days.first().startsWith(c.lastDay.isValid() ? c.lastDay.toString(Qt::ISODate)
                                                                 : c.first.toString(Qt::ISODate)));
        EXPECT_TRUE(days.last().startsWith(c.last.toString(Qt::ISODate)));
    }
}

TEST_F(CalendarNewYear, DeadlinesOfDaysOffWaitForTheNextWorkingDayButNotForTheNextYear)
{
    ExpectYear2026();
    // 30 and 31 December 2028 are a Saturday and a Sunday: the deadline of the
    // 30th is on no day of 2028 nor at the start of 2029; in 2029 the 30th is
    // a Sunday and its deadline is on Monday the 31st.
    session->ExecSQL("DELETE FROM " + Stored(Kal()));
    CalendarEndingOn(QDate(2027, 12, 31));
    ASSERT_TRUE(agendas::NovyRok(Kal(), Svatky()).Ok);
    ASSERT_TRUE(agendas::NovyRok(Kal(), Svatky()).Ok);
    EXPECT_EQ(Days().filter("Konec"), QStringList{"2029-12-31||0|Konec"});
    EXPECT_EQ(Dan(QDate(2029, 1, 2)), "");
}

TEST_F(CalendarNewYear, ProgramDataMadeBeforeTheWideningIsWidenedWhenOpened)
{
    // The shared program data of an earlier version: the narrow calendar.
    dmG.reset();
    session.reset();
    const QString folder = QDir(data::SharedDataPrgDir()).filePath(QStringLiteral("GDATA/S"));
    {
        db::TSession old(tmp.file("old.sqlite"));
        db::TDatabase database(old, QStringLiteral("Old"), folder);
        database.EnsureAttached(true);
        db::DeleteTable(database, QStringLiteral("GKalend"));
        db::CreateTable(database, schema::ToTableDef(kOldKalend));
        old.ExecSQL(QStringLiteral("PRAGMA \"%1\".user_version = 0").arg(database.SchemaName()));
    }
    session = std::make_unique<db::TSession>(tmp.file("main2.sqlite"), sessionOptions);
    dmG = data::CreateDataModule<data::TdmG>(*session);
    ASSERT_TRUE(Kal().Active()) << dmG->CreateConnectError().toStdString();
    EXPECT_EQ(Kal().FieldByName("Jmeno").Size(), 20);
    EXPECT_EQ(Kal().FieldByName("Dan").Size(), 120);
    ExpectYear2026();
}

TEST_F(CalendarNewYear, AYearThatCannotBeWrittenLeavesTheCalendarAsItWas)
{
    CalendarEndingOn(QDate(2025, 12, 31));
    const QStringList before = Days();

    // A failure on the 200th day.
    int day = 0;
    boxes.Expect(ui::IDOK, "nepodařilo vytvořit");
    auto failing = agendas::NovyRok(Kal(), Svatky(), [&](const QDate&) {
        if (++day == 200)
            throw db::EDBEngineError(db::kErrDiskFull, QStringLiteral("Disk je plný"));
    });
    EXPECT_FALSE(failing.Ok);
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(Days(), before);
    EXPECT_EQ(Kal().State(), db::TDataSetState::dsBrowse);

    // Another station writes the same year while this one prepares it: its
    // year stays, this one's is rolled back with the key violation.
    db::TSession otherSession(tmp.file("other.sqlite"));
    db::TDatabase other(otherSession, QStringLiteral("Other"), QDir(data::SharedDataPrgDir()).filePath("GDATA/S"));
    const QString otherTable = QStringLiteral("\"%1\".GKalend").arg(other.EnsureAttached());
    boxes.Expect(ui::IDOK);
    auto second = agendas::NovyRok(Kal(), Svatky(), [&](const QDate& first) {
        if (first != QDate(2026, 1, 1))
            return;
        otherSession.ExecSQL("WITH RECURSIVE d(x) AS (SELECT date('2026-01-01') UNION ALL SELECT date(x, '+1 day') "
                             "FROM d WHERE x < '2026-12-31') INSERT INTO " + otherTable + "(Datum, Jmeno) SELECT x, "
                             "'Druhá stanice' FROM d");
    });
    EXPECT_FALSE(second.Ok);
    EXPECT_FALSE(session->InTransaction());
    const QStringList after = Days();
    EXPECT_EQ(after.size(), before.size() + 365);
    EXPECT_EQ(after.filter("Druhá stanice").size(), 365);
}

} // namespace
} // namespace orbela::test
