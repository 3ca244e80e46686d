// An item's save or delete and its invoice's save are one unit: when the
// invoice's save inside it is refused, answered "Opravit" or fails, the
// invoice tables keep their rows and the invoice what the user typed. An
// invoice's delete takes its items in the same unit.
#include "ledger/invoices/InvoiceFixture.h"

#include "lib/sys/FSysUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class InvoiceAtomicity : public InvoiceFixture {
protected:
    QString F(const char* name) const { return H().FieldByName(QLatin1String(name)).AsString(); }
    // Every data field of the header shown.
    QString Shown() const
    {
        QStringList values;
        for (int i = 0; i < H().FieldCount(); ++i)
            if (!H().Fields(i).Calculated())
                values << H().Fields(i).FieldName() + "=" + H().Fields(i).AsString();
        return values.join(' ');
    }
};

TEST_F(InvoiceAtomicity, AnItemChangeWhoseInvoiceCannotBeSavedLeavesBothTablesAndTheTypedInvoice)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    AddInvoice("pf");
    AddItem(1, 100, "Z");
    AddItem(2, 10);
    const QString before = InvoiceSnapshot();
    ASSERT_EQ(Sums("pf0001"), "100.00 21.00 0.00 0.00 0.00 | 0.00 2 141.00");

    enum class Op { Insert, Edit, Delete };
    struct Case {
        const char* what;
        std::function<void()> defect; // on the invoice in edit, or on the files
        std::function<void()> answer; // the dialogs' answers
        const char* outcome;
    };
    const Case refusals[] = {
        {"its check refuses it",
         [this] {
             lib::TStoreEvents quiet(H());
             quiet.Detach(lib::seOnValidate | lib::seOnChange);
             H().FieldByName("Druh").SetAsString("ZZ");
         },
         [this] { dialogs.ExpectCheck(ui::IDCANCEL); }, "abort"},
        {"its warning is chosen to correct", [this] { H().FieldByName("BaUcet").Clear(); },
         [this] { dialogs.ExpectCheck(ui::IDOK, 0, true); }, "abort"},
        {"its write fails", [this] { Fault("UPDATE", H(), false); }, [] {}, "error"},
        {"its file is locked", [this] { Fault("UPDATE", H(), true); }, [] {}, "locked"},
    };
    for (const Case& c : refusals) {
        for (Op op : {Op::Insert, Op::Edit, Op::Delete}) {
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.what).arg(int(op)).toStdString());
            ASSERT_TRUE(GoInvoice("pf0001"));
            H().Edit();
            H().FieldByName("Text").SetAsString("Opravená faktura");
            c.defect();
            const QString typed = Shown();
            c.answer();
            ASSERT_TRUE(P().Locate("JednCena", 10.0));
            const QString outcome = Outcome([&] {
                switch (op) {
                case Op::Insert:
                    AddItem(3, 1);
                    break;
                case Op::Edit:
                    P().Edit();
                    P().FieldByName("JednCena").SetAsFloat(11);
                    P().Post();
                    break;
                case Op::Delete:
                    P().Delete();
                    break;
                }
            });
            EXPECT_EQ(outcome, c.outcome);
            DropFaults();
            EXPECT_EQ(InvoiceSnapshot(), before);
            // The invoice shows what the user typed, still in edit.
            EXPECT_EQ(H().State(), db::TDataSetState::dsEdit);
            EXPECT_EQ(Shown(), typed);
            EXPECT_EQ(F("Text"), "Opravená faktura");
            // The item as the user left it (a locked file is the layer's own
            // ending of the post).
            if (QLatin1String(c.outcome) != QLatin1String("locked")) {
                EXPECT_EQ(P().State(), op == Op::Insert  ? db::TDataSetState::dsInsert
                                   : op == Op::Edit ? db::TDataSetState::dsEdit
                                                    : db::TDataSetState::dsBrowse);
            }
            if (P().State() != db::TDataSetState::dsBrowse)
                P().Cancel();
            if (H().State() != db::TDataSetState::dsBrowse)
                H().Cancel();
            EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        }
    }
    // Corrected, the same item goes in with the invoice.
    ASSERT_TRUE(GoInvoice("pf0001"));
    H().Edit();
    H().FieldByName("Text").SetAsString("Opravená faktura");
    AddItem(3, 1);
    EXPECT_EQ(Sums("pf0001"), "100.00 21.00 0.00 0.00 0.00 | 0.00 3 144.00");
    EXPECT_EQ(Value("SELECT Text FROM %1.Lpz WHERE DokladS = 'pf0001'").toString(), "Opravená faktura");
    EXPECT_EQ(H().State(), db::TDataSetState::dsBrowse);
}

TEST_F(InvoiceAtomicity, AnInvoiceIsDeletedWithItsItemsOrNotAtAll)
{
    OpenInvoices(ledger::TInvoiceOptions::Vydane());
    AddInvoice("vf");
    AddItem(1, 100, "Z");
    AddItem(2, 10);
    AddInvoice("vf");
    AddItem(1, 7);
    const QString before = InvoiceSnapshot();
    // An item that cannot go keeps the invoice and all its items; the box
    // comes after the rollback.
    ASSERT_TRUE(GoInvoice("vf0001"));
    Fault("DELETE", P(), false);
    boxes.Expect(ui::IDOK, "Chyba při mazání položek dokladu");
    EXPECT_EQ(Outcome([this] { H().Delete(); }), "abort");
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Vydané faktury"));
    DropFaults();
    EXPECT_EQ(InvoiceSnapshot(), before);
    // Deleted, it takes exactly its own items.
    ASSERT_TRUE(GoInvoice("vf0001"));
    H().Delete();
    EXPECT_EQ(Value("SELECT group_concat(DokladS) FROM %1.Lpz WHERE Agenda = 'VF'").toString(), "vf0002");
    EXPECT_EQ(Value("SELECT group_concat(DoklSCislo || ':' || JednCena) FROM %1.Lpzp").toString(), "0002:7.0");
    EXPECT_EQ(Sums("vf0002"), "0.00 0.00 0.00 0.00 0.00 | 0.00 1 7.00");
}

} // namespace
