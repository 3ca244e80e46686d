#pragma once
// The code-list windows of the firm and of the program, as data: one row per
// window class with its caption, data sources, notification mask, base,
// default view mode, report key, dispatch group, suggestion handler and
// whether the firm's captions are applied at the end of its construction.
// One list window (agendas/ui/CodeListWindow.h) reads its row; the classes
// themselves stay apart only because their class names key the ini section,
// the start-up list, the dispatch tables and stored messages.

#include <QString>
#include <QStringList>

#include <span>

namespace orbela::ledger {
class TdmL;
}

namespace orbela::agendas {

// Where the window's tables live: the ledger module dmL (data source "ds" +
// name, hub "ne" + name) or the program data module dmG (component "ta" +
// name, hub "ds" + name).
enum class TListModule { Ledger, Program };
// The window's base: the firm's code lists (rights applied), the plain agenda
// window, the program-wide code lists (rights applied, closes without a user).
enum class TListBase { FirmCodeList, Plain, ProgramCodeList };
// How the window opens other windows by class name: the firm group (then the
// program-wide one) or the shell's dispatcher over every group.
enum class TListGroup { Firm, Shell };

struct TCodeListRow {
    const char* ClassName;
    // The fixed caption; empty when the ledger module's caption of the firm's
    // organisation type is taken (TypeCaption).
    const char* Caption;
    QString ledger::TdmL::*TypeCaption;
    // The short names of the data sources, the main one first.
    QStringList Sources;
    TListModule Module;
    int Mask;
    TListBase Base;
    // The default view mode; -1 for the base's.
    int ViewMode;
    // The report key for firms that are not households, and for households.
    const char* ReportKey;
    const char* HouseholdReportKey;
    TListGroup Group;
    // Whether the grids and edits offer the table rules' suggested values.
    bool Suggests;
    bool FirmChangedAtCreate;
    // The grid's columns (";" between them); empty: the dictionary's visible fields.
    const char* Columns;
};

// Every code-list window, the firm's first.
std::span<const TCodeListRow> CodeListRows();
// The row of a class (exact name); nullptr for a class that is no code list.
const TCodeListRow* FindCodeList(const QString& className);

// The caption now: the fixed one, or the ledger module's caption of the firm's
// organisation type (empty without the module).
QString CodeListCaption(const TCodeListRow& row);
// The report key for a firm of the organisation type ("P", "J", "H").
QString CodeListReportKey(const TCodeListRow& row, const QString& typOrganizace);

// Whether a document series of the agenda may choose its document type: only
// a series of no agenda or of the invoices ("PF", "VF").
bool SeriesTypeEditable(const QString& agenda);

} // namespace orbela::agendas
