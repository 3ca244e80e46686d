#pragma once
// The commands on journal rows entered by hand, internal documents, the VAT
// rates and the tracked and processed periods.

#include "ledger/rebuild/BooksModel.h"

#include "data/global/TdmG.h"

namespace orbela::test::books {

// --- what these commands draw ---------------------------------------------------------------------

// Days around the documents' own (cash 1 March, statements 10 March, an
// edited cash document 4 May), so that a period takes some and leaves others.
const QDate kDays[] = {QDate(2025, 12, 20), QDate(2026, 1, 1),  QDate(2026, 3, 1),  QDate(2026, 3, 5),
                       QDate(2026, 5, 4),   QDate(2026, 6, 30), QDate(2026, 12, 31), QDate(2027, 1, 4)};

rc::Gen<int> Day()
{
    return Choice(int(std::size(kDays)));
}

std::string DayText(int day)
{
    return kDays[day].toString(Qt::ISODate).toStdString();
}

// A period of the firm record: its start and end, either not set.
struct TPeriod {
    QDate Od, Do;
    // A day outside the period (a new record dated there is refused).
    QDate Outside;
};

// The tracked period's choices; the first is the fixture's own.
const TPeriod kTracked[] = {
    {QDate(2026, 1, 1), QDate(2026, 12, 31), {}},
    {QDate(2026, 3, 5), QDate(2026, 12, 31), {}},
    {QDate(2026, 1, 1), QDate(2026, 3, 5), {}},
    {QDate(), QDate(2026, 3, 31), {}},
    {QDate(2026, 3, 2), QDate(), {}},
    {QDate(), QDate(), {}},
};

// The processed period's choices, each with a day outside it.
const TPeriod kProcessed[] = {
    {QDate(2026, 3, 5), QDate(2026, 12, 31), QDate(2026, 3, 1)},
    {QDate(2026, 1, 1), QDate(2026, 3, 5), QDate(2026, 6, 30)},
    {QDate(2026, 3, 2), QDate(), QDate(2026, 3, 1)},
    {QDate(), QDate(2026, 3, 31), QDate(2026, 6, 30)},
    {QDate(2026, 5, 1), QDate(2026, 5, 31), QDate(2026, 3, 1)},
};

std::ostream& operator<<(std::ostream& os, const TPeriod& p)
{
    auto day = [](const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("-"); };
    return os << day(p.Od) << ".." << day(p.Do);
}

bool IsIn(const TPeriod& p, const QDate& day)
{
    return (!p.Od.isValid() || day >= p.Od) && (!p.Do.isValid() || day <= p.Do);
}

// The next number the model gives a series of these commands (their series
// count from 1 like the others', without an entry in the shared table).
std::string NextNumber(const TModel& m, const std::string& rada)
{
    const auto it = m.Next.find(rada);
    return QStringLiteral("%1").arg(it == m.Next.end() ? 1 : it->second, 4, 10, QLatin1Char('0')).toStdString();
}

void TakeNumber(TModel& m, const std::string& rada)
{
    m.Next.try_emplace(rada, 1);
    ++m.Next[rada];
}

// Periods of the firm record (the fields of each start and end) saved in one
// save, as the firm settings page of the periods saves them.
struct TPeriodFields {
    const char* Od;
    const char* Do;
    const TPeriod& Period;
};

void SaveFirmPeriods(TBooks& b, std::initializer_list<TPeriodFields> periods)
{
    auto& f = b.dmL->taFirma();
    f.First();
    f.Edit();
    for (const TPeriodFields& p : periods)
        for (const auto& [name, day] : {std::pair{p.Od, p.Period.Od}, std::pair{p.Do, p.Period.Do}}) {
            if (day.isValid())
                f.FieldByName(QLatin1String(name)).SetValue(day);
            else
                f.FieldByName(QLatin1String(name)).Clear();
        }
    f.Post();
}

void SaveFirmPeriod(TBooks& b, const char* od, const char* do_, const TPeriod& p)
{
    SaveFirmPeriods(b, {{od, do_, p}});
}

// The columns' and kinds' totals as the journal's rebuild sums them now.
void TotalsFollowTheJournal(TBooks& b)
{
    const std::string saved = b.Book();
    b.dmC->RebuildAditivniVazby(nullptr, nullptr);
    RC_ASSERT(b.Book() == saved);
}

lib::TFTable& Journal(TBooks& b)
{
    lib::TFTable& t = b.dmC->taDenik();
    if (!t.Active())
        t.Open();
    return t;
}

bool GoRow(lib::TFTable& t, const TRowModel& r)
{
    return t.Locate("DoklRada;DoklCislo", QVariantList{Q(r.Rada), Q(r.Cislo)});
}

// --- journal rows entered by hand ---------------------------------------------------------------

// A kind, or none: a row without a kind takes any direction and column.
rc::Gen<std::string> RowKind()
{
    return rc::gen::element<std::string>("TR", "NA", "PS", "");
}

// Only the single-entry books take rows by hand: a household's are refused
// (below), a double-entry firm keeps no journal.
struct AddJournalRow : TCommand {
    std::string Druh = *RowKind();
    std::string Smer = *rc::gen::element<std::string>("P", "V");
    std::string Sloupec = *rc::gen::element<std::string>("PR", "VY");
    int Datum = *Day();
    double Celkem = *Amount();

