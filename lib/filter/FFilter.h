#pragma once
// TFFilter: the conditions a user builds in a condition grid, handed from the
// grid to whoever shows, stores or applies them (saved filters, filter history,
// record selection, search).
//
// It is an ordered list of simple conditions (field, operator, value), each
// followed by a connector that joins it to the next one, plus the dataset's
// filter options and its Filtered flag as they were when the list was made.
// The list never refers back to the dataset afterwards.
//
// Two texts are made from a list: the condition text, which the dataset's
// filter reads ("(A=1)and(B='x')"), and the display text shown to the user
// ("(A=1)and(B='x'); (V)"). Values are written exactly as typed: the data
// layer's filter parser is the guard against a value that does not read back.
//
// Internal consistency errors (misuse by program code) are lib::EInternalError
// whose message ends with " (FFilter)".

#include <QString>
#include <memory>
#include <vector>

namespace orbela::db {
class TDataSet;
}

namespace orbela::lib {

// Connector indexes into FilterConnectors (lib/utils/FilterTexts.h).
enum : int {
    fcEnd = 0,       // "."  end of the condition
    fcAnd = 1,       // "&"  and the next row
    fcOr = 2,        // "|"  or the next row
    fcEndNot = 3,    // ".^" end, and negate everything before
    fcUnused = 4,    // " "  row not taking part
};

// The text of an internal consistency error of the filter unit.
QString FilterAssertText(const QString& text);

class TFFilterNode {
public:
    TFFilterNode(const QString& fieldName, int op, const QString& value, bool quoted, int connector)
        : FieldName(fieldName), Operator(op), Value(value), Quoted(quoted), Connector(connector) {}

    QString FieldName;
    int Operator = 0;   // index into FilterOperators
    QString Value;      // as typed
    bool Quoted = false; // written in apostrophes (text and date fields)
    int Connector = 0;  // index into FilterConnectors
};

class TFFilter {
public:
    // Copies the dataset's filter options and Filtered; the list starts empty.
    explicit TFFilter(const db::TDataSet& dataSet);
    ~TFFilter();
    TFFilter(const TFFilter&) = delete;
    TFFilter& operator=(const TFFilter&) = delete;

    // --- the list (it owns its nodes) ---------------------------------------------------
    int Count() const { return int(nodes_.size()); }
    TFFilterNode& Item(int index) const { return *nodes_.at(size_t(index)); }
    TFFilterNode& Add(std::unique_ptr<TFFilterNode> node);
    TFFilterNode& Add(const QString& fieldName, int op, const QString& value, bool quoted, int connector);
    QString GetFieldName(int index) const { return Item(index).FieldName; }

    // --- options ----------------------------------------------------------------------------
    bool CaseSensitive() const { return !caseInsensitive_; }
    bool NoPartialCompare() const { return noPartialCompare_; }
    bool Filtered() const { return filtered_; }
    void SetOptions(bool caseSensitive, bool noPartialCompare, bool filtered);

    // --- texts ------------------------------------------------------------------------------
    // The condition text; with blanks around "and" and "or" when WithBlanks.
    // A node ending the condition ("." or ".^") that is not the last one is an
    // internal error.
    QString GetHistoryString(bool withBlanks) const;
    QString GetConditionText() const { return GetHistoryString(false); }
    // "<všechny záznamy>" for no condition, else FilterHistoryText of the
    // condition text with the list's own options.
    QString GetDisplayText() const;

    // The number of filter objects alive in this process. Ownership passes from
    // the grid to its listeners; the count shows that none is lost or kept twice.
    static int LiveCount();

private:
    std::vector<std::unique_ptr<TFFilterNode>> nodes_;
    bool caseInsensitive_ = false;
    bool noPartialCompare_ = false;
    bool filtered_ = false;
};

// The display form of a condition text: "<všechny záznamy>" for an empty text,
// else the text, "; " and the options: "(V,C)" both, "(C)" whole values only,
// "(V)" case-sensitive only, nothing for neither (the "; " stays).
QString FilterHistoryText(const QString& text, bool caseSensitive, bool noPartialCompare);

} // namespace orbela::lib
