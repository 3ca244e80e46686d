#pragma once
// Where a journal row was entered: the document window of its agenda and the
// records of that window that hold the row's document. The journal window's
// "&Prvotní doklad" opens the window by its opener, shows every series and
// locates the records one after another (a header, then its item).

#include <QString>
#include <QStringList>
#include <vector>

namespace orbela::agendas {

// One record to locate: the window's table and the key fields, whose values
// are the journal row's fields of the same names.
struct TPrimaryLocate {
    QString TableName;
    QString KeyFields; // "DoklRada;DoklCislo"
};

struct TPrimaryDocument {
    QString Agenda;    // the journal row's "Agenda"
    QString ClassName; // the document window's class
    bool (*Opener)() = nullptr;
    // The page of the window to show before locating (-1: as it is).
    int Page = -1;
    std::vector<TPrimaryLocate> Locates;
};

// The document of an agenda ("P", "B", "ID"), or nullptr for any other.
const TPrimaryDocument* PrimaryDocumentOf(const QString& agenda);

// The journal fields the document's locates read.
QStringList PrimaryKeyFields(const TPrimaryDocument& document);

} // namespace orbela::agendas
