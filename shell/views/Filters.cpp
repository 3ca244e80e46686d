/*
 * Turns a filter between its forms: a list of conditions, a free text, the library's filter object
 * and stored rows, and puts it on a data source. A view's filter is stored under its form, view
 * and data name, while a history entry leaves form and view empty and is found by its number. The
 * history keeps its list in memory beside the stored rows and changes both together. Filtry and
 * Filtr are shared by all this code, so each method that searches or lists Filtry sets its filter
 * first, whatever the last one left there.
 */
#include "shell/views/Filters.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "lib/filter/FFilter.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/FilterTexts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/MessageService.h"
#include "shell/views/ViewStore.h"
#include "shell/views/Views.h"

namespace orbela::shell {

using views::Filtr;
using views::Filtry;

namespace {

const QString kFilterNo = QStringLiteral("FilterNo");
const QString kKeyFields = QStringLiteral("Form;Pohled;Data");

// A number outside the operator list falls back to the first operator, so a bad stored value never
// indexes past the end.
QString OperatorText(int op)
{
    return op >= 0 && op < int(lib::FilterOperators.size()) ? lib::FilterOperators[size_t(op)]
                                                            : lib::FilterOperators[0];
}

} // namespace

bool IsQuotedField(const db::TDataSet& dataSet, const QString& fieldName)
{
    const db::TField* f = dataSet.FindField(fieldName);
    if (!f)
        return true;  // the parser names the unknown field when the text is applied
    return sys::IsQuotedField(f);
}

// --- TFilterNode ---------------------------------------------------------------------------

void TFilterNode::Assign(const TFilterNode& node)
{
    // Filter is left alone: the copied node goes on asking its own filter for the data set that
    // decides the quoting.
    FieldName = node.FieldName;
    Operator = node.Operator;
    Value = node.Value;
    Connector = node.Connector;
}

void TFilterNode::AssignFFilterNode(const lib::TFFilterNode& node)
{
    FieldName = node.FieldName;
    Operator = node.Operator;
    Value = node.Value;
    Connector = node.Connector;
}

std::unique_ptr<lib::TFFilterNode> TFilterNode::ToFFilterNode() const
{
    return std::make_unique<lib::TFFilterNode>(FieldName, Operator, Value, IsQuoted(), Connector);
}

// With no data set to ask, the value counts as quoted. The same conditions can therefore give a
// different expression text depending on the data set.
bool TFilterNode::IsQuoted() const
{
    const db::TDataSet* ds = Filter ? Filter->DataSet() : nullptr;
    return !ds || IsQuotedField(*ds, FieldName);
}

bool TFilterNode::Equals(const TFilterNode& node) const
{
    return FieldName == node.FieldName && Operator == node.Operator && Value == node.Value
           && Connector == node.Connector;
}

// --- TFilter -------------------------------------------------------------------------------

TFilter::TFilter(TDataPohled* pohled)
    : Pohled(pohled)
{
    ResetOptions();
}

TFilter::~TFilter() = default;

// The reference returned survives later additions, since the list holds pointers, but ends when
// the nodes are freed. While a text is set, GetExpression ignores the nodes added here.
TFilterNode& TFilter::AddNode(const QString& fieldName, int op, const QString& value, int connector)
{
    auto node = std::make_unique<TFilterNode>(this);
    node->FieldName = fieldName;
    node->Operator = op;
    node->Value = value;
    node->Connector = connector;
    nodes_.push_back(std::move(node));
    return *nodes_.back();
}

void TFilter::Clear()
{
    ResetOptions();
    SetText(QString());
    // Needed although SetText came first: an empty text leaves the nodes standing.
    FreeNodes();
}

void TFilter::SetText(const QString& s)
{
    if (s == text_)
        return;
    // Text and conditions exclude each other here: a new text that is not empty drops the nodes,
    // an empty one only uncovers them again.
    text_ = s;
    if (!s.isEmpty())
        FreeNodes();
}

void TFilter::SetOptions(bool caseSensitive, bool fullCompare)
{
    options_ = caseSensitive ? 0u : unsigned(foCaseInsensitive);
    if (fullCompare)
        options_ |= foNoPartialCompare;
}

QString TFilter::GetExpression() const
{
    if (!text_.isEmpty())
        return text_;
    // Two or more conditions get a bracket each, a single one gets none. With operators = and >, A
    // '1' joined by fcAnd to B 5 (a field without quotes) gives (A='1')and(B>5).
    const bool several = nodes_.size() >= 2;
    QString expression;
    QString piece = several ? QStringLiteral("(") : QString();
    for (const auto& node : nodes_) {
        piece += node->FieldName.contains(QLatin1Char(' ')) ? QLatin1Char('[') + node->FieldName + QLatin1Char(']')
                                                           : node->FieldName;
        piece += OperatorText(node->Operator);
        piece += node->IsQuoted() ? QLatin1Char('\'') + node->Value + QLatin1Char('\'') : node->Value;
        if (several)
            piece += QLatin1Char(')');
        // The connector belongs to the node before the join, so it only prepares the start of the
        // next piece. After the last node that start is never appended, and no loose "and("
        // remains.
        switch (node->Connector) {
        case lib::fcAnd:
            expression += piece;
            piece = QStringLiteral("and(");
            break;
        case lib::fcOr:
            expression += piece;
            piece = QStringLiteral("or(");
            break;
        case lib::fcEndNot:
            // The negation takes in everything built so far: (A='1') followed by and(B>5) becomes
            // not ((A='1')and(B>5)).
            expression = QStringLiteral("not (") + expression + piece + QLatin1Char(')');
            piece.clear();
            break;
        default:
            expression += piece;
            piece.clear();
            break;
        }
    }
    return expression;
}

QString TFilter::DisplayText() const
{
    return lib::FilterHistoryText(GetExpression(), CaseSensitive(), FullCompare());
}

std::unique_ptr<lib::TFFilter> TFilter::ToFFilter() const
{
    // Null without a data set, which the library filter is built on. Only the conditions and
    // options are handed over, not a free text.
    const db::TDataSet* ds = DataSet();
    if (!ds)
        return nullptr;
    auto f = std::make_unique<lib::TFFilter>(*ds);
    f->SetOptions(CaseSensitive(), FullCompare(), f->Filtered());
    for (const auto& node : nodes_)
        f->Add(node->ToFFilterNode());
    return f;
}

void TFilter::AssignFFilter(const lib::TFFilter& filter)
{
    FreeNodes();
    SetText(QString());
    SetOptions(filter.CaseSensitive(), filter.NoPartialCompare());
    for (int i = 0; i < filter.Count(); ++i) {
        auto node = std::make_unique<TFilterNode>(this);
        node->AssignFFilterNode(filter.Item(i));
        nodes_.push_back(std::move(node));
    }
    // The new content belongs to no stored row. Were the old number kept, a save as history would
    // replace the row it names.
    FilterNo = -1;
}

void TFilter::Assign(const TFilter& filter)
{
    // Copying onto itself would free the very nodes about to be read.
    if (&filter == this)
        return;
    FreeNodes();
    text_ = filter.text_;
    options_ = filter.options_;
    for (const auto& n : filter.nodes_) {
        auto node = std::make_unique<TFilterNode>(this);
        node->Assign(*n);
        nodes_.push_back(std::move(node));
    }
    FilterNo = -1;
}

std::unique_ptr<TFilter> TFilter::Clone(const TFilter& filter, TDataPohled* pohled)
{
    auto copy = std::make_unique<TFilter>(pohled);
    copy->Assign(filter);
    return copy;
}

void TFilter::CaptureFromDataSet()
{
    if (const db::TDataSet* ds = DataSet())
        SetText(ds->Filter());
    if (!HasText())
        return;
    // The match is by exact expression text. Assign then also takes the options stored with the
    // entry, and the text gives way to its conditions.
    TFilterHist history(TFilterSource{DataSource(), DataName()});
    history.Load();
    // A text applied from conditions earlier becomes the condition list again.
    if (auto found = history.FindByText(text_))
        Assign(*found);
}

void TFilter::ApplyTo(db::TDataSource* dataSource) const
{
    db::TDataSet* ds = dataSource ? dataSource->DataSet() : nullptr;
    if (!ds)
        return;
    const QString expression = GetExpression();
    // Read before the first change, because the handler below must put back text, options and
    // switch together.
    const QString oldText = ds->Filter();
    const bool oldFiltered = ds->Filtered();
    const bool oldCi = ds->FilterCaseInsensitive(), oldNp = ds->FilterNoPartialCompare();
    try {
        ds->SetFilter(expression);
        // An empty expression only clears the text; the options and the filtered switch stay as
        // they are.
        if (!ds->Filter().isEmpty()) {
            ds->SetFilterOptions(options_ & foCaseInsensitive, options_ & foNoPartialCompare);
            ds->SetFiltered(true);
        }
    } catch (const std::exception& e) {
        // The dataset keeps the filter it had; the box names the refused text.
        try {
            // Filtering goes off first and comes back last, so the old text is not applied with
            // the refused filter's options. A failure in here is swallowed so that the box still
            // appears.
            ds->SetFiltered(false);
            ds->SetFilter(oldText);
            ds->SetFilterOptions(oldCi, oldNp);
            ds->SetFiltered(oldFiltered);
        } catch (const std::exception&) {
        }
        ui::MessageService().MessageBox(data::ErrorMessageOf(e) + QStringLiteral("\nChybná podmínka filtru: \n")
                                            + expression,
                                        sys::AppCaption(QString()), ui::MB_OK);
    }
}

bool TFilter::Load()
{
    auto& t = Filtry();
    // A filter left by FilterTable shows history rows only and would hide a view's row from
    // Locate.
    t.SetFiltered(false);
    // Looked up by its key alone: a window's view without a filter of its own
    // reads no other filter's rows.
    const bool found = IsHistory() ? t.Locate(kFilterNo, FilterNo)
                                   : t.Locate(kKeyFields, QVariantList{FormKey(), ViewName(), DataName()});
    if (!found)
        return false;
    FilterNo = t.FieldByName(kFilterNo).AsInteger();
    SetOptions(t.FieldByName(QStringLiteral("CaseSensitive")).AsBoolean(),
               t.FieldByName(QStringLiteral("FullCompare")).AsBoolean());
    // The loop sets no range of its own: it relies on Filtr following the Filtry row just located.
    // Conditions are added to those already held, so the filter should be empty beforehand.
    auto& d = Filtr();
    for (d.First(); !d.Eof(); d.Next())
        AddNode(d.FieldByName(QStringLiteral("Field")).AsString(), d.FieldByName(QStringLiteral("Operator")).AsInteger(),
                d.FieldByName(QStringLiteral("Value")).AsString(), d.FieldByName(QStringLiteral("Next")).AsInteger());
    return true;
}

void TFilter::Save()
{
    // History additions call SaveRows directly instead, inside a unit that also covers their other
    // changes.
    views::StoredUnit([this] { SaveRows(); });
}

// Saving replaces: the old row is deleted and a new one appended under the same number where that
// number may be kept. The caller provides the surrounding StoredUnit.
void TFilter::SaveRows()
{
    auto& t = Filtry();
    t.SetFiltered(false);
    t.First();
    // Stays -1 when no number can be kept, for instance when a history filter carries the number
    // of a view's row; a fresh one is then drawn below.
    qint64 key = -1;
    if (IsHistory()) {
        if (FilterNo >= 0) {
            if (!t.Locate(kFilterNo, FilterNo)) {
                key = FilterNo;  // a free number (the history deleted its row)
            } else if (t.FieldByName(QStringLiteral("Form")).AsString().isEmpty()) {
                key = FilterNo;  // the history row it replaces
                t.Delete();
            }
            // A view filter's row is never deleted or reused by the history.
        }
    } else if (t.Locate(kKeyFields, QVariantList{FormKey(), ViewName(), DataName()})) {
        key = t.FieldByName(kFilterNo).AsInteger();
        FilterNo = key;
        t.Delete();
    }
    // By now a view's old row is gone, so saving a filter without conditions removes the stored
    // one.
    if (nodes_.empty())
        return;
    if (key < 0)
        key = data::dmG->NextFilterNo();
    FilterNo = key;
    t.Append();
    t.FieldByName(kFilterNo).SetAsInteger(key);
    t.FieldByName(QStringLiteral("Form")).SetAsString(IsHistory() ? QString() : FormKey());
    t.FieldByName(QStringLiteral("Pohled")).SetAsString(IsHistory() ? QString() : ViewName());
    t.FieldByName(QStringLiteral("Data")).SetAsString(DataName());
    t.FieldByName(QStringLiteral("CaseSensitive")).SetAsBoolean(CaseSensitive());
    t.FieldByName(QStringLiteral("FullCompare")).SetAsBoolean(FullCompare());
    t.Post();
    auto& d = Filtr();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const TFilterNode& node = *nodes_[i];
        d.Append();
        d.FieldByName(kFilterNo).SetAsInteger(key);
        // Counts from 0 in list order. The order matters because each connector joins its
        // condition to the next.
        d.FieldByName(QStringLiteral("ItemNo")).SetAsInteger(qint64(i));
        d.FieldByName(QStringLiteral("Field")).SetAsString(node.FieldName);
        d.FieldByName(QStringLiteral("Operator")).SetAsInteger(node.Operator);
        d.FieldByName(QStringLiteral("Value")).SetAsString(node.Value);
        d.FieldByName(QStringLiteral("Next")).SetAsInteger(node.Connector);
        d.Post();
    }
}

