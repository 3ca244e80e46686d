#pragma once
// The calendar's next year: one row per day of "GKalend.DB" from the day
// after its last row up to and including 31 December of that day's year (the
// current year for an empty calendar), each with the name day, the holiday
// flag and the tax deadlines of its month and day in "GSvatky.DB". A deadline
// that falls on a Saturday, a Sunday or a holiday waits for the next working
// day, where it follows the texts that waited before it and precedes the
// day's own; what still waits at the end of the year is not carried over.
//
// The year is written in one transaction: a failure on any day leaves the
// calendar as it was, and the error is shown after the rollback (a duplicate
// day another station wrote meanwhile gives the key-violation message).

#include <QDate>

#include <functional>

namespace orbela::lib {
class TFTable;
}

namespace orbela::agendas {

struct TNovyRokResult {
    bool Ok = false;
    QDate First; // the first and the last day added (invalid when none)
    QDate Last;
};

// The days NovyRok adds after a calendar ending on lastDay (invalid for an
// empty calendar, whose base is 31 December of the year before today).
std::pair<QDate, QDate> NovyRokDays(const QDate& lastDay, const QDate& today);

// Adds the year to the calendar table (its confirmations off, its position
// and controls kept) reading the fixed events from svatky. A failure is shown
// and answers Ok false. beforeDay, when given, runs before each day's row is
// written (tests put failures and other stations there).
TNovyRokResult NovyRok(lib::TFTable& kalendar, lib::TFTable& svatky,
                       const std::function<void(const QDate& day)>& beforeDay = {});

} // namespace orbela::agendas
