// The vehicles' and consumption types' totals kept by the saves agree with
// the rebuild, whatever the user does: random sequences of trips and readings
// added, edited (moved to another vehicle or type, dated across the tracked
// period, readings lowered) and deleted, with declined saves and writes that
// fail, each sequence on a fresh log book. After every step each master's
// totals equal a fresh rebuild's, and the rebuild writes no trip or reading.
//
// The seed of a failing case is printed; RC_PARAMS="reproduce=..." replays it.

#include "office/rules/OfficeFixture.h"

#include "lib/table/StoreEvents.h"
#include "shell/common/Kumulace.h"
#include "support/RapidParams.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>


namespace orbela::test {

class TOfficeBook : public OfficeFixture {
public:
    using OfficeFixture::SetUp;
    using OfficeFixture::TearDown;
    using OfficeFixture::Outcome;
    // --- the log book as the commands drive it ------------------------------------------------
    using OfficeFixture::Jizdy;
    using OfficeFixture::Spotreby;
    using OfficeFixture::Auta;
    using OfficeFixture::Typy;
    using OfficeFixture::boxes;
    using OfficeFixture::dialogs;

    // Two vehicles and two types of a fresh firm.
    void Fresh()
    {
        Vehicle("V1", 1000);
        Vehicle("V2", 0);
        Type("E");
        Type("P");
    }
    // Goes to the n-th row (modulo the rows there are).
    static void Go(lib::TFTable& t, int n)
    {
        const int count = t.RecordCount();
        RC_ASSERT(count > 0);
        t.First();
        t.MoveBy(n % count);
    }
    // Whatever the step left open is dropped.
    void Settle()
    {
        for (lib::TFTable* t : {&Jizdy(), &Spotreby()})
            if (t->State() != db::TDataSetState::dsBrowse)
                t->Cancel();
    }
    // Every master as stored equals a rebuild's, which writes no detail.
    void CheckAsRebuilt()
    {
        RC_ASSERT(boxes.Verify());
        RC_ASSERT(dialogs.Verify());
        const std::string vehicles = Vehicles(), types = Types(), details = Details();
        RC_ASSERT(Rebuild().toStdString() == "");
        RC_ASSERT(Vehicles() == vehicles);
        RC_ASSERT(Types() == types);
        RC_ASSERT(Details() == details);
    }
    using OfficeFixture::Fault;
    using OfficeFixture::DropFault;

    void TestBody() override {}
};

namespace {

using TBook = TOfficeBook;

// How many trips and readings are stored.
struct TModel {
    int Trips = 0;
    int Readings = 0;
};

using TCommand = rc::state::Command<TModel, TBook>;

const QDate kDates[] = {QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2026, 6, 15), QDate(2026, 12, 31),
                        QDate(2027, 1, 1)};

QDate AnyDate() { return kDates[*rc::gen::inRange(0, 5)]; }
QString AnyVehicle() { return *rc::gen::element(QStringLiteral("V1"), QStringLiteral("V2")); }
QString AnyType() { return *rc::gen::element(QStringLiteral("E"), QStringLiteral("P")); }
// A quantity in thousandths, money in hundredths.
double Litres(int most) { return *rc::gen::inRange(0, most * 1000) / 1000.0; }
double Money(int most) { return *rc::gen::inRange(0, most * 100) / 100.0; }

// --- trips and readings ----------------------------------------------------------------------------

struct TTripValues {
    QDate Datum = AnyDate();
    int Poc = *rc::gen::inRange(0, 3000);
    int Km = *rc::gen::inRange(0, 600);
    double Phm = Litres(80);
    double Placeno = Money(3000);

    void Type(lib::TFTable& t) const
    {
        t.FieldByName("Datum").SetValue(Datum);
        t.FieldByName("PocStavTachometru").SetAsInteger(Poc);
        t.FieldByName("Vzdalenost").SetAsInteger(Km);
        t.FieldByName("KonStavTachometru").SetAsInteger(Poc + Km);
        t.FieldByName("PHM").SetAsFloat(Phm);
        t.FieldByName("PlacenoPHM").SetAsFloat(Placeno);
    }
    void Show(std::ostream& os) const
    {
        os << Datum.toString(Qt::ISODate).toStdString() << " " << Poc << "+" << Km << " " << Phm << "l " << Placeno;
    }
};

struct TReadingValues {
    QDate Datum = AnyDate();
    double Poc = Litres(5000), Used = Litres(400);
    double PocSniz = Litres(5000), UsedSniz = Litres(400);
    double Sazba = Money(10), SazbaSniz = Money(10), Zaloha = Money(2000);