void TFilter::SetHistorySource(bool on, const TFilterSource& source)
{
    // While a source is set, its data source and name take precedence over those of Pohled;
    // switching off returns the filter to its view.
    historySource_ = on ? source : TFilterSource{};
}

bool TFilter::Equals(const TFilter& filter) const
{
    // Compares content, not identity: FilterNo and Pohled are ignored. A text and a condition list
    // giving the same expression are not equal.
    if (nodes_.size() != filter.nodes_.size() || options_ != filter.options_ || text_ != filter.text_)
        return false;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (!nodes_[i]->Equals(*filter.nodes_[i]))
            return false;
    return true;
}

db::TDataSource* TFilter::DataSource() const
{
    if (historySource_.DataSource)
        return historySource_.DataSource;
    return Pohled ? Pohled->DataSource : nullptr;
}

db::TDataSet* TFilter::DataSet() const
{
    db::TDataSource* s = DataSource();
    return s ? s->DataSet() : nullptr;
}

QString TFilter::DataName() const
{
    if (historySource_.DataSource)
        return historySource_.Name;
    return Pohled ? Pohled->DataName() : QString();
}

QString TFilter::FormKey() const { return Pohled ? Pohled->FormKey() : QString(); }
QString TFilter::ViewName() const { return Pohled ? Pohled->ViewName() : QString(); }

