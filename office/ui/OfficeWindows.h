#pragma once
// What the office windows share: the office module's data sources, the tree
// of a master table (the log book's vehicles, the readings' consumption
// types), the rules' suggested values on Shift+F4, the dispatch of lookups to
// the office code lists first, and a code list that refreshes the trees over
// its table when the user leaves it.

#include "agendas/ui/SeriesTree.h"

#include <QList>

namespace orbela::db {
class TDataSource;
class TField;
} // namespace orbela::db
namespace orbela::lib {
class TFDBEdit;
class TFDBGrid;
} // namespace orbela::lib
namespace orbela::shell {
class TfmAbs;
class TfmAbsDb;
} // namespace orbela::shell

namespace orbela::office {

// The office module's data source of a table by its short name ("Jizdy" is
// dsJizdy); an internal error without the module.
db::TDataSource& OfficeSource(const QString& shortName);

// The tree of a window over a master table of the office module ("Kauta.DB"
// by "Vozidlo"): every master, the chosen one kept under "SelectedNode" (the
// pending detail is saved as PostDataSet saves it, its fields' validation
// detached, before the node changes).
agendas::TNavigSpec OfficeTree(const QString& tableName, const QString& keyField, const QString& hint,
                               std::function<void()> openList);

// Shift+F4 in the grid and the edits writes the rules' suggestion for the
// field unless it is empty.
void SuggestFromRules(lib::TFDBGrid& grid, const QList<lib::TFDBEdit*>& edits);

// A lookup from an office window: the office code lists first, then the
// firm's and the program's.
shell::TfmAbs* OpenOfficeFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open);

// Every tree built from the window's main table is filled anew whenever the
// user leaves the window (another window activated, or it closes).
class TRefreshTreesWhenLeft : public QObject {
    Q_OBJECT
public:
    explicit TRefreshTreesWhenLeft(shell::TfmAbsDb& window);
    // The MDI area is known once the window has its frame.
    void Attach();
    // The window closes: when it was the active one, the trees follow.
    void Leave();

private:
    shell::TfmAbsDb& window_;
    bool active_ = false;
};

} // namespace orbela::office
