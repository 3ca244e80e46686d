#pragma once
// A document inserted from a record template: the window's store gives the
// text (the base's), and the new record takes the template's values but for
// the fields that make it a new document of its own: its designation, date,
// series and number, which keep what the new record was given, and its
// posted mark, which only its own first save sets (a template of a posted
// document must not mark the new one posted before it is).

#include <QString>
#include <QStringList>

#include <functional>

namespace orbela::db {
class TDataSet;
}

namespace orbela::agendas {

// The fields a document's template leaves alone.
const QStringList& DocumentTemplateKept();

// The fields a receivable's or payable's template leaves alone: its
// designation with its series and number, its dates of issue and of payment,
// its variable symbol and pairing mark, and everything paid or posted of it
// (the paid amounts, advances, date of the last payment, fully-paid mark and
// count of posted payments belong to the document they were made for).
const QStringList& ReceivablesTemplateKept();

// Inserts a record into the dataset from the template text; every field that
// can be modified and is not in kept (exact names, any case) takes the
// template's value for its name, empty when the template has none. The record
// stays in insert state for the user.
void InsertDocumentFromTemplate(db::TDataSet& dataSet, const QString& text,
                                const QStringList& kept = DocumentTemplateKept());

} // namespace orbela::agendas

namespace orbela::lib {
class TFTable;
}

namespace orbela::agendas {

// A document with items (a bank statement, a payment order) as a template:
// "Recs=" and the count of its items, the header's lines ("Name=value"), then
// for each item, numbered from 1, its lines ("@", the number, the name, "=",
// the value). The items are the detail table's rows of the current header,
// walked in its order with its position kept.
QString DocumentWithItemsText(db::TDataSet& header, db::TDataSet& items);

// How a template with items becomes a new document.
struct TItemsTemplate {
    // The header's fields the template leaves alone (its new designation,
    // date, series, number and posted mark by default).
    QStringList HeaderKept = DocumentTemplateKept();
    // The items' fields the template leaves alone: their link to the header,
    // their fresh key, their posted mark, and what follows another field.
    QStringList ItemKept;
    // The items' fields set last, with their change reactions (an amount
    // whose own-currency value follows it); the others are set with their
    // validation only, so that no question is asked of a copied value.
    QStringList ItemLast;
    // The new header's own values (the date of today) after the template's.
    std::function<void(db::TDataSet& header)> HeaderValues;
};

// Inserts a new document and its items from the template in one transaction,
// each saved through its table's rules (the header first, then every item,
// which posts it and sums it into the header): all of it, or nothing. A
// refusal or a question of the rules rolls everything back; its text is
// answered (empty on success). The new document is current afterwards. A
// header or item in edit is saved before, as its own save would (a refusal
// there raises as that save does, and the template is not inserted).
QString InsertDocumentWithItems(lib::TFTable& header, lib::TFTable& items, const QString& text,
                                const TItemsTemplate& how);

} // namespace orbela::agendas
