#pragma once
// Saved filters and the filter history of a data source.
//
// A TFilter is the record condition of one data source: a list of conditions
// (field, operator, value, connector) as the condition grid builds them, or a
// free expression found on the dataset. A view part owns one (stored with the
// view by form key, view name and data name); the history of a data source
// keeps the last filters applied to it, newest first, each a row of
// "GZwFltry.DB" with an empty "Form", found by its "FilterNo".
//
// Keys. A new "FilterNo" is drawn when the row is inserted, inside the save's
// transaction: a view filter takes the key of its own stored row or a new one
// (never its in-memory FilterNo, which after TFilterHist::Add names a history
// row); a history filter keeps its FilterNo when no row or a history row has it
// (the row is replaced), never a view filter's row. Assign and AssignFFilter
// draw nothing. Each save, history addition and deletion is one transaction.
//
// Values are written as typed: ApplyTo only sets the dataset's filter text and
// options, the data layer parses the text and binds its values.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace orbela::db {
class TDataSet;
class TDataSource;
}

namespace orbela::lib {
class TFFilter;
class TFFilterNode;
}

namespace orbela::shell {

class TDataPohled;
class TFilter;

// A data source with its component name, the name the stored rows carry.
struct TFilterSource {
    db::TDataSource* DataSource = nullptr;
    QString Name;
};

// Whether a filter value of the field is written in apostrophes: text, date,
// time, timestamp and memo fields.
bool IsQuotedField(const db::TDataSet& dataSet, const QString& fieldName);

class TFilterNode {
public:
    explicit TFilterNode(TFilter* filter) : Filter(filter) {}
    TFilter* Filter = nullptr;
    QString FieldName;
    int Operator = 0;   // index into lib::FilterOperators
    QString Value;      // as typed, without quotes
    int Connector = 0;  // index into lib::FilterConnectors

    void Assign(const TFilterNode& node);
    void AssignFFilterNode(const lib::TFFilterNode& node);
    std::unique_ptr<lib::TFFilterNode> ToFFilterNode() const;
    bool IsQuoted() const;
    bool Equals(const TFilterNode& node) const;
};

class TFilter {
public:
    enum TOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };

    explicit TFilter(TDataPohled* pohled);
    ~TFilter();
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;

    TDataPohled* Pohled = nullptr;
    qint64 FilterNo = -1;

    int Count() const { return int(nodes_.size()); }
    TFilterNode& Item(int i) const { return *nodes_.at(size_t(i)); }
    TFilterNode& AddNode(const QString& fieldName, int op, const QString& value, int connector);

    void Clear();
    QString GetText() const { return text_; }
    void SetText(const QString& s);
    bool HasText() const { return !text_.isEmpty(); }

    unsigned Options() const { return options_; }
    void ResetOptions() { options_ = foCaseInsensitive; }
    void SetOptions(bool caseSensitive, bool fullCompare);
    bool CaseSensitive() const { return !(options_ & foCaseInsensitive); }
    bool FullCompare() const { return options_ & foNoPartialCompare; }

    QString GetExpression() const;
    QString DisplayText() const;
    // A new condition list of the dataset; nullptr without a dataset.
    std::unique_ptr<lib::TFFilter> ToFFilter() const;
    void AssignFFilter(const lib::TFFilter& filter);
    void Assign(const TFilter& filter);
    static std::unique_ptr<TFilter> Clone(const TFilter& filter, TDataPohled* pohled);

    void CaptureFromDataSet();
    // Sets the dataset's filter text and options; a refused text shows a box and
    // leaves the dataset's filter as it was.
    void ApplyTo(db::TDataSource* dataSource) const;
    void Apply() const { ApplyTo(DataSource()); }
    // False when no stored row was found (the filter is left as it was).
    bool Load();
    void Save();

    void SetHistorySource(bool on, const TFilterSource& source);
    bool IsHistory() const { return historySource_.DataSource != nullptr; }
    const TFilterSource& HistorySource() const { return historySource_; }

    bool Equals(const TFilter& filter) const;

    db::TDataSource* DataSource() const;
    db::TDataSet* DataSet() const;
    QString DataName() const;
    QString FormKey() const;
    QString ViewName() const;

private:
    friend class TFilterHist;
    void FreeNodes() { nodes_.clear(); }
    // The save itself, inside the caller's transaction.
    void SaveRows();

    std::vector<std::unique_ptr<TFilterNode>> nodes_;
    unsigned options_ = foCaseInsensitive;
    QString text_;
    TFilterSource historySource_;
};

// The filter history of one data source, newest first: per line the expression
// (empty until first needed) and the entry's "FilterNo".
class TFilterHist {
public:
    explicit TFilterHist(const TFilterSource& source);
    ~TFilterHist() = default;

    const TFilterSource& DataSource() const { return source_; }
    QString DataName() const { return source_.Name; }
    int CntMax() const { return cntMax_; }
    void SetCntMax(int n);

    int Count() const { return int(lines_.size()); }
    QString Strings(int i) const { return lines_.at(size_t(i)).first; }
    qint64 FilterNoAt(int i) const { return lines_.at(size_t(i)).second; }

    void Load();
    void Add(TFilter& filter);
    std::unique_ptr<TFilter> FindByText(const QString& s);
    void DeleteAt(int i);
    void Trim();
    std::unique_ptr<TFilter> GetFilterByNo(qint64 n) const;
    std::unique_ptr<TFilter> GetFilter(int i) const { return GetFilterByNo(FilterNoAt(i)); }

private:
    // The expression of line i, loading the line's filter when it is not known
    // yet (then handed out through loaded, else left null).
    const QString& ExpressionAt(int i, std::unique_ptr<TFilter>* loaded = nullptr);
    void DeleteRow(qint64 filterNo);
    void TrimRows();
    void FilterTable();

    TFilterSource source_;
    int cntMax_ = 10;
    std::vector<std::pair<QString, qint64>> lines_;
};

} // namespace orbela::shell
