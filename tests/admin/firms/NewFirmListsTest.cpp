// A new firm made by the wizard with "nová firma" is ready for its first
// documents: with the templates the setup writes and the program data a
// setup gives a data root, and nothing else set up, each kind of firm saves
// the documents of its agendas; each series numbers on, the single-entry
// journal (of a firm and of a household) holds their rows, and every running
// total is the one a rebuild makes.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmAdminFixture.h"

#include "ledger/invoices/InvoiceFixture.h"
#include "ledger/rules/ReadBeside.h"
#include "platform/ui/DialogService.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Makes firms through the wizard's own calls, then saves documents through the tables of dmL and
// dmC, so the checks and totals run as part of each save. SetUp writes the templates and program
// data before a firm is made, and NewFirm must run before the document helpers, which need its
// connected modules. Each helper saves one document; One, NextNumber and Books read the results
// back by SQL through the session.
class NewFirmLists : public FirmAdminFixture {
protected:
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no firm is made from
        // incomplete templates; TearDown still runs.
        ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
        // The program data as the program's setup gives every data root.
        ASSERT_TRUE(schema::CompleteDeliveredDictionary(dataRoot, &error)) << error.toStdString();
        ASSERT_TRUE(schema::CompleteDeliveredLists(dataRoot, QStringLiteral(ORBELA_SOURCE_DIR "/data/delivered/Seznamy"),
                                                   &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        // An EXPECT, not an ASSERT, so the base TearDown runs even when the dialogs report a
        // mismatch.
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        FirmAdminFixture::TearDown();
    }
    void DestroyModules() override
    {
        // The cursors were built on *dmL and *session, so they go before the base destroys the
        // modules. They are still set here when IssuedInvoice stopped at its ASSERT and never
        // reached its own reset.
        cursors.reset();
        FirmAdminFixture::DestroyModules();
    }

    // The wizard's steps with the initial settings left at "nová firma".
    void NewFirm(const QString& name, const QString& kind)
    {
        admin::TNewFirm firm;
        firm.Name = name;
        firm.Kind = kind;
        ASSERT_TRUE(admin::MayLeavePage(0, firm));
        admin::TNewFirmMade made;
        // CreateNewFirmData is given made first and FinishNewFirm takes it over, so the two calls
        // cannot change places.
        ASSERT_TRUE(admin::CreateNewFirmData(firm, made));
        bool first = false;
        ASSERT_TRUE(admin::FinishNewFirm(firm, made, first));
        ASSERT_TRUE(dmL->IsConnected());
        ASSERT_EQ(dmL->GetTypOrganizace(), kind);
        // A save asks nothing beyond its checks.
        dmL->SetConfirmFlags(false, false);
        dmC->SetConfirmFlags(false, false);
    }
    // Goes through the field object and not through SQL, so whatever the table derives on a field
    // change happens here too, as with DPHz in CashReceipt.
    static void Set(lib::TFTable& t, const char* field, const QVariant& value)
    {
        t.FieldByName(QLatin1String(field)).SetValue(value);
    }
    // Turns a refused save into a test failure and lets the test go on, so one run shows every
    // refused document. An EDatabaseError is reported by its Message(), other standard exceptions
    // by what().
    static void Post(lib::TFTable& t, const char* what)
    {
        SCOPED_TRACE(what);
        try {
            t.Post();
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const db::EDatabaseError*>(&e);
            ADD_FAILURE() << what << ": " << (error ? error->Message().toStdString() : std::string(e.what()));
            // A refused Post can leave the row in edit; cancelling returns the table to browsing
            // for the next use.
            if (t.State() != db::TDataSetState::dsBrowse)
                t.Cancel();
        } catch (...) {
            ADD_FAILURE() << what << ": refused";
            if (t.State() != db::TDataSetState::dsBrowse)
                t.Cancel();
        }
    }
    // Gives the first column of the first row, or an empty string when there is no row. A missing
    // series therefore fails the comparison with "0001" instead of stopping the test.
    QString One(const QString& sql, const QVariantList& params = {})
    {
        db::TStmt st(*session, sql);
        st.BindAll(params);
        return st.Step() ? st.Column(0).toString() : QString();
    }
    QString NextNumber(const QString& rada)
    {
        return One(QStringLiteral("SELECT PristiCislo FROM %1 WHERE Rada = ?").arg(ledger::StoredTableName(dmL->taDoklRady())),
                   {rada});
    }
    // Every row of the tables that carry running totals or are summed into
    // them, without bookmarks and stamps, in key order.
    QString Books()
    {
        QString out;
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taDruhy(), &dmL->taSloupce(), &dmL->taRozvrh(),
                                &dmL->taPokladna(), &dmL->taBanka(), &dmL->taBankaP(), &dmL->taIntDokl(), &dmL->taPZ(),
                                &dmL->taPZP(), &dmL->taPrevPrik(), &dmL->taPrevPrikP(), &dmC->taDenik()}) {
            const QString table = ledger::StoredTableName(*t);
            QStringList columns;
            {
                const QString schema = table.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('"'));
                const QString name = table.section(QLatin1Char('.'), 1).remove(QLatin1Char('"'));
                db::TStmt st(*session, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
                st.BindAll({name, schema});
                while (st.Step())
                    if (st.Text(0) != QLatin1String("_rid") && st.Text(0) != QLatin1String("Zmeneno"))
                        columns << db::QuoteIdentifier(st.Text(0));
            }
            out += table + QLatin1Char('\n');
            // Sorting by all the kept columns makes the order depend on content alone, so rows
            // that a rebuild writes anew in another order do not count as a difference.
            db::TStmt st(*session, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columns.join(QLatin1Char(',')), table));
            while (st.Step()) {
                QStringList cells;
                // NULL gets its own mark, or a total that changed between NULL and empty text
                // would look the same.
                for (int i = 0; i < st.ColumnCount(); ++i)
                    cells << (st.IsNull(i) ? QStringLiteral("∅") : st.Column(i).toString());
                out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
        return out;
    }