    void Type(lib::TFTable& t) const
    {
        t.FieldByName("Datum").SetValue(Datum);
        t.FieldByName("PocStav").SetAsFloat(Poc);
        t.FieldByName("KonStav").SetAsFloat(Poc + Used);
        t.FieldByName("PocStavSnizena").SetAsFloat(PocSniz);
        t.FieldByName("KonStavSnizena").SetAsFloat(PocSniz + UsedSniz);
        t.FieldByName("Sazba").SetAsFloat(Sazba);
        t.FieldByName("SazbaSnizena").SetAsFloat(SazbaSniz);
        t.FieldByName("Zaloha").SetAsFloat(Zaloha);
    }
    void Show(std::ostream& os) const
    {
        os << Datum.toString(Qt::ISODate).toStdString() << " " << Poc << "+" << Used << "*" << Sazba << " " << PocSniz
           << "+" << UsedSniz << "*" << SazbaSniz << " adv " << Zaloha;
    }
};

// What the commands need to know of the trips and of the readings.
struct TTrips {
    using TValues = TTripValues;
    static constexpr const char* Name = "Trip";
    static constexpr const char* Key = "Vozidlo";
    static constexpr const char* Question = "Chcete změnit vozidlo ?";
    static lib::TFTable& Table(TBook& b) { return b.Jizdy(); }
    static int& Count(TModel& m) { return m.Trips; }
    static int Count(const TModel& m) { return m.Trips; }
    static QString AnyMaster() { return AnyVehicle(); }
    // The distance halved, the end reading with it.
    static void Lower(lib::TFTable& t)
    {
        const int km = t.FieldByName("Vzdalenost").AsInteger() / 2;
        const int poc = t.FieldByName("PocStavTachometru").AsInteger();
        t.FieldByName("Vzdalenost").SetAsInteger(km);
        t.FieldByName("KonStavTachometru").SetAsInteger(poc + km);
    }
};

struct TReadings {
    using TValues = TReadingValues;
    static constexpr const char* Name = "Reading";
    static constexpr const char* Key = "Spotreba";
    static constexpr const char* Question = "Chcete změnit typ spotřeby ?";
    static lib::TFTable& Table(TBook& b) { return b.Spotreby(); }
    static int& Count(TModel& m) { return m.Readings; }
    static int Count(const TModel& m) { return m.Readings; }
    static QString AnyMaster() { return AnyType(); }
    // The end readings down to the start.
    static void Lower(lib::TFTable& t)
    {
        t.FieldByName("KonStav").SetAsFloat(t.FieldByName("PocStav").AsFloat());
        t.FieldByName("KonStavSnizena").SetAsFloat(t.FieldByName("PocStavSnizena").AsFloat());
    }
};

template <class K>
struct Add : TCommand {
    QString Master = K::AnyMaster();
    typename K::TValues V;
    void apply(TModel& m) const override { ++K::Count(m); }
    void run(const TModel&, TBook& b) const override
    {
        lib::TFTable& t = K::Table(b);
        t.Insert();
        t.FieldByName(K::Key).SetAsString(Master);
        V.Type(t);
        t.Post();
        b.CheckAsRebuilt();
    }
    void show(std::ostream& os) const override
    {
        os << "Add" << K::Name << " " << Master.toStdString() << " ";
        V.Show(os);
    }
};

template <class K>
struct Edit : TCommand {
    int Row = *rc::gen::inRange(0, 1000);
    // Moved to another master (the question answered Yes), or kept (empty).
    QString Master = *rc::gen::arbitrary<bool>() ? K::AnyMaster() : QString();
    // Re-dated with its readings lowered, or everything typed anew.
    bool Lowered = *rc::gen::arbitrary<bool>();
    typename K::TValues V;
    void checkPreconditions(const TModel& m) const override { RC_PRE(K::Count(m) > 0); }
    void apply(TModel&) const override {}
    void run(const TModel&, TBook& b) const override
    {
        lib::TFTable& t = K::Table(b);
        TBook::Go(t, Row);
        t.Edit();
        if (!Master.isEmpty() && Master != t.FieldByName(K::Key).AsString()) {
            b.boxes.Expect(ui::IDYES, QString::fromUtf8(K::Question));
            t.FieldByName(K::Key).SetAsString(Master);
        }
        if (Lowered) {
            K::Lower(t);
            t.FieldByName("Datum").SetValue(V.Datum);
        } else {
            V.Type(t);
        }
        t.Post();
        b.CheckAsRebuilt();
    }
    void show(std::ostream& os) const override
    {
        os << "Edit" << K::Name << " " << Row << " to " << (Master.isEmpty() ? "-" : Master.toStdString())
           << (Lowered ? " lowered " : " ");
        V.Show(os);
    }
};

template <class K>
struct Delete : TCommand {
    int Row = *rc::gen::inRange(0, 1000);
    void checkPreconditions(const TModel& m) const override { RC_PRE(K::Count(m) > 0); }
    void apply(TModel& m) const override { --K::Count(m); }
    void run(const TModel&, TBook& b) const override
    {
        TBook::Go(K::Table(b), Row);
        K::Table(b).Delete();
        b.CheckAsRebuilt();
    }
    void show(std::ostream& os) const override { os << "Delete" << K::Name << " " << Row; }
};

// --- declined and failed saves -----------------------------------------------------------------------

// The user says no: a trip's end below its start refused in the discrepancy
// dialog, an edited trip's or reading's move to another master declined and
// the edit then cancelled.
struct Declined : TCommand {
    int What = *rc::gen::inRange(0, 3);
    int Row = *rc::gen::inRange(0, 1000);
    TTripValues V;
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(What == 0 || (What == 1 && m.Trips > 0) || (What == 2 && m.Readings > 0));
    }
    void apply(TModel&) const override {}
    void run(const TModel&, TBook& b) const override
    {
        if (What == 0) {
            auto& t = b.Jizdy();
            t.Insert();
            t.FieldByName("Vozidlo").SetAsString("V1");
            V.Type(t);
            t.FieldByName("KonStavTachometru").SetAsInteger(V.Poc - 1);
            b.dialogs.ExpectCheck(ui::IDCANCEL);
            RC_ASSERT(TBook::Outcome([&] { t.Post(); }) == "abort");
        } else {
            lib::TFTable& t = What == 1 ? b.Jizdy() : b.Spotreby();
            const QString key = What == 1 ? "Vozidlo" : "Spotreba";
            TBook::Go(t, Row);
            t.Edit();
            const QString was = t.FieldByName(key).AsString();
            const QString other = What == 1 ? (was == "V1" ? "V2" : "V1") : (was == "E" ? "P" : "E");
            b.boxes.Expect(ui::IDNO, What == 1 ? "Chcete změnit vozidlo ?" : "Chcete změnit typ spotřeby ?");
            t.FieldByName(key).SetAsString(other);
            RC_ASSERT(t.FieldByName(key).AsString() == was);
        }
        b.Settle();
        b.CheckAsRebuilt();
    }
    void show(std::ostream& os) const override { os << "Declined " << What << " row " << Row; }
};