// --- TFilterHist ------------------------------------------------------------------------------

TFilterHist::TFilterHist(const TFilterSource& source)
    : source_(source)
{
}

void TFilterHist::SetCntMax(int n)
{
    // Zero and negative limits are ignored. A lower limit takes effect at once: going to 10 with
    // 15 entries deletes the last 5, in the store too.
    if (n <= 0 || n == cntMax_)
        return;
    cntMax_ = n;
    Trim();
}

void TFilterHist::FilterTable()
{
    // The index has to give the newest entry first: Load takes the lines in this order, and
    // TrimRows deletes from the end.
    auto& t = Filtry();
    t.SetIndexName(QStringLiteral("ixHistory"));
    t.SetFilter(QStringLiteral("(%1='%2')and(%3='')and(%4='')")
                    .arg(QStringLiteral("Data"), DataName(), QStringLiteral("Form"), QStringLiteral("Pohled")));
    t.SetFiltered(true);
}

void TFilterHist::Load()
{
    lines_.clear();
    FilterTable();
    auto& t = Filtry();
    // Expressions stay empty here and are filled by ExpressionAt on demand. Reading one moves the
    // cursor of Filtry and drops its filter, which would upset this loop.
    for (t.First(); !t.Eof(); t.Next())
        lines_.emplace_back(QString(), t.FieldByName(kFilterNo).AsInteger());
}

