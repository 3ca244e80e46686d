#pragma once
// The next number on a duplicate document number: the post-error handler of
// every document table (the journal and the closing operations, the cash book,
// bank statements, receivables and payables, internal documents).
//
// A save refused by the table's unique key (engine code 9729) asks, in an
// error box with Yes and No under the table's caption, "Záznam nelze uložit,
// číslo dokladu je již použité. Zvýšit číslo dokladu?". Yes puts the series
// followed by the next number into the designation field; the table's own
// change reaction of that field then splits it again. Either way the save is
// abandoned silently and the record stays in edit or insert, so the user saves
// again. Any other error goes on as it is.
//
// The box goes through the session's questions, asked with nothing open: the
// failed write has been rolled back before the handler runs.

#include "platform/db/DataSet.h"

#include <QString>
#include <functional>

namespace orbela::data {
class TdmAbs;
}

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

struct TDuplicateNumber {
    // The box's caption: the table's ("Peněžní deník", "Pokladna" …).
    std::function<QString()> Caption;
    // The designation and its two parts.
    QString Doklad = QStringLiteral("Doklad");
    QString Rada = QStringLiteral("DoklRada");
    QString Cislo = QStringLiteral("DoklCislo");
    // Whether the user is offered the next number now. A record written by
    // another table's rules inside that table's save is not: its key violation
    // goes on to that save, which rolls back whole. Empty: always offered.
    std::function<bool()> Offer;
    // The series and number the refused save tried, when the record's two
    // parts no longer hold them (a statement whose confirmed new designation
    // waits beside its stored one). Empty: the two parts.
    std::function<std::pair<QString, QString>()> Attempted;
};

// The question's text.
QString DuplicateNumberText();

// The post-error handler of the offer, for a table of the module.
db::TDataSetErrorEvent DuplicateNumberHandler(data::TdmAbs& module, TDuplicateNumber spec);

// Sets the handler as the table's post-error event (a module's general
// post-error hook must not replace it afterwards).
void HookDuplicateNumber(data::TdmAbs& module, lib::TFTable& table, TDuplicateNumber spec);

} // namespace orbela::ledger