// A write of a save or delete fails: a reading's own row, a trip's own row on
// its delete, or the master's totals of a new reading or trip that moves them
// (then the user does not save without them).
struct Failed : TCommand {
    int What = *rc::gen::inRange(0, 4);
    int Row = *rc::gen::inRange(0, 1000);
    TTripValues V;
    TReadingValues R;
    void checkPreconditions(const TModel& m) const override { RC_PRE(What != 2 || m.Trips > 0); }
    void apply(TModel&) const override {}
    void run(const TModel&, TBook& b) const override
    {
        const bool totals = What % 2 == 1;
        std::function<void()> op;
        if (What == 0 || What == 1) {
            b.Fault(totals ? "UPDATE" : "INSERT", totals ? b.Typy() : b.Spotreby());
            op = [&] {
                TReadingValues r = R;
                r.Datum = QDate(2026, 6, 15);
                r.Used += 1;
                b.Spotreby().Insert();
                b.Spotreby().FieldByName("Spotreba").SetAsString("E");
                r.Type(b.Spotreby());
                b.Spotreby().Post();
            };
        } else if (What == 2) {
            b.Fault("DELETE", b.Jizdy());
            TBook::Go(b.Jizdy(), Row);
            op = [&] { b.Jizdy().Delete(); };
        } else {
            b.Fault("UPDATE", b.Auta());
            op = [&] {
                TTripValues v = V;
                v.Datum = QDate(2026, 6, 15);
                v.Km += 1;
                b.Jizdy().Insert();
                b.Jizdy().FieldByName("Vozidlo").SetAsString("V2");
                v.Type(b.Jizdy());
                b.Jizdy().Post();
            };
        }
        if (totals)
            b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(40));
        const QString outcome = TBook::Outcome(op);
        b.DropFault();
        b.Settle();
        RC_ASSERT(!outcome.isEmpty());
        b.CheckAsRebuilt();
    }
    void show(std::ostream& os) const override { os << "Failed " << What << " row " << Row; }
};

} // namespace

TEST(OfficeTotalsProperty, TotalsEqualTheRebuildAfterEveryStep)
{
    DefaultRapidParams("max_success=40 max_size=30");
    const bool holds = rc::check("the office totals equal a rebuild", [] {
        TBook book;
        book.SetUp();
        struct TDown {
            TBook& b;
            ~TDown()
            {
                b.DropFault();
                b.Settle();
                b.TearDown();
            }
        } down{book};
        book.Fresh();
        TModel model;
        rc::state::check(model, book,
                         rc::state::gen::execOneOfWithArgs<Add<TTrips>, Add<TTrips>, Edit<TTrips>, Delete<TTrips>,
                                                           Add<TReadings>, Add<TReadings>, Edit<TReadings>,
                                                           Delete<TReadings>, Declined, Failed>());
    });
    EXPECT_TRUE(holds);
}

} // namespace orbela::test