    void checkPreconditions(const TModel& m) const override { RC_PRE(m.Type == "J"); }
    void apply(TModel& m) const override
    {
        m.HandRows.push_back({"i", NextNumber(m, "i")});
        TakeNumber(m, "i");
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = Journal(b);
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q("i" + NextNumber(m, "i")));
            t.FieldByName("Klic").SetValue(0);
            t.FieldByName("Datum").SetValue(kDays[Datum]);
            if (Druh.empty()) {
                t.FieldByName("SmerPlatby").SetAsString(Q(Smer));
                t.FieldByName("Sloupec").SetAsString(Q(Sloupec));
            } else {
                // Its direction and column follow.
                t.FieldByName("Druh").SetAsString(Q(Druh));
            }
            t.FieldByName("Celkem").SetAsFloat(Celkem);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddJournalRow " << (Druh.empty() ? "no kind " + Smer + " " + Sloupec : Druh) << " " << DayText(Datum)
           << " " << Celkem;
    }
};

struct EditJournalRow : TCommand {
    size_t Index = 0;
    int What = *Choice(5);
    double Celkem = *Amount();
    std::string Druh = *RowKind();
    std::string Sloupec = *rc::gen::element<std::string>("PR", "VY");
    std::string Smer = *rc::gen::element<std::string>("P", "V");
    int Datum = *Day();

    explicit EditJournalRow(const TModel& m) : Index(AnyIndex(m.HandRows.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Index < m.HandRows.size()); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = Journal(b);
            RC_ASSERT(GoRow(t, m.HandRows[Index]));
            t.Edit();
            switch (What) {
            case 0: t.FieldByName("Celkem").SetAsFloat(Celkem); break;
            case 1:
                if (Druh.empty())
                    t.FieldByName("Druh").Clear();
                else
                    t.FieldByName("Druh").SetAsString(Q(Druh));
                break;
            case 2:
                // A column of its own is the row's without a kind.
                t.FieldByName("Druh").Clear();
                t.FieldByName("Sloupec").SetAsString(Q(Sloupec));
                break;
            case 3:
                t.FieldByName("Druh").Clear();
                t.FieldByName("SmerPlatby").SetAsString(Q(Smer));
                break;
            default: t.FieldByName("Datum").SetValue(kDays[Datum]); break;
            }
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"amount", "kind", "column", "direction", "date"};
        os << "EditJournalRow #" << Index << " " << what[What] << " " << Celkem << " " << Druh << " " << Sloupec << " "
           << Smer << " " << DayText(Datum);
    }
};

struct DeleteJournalRow : TCommand {
    size_t Index = 0;
    explicit DeleteJournalRow(const TModel& m) : Index(AnyIndex(m.HandRows.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Index < m.HandRows.size()); }
    void apply(TModel& m) const override { m.HandRows.erase(m.HandRows.begin() + std::ptrdiff_t(Index)); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = Journal(b);
            RC_ASSERT(GoRow(t, m.HandRows[Index]));
            t.Delete();
        });
    }
    void show(std::ostream& os) const override { os << "DeleteJournalRow #" << Index; }
};

