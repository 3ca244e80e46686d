#pragma once
// What saved views and filters need of an agenda window, without widgets: its
// data sources in order with their component names, its form key, the active
// data source, the fields companion of a data source and a column interface
// over the data grid of a data source. The agenda window implements it; the
// headless tests implement it with a fake grid.

#include "lib/utils/Colors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orbela::db {
class TDataSource;
class TField;
}

namespace orbela::data {
class TDataSources;
}

namespace orbela::shell {

class TDataPohled;

// The columns of one data grid. Columns are addressed by their position among
// the grid's data columns (0 the leftmost).
class IViewGrid {
public:
    virtual ~IViewGrid() = default;
    virtual int ColumnCount() const = 0;
    // The first column bound to the field (exact, case-sensitive name); -1 when none.
    virtual int FindColumn(const QString& fieldName) const = 0;
    // Appends a column for the field with the title; its position.
    virtual int AddColumn(const QString& fieldName, const QString& title) = 0;
    virtual void RemoveColumn(int index) = 0;
    virtual void MoveColumn(int from, int to) = 0;
    virtual int ColumnWidth(int index) const = 0;
    virtual void SetColumnWidth(int index, int width) = 0;
    virtual void SetColumnReadOnly(int index, bool readOnly) = 0;
    virtual void SetColumnFontColor(int index, lib::TColor color) = 0;
    // Whether the grid's column set was customised (no longer follows the fields).
    virtual bool Customized() const = 0;
    virtual void SetCustomized() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void BeginLayout() = 0;
    virtual void EndLayout() = 0;
    // The width a column of the field would get (by the grid's fonts).
    virtual int DefaultColumnWidth(const db::TField& field) const = 0;
};

// The fields companion of a data source: duplicate and tab-stop flags and the
// sort keys of its fields.
class IViewFieldsInfo {
public:
    virtual ~IViewFieldsInfo() = default;
    virtual bool Active() const = 0;
    virtual void GetDuplTab(const QString& fieldName, bool& duplicate, bool& tabelator) = 0;
    virtual void ReadOrderFromIndex() = 0;
    // dir: 0 not a sort key, 1 ascending, 2 descending; index -1 when not a key.
    virtual void GetOrder(const QString& fieldName, int& dir, int& index) = 0;
    virtual void SetOrder(const QString& fieldName, int dir, bool keepOthers) = 0;
    virtual void ReOrderDataSet() = 0;
    virtual void BatchSetDuplTab(const QString& fieldName, bool duplicate, bool tabelator) = 0;
    virtual void BatchApply() = 0;
};

// What a capture of a window's view reads, as stamps that change with it: two
// equal stamps of one window mean a capture would read the same view.
struct TViewStamp {
    std::vector<quint64> Numbers;
    QStringList Texts;
    bool operator==(const TViewStamp&) const = default;
};

class IViewWindow {
public:
    virtual ~IViewWindow() = default;
    // The window's form key ("LPokladn"); never empty for a window with views.
    virtual QString GetFormKey() const = 0;
    // The window's data sources in order, each with its parked text.
    virtual data::TDataSources& DataSources() = 0;
    // The component name of a data source of the window ("dsPokladna").
    virtual QString DataSourceName(const db::TDataSource* dataSource) const = 0;
    virtual db::TDataSource* ActiveDataSource() const = 0;
    // The first fields companion bound to the data source; nullptr when none.
    virtual IViewFieldsInfo* FieldsInfo(const db::TDataSource* dataSource) = 0;
    // The columns of the first data grid of the data source; nullptr when none.
    // A grid the window builds when it is first shown is built for it now.
    virtual IViewGrid* Grid(const db::TDataSource* dataSource) = 0;
    // Whether the data source's grid is one the window has not built yet: the
    // view applied at the open leaves it unbuilt and gives it its columns when
    // it is built (WhenGridBuilt).
    virtual bool GridWaits(const db::TDataSource* dataSource) const
    {
        (void)dataSource;
        return false;
    }
    // Runs apply as soon as the data source's grid is built.
    virtual void WhenGridBuilt(const db::TDataSource* dataSource, std::function<void()> apply)
    {
        (void)dataSource;
        apply();
    }
    // The window's last word on the columns of a view part after the dictionary.
    virtual void AdjustViewColumns(TDataPohled& part) { (void)part; }
    // Whether the window sets the data source's filter itself (from what it
    // follows): a view then neither keeps nor applies a filter of it.
    virtual bool SetsOwnFilter(const db::TDataSource* dataSource) const
    {
        (void)dataSource;
        return false;
    }
    // The stamp of what the window's view holds now; false when the window
    // cannot tell (its view is then captured at every close).
    virtual bool GetViewStamp(TViewStamp& stamp) const
    {
        (void)stamp;
        return false;
    }
};

} // namespace orbela::shell
