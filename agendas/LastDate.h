#pragma once
// The date last entered in a document window, suggested for the next new
// record's "Datum" (the cash book, the bank statements, the receivables).
//
// It follows the record's "Datum" whenever that field changes (the window's
// data-change hook for the field; a scroll to another record changes
// nothing) and lives in the window's section of the user ini under "Datum",
// in the program's date format. An empty or unreadable text there gives today.

#include "lib/utils/DateUtils.h"

#include <QString>
#include <QVariant>

namespace orbela::db {
class TField;
}
namespace orbela::ini {
class TIniFile;
}

namespace orbela::agendas {

class TLastDate {
public:
    void Read(const ini::TIniFile& ini, const QString& section);
    void Write(ini::TIniFile& ini, const QString& section) const;
    // The window's data-change hook: a change of the field "Datum" becomes
    // the last date (an emptied "Datum" none); any other field or none (a
    // scroll) changes nothing.
    void DataChange(const db::TField* field);

    lib::TDateTime Value() const { return value_; }
    void SetValue(lib::TDateTime value) { value_ = value; }
    // The suggestion for field: true with the last date for "Datum" while
    // there is one; false for any other field (the rules' suggestion stands).
    bool Suggest(const db::TField& field, QVariant& value) const;

private:
    lib::TDateTime value_ = 0;
};

} // namespace orbela::agendas
