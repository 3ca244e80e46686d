/*
 * Supports a caller whose transaction over a header and its items may roll back: it extracts a
 * rule's question text, clears and collects the rules' errors, and restores both tables'
 * positions. TDocumentPositions must be built before the transaction starts, and Restore called
 * after the rollback.
 */
#include "agendas/RolledBack.h"

#include "data/paths/Globals.h"
#include "lib/table/FTable.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

namespace orbela::agendas {

QString RulesQuestionText(const db::EDeferredQuestion& question)
{
    QString text = question.Key();
    // "IncPristiCislo:b:Opravdu uložit: ano?" loses "IncPristiCislo:" and "b:", then stops, as the
    // text before the next colon holds a blank.
    for (qsizetype colon = text.indexOf(u':'); colon >= 0 && !text.left(colon).contains(u' ');
         colon = text.indexOf(u':'))
        text = text.mid(colon + 1);
    return text;
}

void ForgetRulesErrors()
{
    data::MsgErrors.Clear();
}

QString RulesErrorsText()
{
    return data::MsgErrors.Texts().join(QLatin1Char('\n'));
}

TDocumentPositions::TDocumentPositions(lib::TFTable& header, lib::TFTable& items) : header_(header), items_(items)
{
    headerMark_ = header_.IsEmpty() ? db::TBookmark() : header_.GetBookmark();
    itemMark_ = items_.IsEmpty() ? db::TBookmark() : items_.GetBookmark();
}

void TDocumentPositions::Restore()
{
    auto quietly = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const db::EDatabaseError&) {
            // A record rolled back or deleted meanwhile: the next step goes on.
        }
    };
    // Items are cancelled before their header, and both before any refresh, so no half-typed
    // record is in the way of the reading.
    for (lib::TFTable* t : {&items_, &header_})
        if (t->State() == db::TDataSetState::dsInsert || t->State() == db::TDataSetState::dsEdit)
            quietly([t] { t->Cancel(); });
    quietly([this] { header_.Refresh(); });
    quietly([this] {
        if (!headerMark_.isEmpty() && header_.BookmarkValid(headerMark_))
            header_.GotoBookmark(headerMark_);
        else
            header_.First();
    });
    quietly([this] { items_.Refresh(); });
    // The items come after the header is placed. With no valid mark they stay where the refresh
    // left them.
    quietly([this] {
        if (!itemMark_.isEmpty() && items_.BookmarkValid(itemMark_))
            items_.GotoBookmark(itemMark_);
    });
}

} // namespace orbela::agendas
