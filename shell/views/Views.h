#pragma once
// Saved views of an agenda window: per data source the grid columns, the sort
// keys, the duplicate and tab-stop flags and a record filter. The window's
// current state (the view with the empty name) is stored when the window closes
// and shown when it opens; named views are stored, listed and applied.
//
// Stored in the global module's "GZwP.DB" (a view, found by form key and name),
// "GZwPData.DB" (a data source of a view) and "GZwPSlpc.DB" (a field of a data
// source); the filters as in Filters.h. Each save and deletion of a view is one
// transaction: a failure leaves the view stored before complete. A part's filter
// saved within a view save is a nested savepoint whose failure is ignored (the
// columns are stored all the same). Saving a view keeps the "Aktivni" and
// "System" marks of the row it replaces; a new view starts with neither.
//
// The window is reached through IViewWindow (ViewWindow.h).

#include "shell/views/Filters.h"
#include "shell/views/ViewWindow.h"

#include <QString>
#include <QStringList>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace orbela::db {
class TDataSet;
class TDataSource;
class TField;
}

namespace orbela::shell {

class TDataPohled;
class TFormPohled;
class TFormPohledy;
struct TDictionaryMemo;

inline constexpr int kNoColumnIndex = INT_MAX;
// A capture's mode: the view is only compared with another (StoresAlike),
// neither stored nor shown, so its columns keep the dataset's order.
inline constexpr int kCaptureToCompare = 1;

class TSloupec {
public:
    explicit TSloupec(TDataPohled* owner) : DataPohled(owner) {}
    TDataPohled* DataPohled = nullptr;
    QString FieldName;
    bool Visible = false;
    bool Allowed = false;
    bool ReadOnly = false;
    int Width = 0;
    int ColumnIndex = kNoColumnIndex;
    bool Duplicate = false;
    bool Tabelator = false;
    int SortDir = 0;     // 0 not a sort key, 1 ascending, 2 descending
    int SortIndex = -1;  // position among the sort keys; -1 when not a key

    bool IsShown() const { return Allowed && Visible; }
    db::TField* Field() const;
    QString DisplayName() const;
    bool Equals(const TSloupec* other) const;
};

class TSloupce {
public:
    explicit TSloupce(TDataPohled* owner) : DataPohled(owner) {}
    TDataPohled* DataPohled = nullptr;

    int Count() const { return int(items_.size()); }
    TSloupec& Item(int i) const { return *items_.at(size_t(i)); }
    TSloupec& Add();
    void Clear() { items_.clear(); }
    TSloupec* Find(const QString& fieldName) const;
    bool Equals(const TSloupce& other) const;
    void Assign(const TSloupce& other);

    // Shown columns first by ColumnIndex, then the others by DisplayName.
    void SortListOrder();
    // Hidden columns first, then the shown ones; each group by ColumnIndex.
    void SortGridOrder();
    // By SortIndex, -1 after all others.
    void SortKeyOrder();

private:
    std::vector<std::unique_ptr<TSloupec>> items_;
};

class TDataPohled {
public:
    TDataPohled(TFormPohled* pohled, int dataID, db::TDataSource* dataSource);
    ~TDataPohled();

    int DataID = 0;
    db::TDataSource* DataSource = nullptr;
    TFormPohled* Pohled = nullptr;
    TFilter Filter;
    TSloupce Sloupce;

    db::TDataSet* DataSet() const;
    IViewGrid* Grid() const;
    IViewFieldsInfo* FieldsInfo() const;
    QString DataName() const;
    QString FormKey() const;
    QString ViewName() const;

    // The window's columns, flags, sort and filter of the part; the columns
    // in list order unless only to be compared (StoresAlike).
    void Capture(bool listOrder = true);
    // The stored columns of the view's data part (pohledID, dataID) of
    // "GZwPSlpc.DB", and the part's filter.
    void Load(qint64 pohledID, qint64 dataID);
    // After Load: whether the columns hold the stored rows as they are (no
    // shown column hidden by the dictionary) and no filter is stored.
    bool LoadedVerbatim = false;
    // Whether Save would store both alike: the same columns, each shown or
    // not, at the same place and width, with the same flags and sort key;
    // and neither has a filter.
    bool StoresAlike(const TDataPohled& other) const;
    void Save();   // a row of "GZwPData.DB", its columns and its filter
    // Its order, flags, filter and (with columns) its grid's columns.
    void Apply(bool columns = true);
    void ApplyColumns() { ApplyColumnsTo(Grid()); }
    void ApplyColumnsTo(IViewGrid* grid);
    void ApplySort();
    void ApplyDuplikace();
    // The window sets the source's filter itself: the part holds none.
    bool OwnFilter() const;
    void ApplyFilter();
    void ApplyDictionary();
    void ReadSort();

