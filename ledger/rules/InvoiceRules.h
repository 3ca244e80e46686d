#pragma once
// The rules of the invoices: a header in "Lpz.DB" and its items in
// "Lpzp.DB", as the received and the issued invoices windows edit them
// through cursors of their own. One rules object serves both agendas; what
// differs between them is its options.
//
// The window makes a TInvoice on its two cursors (closed, the items a detail
// of the header by "DoklSRada;DoklSCislo"), binds InvoiceRules and
// InvoiceItemRules to them with TRulesBinding, opens them and publishes
// itself under the options' window class. TInvoice keeps what the rules
// need beside the two tables: the series table the window's tree shows and
// the header's link to it (with the root chosen, only the rows of the own
// agenda), and the recalculation flag.
//
// An item's save or delete is one unit with its invoice: in the item's one
// transaction the invoice's VAT table, advances, item count and total are
// recomputed from the stored items and the invoice is saved through its own
// rules. A failure or a question anywhere rolls everything back and the
// invoice shows again what the user had typed into it.
//
// An invoice is also a receivable or payable that payments name: its
// direction "SmerPlatby" follows its agenda and type ("Pohledavka" exactly
// for "P"), and a new invoice, or one whose direction turns, gets the paid
// amounts of the payments that name it in its own save.

#include "ledger/rules/DocumentItems.h"
#include "ledger/rules/TableRules.h"

#include "platform/db/DataSet.h"

#include <memory>

namespace orbela::db {
class TQuery;
class TTable;
}

namespace orbela::ledger {

class TdmL;
class INavigRadyWindow;

struct TInvoiceOptions {
    QString Agenda;    // "PF" received, "VF" issued
    QString Context;   // the context text of the boxes' captions
    QString FormClass; // the window class the messages are stored under
    bool Issued = false;

    static TInvoiceOptions Prijate();
    static TInvoiceOptions Vydane();
};

// The firm's options an invoice window adapts to; reading them writes nothing.
struct TInvoiceFirmOptions {
    bool PouzitCiziMeny = false;
    bool PrepMenyPomerem = false;
    bool Strediska = false, Vykony = false, Zakazky = false;
    bool Jednoduche = false;
};

class TInvoice {
public:
    // Binds nothing yet; the header's period test is set on the header.
    TInvoice(TdmL& module, TInvoiceOptions options, lib::TFTable& header, lib::TFTable& items);
    ~TInvoice();
    TInvoice(const TInvoice&) = delete;
    TInvoice& operator=(const TInvoice&) = delete;

    TdmL& Module() const { return module_; }
    const TInvoiceOptions& Options() const { return options_; }
    lib::TFTable& Header() const { return header_; }
    lib::TFTable& Items() const { return items_; }

    // The window's series table ("Ldoklady.DB" on the module's shared
    // database, opened) and its data source: the tree's navigator.
    db::TTable& Rady() const;
    db::TDataSource& RadySource() const;

    // The series link. A series chosen: the header is linked to the series
    // table's current row; the root: the header lists the rows of its own
    // agenda, by the index "ixAgenda". Neither writes anything.
    void ShowRada();
    void ShowAll();
    // The answer to the tree's OnChanging (the header's pending change saved
    // first; refused, the tree keeps its node), with the root's own agenda.
    bool NavigChanging(INavigRadyWindow& window, int node);

    // What the window shows of the firm's options; nothing is recomputed or
    // saved when they change or when the window opens.
    TInvoiceFirmOptions FirmOptions() const;

    // The recalculation flag: set by every recapitulation, cleared after an
    // item's save or delete whose recapitulation returned; while set, a
    // header's save asks no warning question.
    bool Prepocet() const { return prepocet_; }

    // --- the windows' entry points ----------------------------------------------------------------
    // The period test of the current header: inside unless the module's
    // period check is on and "Datum" lies before the processed period's start
    // or after its end (an end of 0 is open).
    bool FaktHIsInDTInterval() const;
    void FaktHDefaultValue(db::TField& field, QVariant& value);
    bool FaktHCheckErrs(data::TMsgList& errors, db::TField* field);
    bool FaktHCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool FaktHMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool FaktHCalcMsgs(db::TField* field);
    void FaktPDefaultValue(db::TField& field, QVariant& value);
    bool FaktPCheckErrs(data::TMsgList& errors, db::TField* field);
    bool FaktPCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool FaktPMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool FaktPCalcMsgs(db::TField* field);
    // The VAT recapitulation of the current invoice from its stored items,
    // ending with the header's save (a failure goes on to the caller, the
    // header left in edit).
    void PrepocetZPolozek();
    // The unit picker of the current item: "Vyberte jednotku" with its price
    // list row's three units; the chosen unit, set into the item (which is
    // put in edit), or an empty text.
    QString VyberJednotky();

private:
    friend TTableRules InvoiceRules(TdmL& module, TInvoice& invoice);
    friend TTableRules InvoiceItemRules(TdmL& module, TInvoice& invoice);
    struct TState;

    TdmL& module_;
    TInvoiceOptions options_;
    lib::TFTable& header_;
    lib::TFTable& items_;
    bool prepocet_ = false;
    // The header's next save recomputes its sums from the stored items.
    bool recapPending_ = false;
    TDocumentOfItems doc_;
    std::unique_ptr<TState> state_;
};

// The header's and the items' rules, for TRulesBinding on the invoice's cursors.
TTableRules InvoiceRules(TdmL& module, TInvoice& invoice);
TTableRules InvoiceItemRules(TdmL& module, TInvoice& invoice);

} // namespace orbela::ledger
