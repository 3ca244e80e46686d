/*
 * Appends the calendar's days from the one after its last up to the end of that year, in one
 * transaction. NovyRok checks the right to insert, lets TKeepPlace hold the table's state, gets
 * the range from NovyRokDays and has WriteDays fill it from the table of fixed days. On an error
 * it cancels, rolls back and refreshes before showing any message. TKeepPlace's destructor runs on
 * success too, so the cursor returns to the row where it stood.
 */
#include "agendas/NovyRok.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/ui/ErrorGuard.h"

namespace orbela::agendas {

namespace {

const QStringList kSvatkyKey{QStringLiteral("Mesic"), QStringLiteral("Den")};

// Used for cleanup steps: an exception leaving a destructor would end the program, and one leaving
// a handler would skip the steps after it.
template <class F>
void Quietly(F&& f) noexcept
{
    try {
        f();
    } catch (...) {
        // putting things back goes on with the next step
    }
}

// Puts the table's confirmations, position and controls back however the year ends.
class TKeepPlace {
public:
    explicit TKeepPlace(lib::TFTable& table) : table_(table), confirm_(ledger::DisableConfirm(table))
    {
        // A closed or empty table has no row to mark; the bookmark then stays empty and the
        // destructor does not move the cursor.
        if (table_.Active() && !table_.IsEmpty())
            bookmark_ = table_.GetBookmark();
        table_.DisableControls();
    }
    ~TKeepPlace()
    {
        // The position goes back while the controls are still disabled, so they do not follow the
        // move.
        Quietly([&] {
            if (!bookmark_.isEmpty())
                table_.GotoBookmark(bookmark_);
        });
        db::EnableControlsQuietly(table_);
        ledger::RestoreConfirm(table_, confirm_);
    }
    TKeepPlace(const TKeepPlace&) = delete;
    TKeepPlace& operator=(const TKeepPlace&) = delete;

private:
    lib::TFTable& table_;
    ledger::TConfirmFlags confirm_;
    db::TBookmark bookmark_;
};

void WriteDays(lib::TFTable& kal, lib::TFTable& svatky, const QDate& first, const QDate& last,
               const std::function<void(const QDate&)>& beforeDay)
{
    // Carries the "Dan" texts forward to the next working day. With "A" on a Saturday and "B" on
    // the Sunday, a Monday that is no "Svatek" and has no text of its own gets "AB".
    QString pending;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (beforeDay)
            beforeDay(day);
        const auto fixed = ledger::ReadByKey(svatky, kSvatkyKey, {day.month(), day.day()});
        const bool svatek = fixed && fixed->AsBoolean(QStringLiteral("Svatek"));
        kal.Append();
        kal.FieldByName(QStringLiteral("Datum")).SetValue(day);
        kal.FieldByName(QStringLiteral("Jmeno")).SetAsString(fixed ? fixed->AsString(QStringLiteral("Jmeno")) : QString());
        kal.FieldByName(QStringLiteral("Svatek")).SetAsBoolean(svatek);
        if (fixed)
            pending += fixed->AsString(QStringLiteral("Dan"));
        // Qt counts Monday as 1 and Saturday as 6, so this passes Monday to Friday.
        if (!svatek && day.dayOfWeek() < Qt::Saturday) {
            kal.FieldByName(QStringLiteral("Dan")).SetAsString(pending);
            pending.clear();
        }
        kal.Post();
    }
}

} // namespace

std::pair<QDate, QDate> NovyRokDays(const QDate& lastDay, const QDate& today)
{
    // With a last day of 31 December 2024 the range is the whole of 2025; with 30 June 2025 it is
    // 1 July to 31 December 2025. An empty calendar starts on 1 January of today's year.
    const QDate base = lastDay.isValid() ? lastDay : QDate(today.year() - 1, 12, 31);
    const QDate first = base.addDays(1);
    return {first, QDate(first.year(), 12, 31)};
}

TNovyRokResult NovyRok(lib::TFTable& kal, lib::TFTable& svatky, const std::function<void(const QDate&)>& beforeDay)
{
    TNovyRokResult result;
    // A user who may not add days is told the missing right, nothing begun.
    if (!lib::CheckTablesChange({&kal}, db::TDataChange::Insert))
        return result;
    sys::TWaitCursor busy;
    TKeepPlace place(kal);
    db::TDatabase& database = *kal.Database();
    // Tells the handler whether there is a transaction of its own to roll back, since reading the
    // last day can fail before one begins.
    bool started = false;
    try {
        kal.Last();
        // Takes the last row's date as the latest, which relies on the table's current order
        // ending with it.
        const QDate lastDay = kal.IsEmpty() ? QDate() : kal.FieldByName(QStringLiteral("Datum")).AsDate();
        const auto [first, last] = NovyRokDays(lastDay, lib::DateTimeToQDate(lib::Today()));
        database.StartTransaction();
        started = true;
        WriteDays(kal, svatky, first, last, beforeDay);
        database.Commit();
        // Filled only after the commit, so a failed run answers the default result.
        result = {true, first, last};
        return result;
    } catch (...) {
        Quietly([&] {
            // A day still being inserted is given up before the rollback, and the refresh after it
            // rereads the table without the undone rows.
            if (kal.State() != db::TDataSetState::dsBrowse)
                kal.Cancel();
        });
        if (started)
            Quietly([&] { database.Rollback(); });
        Quietly([&] { kal.Refresh(); });
        // Shown now that nothing is open.
        try {
            // Rethrows the error being handled so that its type can choose the response: a
            // deferred question is asked, an abort stays silent, and other standard exceptions get
            // an error box.
            throw;
        } catch (const db::EDeferredQuestion& question) {
            question.AskNow();
        } catch (const db::EAbort&) {
        } catch (const std::exception& e) {
            sys::ErrorBox(QString(), QStringLiteral("Záznamy pro další rok se nepodařilo vytvořit.\n%1")
                                         .arg(ui::ErrorText(e)));
        }
    }
    return result;
}

} // namespace orbela::agendas
