#pragma once
// A document inserted from a record template: the window's store gives the
// text (the base's), and the new record takes the template's values but for
// the fields that make it a new document of its own: its designation, date,
// series and number, which keep what the new record was given, and its
// posted mark, which only its own first save sets (a template of a posted
// document must not mark the new one posted before it is).

#include <QString>
#include <QStringList>

namespace orbela::db {
class TDataSet;
}

namespace orbela::agendas {

// The fields a document's template leaves alone.
const QStringList& DocumentTemplateKept();

// The fields a receivable's or payable's template leaves alone: its
// designation with its series and number, its dates of issue and of payment,
// its variable symbol and pairing mark, and everything paid of it (the paid
// amounts and the fully-paid mark belong to the payments of the document
// they were made for).
const QStringList& ReceivablesTemplateKept();

// Inserts a record into the dataset from the template text; every field that
// can be modified and is not in kept (exact names, any case) takes the
// template's value for its name, empty when the template has none. The record
// stays in insert state for the user.
void InsertDocumentFromTemplate(db::TDataSet& dataSet, const QString& text,
                                const QStringList& kept = DocumentTemplateKept());

} // namespace orbela::agendas
