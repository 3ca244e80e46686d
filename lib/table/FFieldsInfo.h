#pragma once
// TFFieldsInfo: the fields information companion of one data source. For each
// field of the dataset it keeps the sort order (none, ascending, descending,
// and the field's place among the sort keys), whether the field is a tab stop
// and whether it is duplicated into a new record. It keeps the orders in step
// with the table's current index, re-orders the data when the user clicks a
// column title, and tells the grids and labels registered with it to redraw
// their marks.
//
// Re-ordering a table selects an existing index whose leading fields are the
// wanted keys; where none exists, the table gets a work order of its cursor
// (an order on any fields that looks like the index it replaces, named
// "PracIndex" or after its one field). No index is ever created on a data
// file for it: on a shared file that would hold the write lock for a whole
// sort and change the schema under every station. A data source bound to a
// query (or, with UseWrkQuery, the companion's own work query) is re-ordered
// by an ORDER BY line.
//
// Grids and labels register through the two small interfaces below; the
// companion holds them by QPointer, so a freed grid or label is simply gone
// from its lists. Internal consistency errors are lib::EInternalError whose
// message ends with " (FFieldsInfo)".

#include "platform/db/DataSet.h"
#include "platform/text/PlainNames.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::db {
class TQuery;
class TTable;
} // namespace orbela::db

namespace orbela::lib {

class TFFieldsInfo;

// The text of an internal consistency error of the companion, and raising it.
QString FieldsInfoAssertText(const QString& text);
[[noreturn]] void FieldsInfoAssert(const QString& text);

// What a grid offers its companion.
class IFieldsInfoGrid {
public:
    virtual ~IFieldsInfoGrid() = default;
    // The grid as an object (the companion watches it with a QPointer).
    virtual QObject* GridObject() = 0;
    // After the tab flags changed: the columns take them as their tab stops.
    virtual void ApplyTabStops() = 0;
    // The whole title row is repainted.
    virtual void InvalidateTitles() = 0;
    // The titles of the columns showing that field are repainted.
    virtual void InvalidateFieldTitles(const QString& fieldName) = 0;
    // Columns and titles are laid out again (orders or fields changed).
    virtual void FieldsInfoLayoutChanged() = 0;
};

// What a label bound to a field offers the companion.
class IFieldsInfoLabel {
public:
    virtual ~IFieldsInfoLabel() = default;
    virtual QObject* LabelObject() = 0;
    virtual QString LabelText() const = 0;
    // The field the label stands for.
    virtual QString LabelFieldName() const = 0;
    virtual void FieldsInfoLayoutChanged() = 0;
};

struct TFFieldsInfoItem {
    QString FieldName;
    quint8 Order = 0;   // 0 none, 1 ascending, 2 descending
    bool Tab = false;   // a tab stop
    bool Dupl = false;  // duplicated into a new record
};

// The sort keys of the current orders: "a;b", whether the first key is
// descending, and the SQL order list ("\"a\" ASC,\"b\" ASC"; names quoted).
struct TSortKeys {
    QString IndexFields;
    bool Descending = false;
    QString SqlOrder;
};

using TOnReOrderDataSetEvent = std::function<void(TFFieldsInfo& sender)>;

class TFFieldsInfo : public QObject {
    Q_OBJECT
public:
    explicit TFFieldsInfo(QObject* owner = nullptr);
    ~TFFieldsInfo() override;

    // --- published properties ---------------------------------------------------------
    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    bool UseWrkQuery = false;
    TOnReOrderDataSetEvent OnReOrderDataSet;

    // --- state ------------------------------------------------------------------------------
    bool IsActive() const;
    db::TDataSet* GetDataSet() const;
    const std::vector<TFFieldsInfoItem>& Items() const { return items_; }
    int SortKeyCount() const { return keyCount_; }
    // Raised by each change of the fields, their orders, tab stops or
    // duplication: equal revisions mean the companion tells the same.
    quint64 Revision() const { return revision_; }
    // The companion's own query (made at the first query route of a table).
    db::TQuery* WorkQuery() const { return workQuery_.get(); }