// A new row under the number of a row already there: No to the next number
// offered. The row's totals, moved before its write failed, go back with it.
struct DuplicateJournalRow : TCommand {
    size_t Index = 0;
    double Celkem = *Amount();
    explicit DuplicateJournalRow(const TModel& m) : Index(AnyIndex(m.HandRows.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Index < m.HandRows.size()); }
    void run(const TModel& m, TBooks& b) const override
    {
        b.boxes.Expect(ui::IDNO, ledger::DuplicateNumberText());
        MustLeaveBooks(b, Journal(b), [&] {
            auto& t = Journal(b);
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q(m.HandRows[Index].Rada + m.HandRows[Index].Cislo));
            t.FieldByName("Klic").SetValue(0);
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            t.FieldByName("Druh").SetAsString("TR");
            t.FieldByName("Celkem").SetAsFloat(Celkem);
            t.Post();
        });
    }
    void show(std::ostream& os) const override { os << "DuplicateJournalRow #" << Index << " " << Celkem; }
};

// A household keeps its journal through its cash and bank documents: a row
// inserted, edited or deleted by hand is refused and nothing is written.
struct HouseholdJournalRefused : TCommand {
    int What = *Choice(3);
    void checkPreconditions(const TModel& m) const override { RC_PRE(m.Type == "H"); }
    void run(const TModel&, TBooks& b) const override
    {
        auto& t = Journal(b);
        t.First();
        const int what = t.IsEmpty() ? 0 : What;
        b.boxes.Expect(ui::IDOK, QStringLiteral("Změny do peněžního deníku nejsou povoleny"));
        MustLeaveBooks(b, t, [&] {
            switch (what) {
            case 0:
                t.Insert();
                t.FieldByName("Doklad").SetAsString("i0001");
                t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
                t.FieldByName("Druh").SetAsString("TR");
                t.FieldByName("Celkem").SetAsFloat(10);
                t.Post();
                break;
            case 1:
                t.Edit();
                t.FieldByName("Celkem").SetAsFloat(t.FieldByName("Celkem").AsFloat() + 1);
                t.Post();
                break;
            default: t.Delete(); break;
            }
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"insert", "edit", "delete"};
        os << "HouseholdJournalRefused " << what[What];
    }
};

// --- internal documents --------------------------------------------------------------------------

// They move no money: no total, no journal row, not even the series' next
// number; the book tables stay exactly as they were.
template <class F>
void MustLeaveBooksAlone(TBooks& b, F&& op)
{
    const std::string before = b.Rows();
    MustSave(b, op);
    RC_ASSERT(b.Rows() == before);
}

std::vector<std::string> InternalSeries()
{
    return {"i", "ie"};
}

struct AddInternal : TCommand {
    std::string Rada = *rc::gen::elementOf(InternalSeries());
    std::string Druh;
    std::string Smer = *rc::gen::element<std::string>("P", "V");
    int Datum = *Day();
    double Castka = *Amount();
    std::string Paid;

    explicit AddInternal(const TModel& m) : Druh(*Kind(m)), Paid(*PaidDocument(m)) {}

    void apply(TModel& m) const override
    {
        m.Internal.push_back({Rada, NextNumber(m, Rada)});
        TakeNumber(m, Rada);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustLeaveBooksAlone(b, [&] {
            auto& t = b.dmL->taIntDokl();
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q(Rada + NextNumber(m, Rada)));
            t.FieldByName("Datum").SetValue(kDays[Datum]);
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("SmerPlatby").SetAsString(Q(Smer));
            t.FieldByName("Castka").SetAsFloat(Castka);
            if (!Paid.empty())
                t.FieldByName("DokladS").SetAsString(Q(Paid));
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddInternal " << Rada << " " << Druh << " " << Smer << " " << DayText(Datum) << " " << Castka
           << " paid=" << Paid;
    }
};

struct EditInternal : TCommand {
    size_t Index = 0;
    int What = *Choice(4);
    double Castka = *Amount();
    std::string Druh = *Kind();
    std::string Smer = *rc::gen::element<std::string>("P", "V");
    int Datum = *Day();

