#pragma once
// The agenda window as the saved views see it (IViewWindow): its data sources,
// form key and active data source, and adapters over its data grids and fields
// companions. The grid's adapter (TViewGrid) changes the grid's own column set:
// a column is added with the field's name and a title, removed, moved among the
// data columns, sized, made read-only and coloured; under the update and layout
// locks the grid shows the new set once, when the last lock is released.

#include "shell/views/ViewFieldsInfo.h"
#include "shell/views/ViewWindow.h"

#include <QFont>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace orbela::lib {
class TFDBGrid;
}

namespace orbela::shell {

class TfmAbsDb;

class TViewGrid final : public IViewGrid {
public:
    explicit TViewGrid(lib::TFDBGrid& grid);

    lib::TFDBGrid* Grid() const { return grid_.data(); }
    int ColumnCount() const override;
    int FindColumn(const QString& fieldName) const override;
    int AddColumn(const QString& fieldName, const QString& title) override;
    void RemoveColumn(int index) override;
    void MoveColumn(int from, int to) override;
    // The width the user sees; a width set under the layout lock until it is applied.
    int ColumnWidth(int index) const override;
    void SetColumnWidth(int index, int width) override;
    void SetColumnReadOnly(int index, bool readOnly) override;
    void SetColumnFontColor(int index, lib::TColor color) override;
    bool Customized() const override;
    void SetCustomized() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void BeginLayout() override;
    void EndLayout() override;
    // W0 (the advance of "0" in the grid's font) times the field's display
    // width, plus 4; with titles at least the title's width plus 4. Each
    // measure is kept by the font it was taken in.
    int DefaultColumnWidth(const db::TField& field) const override;

private:
    bool Valid(int index) const;
    void ColumnsChanged();
    void WidthsChanged();

    QPointer<lib::TFDBGrid> grid_;
    int updates_ = 0;
    int layouts_ = 0;
    bool columnsDirty_ = false;
    bool widthsDirty_ = false;
    // The advance of "0" in the grid's font, with the font it was taken in.
    mutable std::optional<std::pair<QFont, int>> zero_;
};

class TAgendaViewWindow final : public IViewWindow {
public:
    explicit TAgendaViewWindow(TfmAbsDb& window);
    ~TAgendaViewWindow() override;

    QString GetFormKey() const override;
    data::TDataSources& DataSources() override;
    QString DataSourceName(const db::TDataSource* dataSource) const override;
    db::TDataSource* ActiveDataSource() const override;
    IViewFieldsInfo* FieldsInfo(const db::TDataSource* dataSource) override;
    IViewGrid* Grid(const db::TDataSource* dataSource) override;
    bool GridWaits(const db::TDataSource* dataSource) const override;
    void WhenGridBuilt(const db::TDataSource* dataSource, std::function<void()> apply) override;
    void AdjustViewColumns(TDataPohled& part) override;
    bool SetsOwnFilter(const db::TDataSource* dataSource) const override;
    // Per data source: its dataset, grid and fields companion, the grid's
    // column revision, the companion's revision, the dataset's fields, filter
    // (unless the window sets it) and order.
    bool GetViewStamp(TViewStamp& stamp) const override;

private:
    TfmAbsDb& window_;
    std::map<const void*, std::unique_ptr<TViewGrid>> grids_;
    std::map<const void*, std::unique_ptr<TViewFieldsInfo>> infos_;
};

} // namespace orbela::shell