    void CashReceipt(const char* druh, bool vat)
    {
        auto& t = dmL->taPokladna();
        t.Insert();
        Set(t, "Doklad", "P0001");
        Set(t, "Datum", day);
        Set(t, "Druh", druh);
        Set(t, "Castka", 1000.0);
        if (vat) {
            Set(t, "DatumDPH", day);
            // Only the base is entered; the tax must be there before the Post. 826.45 × 0.21 =
            // 173.5545, rounded to 173.55, and both together make the 1000 of Castka.
            Set(t, "ZaklDPHz", 826.45);
            EXPECT_DOUBLE_EQ(t.FieldByName("DPHz").AsFloat(), 173.55) << "21 % of the base";
        }
        Post(t, "cash receipt");
    }
    void IssuedInvoice()
    {
        // Unlike the other helpers, this one sets no document number; it only chooses the series
        // VF, which the test still expects to move on to 0002.
        cursors = std::make_unique<TInvoiceCursors>(*dmL, *session, ledger::TInvoiceOptions::Vydane());
        ASSERT_TRUE(cursors->Rada("VF"));
        lib::TFTable& h = *cursors->header;
        h.Insert();
        Set(h, "Datum", day);
        Set(h, "DatumSpl", day.addDays(14));
        Set(h, "DatumDPH", day);
        Set(h, "Druh", "SL");
        // The firm's own account, which a new firm has not entered yet.
        Set(h, "BaUcet", "2000145399");
        Set(h, "KodBanky", "0800");
        // The header is posted before the item is inserted, so the item has a saved invoice to
        // belong to.
        Post(h, "invoice");
        lib::TFTable& p = *cursors->items;
        p.Insert();
        Set(p, "Text", "Konzultace");
        Set(p, "Mnozstvi", 2.0);
        Set(p, "JednCena", 500.0);
        Set(p, "ZkrDPH", "Z");
        Post(p, "invoice item");
        cursors.reset();
    }
    // The amount is entered on the item alone; the header carries just the number and the date.
    void BankStatement(const char* druh)
    {
        auto& h = dmL->taBanka();
        h.Insert();
        Set(h, "Doklad", "B0001");
        Set(h, "Datum", day);
        Post(h, "bank statement");
        auto& p = dmL->taBankaP();
        p.Insert();
        Set(p, "Druh", druh);
        Set(p, "Castka", 250.0);
        Post(p, "bank item");
    }
    void InternalDocument()
    {
        auto& t = dmL->taIntDokl();
        t.Insert();
        Set(t, "Doklad", "ID0001");
        Set(t, "Datum", day);
        Set(t, "Druh", "RE");
        Set(t, "SmerPlatby", "V");
        Set(t, "Castka", 120.0);
        Post(t, "internal document");
    }
    void PlannedIncome()
    {
        auto& t = dmL->taPZ();
        t.Insert();
        Set(t, "DokladS", "PZ0001");
        Set(t, "Datum", day);
        Set(t, "DatumSpl", day.addDays(14));
        Set(t, "Druh", "OP");
        Set(t, "CelkemVlastni", 300.0);
        Post(t, "planned income");
    }
    void PaymentOrder()
    {
        auto& h = dmL->taPrevPrik();
        h.Insert();
        Set(h, "Doklad", "PP0001");
        Set(h, "Datum", day);
        Set(h, "BaUcet", "2000145399");
        Set(h, "KodBanky", "0800");
        Post(h, "payment order");
        auto& p = dmL->taPrevPrikP();
        p.Insert();
        Set(p, "BaUcet", "1234567899");
        Set(p, "KodBanky", "0100");
        Set(p, "Castka", 80.0);
        Post(p, "payment order item");
    }

