#pragma once
// The two grids of a document window with items (the bank statements, the
// payment orders): the headers' grid FDBGrid1 and the items' grid FDBGrid2
// share the grid panel, the tab set under it ("&Seznam", "&Položky", also
// Alt+S and Alt+P, or a double click on a grid) shows one of them, and a
// field brought to the user goes to its own grid.
//
// The window creates it in its constructor and binds the items' source in
// its FormCreate; it passes its key preview and its field focus through it.

#include <QObject>

#include <functional>

class QKeyEvent;

namespace orbela::db {
class TDataSource;
class TField;
} // namespace orbela::db
namespace orbela::lib {
class TFDBGrid;
class TFFieldsInfo;
} // namespace orbela::lib
namespace orbela::shell {
class TfmAbsDb;
}

namespace orbela::agendas {

class TItemsTabs : public QObject {
    Q_OBJECT
public:
    // fieldsInfoName: the object name of the items' fields companion.
    TItemsTabs(shell::TfmAbsDb& window, const QString& fieldsInfoName);

    lib::TFDBGrid* FDBGrid2;
    lib::TFFieldsInfo* fiItems;

    // Before the tab changes (the table of the grid shown saved): false keeps it.
    std::function<bool(int from)> BeforeChange;
    // The items' grid got the focus.
    std::function<void()> ItemsEntered;

    void Bind(db::TDataSource& items);
    int Tab() const;
    // Shows tab 0 (headers) or 1 (items) as the user would; false when refused.
    bool ShowTab(int tab);
    // Alt+S and Alt+P; true when taken.
    bool KeyDown(const QKeyEvent* event);
    // The field's grid shown with its column focused; false for a field of
    // neither table.
    bool FocusGridColumn(db::TField* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed(int tab);

    shell::TfmAbsDb& window_;
    int shown_ = 0;
    bool switching_ = false;
};

} // namespace orbela::agendas
