// Whatever the user does to an invoice's items and to the fields the
// recapitulation depends on, the invoice's stored VAT table, advances, item
// count and total are what the stored items give: random sequences of item
// inserts, edits and deletes (valid and refused abbreviations, advances),
// declined and failed saves, the VAT date set and emptied, the import flag,
// prices with VAT and the firm computing VAT from the items; after every
// command the stored header is compared with this test's own recomputation
// from the stored items, each item at hundredths as it shows itself.
//
// The seed of a failing case is printed; RC_PARAMS="reproduce=..." replays it.
#include "ledger/invoices/InvoiceFixture.h"

#include "lib/utils/Rounding.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <cstdlib>
#include <sstream>

using namespace orbela;
using namespace orbela::test;

namespace {

class InvoiceRecapProperty : public InvoiceFixture {
public:
    using InvoiceFixture::H;
    using InvoiceFixture::InvoiceSnapshot;
    using InvoiceFixture::P;
    using InvoiceFixture::dialogs;
    using InvoiceFixture::DropFaults;
    using InvoiceFixture::Fault;
    using InvoiceFixture::Other;
    using InvoiceFixture::Outcome;
    // The invoice of the case now.
    QString Doklad;

    // The stored header against the recomputation from the stored items, as
    // "ZaklDPHz DPHz ZaklDPHs DPHs BezDane | Zalohy Pocet Celkem" in hundredths.
    std::pair<std::string, std::string> StoredAndRecomputed(bool zPolozek)
    {
        const QStringList h = Row(QStringLiteral("SELECT DatumDPH IS NOT NULL, DovozVyvoz, CenySDPH, ZaklDPHz, DPHz,"
                                                 " ZaklDPHs, DPHs, BezDane, Zalohy, PocetPolozek, Celkem FROM %1.Lpz"
                                                 " WHERE DokladS = ?"));
        const bool vat = h.value(0).toInt() == 1 && h.value(1).toInt() != 1;
        const bool ceny = h.value(2).toInt() == 1;
        auto cents = [](long double v) { return qint64(lib::RoundEx(0, v * 100)); };
        // Each rate's VAT: on the base, or contained in a gross price, in hundredths.
        auto vatOf = [ceny](qint64 amount, long double rate) -> qint64 {
            const long double a = ledger::FromHundredths(amount);
            return ledger::ToHundredths(double(ceny ? a * lib::RoundEx(-4, rate / (rate + 100)) : a * (rate / 100)));
        };
        // Each item as it shows itself, at hundredths; the sums add those.
        qint64 z = 0, dz = 0, s = 0, ds = 0, n = 0, zal = 0, plain = 0;
        qint64 count = 0;
        db::TStmt st(*other->session,
                     QStringLiteral("SELECT Mnozstvi, JednCena, ZkrDPH, Zaloha FROM \"%1\".Lpzp WHERE DoklSRada = 'pf'"
                                    " AND DoklSCislo = ? ORDER BY _rid")
                         .arg(other->db->EnsureAttached()));
        st.Bind(1, Doklad.mid(2));
        while (st.Step()) {
            ++count;
            const qint64 c = ledger::ToHundredths(static_cast<long double>(st.Column(0).toDouble()) * st.Column(1).toDouble());
            const QString zkr = st.Column(2).toString();
            const bool zaloha = st.Column(3).toInt() == 1;
            const bool inTable = vat && (zkr == "Z" || zkr == "S" || zkr == "N");
            if (vat && zkr == "Z") {
                z += c;
                dz += zPolozek ? vatOf(c, 21) : 0;
            } else if (vat && zkr == "S") {
                s += c;
                ds += zPolozek ? vatOf(c, 12) : 0;
            } else if (vat && zkr == "N") {
                n += c;
            }
            // An item the VAT table does not take counts at its own amount.
            if (zaloha)
                zal += c;
            else if (!inTable)
                plain += c;
        }
        if (vat && !zPolozek) {
            dz = vatOf(z, 21);
            ds = vatOf(s, 12);
        }
        if (vat && ceny) {
            z -= dz;
            s -= ds;
        }
        const qint64 total = z + dz + s + ds + n + plain;
        std::ostringstream recomputed, stored;
        recomputed << z << ' ' << dz << ' ' << s << ' ' << ds << ' ' << n << " | " << zal << ' ' << count << ' ' << total;
        for (int i = 3; i <= 10; ++i)
            stored << (i == 9 ? h.value(i).toLongLong() : cents(h.value(i).toDouble())) << (i == 7 ? " | " : i < 10 ? " " : "");
        return {stored.str(), recomputed.str()};
    }
    QStringList Row(const QString& sql)
    {
        db::TStmt st(*other->session, sql.arg(QStringLiteral("\"%1\"").arg(other->db->EnsureAttached())));
        st.Bind(1, Doklad);
        QStringList cells;
        if (st.Step())
            for (int i = 0; i < st.ColumnCount(); ++i)
                cells << st.Column(i).toString();
        return cells;
    }
    // Sets fields of the item behind their validation, as a save then finds them.
    void Quiet(const char* field, const QVariant& value)
    {
        lib::TStoreEvents quiet(P());
        quiet.Detach(lib::seOnValidate);
        P().FieldByName(QLatin1String(field)).SetValue(value);
    }
};

// --- the model --------------------------------------------------------------------------------------

struct TModel {
    int Items = 0;
    bool Date = true, Dovoz = false, Ceny = false;
    bool ZPolozek = false;     // the firm's option now
    bool ZPolozekUsed = false; // as the last recapitulation read it
};

using TCmd = rc::state::Command<TModel, InvoiceRecapProperty>;

// After the command the stored header is what the stored items give; a
// refused or failed one changes no row.
void Check(InvoiceRecapProperty& f, const TModel& after)
{
    const auto [stored, recomputed] = f.StoredAndRecomputed(after.ZPolozekUsed);
    RC_ASSERT(stored == recomputed);
    RC_ASSERT(f.H().State() == db::TDataSetState::dsBrowse);
    RC_ASSERT(f.P().State() == db::TDataSetState::dsBrowse);
}

bool ValidItem(const TModel& m, const std::string& zkr, bool zaloha)
{
    return zkr.empty() || (m.Date && zkr != "X" && !zaloha);
}

// An item typed or changed: quantity, price, abbreviation and advance mark.
struct TTyped {
    double Mnozstvi = *rc::gen::element(1.0, 2.0, 3.0, 0.5);
    double Cena = *rc::gen::inRange(1, 100000) / 100.0;
    std::string Zkr = *rc::gen::element<std::string>("", "Z", "S", "N", "X");
    bool Zaloha = *rc::gen::element(false, false, true);