    // Taken once per fixture, so all documents share one date even if the test runs past midnight.
    const QDate day = QDate::currentDate();
    ui::TScriptedDialogService dialogs;
    std::unique_ptr<TInvoiceCursors> cursors;
};

TEST_F(NewFirmLists, EachKindOfNewFirmSavesItsFirstDocuments)
{
    // An internal document writes its own row only: its series keeps its
    // number and the journal gets no row of it.
    const struct {
        const char* kind;
        const char* series;   // each numbered on from its first number by the saves
        const char* journal;  // the series of the journal rows
        int internal;         // internal documents saved
    } cases[] = {
        {"J", "B P PP VF", "B P", 1},
        {"P", "B P PP VF", "", 1},
        {"H", "B P PP PZ", "B P", 0},
    };
    for (const auto& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        SCOPED_TRACE(c.kind);
        NewFirm(QStringLiteral("Nová firma ") + kind, kind);
        // Each series listed for a kind gets exactly one document below: P from the cash receipt,
        // B from the statement, PP from the payment order, VF from the invoice, PZ from the
        // planned income. That is why one step from 0001 to 0002 is expected.
        const QStringList series = QString::fromLatin1(c.series).split(QLatin1Char(' '));
        for (const QString& rada : series)
            EXPECT_EQ(NextNumber(rada), "0001") << rada.toStdString();
        // A household saves without VAT fields and has planned income in place of the invoice and
        // the internal document.
        if (kind == QLatin1String("H")) {
            CashReceipt("MZ", false);
            BankStatement("MZ");
            PlannedIncome();
        } else {
            CashReceipt("TR", true);
            IssuedInvoice();
            BankStatement("TR");
            InternalDocument();
        }
        PaymentOrder();
        for (const QString& rada : series)
            EXPECT_EQ(NextNumber(rada), "0002") << rada.toStdString();
        // DISTINCT counts a series once however many journal rows its document wrote. For kind J
        // the result is "B P", so a row from VF or PP would show up here.
        EXPECT_EQ(One(QStringLiteral("SELECT group_concat(DoklRada, ' ') FROM (SELECT DISTINCT DoklRada FROM %1 "
                                     "ORDER BY DoklRada)")
                          .arg(ledger::StoredTableName(dmC->taDenik()))),
                  QString::fromLatin1(c.journal));
        EXPECT_EQ(One(QStringLiteral("SELECT count(*) FROM %1").arg(ledger::StoredTableName(dmL->taIntDokl()))).toInt(),
                  c.internal);
        // The single receipt of 1000 must already be in the total of series P before a rebuild
        // could put it there.
        EXPECT_EQ(One(QStringLiteral("SELECT Prijem FROM %1 WHERE Rada = 'P'").arg(ledger::StoredTableName(dmL->taDoklRady()))),
                  "1000");
        // Taken before both rebuilds, so it holds the totals as the saves left them. An amount
        // added twice by a save would stand here as 2000 and differ from the rebuilt 1000.
        const QString saved = Books();
        ASSERT_TRUE(dmL->RebuildAditivniVazby({}, {}));
        ASSERT_TRUE(dmC->RebuildAditivniVazby({}, {}));
        EXPECT_EQ(Books(), saved);
    }
}

} // namespace