    explicit EditInternal(const TModel& m) : Index(AnyIndex(m.Internal.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Index < m.Internal.size()); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustLeaveBooksAlone(b, [&] {
            auto& t = b.dmL->taIntDokl();
            RC_ASSERT(GoRow(t, m.Internal[Index]));
            t.Edit();
            switch (What) {
            case 0: t.FieldByName("Castka").SetAsFloat(Castka); break;
            case 1: t.FieldByName("Druh").SetAsString(Q(Druh)); break;
            case 2: t.FieldByName("SmerPlatby").SetAsString(Q(Smer)); break;
            default: t.FieldByName("Datum").SetValue(kDays[Datum]); break;
            }
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"amount", "kind", "direction", "date"};
        os << "EditInternal #" << Index << " " << what[What] << " " << Castka << " " << Druh << " " << Smer << " "
           << DayText(Datum);
    }
};

struct DeleteInternal : TCommand {
    size_t Index = 0;
    explicit DeleteInternal(const TModel& m) : Index(AnyIndex(m.Internal.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Index < m.Internal.size()); }
    void apply(TModel& m) const override { m.Internal.erase(m.Internal.begin() + std::ptrdiff_t(Index)); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustLeaveBooksAlone(b, [&] {
            auto& t = b.dmL->taIntDokl();
            RC_ASSERT(GoRow(t, m.Internal[Index]));
            t.Delete();
        });
    }
    void show(std::ostream& os) const override { os << "DeleteInternal #" << Index; }
};

// Another number, in its series or the other one: Yes to the designation question.
struct RenumberInternal : TCommand {
    size_t Index = 0;
    std::string Rada = *rc::gen::elementOf(InternalSeries());
    explicit RenumberInternal(const TModel& m) : Index(AnyIndex(m.Internal.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Index < m.Internal.size()); }
    void apply(TModel& m) const override
    {
        m.Internal[Index] = {Rada, NextNumber(m, Rada)};
        TakeNumber(m, Rada);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        b.boxes.Expect(ui::IDYES, QStringLiteral("Uložit změněné označení dokladu?"));
        MustLeaveBooksAlone(b, [&] {
            auto& t = b.dmL->taIntDokl();
            RC_ASSERT(GoRow(t, m.Internal[Index]));
            t.Edit();
            t.FieldByName("Doklad").SetAsString(Q(Rada + NextNumber(m, Rada)));
            t.Post();
        });
        RC_ASSERT(GoRow(b.dmL->taIntDokl(), {Rada, NextNumber(m, Rada)}));
    }
    void show(std::ostream& os) const override { os << "RenumberInternal #" << Index << " into " << Rada; }
};

// --- VAT rates and groups -----------------------------------------------------------------------------

// A VAT rate row (the program-wide rates by date) or a VAT group of the firm
// changed: no document's total depends on them.
struct ChangeVat : TCommand {
    bool Group = *rc::gen::arbitrary<bool>();
    double Sazba = *rc::gen::element(21.0, 15.0, 12.0);
    void run(const TModel&, TBooks& b) const override
    {
        // The program-wide rates ask before a save; the user says Yes.
        if (!Group)
            b.boxes.Expect(ui::IDYES, QStringLiteral("Uložit záznam?"));
        MustLeaveBooksAlone(b, [&] {
            if (Group) {
                auto& t = b.dmL->taSDph();
                if (t.Locate("TypDPH", QStringLiteral("Z21"))) {
                    t.Edit();
                    t.FieldByName("Zahranicni").SetAsBoolean(!t.FieldByName("Zahranicni").AsBoolean());
                } else {
                    t.Insert();
                    t.FieldByName("TypDPH").SetAsString("Z21");
                    t.FieldByName("Nazev").SetAsString("Tuzemsko");
                    t.FieldByName("Plneni").SetAsString("U");
                }
                t.Post();
            } else {
                auto& t = data::dmG->Table("taDph");
                if (t.Locate("DatumDPH", QDate(2026, 1, 1))) {
                    t.Edit();
                } else {
                    t.Insert();
                    t.FieldByName("DatumDPH").SetValue(QDate(2026, 1, 1));
                    t.FieldByName("SazbaDPHs").SetAsFloat(12);
                }
                t.FieldByName("SazbaDPHz").SetAsFloat(Sazba);
                t.Post();
            }
        });
    }
    void show(std::ostream& os) const override
    {
        os << "ChangeVat " << (Group ? std::string("group") : "rate " + std::to_string(Sazba));
    }
};

// --- the tracked and the processed period --------------------------------------------------------

// The tracked period saved in the firm record: the columns' and kinds' totals
// follow it in the same save, equal to what a rebuild sums at once.
struct ChangeTrackedPeriod : TCommand {
    int Period = *Choice(int(std::size(kTracked)));
    void run(const TModel&, TBooks& b) const override
    {
        MustSave(b, [&] { SaveFirmPeriod(b, "SledovaneObdobiOd", "SledovaneObdobiDo", kTracked[Period]); });
        TotalsFollowTheJournal(b);
    }
    void show(std::ostream& os) const override { os << "ChangeTrackedPeriod " << kTracked[Period]; }
};

// The tracked period's save fails at the firm record's own write or, in the
// books that keep a journal, at the columns' or the kinds' totals its
// recalculation writes: nothing of it stays, the firm record included.
struct FailedTrackedPeriod : TCommand {
    int Period = *Choice(int(std::size(kTracked)));
    int Step = *Choice(3);
    void checkPreconditions(const TModel& m) const override { RC_PRE(Step == 0 || m.Type != "P"); }
    void run(const TModel&, TBooks& b) const override
    {
        const QString stored = "SELECT * FROM " + ledger::StoredTableName(b.dmL->taFirma());
        const QString firm = b.Query(stored);
        // A period other than the stored one, so that the save recalculates.
        const lib::TDateTime od = ledger::TRulesBinding::ReadFirm().SledovaneOd();
        const lib::TDateTime do_ = ledger::TRulesBinding::ReadFirm().SledovaneDo();
        auto same = [&](const TPeriod& p) {
            return (p.Od.isValid() ? lib::QDateToDateTime(p.Od) : 0) == od
                   && (p.Do.isValid() ? lib::QDateToDateTime(p.Do) : 0) == do_;
        };
        int period = Period;
        while (same(kTracked[period]))
            period = (period + 1) % int(std::size(kTracked));
        lib::TFTable* failing[] = {&b.dmL->taFirma(), &b.dmL->taSloupce(), &b.dmL->taDruhy()};
        b.Fault("UPDATE", *failing[Step]);
        MustLeaveBooks(b, b.dmL->taFirma(), [&] {
            try {
                SaveFirmPeriod(b, "SledovaneObdobiOd", "SledovaneObdobiDo", kTracked[period]);
            } catch (...) {
                b.DropFault();
                throw;
            }
            b.DropFault();
        });
        RC_ASSERT(b.Query(stored) == firm);
    }
    void show(std::ostream& os) const override
    {
        static const char* step[] = {"firm record", "columns", "kinds"};
        os << "FailedTrackedPeriod " << kTracked[Period] << " at " << step[Step];
    }
};

// The processed period set in the firm record; then a change of a record
// outside it is refused and writes nothing, a change inside goes through;
// then the period is taken away again, so that every other command stays
// valid.
struct ProcessedPeriod : TCommand {
    enum { Cash, Statement, Item, Row, NewCash, NewStatement, NewRow, NewItem };
    int Period = *Choice(int(std::size(kProcessed)));
    int Target = NewCash;
    int Op = *Choice(3); // edit, delete, or an edit that takes the record out
    // A new tracked period saved with it, or none (the last choice).
    int Tracked = *Choice(int(std::size(kTracked)) + 1);
    size_t Index = 0, Sub = 0;
    double Castka = *Amount();

