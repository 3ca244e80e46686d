/*
 * Holds a list of filter conditions and writes it out as text. The condition text is built in one
 * pass over the nodes, where a node's connector decides how the next piece begins; the display
 * text is that same text with the options appended. The dataset is read once, in the constructor,
 * so later changes to its options do not reach the list. A process-wide counter follows
 * construction and destruction.
 */
#include "lib/filter/FFilter.h"

#include "lib/utils/FilterTexts.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DataSet.h"

#include <atomic>

namespace orbela::lib {

namespace {

// Atomic, so filters made and freed on different threads still count right.
std::atomic<int> liveFilters{0};

const QString& AllRecordsText()
{
    static const QString text = QStringLiteral("<všechny záznamy>");
    return text;
}

} // namespace

QString FilterAssertText(const QString& text)
{
    return text + QStringLiteral(" (FFilter)");
}

TFFilter::TFFilter(const db::TDataSet& dataSet)
    : caseInsensitive_(dataSet.FilterCaseInsensitive()),
      noPartialCompare_(dataSet.FilterNoPartialCompare()),
      filtered_(dataSet.Filtered())
{
    ++liveFilters;
}

TFFilter::~TFFilter()
{
    --liveFilters;
}

int TFFilter::LiveCount()
{
    return liveFilters.load();
}

TFFilterNode& TFFilter::Add(std::unique_ptr<TFFilterNode> node)
{
    nodes_.push_back(std::move(node));
    return *nodes_.back();
}

TFFilterNode& TFFilter::Add(const QString& fieldName, int op, const QString& value, bool quoted, int connector)
{
    return Add(std::make_unique<TFFilterNode>(fieldName, op, value, quoted, connector));
}

void TFFilter::SetOptions(bool caseSensitive, bool noPartialCompare, bool filtered)
{
    // The flag is kept the dataset's way round, as case-insensitive: the argument is inverted here
    // and CaseSensitive inverts it back.
    caseInsensitive_ = !caseSensitive;
    noPartialCompare_ = noPartialCompare;
    filtered_ = filtered;
}

QString TFFilter::GetHistoryString(bool withBlanks) const
{
    const QString joiner = withBlanks ? QStringLiteral(" ") : QString();
    // One condition stands bare, as A=1; with two or more, each gets its own brackets, as
    // (A=1)and(B='x').
    const bool bracketed = nodes_.size() >= 2;
    QString result;
    // piece holds what goes before the node: the opening bracket and, after a connector, its word
    // too, as "and(". When no node follows, that piece is not appended, so fcAnd or fcOr on the
    // last node leaves no trace in the text.
    QString piece = bracketed ? QStringLiteral("(") : QString();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const TFFilterNode& node = *nodes_[i];
        const bool last = i + 1 == nodes_.size();
        if (node.FieldName.contains(QLatin1Char(' ')))
            piece += QLatin1Char('[') + node.FieldName + QLatin1Char(']');
        else
            piece += node.FieldName;
        piece += FilterOperators.at(size_t(node.Operator));
        if (node.Quoted)
            piece += QLatin1Char('\'') + node.Value + QLatin1Char('\'');
        else
            piece += node.Value;
        if (bracketed)
            piece += QLatin1Char(')');
        switch (node.Connector) {
        case fcEnd:
            if (!last)
                throw EInternalError(FilterAssertText(QStringLiteral("GetHistoryString structure violated")));
            result += piece;
            break;
        case fcAnd:
            result += piece;
            piece = joiner + QStringLiteral("and") + joiner + QStringLiteral("(");
            break;
        case fcOr:
            result += piece;
            piece = joiner + QStringLiteral("or") + joiner + QStringLiteral("(");
            break;
        case fcEndNot:
            if (!last)
                throw EInternalError(FilterAssertText(QStringLiteral("GetHistoryString structure violated")));
            // The negation takes in everything gathered so far: A=1 with fcAnd, then B=2 with
            // fcEndNot, gives not ((A=1)and(B=2)).
            result = QStringLiteral("not (") + result + piece + QStringLiteral(")");
            break;
        default:
            // A row not taking part: the condition grid never puts one in a list.
            break;
        }
    }
    return result;
}

QString TFFilter::GetDisplayText() const
{
    const QString text = GetHistoryString(false);
    if (text.isEmpty())
        return AllRecordsText();
    return FilterHistoryText(text, CaseSensitive(), NoPartialCompare());
}

QString FilterHistoryText(const QString& text, bool caseSensitive, bool noPartialCompare)
{
    if (text.isEmpty())
        return AllRecordsText();
    QString result = text + QStringLiteral("; ");
    if (caseSensitive && noPartialCompare)
        result += QStringLiteral("(V,C)");
    else if (noPartialCompare)
        result += QStringLiteral("(C)");
    else if (caseSensitive)
        result += QStringLiteral("(V)");
    return result;
}

} // namespace orbela::lib
