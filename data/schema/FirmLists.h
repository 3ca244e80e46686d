#pragma once
// The code lists a firm starts its books with: the document series of every
// agenda with their first numbers and zero totals, the kinds with the columns
// or the accounts they book to, the currencies with the firm's own "Kč", the
// VAT groups, the agendas and the key counters, the firm record's defaults
// (its default posting way and opening-balance kind); for the single-entry books
// the fixed columns of the journal, for the double-entry books the classes
// and the chart of accounts, for a household its groups and kinds of incomes
// and expenses. No documents, partners or other data of a particular firm.
//
// They are the one source of both the new-firm templates beside the program
// (DataSetup.h) and the example firms the setup builds, so that a new firm
// and an example of its kind start from the same lists.
//
// The lists are given as the common ones and those of each kind. A kind's
// list takes the place of the common list of the same table whole, as the
// new-firm wizard lays the kind's template over the common one.

#include "data/schema/DeliveredLists.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace orbela::schema {

struct TFirmList {
    TableGroup Group = TableGroup::LS; // a firm's group: LL, LS, CS or KS
    TDeliveredList List;
};

// The organisation types that have lists (and templates) of their own: "J"
// single-entry, "P" double-entry, "H" household.
QStringList FirmListKinds();

// kind empty: the lists common to every firm; a kind of FirmListKinds(): the
// lists of that kind that take the place of the common ones. Answers an error
// text when a list does not fit its table, empty on success.
QString FirmTemplateLists(const QString& kind, std::vector<TFirmList>* lists);

// The lists a firm of the kind starts with: the common lists, each replaced by
// the kind's list of the same table, and the kind's other lists.
QString FirmStartLists(const QString& kind, std::vector<TFirmList>* lists);

// The lists of one group, as the loader of delivered lists takes them.
std::vector<TDeliveredList> ListsOfGroup(const std::vector<TFirmList>& lists, TableGroup group);

} // namespace orbela::schema
