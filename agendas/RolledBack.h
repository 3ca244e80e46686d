#pragma once
// What a caller's own transaction over a document and its items (an import,
// a document inserted from a template with its items) does when it is rolled
// back: a question a rule would ask inside it is never shown there, the
// caller tells the user the question's text; and the two tables are put back
// where the user had them.

#include "platform/db/DataSet.h"

#include <QString>

namespace orbela::db {
class EDeferredQuestion;
}
namespace orbela::lib {
class TFTable;
}

namespace orbela::agendas {

// The text of the box the question would show: its key carries it after the
// key's own parts ("taBankaP.Validate:", "IncPristiCislo:b:"), none of which
// holds a blank.
QString RulesQuestionText(const db::EDeferredQuestion& question);

// The errors the rules' checks found last, which refused a value typed inside
// the caller's transaction without a box (cleared when the transaction
// begins); empty when there were none.
void ForgetRulesErrors();
QString RulesErrorsText();

// The positions of a document's table and its items' table before the
// transaction, put back after its rollback: nothing left half-typed, each
// table read again and on its former record while it exists.
class TDocumentPositions {
public:
    TDocumentPositions(lib::TFTable& header, lib::TFTable& items);
    void Restore();

private:
    lib::TFTable& header_;
    lib::TFTable& items_;
    db::TBookmark headerMark_, itemMark_;
};

} // namespace orbela::agendas
