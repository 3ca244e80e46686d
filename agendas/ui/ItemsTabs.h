#pragma once
// The two grids of a document window with items (the bank statements, the
// payment orders): the headers' grid FDBGrid1 and the items' grid FDBGrid2
// share the grid panel, the tab set under it ("&Seznam", "&Položky", also
// Alt+S and Alt+P, or a double click on a grid) shows one of them, and a
// field brought to the user goes to its own grid.
//
// The window creates it in its constructor and binds the items' source in
// its FormCreate; it passes its key preview and its field focus through it.
//
// Built late, the items' grid is made when its tab first shows it or when a
// road asks for the items' grid (Grid(), the window's GridFor): the window
// gives it its columns and suggestions through SetUpGrid, and everything its
// creation gives its grids as it is built (TfmAbsDb::AddLateGrid).

#include <QObject>

#include <functional>

class QKeyEvent;

namespace orbela::db {
class TDataSet;
class TDataSource;
class TField;
} // namespace orbela::db
namespace orbela::lib {
class TFDBGrid;
class TFFieldsInfo;
} // namespace orbela::lib
namespace orbela::shell {
class TfmAbsDb;
class TLazyPart;
} // namespace orbela::shell

namespace orbela::agendas {

class TItemsTabs : public QObject {
    Q_OBJECT
public:
    // fieldsInfoName: the object name of the items' fields companion; late:
    // the items' grid is built when first shown or asked for.
    TItemsTabs(shell::TfmAbsDb& window, const QString& fieldsInfoName, bool late = false);

    // The items' grid; nullptr while a grid built late is not built yet.
    lib::TFDBGrid* FDBGrid2 = nullptr;
    lib::TFFieldsInfo* fiItems;
    // What the window gives the items' grid built late, as it is built.
    std::function<void(lib::TFDBGrid&)> SetUpGrid;
    // The items' grid, built now if it is not built yet.
    lib::TFDBGrid* Grid();

    // Before the tab changes (the table of the grid shown saved): false keeps it.
    std::function<bool(int from)> BeforeChange;
    // The user entered the items (the tab shown, a click, Tab or a shortcut
    // into their grid): raises when refused. Not run for the focus a window
    // or a box gives back as it closes (a refusal's own box would raise the
    // refusal again), nor inside itself; a refusal leaves the focus on the
    // header's field it concerns.
    std::function<void()> ItemsEntered;

    void Bind(db::TDataSource& items);
    int Tab() const;
    // Shows tab 0 (headers) or 1 (items) as the user would; false when refused.
    bool ShowTab(int tab);
    // Alt+S and Alt+P; true when taken.
    bool KeyDown(const QKeyEvent* event);
    // Run by the window's AfterInsert: an item inserted while its document is
    // being inserted (a first item typed before its document, which it
    // began) gives the document the suggestions its edits give as the user
    // enters them (its date, its account), so that the item's save stores
    // both.
    void ItemInserted(db::TDataSet& dataSet);
    // The field's grid shown with its column focused; false for a field of
    // neither table.
    bool FocusGridColumn(db::TField* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    lib::TFDBGrid* MakeGrid(QWidget* parent);
    // The items' grid or the part that builds it.
    QWidget* ItemsWidget() const;
    void Changed(int tab);
    void Enter();
    // After a refused entry: the header's first required field left empty,
    // else its first field, unless the refusal's check has put the focus
    // somewhere already.
    void FocusHeader();

    shell::TfmAbsDb& window_;
    shell::TLazyPart* part_ = nullptr;
    db::TDataSource* items_ = nullptr;
    int shown_ = 0;
    bool switching_ = false;
    bool entering_ = false;
};

} // namespace orbela::agendas