    QString FilterText() const { return Filter.GetExpression(); }
    QString FilterDisplayText() const { return Filter.DisplayText(); }
    void ClearFilter() { Filter.Clear(); }
    void AddFilterToHistory(TFilterHist& hist) { hist.Add(Filter); }
    std::unique_ptr<lib::TFFilter> ToFFilter() const;
    bool CaseSensitive() const { return Filter.CaseSensitive(); }
    bool FullCompare() const { return Filter.FullCompare(); }
    void SetFilterOptions(bool caseSensitive, bool fullCompare) { Filter.SetOptions(caseSensitive, fullCompare); }
    void AssignFFilter(const lib::TFFilter& filter);
    void AssignFilter(const TFilter& filter) { Filter.Assign(filter); }
    // One entry per column in list order (shown ones by position, then the
    // others by name): the field name and the dataset's field of that name
    // (nullptr when the dataset has none).
    std::vector<std::pair<QString, db::TField*>> FieldList() const;
    bool HasVisibleColumn() const;
    int DefaultColumnWidth(const db::TField* field) const;
    bool Equals(const TDataPohled& other) const;
};

class TFormPohled {
public:
    explicit TFormPohled(IViewWindow& window);
    ~TFormPohled();

    IViewWindow& Window;
    TFormPohledy* Pohledy = nullptr;
    QString Name;
    int Kind = 0;  // 0 named, 1 the current state
    bool System = false;
    bool Aktivni = false;  // as read from the stored row

    int Count() const { return int(parts_.size()); }
    TDataPohled& DataPohled(int i) const { return *parts_.at(size_t(i)); }
    TDataPohled* DataPohledOf(const db::TDataSource* dataSource) const;

    std::unique_ptr<TFormPohled> Clone() const;
    void AssignFrom(const TFormPohled& other);
    void Capture(int kind, int mode = 0);
    // How many views were captured from windows in this process (a count, for tests).
    static int Captures();
    bool Load();
    // After Load: whether each data part was stored and loaded verbatim, by
    // its number and name, and nothing more was stored.
    bool LoadedVerbatim = false;
    qint64 Save();
    // Whether the view is stored as Save would store it now (audit stamps
    // aside): its data parts, their columns and their filters' rows.
    bool StoredAlike() const;
    void Apply();
    void ApplyFilters();
    void ApplyColumns();
    void SetAktivni(bool b);
    void DeleteStored();
    bool Equals(const TFormPohled& other) const;
    bool IsCurrent() const { return Kind == 1; }
    bool IsNamed() const { return Kind == 0; }

private:
    std::vector<std::unique_ptr<TDataPohled>> parts_;
};

struct TFormPohledInfo {
    qint64 PohledID = -1;
    bool System = false;
};

class TFormPohledy {
public:
    explicit TFormPohledy(IViewWindow& window);
    ~TFormPohledy();

    IViewWindow& Window;
    QString PendingActive;
    TFormPohled* Active() const { return active_.get(); }

    int Count() const { return int(lines_.size()); }
    QString Names(int i) const { return lines_.at(size_t(i)).first; }
    const TFormPohledInfo& Info(int i) const { return lines_.at(size_t(i)).second; }
    // Ignoring case; -1 when absent.
    int IndexOf(const QString& name) const;

    void Load();
    std::unique_ptr<TFormPohled> GetPohled(const QString& name);
    void SetActive(std::unique_ptr<TFormPohled> pohled);
    void RealizeActive();
    QString ActiveName();
    void AddPohled(TFormPohled& pohled);
    void DeletePohled(TFormPohled& pohled);
    bool IsSystem(const QString& name) const;
    // At the window's close: the current view is captured and stored unless
    // it is stored alike. Nothing is captured where nothing the view holds
    // changed since ApplyAktualniPohled found it stored as it stands.
    void SaveAktualniPohled();
    // At the window's open: the stored current view (else the window's own
    // columns) is applied, and whether it stays stored as a capture would
    // store it is noted with the window's stamp.
    void ApplyAktualniPohled();
    QString GetParkedFilter(const db::TDataSource* dataSource) const;
    void SetParkedFilter(const db::TDataSource* dataSource, const QString& s);
    bool ToggleFilter();

private:
    void Sort();
    std::vector<std::pair<QString, TFormPohledInfo>> lines_;
    std::unique_ptr<TFormPohled> active_;
    // The window's stamp when its view was last known stored as it stands.
    std::optional<TViewStamp> storedAt_;
    // The dictionary's answers kept while the open applies and checks the
    // view, so that it is asked once.
    friend class TDataPohled;
    std::unique_ptr<TDictionaryMemo> dictionary_;
    // While the open applies the view: a grid the window has not built yet
    // is not built for it.
    bool opening_ = false;
    // The view applied at the open, kept for the grids still to build: each
    // takes its columns from it when it is built (none after these views go).
    std::shared_ptr<TFormPohled> waiting_;
};

} // namespace orbela::shell