    void Type(InvoiceRecapProperty& f) const
    {
        f.P().FieldByName("Mnozstvi").SetAsFloat(Mnozstvi);
        f.P().FieldByName("JednCena").SetAsFloat(Cena);
        f.Quiet("ZkrDPH", Zkr.empty() ? QVariant() : QVariant(QString::fromStdString(Zkr)));
        f.Quiet("Zaloha", Zaloha);
    }
    // Saves the item: refused by its checks when not valid.
    void Save(const TModel& m, InvoiceRecapProperty& f) const
    {
        const QString before = f.InvoiceSnapshot();
        if (ValidItem(m, Zkr, Zaloha)) {
            f.P().Post();
            return;
        }
        f.dialogs.ExpectCheck(ui::IDCANCEL);
        RC_ASSERT_THROWS_AS(f.P().Post(), db::EAbort);
        f.P().Cancel();
        RC_ASSERT(f.InvoiceSnapshot() == before);
    }
    void Show(std::ostream& os) const { os << Mnozstvi << " x " << Cena << " '" << Zkr << "'" << (Zaloha ? " advance" : ""); }
};

struct CmdAddItem : TCmd {
    explicit CmdAddItem(const TModel&) {}
    TTyped T;
    void apply(TModel& m) const override
    {
        if (ValidItem(m, T.Zkr, T.Zaloha)) {
            ++m.Items;
            m.ZPolozekUsed = m.ZPolozek;
        }
    }
    void run(const TModel& m, InvoiceRecapProperty& f) const override
    {
        f.P().Insert();
        T.Type(f);
        T.Save(m, f);
        TModel after = m;
        apply(after);
        Check(f, after);
    }
    void show(std::ostream& os) const override
    {
        os << "AddItem ";
        T.Show(os);
    }
};

struct CmdEditItem : TCmd {
    explicit CmdEditItem(const TModel&) {}
    int Index = *rc::gen::inRange(0, 1000);
    TTyped T;
    void checkPreconditions(const TModel& m) const override { RC_PRE(m.Items > 0); }
    void apply(TModel& m) const override
    {
        if (ValidItem(m, T.Zkr, T.Zaloha))
            m.ZPolozekUsed = m.ZPolozek;
    }
    void run(const TModel& m, InvoiceRecapProperty& f) const override
    {
        f.P().First();
        f.P().MoveBy(Index % m.Items);
        f.P().Edit();
        T.Type(f);
        T.Save(m, f);
        TModel after = m;
        apply(after);
        Check(f, after);
    }
    void show(std::ostream& os) const override
    {
        os << "EditItem " << Index << " ";
        T.Show(os);
    }
};

struct CmdDeleteItem : TCmd {
    explicit CmdDeleteItem(const TModel&) {}
    int Index = *rc::gen::inRange(0, 1000);
    void checkPreconditions(const TModel& m) const override { RC_PRE(m.Items > 0); }
    void apply(TModel& m) const override
    {
        --m.Items;
        m.ZPolozekUsed = m.ZPolozek;
    }
    void run(const TModel& m, InvoiceRecapProperty& f) const override
    {
        f.P().First();
        f.P().MoveBy(Index % m.Items);
        f.P().Delete();
        TModel after = m;
        apply(after);
        Check(f, after);
    }
    void show(std::ostream& os) const override { os << "DeleteItem " << Index; }
};

// An item whose save the user declines at its warning, or whose invoice's
// write fails: nothing changes.
struct CmdUnsavedItem : TCmd {
    explicit CmdUnsavedItem(const TModel&) {}
    bool Fails = *rc::gen::arbitrary<bool>();
    bool Edit = *rc::gen::arbitrary<bool>();
    void checkPreconditions(const TModel& m) const override { RC_PRE(!Edit || m.Items > 0); }
    void apply(TModel&) const override {}
    void run(const TModel& m, InvoiceRecapProperty& f) const override
    {
        const QString before = f.InvoiceSnapshot();
        if (Edit) {
            f.P().First();
            f.P().Edit();
            // Valid by its abbreviation whatever the invoice's VAT date is now.
            f.Quiet("ZkrDPH", QVariant());
            f.Quiet("Zaloha", false);
        } else {
            f.P().Insert();
            f.P().FieldByName("JednCena").SetAsFloat(5);
        }
        if (Fails) {
            f.P().FieldByName("Mnozstvi").SetAsFloat(7);
            f.Fault("UPDATE", f.H(), false);
            RC_ASSERT(InvoiceRecapProperty::Outcome([&f] { f.P().Post(); }) == "error");
            f.DropFaults();
        } else {
            f.P().FieldByName("JednCena").SetAsFloat(0);
            f.dialogs.ExpectCheck(ui::IDOK, 0, true);
            RC_ASSERT_THROWS_AS(f.P().Post(), db::EAbort);
        }
        f.P().Cancel();
        RC_ASSERT(f.InvoiceSnapshot() == before);
        Check(f, m);
    }
    void show(std::ostream& os) const override
    {
        os << "UnsavedItem " << (Edit ? "edit" : "insert") << (Fails ? " failing" : " declined");
    }
};

// A field of the header the recapitulation depends on, typed and saved.
struct CmdHeaderFlag : TCmd {
    explicit CmdHeaderFlag(const TModel&) {}
    int Which = *rc::gen::inRange(0, 4); // 0 the VAT date, 1 the import flag, 2 prices with VAT, 3 the firm's option
    void checkPreconditions(const TModel& m) const override { RC_PRE(!(Which == 0 && !m.Date && m.Dovoz)); }
    void apply(TModel& m) const override
    {
        switch (Which) {
        case 0: m.Date = !m.Date; break;
        case 1:
            m.Dovoz = !m.Dovoz;
            if (m.Dovoz)
                m.Date = false;
            break;
        case 2: m.Ceny = !m.Ceny; break;
        default: m.ZPolozek = !m.ZPolozek; return;
        }
        if (m.Items > 0)
            m.ZPolozekUsed = m.ZPolozek;
    }
    void run(const TModel& m, InvoiceRecapProperty& f) const override
    {
        if (Which == 3) {
            f.Other(QStringLiteral("UPDATE %1.LFirma SET PocitatDPHZPol = ?"), {!m.ZPolozek ? 1 : 0});
        } else {
            f.H().Edit();
            db::TField& field = f.H().FieldByName(Which == 0 ? "DatumDPH" : Which == 1 ? "DovozVyvoz" : "CenySDPH");
            if (Which == 0 && m.Date)
                field.Clear();
            else if (Which == 0)
                field.SetValue(QDate(2026, 3, 1));
            else
                field.SetAsBoolean(Which == 1 ? !m.Dovoz : !m.Ceny);
            // With items the change saved the invoice with its recapitulation.
            if (f.H().State() != db::TDataSetState::dsBrowse)
                f.H().Post();
        }
        TModel after = m;
        apply(after);
        Check(f, after);
    }
    void show(std::ostream& os) const override { os << "HeaderFlag " << Which; }
};

void DefaultParams()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* given = std::getenv("RC_PARAMS");
    const std::string params = std::string("max_success=12 max_size=30 ") + (given ? given : "");
    setenv("RC_PARAMS", params.c_str(), 1);
}

TEST_F(InvoiceRecapProperty, TheStoredInvoiceIsWhatItsStoredItemsGiveAfterEveryCommand)
{
    DefaultParams();
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    const bool holds = rc::check("the invoice's sums equal a recomputation from its items", [this] {
        // Each case on an invoice of its own, from the firm's option off.
        Other("UPDATE %1.LFirma SET PocitatDPHZPol = 0");
        AddInvoice("pf");
        Doklad = H().FieldByName("DokladS").AsString();
        TModel model;
        rc::state::check(model, *this,
                         rc::state::gen::execOneOfWithArgs<CmdAddItem, CmdAddItem, CmdEditItem, CmdDeleteItem,
                                                           CmdUnsavedItem, CmdHeaderFlag>());
        RC_ASSERT(dialogs.Verify());
    });
    EXPECT_TRUE(holds);
}

} // namespace