// The loaded filter is handed out only if this call had to read it; with a remembered text it
// stays null. The reference holds until the list changes.
const QString& TFilterHist::ExpressionAt(int i, std::unique_ptr<TFilter>* loaded)
{
    auto& line = lines_.at(size_t(i));
    if (line.first.isEmpty()) {
        if (auto f = GetFilterByNo(line.second)) {
            line.first = f->GetExpression();
            if (loaded)
                *loaded = std::move(f);
        }
    }
    return line.first;
}

std::unique_ptr<TFilter> TFilterHist::FindByText(const QString& s)
{
    // An entry whose row cannot be read has an empty expression too, and would otherwise match.
    if (s.isEmpty())
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        std::unique_ptr<TFilter> f;
        if (ExpressionAt(i, &f) == s)
            return f ? std::move(f) : GetFilter(i);
    }
    return nullptr;
}

std::unique_ptr<TFilter> TFilterHist::GetFilterByNo(qint64 n) const
{
    bool held = false;
    for (const auto& line : lines_)
        held = held || line.second == n;
    if (!held)
        return nullptr;
    auto f = std::make_unique<TFilter>(nullptr);
    // Number and source must be set before Load, which finds a history row by them. If the row is
    // gone, the result is an empty filter, not null.
    f->FilterNo = n;
    f->SetHistorySource(true, source_);
    f->Load();
    return f;
}

