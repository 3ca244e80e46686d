#pragma once
// The program-wide lists delivered with the program (holidays, name days, tax
// deadlines, banks, legal forms, tax offices, texts, VAT rates): readable UTF-8 text
// files, one per list, that the installation loads into the program data.
//
// A list file:
//   # a comment (also after a value: everything from '#' to the line's end)
//   [GSvatky.DB]               the table of the program data it fills
//   Mesic<TAB>Den<TAB>Jmeno    the fields its lines give, separated by tabs
//   12<TAB>24<TAB>Adam a Eva   one row a line, values in the fields' order
// Blank lines are skipped; blanks around a value are dropped. Logical values
// are 1 or 0, numbers use '.', dates are written 2024-01-31, an empty value is
// an empty text, no number or no date.
//
// Several lists may fill one table (the holidays, the name days and the tax
// deadlines all fill "GSvatky.DB"): their rows are joined by the table's key.
// Loading adds the rows whose key the table lacks and leaves every row it has
// as it is, so what a user changed stays and a second load writes nothing.
// Fields a row does not give take the table's default; a logical field
// without one is false.

#include "data/schema/Schema.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>
#include <vector>

namespace orbela::db {
class TDatabase;
}

namespace orbela::schema {

struct TDeliveredList {
    QString FileName;
    const TableDef* Table = nullptr;
    QStringList Fields;                 // as the table names them
    std::vector<QVariantList> Rows;     // stored values, one per field (null: none given)
    std::vector<int> Lines;             // the file's line of each row
};

// Reads one list file whose table is one of the group's. Answers an error text
// naming the file and line, empty on success.
QString ReadDeliveredList(const QString& fileName, TableGroup group, TDeliveredList* list);

// A list put together piece by piece as a list file gives it (the lists the
// program's own code holds): its table among the group's, the names of its
// fields, then its rows, each row's values as texts as a file writes them.
// Each answers an error text (without file and line), empty on success.
QString SetDeliveredListTable(TDeliveredList* list, TableGroup group, QStringView tableName);
QString SetDeliveredListFields(TDeliveredList* list, const QStringList& names);
QString AddDeliveredListRow(TDeliveredList* list, QStringList cells, int line);

// Reads every "*.txt" of folder, in the order of their names, as lists of the
// group's tables. Answers the first error, empty on success.
QString ReadDeliveredListFolder(const QString& folder, TableGroup group, std::vector<TDeliveredList>* lists);

// Adds the missing rows of the lists (read with ReadDeliveredList) to the
// group's tables in database, in one transaction. Answers an error text, empty
// on success; on an error nothing is written.
QString LoadDeliveredLists(db::TDatabase& database, const std::vector<TDeliveredList>& lists);

} // namespace orbela::schema