    // --- registration -------------------------------------------------------------------
    void AddGrid(IFieldsInfoGrid* grid);
    void RemoveGrid(IFieldsInfoGrid* grid);
    // Only a label implementing IFieldsInfoLabel is taken.
    void AddLabel(QObject* label);
    void RemoveLabel(QObject* label);
    int GridCount() const;
    int LabelCount() const;

    // --- orders -------------------------------------------------------------------------
    // The field's order and its place among the keys (-1 without an order).
    quint8 GetOrder(const QString& fieldName, int* position = nullptr) const;
    void SetOrder(const QString& fieldName, quint8 order, bool keepOthers);
    // The order a title click gives the field; may clear addKey.
    quint8 NextOrder(const QString& fieldName, bool& addKey) const;
    void ReadOrderFromIndex();
    TSortKeys GetSortKeys() const;
    // Re-orders the data by the orders set; when that fails or cannot be done
    // (a table without a primary index), the orders are read back from the
    // table and the titles repainted, so no arrow shows an order the rows lack.
    virtual void ReOrderDataSet();
    // A click on a column title showing field, with or without Shift: a field
    // that may be sorted takes the order NextOrder gives it (Shift: as a further
    // key), then the data is re-ordered in every case.
    void TitleClick(db::TField* field, bool shift);

    // --- tab stops and duplication ------------------------------------------------------
    bool GetTabelator(const QString& fieldName) const;
    bool GetDuplikace(const QString& fieldName) const;
    void GetDuplTab(const QString& fieldName, bool& dupl, bool& tab) const;
    void SetTabelator(const QString& fieldName, bool value);
    void SetDuplikace(const QString& fieldName, bool value);
    void BatchSetTabelator(const QString& fieldName, bool value);
    void BatchSetDuplikace(const QString& fieldName, bool value);
    void BatchSetDuplTab(const QString& fieldName, bool dupl, bool tab);
    void BatchApply();
    int TabCount() const;
    bool AnyDupl() const;
    void GridsLayoutChanged();
    void LabelsLayoutChanged();

protected:
    // Selects an index for the keys, or gives the table a work order. Returns
    // success; changed tells whether the table's order changed.
    virtual bool ReOrderByIndex(db::TTable& table, const QString& indexFields, bool descending, bool& changed);
    virtual void ReOrderByQuery(bool fromTable, const QString& orderList);

private:
    class TLink;
    friend class TLink;
    struct TGridEntry {
        QPointer<QObject> Object;
        IFieldsInfoGrid* Grid = nullptr;
    };
    struct TLabelEntry {
        QPointer<QObject> Object;
        IFieldsInfoLabel* Label = nullptr;
    };

    int IndexOfItem(const QString& fieldName) const;
    TFFieldsInfoItem* FindItem(const QString& fieldName);
    const TFFieldsInfoItem* FindItem(const QString& fieldName) const;
    TFFieldsInfoItem& ItemOrAssert(const QString& fieldName, const QString& operation);
    void ClearOrders();
    void SetItemOrder(const QString& fieldName, quint8 order);
    void Rebuild();
    bool OrdersDifferFromIndex() const;
    void RedrawField(const QString& fieldName);
    std::vector<IFieldsInfoGrid*> LiveGrids();
    std::vector<IFieldsInfoLabel*> LiveLabels();
    void ActiveChanged();
    void DataSetChanged();
    // The steps of ReOrderDataSet; false when the table could not be re-ordered.
    bool ReOrderDataSetSteps();
    void ReadOrderFromIndexSteps();
    void OrdersOfTheData();

    std::unique_ptr<TLink> link_;
    std::unique_ptr<db::TQuery> workQuery_;
    std::vector<TFFieldsInfoItem> items_;
    // Sets the places of the items from..to (inclusive) after they moved.
    void PlaceItems(size_t from, size_t to);

    // The items' places by name (IndexOfItem), made on demand; a change of the
    // items drops it, a move of some items re-places them.
    mutable text::TPlainNameIndex<int> itemPlaces_;
    mutable bool itemPlacesMade_ = false;
    mutable bool itemPlacesAll_ = false; // every item's name is plain
    int keyCount_ = 0;
    std::vector<TGridEntry> grids_;
    std::vector<TLabelEntry> labels_;
    db::TTable* rememberedTable_ = nullptr;
    bool destroying_ = false;
    quint64 revision_ = 0;
};

} // namespace orbela::lib
