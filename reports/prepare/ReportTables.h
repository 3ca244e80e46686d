#pragma once
// Where a report's datasets come from: the tables of the data modules and of
// the open windows, and the work datasets a preparation makes.
//
// Work datasets are the program's named components of the report routines:
// one process-wide list of names, so two preparations never hold two datasets
// of one name (a template names them). A preparation owns its work datasets
// (TReportRec::WorkDatasets) and frees them on release, which takes their names
// off the list.

#include <QString>

#include <memory>

namespace orbela::data {
struct TFormEntry;
}
namespace orbela::db {
class TDataSet;
class TDatabase;
class TQuery;
class TSession;
}
namespace orbela::lib {
class TFTable;
}

namespace orbela::reports {

class TReportRec;

// The first table of that component name (ignoring case): in the data modules
// in their order (dmG, dmLsys, the ledger, single-entry and office modules),
// then among the tables the open windows publish, in the order they were
// published. nullptr for an empty name or none. form, when given, gets the
// window that owns the table (nullptr for a module's table).
lib::TFTable* FindTableComponent(const QString& name, const data::TFormEntry** form = nullptr);

// The session the report data are read through (that of the data modules).
db::TSession* ReportSession();

// The work dataset of that name (ignoring case), or nullptr.
db::TDataSet* FindWorkDataset(const QString& name);
// Puts the dataset's name (its Name) on the list; false when another dataset
// holds it.
bool HoldWorkDatasetName(db::TDataSet& dataset);
void DropWorkDatasetName(db::TDataSet& dataset);

// The preparation's work database: the process's own work folder, where its
// work tables are made (two users never meet there). Made on first use; it
// goes with the preparation's release.
db::TDatabase& ReportWorkDatabase(TReportRec& rec);

// The message when a work dataset's name is held.
QString WorkNameHeldText();

// A work query of the preparation named name, under the read-only guard of
// report SQL: refused (nullptr) with the warning "Prosím vyčkejte, až bude
// dokončena příprava sestavy." when the name is held. The query is not open;
// AdoptWorkQuery (below) makes it the report's dataset once it is.
db::TQuery* MakeAuxQuery(TReportRec& rec, const QString& name);

} // namespace orbela::reports