void TFilterHist::DeleteRow(qint64 filterNo)
{
    auto& t = Filtry();
    t.SetFiltered(false);
    t.First();
    // The empty Form proves a history row; a view's filter under that number is left alone.
    if (filterNo >= 0 && t.Locate(kFilterNo, filterNo) && t.FieldByName(QStringLiteral("Form")).AsString().isEmpty())
        t.Delete();
}

void TFilterHist::DeleteAt(int i)
{
    const qint64 n = FilterNoAt(i);
    lines_.erase(lines_.begin() + i);
    views::StoredUnit([&] { DeleteRow(n); });
}

// FilterTable is needed again because DeleteRow and SaveRows switch the filter off; without it the
// last row could be a view's filter.
void TFilterHist::TrimRows()
{
    // The oldest rows of the stored history go, one per line beyond CntMax.
    FilterTable();
    auto& t = Filtry();
    while (Count() > cntMax_) {
        t.Last();
        // The list can hold entries that were never stored, so the rows may run out first; the
        // line is dropped regardless, which ends the loop.
        if (!t.IsEmpty())
            t.Delete();
        lines_.pop_back();
    }
}

void TFilterHist::Trim()
{
    if (Count() <= cntMax_)
        return;
    views::StoredUnit([&] { TrimRows(); });
}

void TFilterHist::Add(TFilter& filter)
{
    // Set before the expression is built, so that values are quoted by the same data set as in the
    // entries it is compared with.
    if (!filter.IsHistory())
        filter.SetHistorySource(true, source_);
    const QString e = filter.GetExpression();
    if (e.isEmpty()) {
        filter.SetHistorySource(false, {});
        return;
    }
    int match = -1;
    for (int i = 0; i < Count() && match < 0; ++i)
        if (ExpressionAt(i) == e)
            match = i;
    // A new entry gets a new key: the number the filter carries from an earlier
    // addition names another entry, which must stay.
    filter.FilterNo = match >= 0 ? FilterNoAt(match) : -1;
    // Taken after the search, so the expressions read there are kept as well.
    const auto before = lines_;
    try {
        views::StoredUnit([&] {
            // A repeated filter moves to the front under its old number: with entries 7, 5, 3,
            // adding the text of 3 deletes row 3, stores it again as 3 and leaves 3, 7, 5.
            if (match >= 0) {
                DeleteRow(filter.FilterNo);
                lines_.erase(lines_.begin() + match);
            }
            // A failure here rolls the whole addition back: the entry it
            // replaces stays stored.
            filter.SaveRows();
            lines_.insert(lines_.begin(), {e, filter.FilterNo});
            TrimRows();
        });
    } catch (...) {
        // A history that cannot be stored is no error for the user: the list
        // still shows the entry, the stored history stays as it was.
        lines_ = before;
        // The same steps as above, on the restored list alone.
        if (match >= 0)
            lines_.erase(lines_.begin() + match);
        lines_.insert(lines_.begin(), {e, filter.FilterNo});
        while (Count() > cntMax_)
            lines_.pop_back();
    }
    // Back to the view, so that a later Save writes the view's filter and not a history row.
    filter.SetHistorySource(false, {});
}

} // namespace orbela::shell