    // A target the model has (a new record always).
    explicit ProcessedPeriod(const TModel& m)
    {
        std::vector<int> targets{NewCash, NewStatement};
        if (m.Type == "J")
            targets.push_back(NewRow);
        std::vector<size_t> cash, items;
        for (size_t i = 0; i < m.Cash.size(); ++i)
            if (!(m.SeriesDeleted && m.Cash[i].Rada == "pa") && m.LiveKind(m.Cash[i].Druh))
                cash.push_back(i);
        for (size_t i = 0; i < m.Statements.size(); ++i)
            if (!m.Statements[i].Items.empty())
                items.push_back(i);
        if (!cash.empty())
            targets.insert(targets.end(), {Cash, Cash});
        if (!m.Statements.empty())
            targets.insert(targets.end(), {Statement, NewItem, NewItem});
        if (!items.empty())
            targets.insert(targets.end(), {Item, Item});
        if (!m.HandRows.empty())
            targets.insert(targets.end(), {Row, Row});
        Target = *rc::gen::elementOf(targets);
        switch (Target) {
        case Cash: Index = *rc::gen::elementOf(cash); break;
        case Statement:
        case NewItem: Index = AnyIndex(m.Statements.size()); break;
        case Item:
            Index = *rc::gen::elementOf(items);
            Sub = AnyIndex(m.Statements[Index].Items.size());
            break;
        case Row: Index = AnyIndex(m.HandRows.size()); break;
        default: break;
        }
    }
    void checkPreconditions(const TModel& m) const override
    {
        switch (Target) {
        case Cash:
            RC_PRE(Index < m.Cash.size());
            RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
            RC_PRE(m.LiveKind(m.Cash[Index].Druh));
            break;
        case Statement:
        case NewItem: RC_PRE(Index < m.Statements.size()); break;
        case Item:
            RC_PRE(Index < m.Statements.size());
            RC_PRE(Sub < m.Statements[Index].Items.size());
            RC_PRE(m.LiveKind(m.Statements[Index].Items[Sub].Druh));
            break;
        case Row: RC_PRE(Index < m.HandRows.size()); break;
        case NewRow: RC_PRE(m.Type == "J"); break;
        default: break;
        }
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const TPeriod& p = kProcessed[Period];
        if (Tracked < int(std::size(kTracked))) {
            MustSave(b, [&] {
                SaveFirmPeriods(b, {{"ZpracovavaneObdobiOd", "ZpracovavaneObdobiDo", p},
                                    {"SledovaneObdobiOd", "SledovaneObdobiDo", kTracked[Tracked]}});
            });
            TotalsFollowTheJournal(b);
        } else {
            MustSave(b, [&] { SaveFirmPeriod(b, "ZpracovavaneObdobiOd", "ZpracovavaneObdobiDo", p); });
        }
        RC_ASSERT(b.dmL->CheckObdobi());
        switch (Target) {
        case Cash: {
            auto& t = b.Pokl();
            RC_ASSERT(b.GoCash(m.Cash[Index]));
            Change(b, t, t, p);
            break;
        }
        case Statement: {
            RC_ASSERT(b.GoStatement(m.Statements[Index]));
            Change(b, b.Banka(), b.Banka(), p);
            break;
        }
        case Item: {
            RC_ASSERT(b.GoStatement(m.Statements[Index]));
            b.Items().First();
            b.Items().MoveBy(int(Sub));
            Change(b, b.Banka(), b.Items(), p);
            break;
        }
        case Row: {
            auto& t = Journal(b);
            RC_ASSERT(GoRow(t, m.HandRows[Index]));
            Change(b, t, t, p);
            break;
        }
        case NewCash:
            b.boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období"));
            MustLeaveBooks(b, b.Pokl(), [&] {
                auto& t = b.Pokl();
                t.Insert();
                t.FieldByName("Doklad").SetAsString("p9999");
                t.FieldByName("Datum").SetValue(p.Outside);
                t.FieldByName("Druh").SetAsString("TR");
                t.FieldByName("Castka").SetAsFloat(Castka);
                t.Post();
            });
            break;
        case NewStatement:
            b.boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období"));
            MustLeaveBooks(b, b.Banka(), [&] {
                b.Banka().Insert();
                b.Banka().FieldByName("Doklad").SetAsString("b9999");
                b.Banka().FieldByName("Datum").SetValue(p.Outside);
                b.Banka().Post();
            });
            break;
        case NewItem: {
            // Inside, the new item goes through and is deleted again, so that
            // the statement keeps the items the model knows.
            RC_ASSERT(b.GoStatement(m.Statements[Index]));
            auto add = [&] {
                b.Items().Insert();
                b.Items().FieldByName("Druh").SetAsString("TR");
                b.Items().FieldByName("Castka").SetAsFloat(Castka);
                b.Items().Post();
            };
            if (IsIn(p, b.Banka().FieldByName("Datum").AsDate())) {
                MustSave(b, add);
                MustSave(b, [&] { b.Items().Delete(); });
            } else {
                b.boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období"));
                MustLeaveBooks(b, b.Items(), add);
            }
            if (b.Banka().State() != db::TDataSetState::dsBrowse)
                b.Banka().Post();
            break;
        }
        default:
            b.boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období"));
            MustLeaveBooks(b, Journal(b), [&] {
                auto& t = Journal(b);
                t.Insert();
                t.FieldByName("Doklad").SetAsString("i9999");
                t.FieldByName("Klic").SetValue(0);
                t.FieldByName("Datum").SetValue(p.Outside);
                t.FieldByName("Druh").SetAsString("TR");
                t.FieldByName("Celkem").SetAsFloat(Castka);
                t.Post();
            });
            break;
        }
        MustSave(b, [&] { SaveFirmPeriod(b, "ZpracovavaneObdobiOd", "ZpracovavaneObdobiDo", {}); });
        RC_ASSERT(!b.dmL->CheckObdobi());
    }
    // The current record of `table`, dated by `dated` (itself, or a bank
    // item's statement): outside the period its edit or delete is refused
    // (a bank item's by its statement's rules, with texts of their own);
    // inside, an edit goes through, and an edit that moves its date out is
    // refused on save.
    void Change(TBooks& b, lib::TFTable& dated, lib::TFTable& table, const TPeriod& p) const
    {
        const bool item = &dated != &table;
        const QString what = Op == 1 ? QStringLiteral("smazat")
                             : item  ? QStringLiteral("změnit")
                                     : QStringLiteral("editovat");
        const QString refusal = QStringLiteral("Záznam nelze %1, protože %2není ve zpracovávaném období")
                                    .arg(what, item ? QStringLiteral("doklad ") : QString());
        const bool inside = IsIn(p, dated.FieldByName("Datum").AsDate());
        // A statement's own amounts are its items': its rate is what an edit changes.
        auto amend = [&] {
            if (&table == &b.Banka())
                table.FieldByName("Kurz").SetAsFloat(25 + Castka / 1000);
            else
                table.FieldByName(&table == &Journal(b) ? "Celkem" : "Castka").SetAsFloat(Castka);
        };
        auto edit = [&](auto&& set) {
            table.Edit();
            set();
            table.Post();
        };
        if (!inside && Op != 1) {
            b.boxes.Expect(ui::IDOK, refusal);
            MustLeaveBooks(b, table, [&] { edit(amend); });
        } else if (!inside) {
            b.boxes.Expect(ui::IDOK, refusal);
            MustLeaveBooks(b, table, [&] { table.Delete(); });
        } else if (Op == 2 && !item) {
            b.boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období"));
            MustLeaveBooks(b, table, [&] { edit([&] { table.FieldByName("Datum").SetValue(p.Outside); }); });
        } else {
            MustSave(b, [&] { edit(amend); });
        }
        if (item && dated.State() != db::TDataSetState::dsBrowse)
            dated.Post();
    }
    void show(std::ostream& os) const override
    {
        static const char* target[] = {"cash",          "statement", "item",    "row", "new cash",
                                       "new statement", "new row",   "new item"};
        static const char* op[] = {"edit", "delete", "date out"};
        os << "ProcessedPeriod " << kProcessed[Period] << " " << target[Target] << " #" << Index << "/" << Sub << " "
           << op[Op] << " " << Castka;
        if (Tracked < int(std::size(kTracked)))
            os << " tracked " << kTracked[Tracked];
    }
};

using JournalCommands =
    TCommandList<AddJournalRow, AddJournalRow, EditJournalRow, DeleteJournalRow, DuplicateJournalRow,
                 HouseholdJournalRefused, AddInternal, EditInternal, DeleteInternal, RenumberInternal, ChangeVat,
                 ChangeTrackedPeriod, FailedTrackedPeriod, ProcessedPeriod, ProcessedPeriod>;

} // namespace orbela::test::books
