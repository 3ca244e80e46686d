/*
 * Turns a dataset's fields and a set of options into a printable report template: headings, rows,
 * groups and totals, measured and placed in bands. LayoutAutoReport sets up the font and page,
 * then hands over to TBuilder, whose column heading layout has to run first because it settles the
 * font size, the orientation and the column positions that the later bands read. Options come from
 * a definition file or from a grid's columns; ReadSplitValues adds the split values and currencies
 * found in the rows and takes effect only if run before the layout. SplitTemplateByCurrency works
 * apart from this, on a finished template, repeating its total lines for each currency and giving
 * its lists a currency column.
 */
#include "reports/builder/AutoReport.h"

#include "lib/utils/TextUtils.h"
#include "platform/report/RpExpression.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/RpRegistry.h"
#include "platform/report/RpTemplateIO.h"
#include "reports/defs/DefinitionFile.h"

#include <QRegularExpression>


#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace orbela::reports {

using namespace report;

namespace {

// The builder's bare numbers are designer units: one 96-dpi pixel.
TRpLength Du(double units) { return RpPixels(units); }

// Rounds to the nearest whole length unit after scaling, so fractions of a millimetre, such as the
// 0.5 used between currency blocks, are kept as closely as the unit allows.
TRpLength MmLength(double mm) { return TRpLength(std::lround(mm * kRpMm)); }

// Reports a broken precondition by throwing, so callers can go on as if the condition held and
// need no return after it.
[[noreturn]] void Assertion(const QString& condition)
{
    throw EAutoReportError(condition + QStringLiteral(" (QGQrdUtils)"));
}

QString Upper(const QString& field) { return lib::UpperFirstChar(field); }

// A dataset or field name as an expression reads it.
QString Ref(const QString& name)
{
    // "Celkem" stays as it is, while a name that is no identifier, such as "SUM OF Celkem",
    // becomes "[SUM OF Celkem]". Expressions built here take their names through this, and
    // SplitTemplateByCurrency searches for the same form.
    return RpIsIdentifier(name) ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

// Decides whether an element takes over the field's display format; whole numbers, dates and texts
// are printed without it.
bool IsFloat(const TRpFieldInfo& f) { return f.Type == QMetaType::Double || f.Type == QMetaType::Float; }

// Decides which grid columns get a total, see GridReportOptions.
bool IsNumeric(const TRpFieldInfo& f)
{
    switch (f.Type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// The name the data layer gives a sum or count the query leaves unnamed
// ("SUM OF Celkem"): a column of amounts like any other, read by its name in
// brackets.
bool IsUnnamedAggregate(const QString& field)
{
    // Matching is case-sensitive and needs a character other than a blank after "OF ", so "SUM OF
    // " alone does not count as an aggregate.
    static const QRegularExpression aggregate(QStringLiteral("^(SUM|COUNT|AVG|MIN|MAX) OF \\S"));
    return aggregate.match(field).hasMatch();
}

// Names the designer cannot show as a column (" ", "/", "\\", "&", "%", "-").
bool NotAColumnName(const QString& field)
{
    // This test has to come first: "SUM OF Celkem" contains blanks and would be refused by the
    // loop below.
    if (IsUnnamedAggregate(field))
        return false;
    for (const QChar ch : field)
        if (QStringView(u" /\\&%-").contains(ch))
            return true;
    return false;
}

// Blank items are dropped and the others trimmed, so "A; ;B;" gives "A" and "B". Build compares
// the length of this list with the fields found, which relies on blanks not being counted.
QStringList SplitList(const QString& list)
{
    QStringList out;
    for (const QString& s : list.split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

// "Name=value" lines: the value of name (ignoring case), or nothing.
std::optional<QString> LineValue(const QStringList& lines, const QString& name)
{
    for (const QString& l : lines) {
        // The first "=" separates, so a value may contain further ones; a line without a name
        // before it is passed over. The first matching line wins. "P=" yields an empty text, which
        // callers can tell from no line at all.
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq > 0 && QStringView(l).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return l.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// Builds one report in one call of Build. It keeps references to the dataset, the options and the
// report, so all three must outlive it; the report's font and orientation change while it works.
class TBuilder {
public:
    TBuilder(const IRpDataset& ds, const TAutoReportOptions& o, TRpReport& r)
        : ds_(ds), o_(o), r_(r), m_(RpTextMeasurer()) {}

    void Build();

private:
    // Turns a ";" list into columns with their field index and, where the options give them, width
    // limit and factor; position and width are set later by LayoutColumnLabels.
    std::vector<TARColumnInfo> ReadColumns(const QString& list) const;
    TRpFieldInfo Info(const TARColumnInfo& c) const { return ds_.FieldInfo(c.FieldIndex); }
    TRpLength BandWidth() const
    {
        // Computed anew on each call, because LayoutColumnHeaders may turn the page; a value kept
        // from before that would be wrong.
        return r_.Page.Width() - r_.Page.LeftMargin - r_.Page.RightMargin;
    }
    TRpLength LineHeight(bool bold = false)
    {
        // Measures with the report's font as it is now, on a copy, so the bold flag does not leak
        // into the report. After the heading layout has shrunk the font, the same call gives a
        // smaller height.
        TRpFont f = r_.Font;
        f.Bold = bold;
        return m_.LineHeight(f);
    }
    TRpLength TextWidth(const QString& text, bool bold = false)
    {
        TRpFont f = r_.Font;
        f.Bold = bold;
        return m_.TextWidth(text, f);
    }
    // The width of a text's longest word (words end at blanks).
    TRpLength LongestWordWidth(const QString& text)
    {
        TRpLength w = 0;
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            w = std::max(w, TextWidth(word));
        return w;
    }
    // A field's display width in "X" characters.
    TRpLength DisplayWidth(const TRpFieldInfo& f, bool bold = false)
    {
        // A field without a width of its own is measured by its label, one character at least:
        // width 0 and the label "Datum" give the width of "XXXXX".
        const int chars = f.Width > 0 ? f.Width : int(std::max<qsizetype>(1, f.Label.size()));
        return TextWidth(QString(chars, QLatin1Char('X')), bold);
    }
    template <class T>
    T& Add(TRpBand& band, const QString& wanted, const char* className)
    {
        return band.Add<T>(r_.MakeUniqueName(wanted, QString::fromLatin1(className)));
    }
    static void Box(TRpElement& e, TRpLength left, TRpLength top, TRpLength width, TRpLength height)
    {
        e.Left = left;
        e.Top = top;
        e.Width = width;
        e.Height = height;
    }
    static TRpLength LowestBottom(const TRpBand& band)
    {
        // An empty band gives 0, so the first element placed by this value starts at the top.
        TRpLength b = 0;
        for (const auto& e : band.Elements)
            b = std::max(b, e->Top + e->Height);
        return b;
    }
    // Edges that only touch do not count as overlap: an element ending at 20 leaves room for a box
    // that starts at 20.
    static bool Overlaps(const TRpBand& band, TRpLength left, TRpLength top, TRpLength width, TRpLength height)
    {
        for (const auto& e : band.Elements)
            if (left < e->Left + e->Width && e->Left < left + width && top < e->Top + e->Height
                && e->Top < top + height)
                return true;
        return false;
    }

    // A row of totals apart: its caption and the condition its sums add under.
    struct TSplitRow {
        QString Caption;
        QString Condition;
    };
    // One row for each combination of split values that a band at this level can still tell apart,
    // or none if there is nothing to split by.
    std::vector<TSplitRow> SplitRows(int level) const;
    // The currencies a band at this level totals apart: none where the rows
    // hold one, or its groups fix the currency.
    QStringList CurrenciesApart(int level) const;
    QString SplitCondition(const TARColumnInfo& field, const QString& value) const
    {
        return RowValueCondition(ds_.Name(), field.Field, value);
    }

    bool LayoutColumnLabels(TRpBand& band, bool wrap);
    void LayoutColumnHeaders();
    void BuildPageHeader();
    void BuildDetail();
    void BuildSumBand(TRpBand& band, int level, bool line);
    void BuildGroups();

    const IRpDataset& ds_;
    const TAutoReportOptions& o_;
    TRpReport& r_;
    IRpTextMeasurer& m_;
    // Only columns_ is laid out. The other lists name fields, and a sum finds the column it stands
    // under by comparing FieldIndex.
    std::vector<TARColumnInfo> columns_, sums_, groups_, split_;
    // Set only when the rows hold at least two currencies, so a value here means that totals may
    // have to be kept apart.
    std::optional<TARColumnInfo> currency_;
    // Written by LayoutColumnHeaders and read by BuildDetail, which derives its own height from
    // it.
    TRpLength headerHeight_ = 0;
};

std::vector<TARColumnInfo> TBuilder::ReadColumns(const QString& list) const
{
    QStringList names = SplitList(list);
    std::vector<TARColumnInfo> out;
    for (const QString& n : names) {
        // Later code works with this index and with the dataset's own spelling of the name, not
        // with the text from the list.
        const int index = ds_.FieldIndex(n);
        if (index < 0)
            continue;   // a name the dataset lacks is dropped
        TARColumnInfo c;
        c.FieldIndex = index;
        c.Field = ds_.FieldInfo(index).Name;
        // A limit that is not a whole number above zero is ignored and the column keeps its
        // default.
        if (const auto w = LineValue(o_.MaxWidths, c.Field)) {
            bool ok = false;
            const int mm = w->toInt(&ok);
            if (ok && mm > 0)
                c.MaxWidth = mm;
        }
        // Accepts a decimal comma as well as a point, so "1,5" and "1.5" both give 1.5. Zero,
        // negative and non-finite factors are ignored, since they would spoil the width computed
        // from them.
        if (auto f = LineValue(o_.WidthFactors, c.Field)) {
            bool ok = false;
            const double v = f->replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok && v > 0 && std::isfinite(v))
                c.Factor = v;
        }
        out.push_back(c);
    }
    return out;
}

// The listed values of the first split field ("P=Příjmy" gives "P"), in order.
QStringList ListedSplitValues(const TAutoReportOptions& o)
{
    QStringList out;
    // Lines without a name before "=" are skipped. The order matters to callers: it sorts the
    // total lines, and the first two values form the balance.
    for (const QString& l : o.SplitCaptions) {
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq > 0)
            out << l.left(eq).trimmed();
    }
    return out;
}

// Drops from each combination the fields already fixed by the band's groups, then removes the
// repeats this causes. With the combinations (P,1), (P,2) and (V,1), a band grouped by the second
// field gets two rows, P and V, while the summary gets all three.
std::vector<TBuilder::TSplitRow> TBuilder::SplitRows(int level) const
{
    std::vector<TSplitRow> rows;
    if (split_.empty())
        return rows;
    // The fields a band splits by: those its groups do not fix, and known.
    std::vector<int> active;
    for (size_t k = 0; k < split_.size(); ++k) {
        // A band at level n lies inside the first n groups, so those fields have a single value
        // within it. Level 0, the summary, has no fixed fields.
        const bool fixed = std::any_of(groups_.begin(), groups_.begin() + std::min<size_t>(level, groups_.size()),
                                       [&](const TARColumnInfo& g) { return g.FieldIndex == split_[k].FieldIndex; });
        // Without values read from the rows only the captions are left to go by, and they list
        // values of the first split field alone.
        const bool known = !o_.SplitValues.empty() || k == 0;
        if (!fixed && known)
            active.push_back(int(k));
    }
    if (active.empty())
        return rows;
    // Falls back to the listed captions as combinations of one value each when ReadSplitValues
    // supplied none.
    std::vector<QStringList> combos = o_.SplitValues;
    if (combos.empty())
        for (const QString& v : ListedSplitValues(o_))
            combos.push_back({v});
    QList<QStringList> seen;
    for (const QStringList& combo : combos) {
        QStringList values;
        // A combination shorter than the field list gives an empty text here instead of reading
        // past its end.
        for (int k : active)
            values << combo.value(k);
        // Without this check the same condition would get two lines, and the reader would see one
        // amount twice.
        if (seen.contains(values))
            continue;
        seen << values;
        QStringList captions, conditions;
        for (qsizetype n = 0; n < values.size(); ++n) {
            // A value without a caption line shows itself; one whose caption is left blank adds
            // nothing to the text. If no part remains, the row is called "Celkem".
            const QString caption = LineValue(o_.SplitCaptions, values[n]).value_or(values[n]);
            if (!caption.isEmpty())
                captions << caption;
            conditions << SplitCondition(split_[size_t(active[size_t(n)])], values[n]);
        }
        rows.push_back({captions.isEmpty() ? QStringLiteral("Celkem") : captions.join(QLatin1Char(' ')),
                        conditions.join(QStringLiteral(" AND "))});
    }
    return rows;
}

QStringList TBuilder::CurrenciesApart(int level) const
{
    // With a single currency the ordinary totals already say everything, so no lines are set
    // apart.
    if (!currency_ || o_.Currencies.size() < 2)
        return {};
    // One enclosing group whose values each hold a single currency is enough: the whole band is
    // then in one currency.
    for (size_t i = 0; i < std::min<size_t>(size_t(level), groups_.size()); ++i)
        if (o_.CurrencyFixedBy.contains(groups_[i].Field, Qt::CaseInsensitive))
            return {};
    return o_.Currencies;
}

// Places a heading for each printable column from left to right and stores the position in the
// column. With wrap off it returns false if some column did not fit; with wrap on, such a column
// starts a new row and the result is true.
bool TBuilder::LayoutColumnLabels(TRpBand& band, bool wrap)
{
    // LayoutColumnHeaders calls this once per font size tried, so each attempt has to begin with
    // an empty band.
    band.Elements.clear();
    bool fits = true;
    TRpLength x = 0, y = 0;
    for (TARColumnInfo& c : columns_) {
        // Cleared before the checks, so a column placed in an earlier attempt but skipped in this
        // one does not keep its old position.
        c.Placed = false;
        const TRpFieldInfo f = Info(c);
        if (!f.Visible || f.Blob || NotAColumnName(c.Field))
            continue;
        // The scaled width is rounded to whole millimetres: 23.4 mm with a factor of 1.5 is 35.1
        // mm and becomes 35 mm.
        TRpLength width = MmLength(std::round(DisplayWidth(f) / double(kRpMm) * c.Factor));
        // The limit is applied before the longest word is considered, so the word wins: a limit of
        // 10 mm with a title word 14 mm wide gives a column of 14 mm.
        if (c.MaxWidth > 0)
            width = std::min(width, TRpLength(c.MaxWidth * kRpMm));
        const QString caption = f.Label.isEmpty() ? f.Name : f.Label;
        // The title wraps only between its words, never inside one.
        width = std::max(width, LongestWordWidth(caption));
        const TRpLength height = LineHeight();
        // The gap after the column is not part of the test, so the last column may reach the right
        // edge exactly.
        if (x + width > BandWidth()) {
            if (!wrap) {
                // The attempt has failed, but the loop goes on: if this is the final layout, a
                // narrower column further on can still take the remaining space.
                fits = false;
                continue;
            }
            // A column wider than the whole band stays where it is if it already starts the row,
            // since a new row would offer it no more space.
            if (x > 0) {
                y = LowestBottom(band) + Du(1);
                x = 0;
            }
        }
        auto& l = Add<TRpLabel>(band, QStringLiteral("Txt") + Upper(c.Field), "TRpLabel");
        Box(l, x, y, width, height);
        l.Alignment = f.Alignment;
        l.Caption = caption;
        l.AutoStretch = true;
        l.WordWrap = true;
        // These values carry the layout over to the other bands: BuildDetail and BuildSumBand put
        // their texts under the heading by them.
        c.Top = y;
        c.Left = x;
        c.Width = width;
        c.Placed = true;
        x += width + Du(10);
    }
    return fits;
}

// Searches for a font size and orientation at which all columns fit in one row. From 8 points with
// a minimum of 2 it tries 8, 7 … 2 upright, then 8 … 2 on a landscape page if the orientation was
// left open. If nothing fits, the original size returns and the columns wrap, or the ones that do
// not fit are left out.
void TBuilder::LayoutColumnHeaders()
{
    TRpBand& band = r_.AddBand(TRpBandKind::ColumnHeader, QStringLiteral("ZahlaviSloupcu"));
    TRpBand& child = r_.AddBand(TRpBandKind::Child, QStringLiteral("ZahlaviSloupcuPodtrzeni"));
    // The underline sits in a child band tied to the heading by name, so it follows the heading
    // whatever height that gets.
    child.Parent = band.Name;
    child.Height = Du(5);
    auto& line = Add<TRpShape>(child, QString(), "TRpShape");
    line.Shape = TRpShapeKind::HorizontalLine;
    line.PenWidth = 1;
    Box(line, 0, 0, BandWidth(), Du(2));

    // Remembered because the attempts below lower the report's own font; the landscape round and
    // the fallback both start from this size again.
    const double size = r_.Font.Size;
    const auto shrinking = [&] {
        for (;;) {
            if (LayoutColumnLabels(band, false))
                return true;
            // Stops before the size would drop under the minimum: with 8.5 points and a minimum of
            // 8, only 8.5 is tried.
            if (r_.Font.Size - 1 < o_.MinFontSize)
                return false;
            // This changes the font of the whole report, so bands built afterwards are measured
            // and printed in the reduced size.
            r_.Font.Size -= 1;
        }
    };
    bool fits = shrinking();
    // Only orientation 0 leaves the choice open; any other value keeps the page as Build set it.
    // If landscape does not help either, the page is turned back before the fallback.
    if (!fits && o_.Orientation == 0) {
        r_.Font.Size = size;
        r_.Page.Orientation = TRpOrientation::Landscape;
        fits = shrinking();
        if (!fits)
            r_.Page.Orientation = TRpOrientation::Portrait;
    }
    if (!fits) {
        // The result is not checked: with wrapping forbidden, columns that do not fit remain
        // unplaced and BuildDetail leaves them out.
        r_.Font.Size = size;
        LayoutColumnLabels(band, o_.WrapColumns);
    }
    band.Height = LowestBottom(band) + Du(2);
    // A hidden heading is still laid out in full, because the rows and sums take their positions
    // and height from it.
    band.Enabled = o_.ColumnHeader;
    headerHeight_ = band.Height;
    // The underline spans the width of the page as finally turned.
    for (auto& e : child.Elements)
        e->Width = BandWidth();
}

// Puts the page number and the date at the right, the title and the firm at the left, and the
// selection condition across the full width beneath them.
void TBuilder::BuildPageHeader()
{
    TRpBand& band = r_.AddBand(TRpBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
    const TRpLength h = LineHeight();
    // Reserves room for four digits; the title's width is computed from this, so it ends before
    // the page number.
    const TRpLength pageWidth = TextWidth(QStringLiteral("Strana 9999"));
    auto& page = Add<TRpExpr>(band, QStringLiteral("CisloStrany"), "TRpExpr");
    page.Expression = QStringLiteral("'%1 '+PAGENUMBER").arg(QStringLiteral("Strana"));
    page.Alignment = TRpAlignment::Right;
    // A switched-off page number stays in the template and keeps its space, so the rest of the
    // header does not move.
    page.Enabled = o_.PageNumber;
    Box(page, BandWidth() - pageWidth, 0, pageWidth, h);
    const TRpLength pageBottom = page.Top + page.Height;

    if (o_.DateFormat != 0) {
        // Format 0 prints no date, 1 the date alone and any other value the date with the time.
        const bool time = o_.DateFormat != 1;
        const TRpLength w = TextWidth(time ? QStringLiteral("88.88.8888 88:88:88") : QStringLiteral("88.88.8888"));
        auto& date = Add<TRpExpr>(band, QStringLiteral("DatumCas"), "TRpExpr");
        date.Expression = time ? QStringLiteral("Date+' '+Time") : QStringLiteral("Date");
        date.Alignment = TRpAlignment::Right;
        // The date is shown and hidden together with the page number, not by an option of its own.
        date.Enabled = o_.PageNumber;
        Box(date, BandWidth() - w, pageBottom, w, h);
    }

    auto& title = Add<TRpLabel>(band, QStringLiteral("NazevSestavy"), "TRpLabel");
    title.Caption = o_.Title;
    title.Bold = true;
    // Ends 10 units before the page number; on a page too narrow for both, the width stops at zero
    // instead of going negative.
    Box(title, 0, 0, std::max<TRpLength>(0, BandWidth() - pageWidth - Du(10)), LineHeight(true));

    auto& firm = Add<TRpExpr>(band, QStringLiteral("NastavenaFirma"), "TRpExpr");
    firm.Expression = QStringLiteral("NastavenaFirma");
    firm.AutoSize = true;
    // The bold title may be taller than the page number, so the row starts under the lower of the
    // two.
    Box(firm, 0, std::max(pageBottom, title.Top + title.Height), BandWidth() / 2, h);

    if (!o_.Condition.isEmpty()) {
        auto& cond = Add<TRpLabel>(band, QStringLiteral("PodminkaVyberu"), "TRpLabel");
        cond.Caption = o_.Condition;
        cond.AutoStretch = true;
        cond.WordWrap = true;
        Box(cond, 0, LowestBottom(band), BandWidth(), h);
    }
    // Leaves blank space the height of the page number row, plus two units, below the last
    // element.
    band.Height = LowestBottom(band) + Du(1) + pageBottom + Du(1);
}

void TBuilder::BuildDetail()
{
    TRpBand& band = r_.AddBand(TRpBandKind::Detail, QStringLiteral("Detail"));
    // The heading's height is its lowest label plus 2 units, and the texts here start 1 unit lower
    // than the labels. Taking 1 unit off therefore makes the band end exactly at the bottom of its
    // lowest text.
    band.Height = std::max<TRpLength>(0, headerHeight_ - Du(1));
    // With totals only, the band is switched off but still built, because the group headers refer
    // to it by name.
    band.Enabled = !o_.OnlyTotals;
    for (const TARColumnInfo& c : columns_) {
        if (!c.Placed)
            continue;
        const TRpFieldInfo f = Info(c);
        auto& t = Add<TRpDBText>(band, Upper(c.Field), "TRpDBText");
        t.DataSet = ds_.Name();
        t.DataField = c.Field;
        t.Alignment = f.Alignment;
        if (IsFloat(f))
            t.Format = f.Format;
        t.AutoStretch = true;
        t.WordWrap = o_.DetailWordWrap;
        Box(t, c.Left, c.Top + Du(1), c.Width, LineHeight());
    }
}

// Fills a summary (level 0) or a group footer (level 1 and up). It first decides which total lines
// are needed, then sets sums under their columns, sums without a visible column in rows below, and
// at last the record count and the separating line. Each step looks at what the band already
// holds, so their order matters.
void TBuilder::BuildSumBand(TRpBand& band, int level, bool line)
{
    const QString suffix = level > 0 ? QStringLiteral("S%1").arg(level) : QString();
    const QString label0 = QStringLiteral("Celkem");
    // Finds the printed column a sum belongs under, or null if the field is not shown. The pointer
    // leads into columns_, which must not change while the band is built.
    const auto placed = [&](const TARColumnInfo& s) {
        const auto c = std::find_if(columns_.begin(), columns_.end(), [&](const TARColumnInfo& c) {
            return c.Placed && c.FieldIndex == s.FieldIndex;
        });
        return c == columns_.end() ? nullptr : &*c;
    };
    const auto addSum = [&](const TARColumnInfo& s, const QString& expression) -> TRpExpr& {
        auto& e = Add<TRpExpr>(band, label0 + Upper(s.Field) + suffix, "TRpExpr");
        e.Expression = expression;
        e.ResetAfterPrint = true;   // each group's own total, not a running one
        e.Bold = true;
        if (IsFloat(Info(s)))
            e.Format = Info(s).Format;
        e.AutoSize = true;
        return e;
    };
    // The total lines: one of every sum, or totals apart (a line for each
    // value of the split fields, with its caption, then the balance).
    struct TLine {
        QString Caption;   // empty: the one line of the plain totals
        // Turns a sum column into the expression for this line, so the placing code below need not
        // know how the line was split.
        std::function<QString(const TARColumnInfo&)> SumOf;
    };
    std::vector<TLine> lines;
    const std::vector<TSplitRow> splitRows = SplitRows(level);
    const QStringList listed = ListedSplitValues(o_);
    // A balance only where the rows are the one split field's values.
    const bool balance = !splitRows.empty() && !o_.SplitBalance.isEmpty() && listed.size() >= 2 && split_.size() == 1;
    const QString dataset = Ref(ds_.Name());
    // Gives for instance SUM(IF(D.Typ='P', D.Castka, 0)): rows that fail the condition add zero,
    // so one pass over the data serves all lines.
    const auto sumIf = [dataset](const QString& condition, const TARColumnInfo& s) {
        return QStringLiteral("SUM(IF(%1, %2.%3, 0))").arg(condition, dataset, Ref(s.Field));
    };
    // Joins two conditions and leaves out an empty one, so no stray AND ends up in the expression.
    const auto both = [](const QString& a, const QString& b) {
        return a.isEmpty() ? b : b.isEmpty() ? a : a + QStringLiteral(" AND ") + b;
    };
    // Each currency apart: the same lines once for each, its name after their
    // captions; one currency: the lines alone.
    const QStringList currencies = CurrenciesApart(level);
    // At least one round has to run, otherwise split rows without separate currencies would get no
    // lines.
    const qsizetype rounds = std::max<qsizetype>(1, currencies.size());
    for (qsizetype n = 0; n < rounds; ++n) {
        const bool byCurrency = !currencies.isEmpty();
        const QString currency = byCurrency ? SplitCondition(*currency_, currencies[n]) : QString();
        const auto caption = [&](const QString& text) {
            return byCurrency ? text + QLatin1Char(' ') + currencies[n] : text;
        };
        // The stored functions are called after this round has ended, so they copy the condition
        // instead of referring to the loop's variables.
        for (const TSplitRow& row : splitRows)
            lines.push_back({caption(row.Caption), [=, condition = both(row.Condition, currency)](const TARColumnInfo& s) {
                                 return sumIf(condition, s);
                             }});
        if (balance) {
            // The balance is the first listed value minus the second. With "P=Příjmy" before
            // "V=Výdaje" it is the sum for P less the sum for V; swapping the caption lines turns
            // its sign, and further listed values do not enter it.
            const QString plus = both(SplitCondition(split_[0], listed[0]), currency);
            const QString minus = both(SplitCondition(split_[0], listed[1]), currency);
            lines.push_back({caption(o_.SplitBalance), [=](const TARColumnInfo& s) {
                                 return sumIf(plus, s) + QStringLiteral(" - ") + sumIf(minus, s);
                             }});
        }
        // Currencies apart without a split field still need a line each, captioned like "Celkem
        // CZK".
        if (splitRows.empty() && byCurrency)
            lines.push_back({caption(QStringLiteral("Celkem")), [=](const TARColumnInfo& s) { return sumIf(currency, s); }});
    }
    // Nothing is split: one line with the plain sums. Its empty caption also tells the code below
    // to print no label beside them.
    if (lines.empty())
        lines.push_back({QString(), [&](const TARColumnInfo& s) {
                             return QStringLiteral("SUM(%1.%2)").arg(Ref(ds_.Name()), Ref(s.Field));
                         }});
    std::vector<TARColumnInfo> shown, apart;
    for (const TARColumnInfo& s : sums_)
        (placed(s) ? shown : apart).push_back(s);

    // Sums under their columns, a line below the other; a caption at the left
    // of each line of totals apart.
    if (!shown.empty()) {
        TRpLength lowest = 0;
        for (const TARColumnInfo& c : columns_)
            if (c.Placed)
                lowest = std::max(lowest, c.Top);
        // A line of sums repeats the heading's rows, so the next one has to clear the lowest of
        // them. With wrapped headings at 0 and 17 units and a bold line of 16, the step is 34, and
        // the lines start at 4 and 38.
        const TRpLength step = lowest + LineHeight(true) + Du(1);
        for (size_t n = 0; n < lines.size(); ++n) {
            const TRpLength top = Du(4) + TRpLength(n) * step;
            if (!lines[n].Caption.isEmpty()) {
                auto& l = Add<TRpLabel>(band, QStringLiteral("TxtSoucet") + suffix, "TRpLabel");
                l.Caption = lines[n].Caption;
                Box(l, 0, top, TextWidth(lines[n].Caption), LineHeight());
            }
            for (const TARColumnInfo& s : shown) {
                const TARColumnInfo* c = placed(s);
                auto& e = addSum(s, lines[n].SumOf(s));
                e.Alignment = Info(s).Alignment;
                // Adding the column's own top puts a sum on the same wrapped row as its heading.
                Box(e, c->Left, c->Top + top, c->Width, LineHeight(true));
            }
        }
    }
    // Sums of columns not shown: a row each, below, captioned by the line and
    // the column ("Celkem: Částka", "Příjmy: Částka"), the sums of a band one
    // above the other.
    QStringList captions;
    // The captions are gathered in a first pass, because the values of all rows start behind the
    // widest one.
    TRpLength labelWidth = 0;
    for (const TLine& l : lines)
        for (const TARColumnInfo& s : apart) {
            const TRpFieldInfo f = Info(s);
            captions << QStringLiteral("%1: %2").arg(l.Caption.isEmpty() ? label0 : l.Caption,
                                                     f.Label.isEmpty() ? f.Name : f.Label);
            labelWidth = std::max(labelWidth, TextWidth(captions.back()));
        }
    bool rows = false;
    qsizetype k = 0;
    // Has to run through lines and sums in the same order as the pass above, since k only counts
    // along the captions.
    for (const TLine& l : lines)
        for (const TARColumnInfo& s : apart) {
            const QString& caption = captions[k++];
            const TRpLength ew = DisplayWidth(Info(s), true), h = LineHeight(true);
            // Taken before the new label is added, so it is the bottom of what already stands in
            // the band.
            TRpLength top = LowestBottom(band);
            // The first row may move up beside the sums under the columns if its whole box is free
            // there; later rows go below the lowest element.
            if (!rows && !Overlaps(band, 0, Du(4), labelWidth + Du(10) + ew, h))
                top = Du(4);
            auto& t = Add<TRpLabel>(band, QStringLiteral("TxtCelkem") + Upper(s.Field) + suffix, "TRpLabel");
            t.Caption = caption;
            Box(t, 0, top, TextWidth(caption), LineHeight());
            auto& e = addSum(s, l.SumOf(s));
            if (!l.Caption.isEmpty())
                e.Alignment = Info(s).Alignment;   // lined up, one below the other
            Box(e, labelWidth + Du(10), top, ew, h);
            rows = true;
        }
    // Record count and level marks.
    if (o_.RecordCount || o_.LevelMarks) {
        // One asterisk for each level, so a second-level footer shows "**" and the summary shows
        // none.
        const QString marks = QString(level, QLatin1Char('*'));
        QString text, name;
        if (o_.RecordCount) {
            // At level 2 with marks on, the whole expression is 'Záznamů: '+COUNT+'  **'.
            text = QStringLiteral("'%1: '+COUNT").arg(QStringLiteral("Záznamů"));
            if (level > 0 && o_.LevelMarks)
                text += QStringLiteral("+'  %1'").arg(marks);
            name = QStringLiteral("PocetZaznamu") + suffix;
        } else {
            text = QStringLiteral("'%1'").arg(marks);
            name = QStringLiteral("ZnackaS") + (level > 0 ? QString::number(level) : QString());
        }
        const TRpLength w = TextWidth(QStringLiteral("Záznamů: 9999999  ") + marks), h = LineHeight();
        TRpLength top = LowestBottom(band);
        // The same rule as for the rows above: on the first line if it is free and no such row was
        // added, otherwise at the bottom.
        if (!rows && !Overlaps(band, 0, Du(4), w, h))
            top = Du(4);
        auto& e = Add<TRpExpr>(band, name, "TRpExpr");
        e.Expression = text;
        e.ResetAfterPrint = true;
        e.AutoSize = true;
        Box(e, 0, top, w, h);
    }
    // The line takes the top 2 units; the rest of the band starts at 4 or lower and so stays clear
    // of it.
    if (line) {
        auto& l = Add<TRpShape>(band, QString(), "TRpShape");
        l.Shape = TRpShapeKind::HorizontalLine;
        l.PenWidth = 1;
        Box(l, 0, 0, BandWidth(), Du(2));
    }
    band.Height = LowestBottom(band) + Du(2);
}

// Adds a header and a footer for each group, the outermost first. The number in their names is the
// level, counted from 1.
void TBuilder::BuildGroups()
{
    for (size_t i = 0; i < groups_.size(); ++i) {
        const TARColumnInfo& g = groups_[i];
        const TRpFieldInfo f = Info(g);
        const QString level = QString::number(i + 1);
        TRpBand& header = r_.AddBand(TRpBandKind::GroupHeader, QStringLiteral("ZahlaviSkupinyS") + level);
        // The group key is the bare field reference, the form SplitTemplateByCurrency looks for
        // when it decides whether a group holds one currency.
        header.Expression = QStringLiteral("%1.%2").arg(Ref(ds_.Name()), Ref(g.Field));
        header.DataBand = QStringLiteral("Detail");
        // Only the outermost group can start a new page.
        header.NewPage = i == 0 && o_.FirstGroupNewPage;
        header.Enabled = o_.GroupHeader;
        const QString caption = QStringLiteral("%1:").arg(f.Label.isEmpty() ? f.Name : f.Label);
        auto& l = Add<TRpLabel>(header, QStringLiteral("Txt") + Upper(g.Field) + QLatin1Char('S') + level, "TRpLabel");
        l.Caption = caption;
        Box(l, 0, Du(3), TextWidth(caption), LineHeight());
        auto& e = Add<TRpExpr>(header, Upper(g.Field) + QLatin1Char('S') + level, "TRpExpr");
        e.Expression = header.Expression;
        e.Bold = true;
        if (IsFloat(f))
            e.Format = f.Format;
        Box(e, l.Left + l.Width + Du(10), Du(3), DisplayWidth(f, true), LineHeight(true));
        header.Height = LowestBottom(header) + Du(2);

        TRpBand& footer = r_.AddBand(TRpBandKind::GroupFooter, QStringLiteral("PataSkupinyS") + level);
        // The footer finds its header by name. Its level i + 1 tells BuildSumBand that this
        // group's field and those of the groups around it are fixed.
        footer.Header = header.Name;
        BuildSumBand(footer, int(i) + 1, o_.GroupLine);
    }
}

// Resolves the field lists first, then adds the bands. The column lists must be final before
// LayoutColumnHeaders, and everything placed by column must come after it.
void TBuilder::Build()
{
    columns_ = ReadColumns(o_.Columns);
    // An empty column list means all fields of the dataset. They go through ReadColumns again so
    // that width limits and factors apply to them too. A list that names only unknown fields is
    // not empty in this sense and gives no columns.
    if (o_.Columns.trimmed().isEmpty()) {
        QStringList all;
        for (int i = 0; i < ds_.FieldCount(); ++i)
            all << ds_.FieldInfo(i).Name;
        columns_ = ReadColumns(all.join(QLatin1Char(';')));
    }
    sums_ = ReadColumns(o_.SumColumns);
    groups_ = ReadColumns(o_.GroupColumns);
    split_ = ReadColumns(o_.SplitColumns);
    if (split_.size() != size_t(SplitList(o_.SplitColumns).size()))
        split_.clear();   // a field the dataset lacks: the values would not match their fields
    // With two or more currencies the column stays and totals are split by it; with fewer, the
    // column would repeat one value on each row and is removed.
    if (const auto currency = ReadColumns(o_.CurrencyColumn); currency.size() == 1) {
        if (o_.Currencies.size() > 1)
            currency_ = currency.front();
        else   // one currency: no column of it
            std::erase_if(columns_, [&](const TARColumnInfo& c) { return c.FieldIndex == currency.front().FieldIndex; });
    }

    r_.DataSet = o_.LayoutOnly ? QString() : ds_.Name();
    r_.PrintIfEmpty = true;
    r_.Title = o_.Title;
    r_.Page.Orientation = o_.Orientation == 2 ? TRpOrientation::Landscape : TRpOrientation::Portrait;

    // Must precede the page header, although that prints above it: the header is measured with the
    // font and page width settled here.
    LayoutColumnHeaders();
    if (o_.PageHeader)
        BuildPageHeader();
    BuildDetail();
    r_.AddBand(TRpBandKind::PageFooter, QStringLiteral("PataStrany")).Height = Du(15);
    // A bare layout ends here, with headings, detail and page footer but no totals or groups.
    if (o_.LayoutOnly)
        return;
    // The summary is added only if it has something to show; the option for its separating line
    // does not bring it about by itself.
    if (!sums_.empty() || o_.RecordCount || o_.LevelMarks)
        BuildSumBand(r_.AddBand(TRpBandKind::Summary, QStringLiteral("CelkoveSoucty")), 0, o_.TotalLine);
    BuildGroups();
}

// Sets the font and margins that all later measuring depends on, so it has to run before any band
// is laid out.
void SetUpReport(TRpReport& r, const std::optional<TRpFont>& font, const QMarginsF& margins)
{
    r.SnapToGrid = false;
    r.Font = TRpFont{};
    r.Font.Family = QStringLiteral("Arial");
    r.Font.Size = 8;
    // A given font replaces the default of 8-point Arial as a whole; only a missing family is
    // filled in, and the size is left for LayoutAutoReport to check.
    if (font) {
        r.Font = *font;
        if (r.Font.Family.isEmpty())
            r.Font.Family = QStringLiteral("Arial");
    }
    r.Page.LeftMargin = MmLength(margins.left());
    r.Page.TopMargin = MmLength(margins.top());
    r.Page.RightMargin = MmLength(margins.right());
    r.Page.BottomMargin = MmLength(margins.bottom());
}

} // namespace

// Quotes inside the value are doubled, so the value a'b gives D.Pole='a''b' and cannot end the
// literal early.
QString RowValueCondition(const QString& dataset, const QString& field, const QString& value)
{
    return QStringLiteral("%1.%2='%3'").arg(Ref(dataset), Ref(field),
                                            QString(value).replace(QLatin1Char('\''), QStringLiteral("''")));
}

namespace {

// The sum lines of a total band once for each currency, one block below the
// other (see SplitTemplateByCurrency).
void SplitSumLines(TRpReport& report, TRpBand& band, const TTemplateCurrencies& c, const QRegularExpression& amount)
{
    // The old elements serve as patterns: the band is emptied and filled with copies, and the
    // patterns are freed on return.
    std::vector<std::unique_ptr<TRpElement>> original = std::move(band.Elements);
    band.Elements.clear();
    // Tells whether an expression refers to one of the dataset's amounts; such expressions are
    // restricted to one currency in each copy.
    const auto sums = [&](const TRpElement& e) {
        const auto* x = dynamic_cast<const TRpExpr*>(&e);
        return x && x->Expression.contains(amount);
    };
    // A count (or any aggregate of no amount: an expression that restricting
    // its aggregates changes) is one of each currency's rows too, not of all.
    const auto counts = [&](const TRpElement& e) {
        // Restricting with a dummy condition is only a probe: if the expression comes back
        // changed, it contains an aggregate. Amount sums are excluded, as they are handled by
        // replacing the reference.
        const auto* x = dynamic_cast<const TRpExpr*>(&e);
        return x && !sums(e) && RpRestrictAggregates(x->Expression, QStringLiteral("1")) != x->Expression;
    };
    const auto repeated = [&](const TRpElement& e) {
        return sums(e) || counts(e) || dynamic_cast<const TRpLabel*>(&e);
    };
    // The first line of sums: the top of the highest element summing an amount;
    // the block: what repeats, from its top to its bottom.
    std::optional<TRpLength> firstLine, blockTop, blockBottom;
    for (const auto& e : original) {
        if (sums(*e) && (!firstLine || e->Top < *firstLine))
            firstLine = e->Top;
        if (repeated(*e)) {
            blockTop = blockTop ? std::min(*blockTop, e->Top) : e->Top;
            blockBottom = blockBottom ? std::max(*blockBottom, e->Top + e->Height) : e->Top + e->Height;
        }
    }
    // The caption at the left of that line, before its first element (the
    // record count or a sum), as a group footer's "Celkem za …"; none where a
    // label already stands there.
    TRpLength captionRight = -1;
    bool captioned = false;
    for (const auto& e : original)
        if (firstLine && e->Top == *firstLine && e->Left > 0)
            captionRight = captionRight < 0 ? e->Left : std::min(captionRight, e->Left);
    for (const auto& e : original)
        if (firstLine && e->Top == *firstLine && dynamic_cast<const TRpLabel*>(e.get()) && e->Left < captionRight)
            captioned = true;
    // The distance between two currencies' blocks is the block's height and half a millimetre, so
    // a copy starts just under the one before.
    const TRpLength step = blockTop ? *blockBottom - *blockTop + MmLength(0.5) : band.Height;
    for (qsizetype n = 0; n < c.Currencies.size(); ++n) {
        const QString& currency = c.Currencies[n];
        if (firstLine && captionRight > 0 && !captioned) {
            auto& l = band.Add<TRpLabel>(report.MakeUniqueName(QStringLiteral("TxtCelkemMena"), QStringLiteral("TRpLabel")));
            l.Caption = QStringLiteral("Celkem ") + currency;
            l.Left = 0;
            l.Top = *firstLine + TRpLength(n) * step;
            // Ends 4 units before the first element of the line, and shrinks to nothing where
            // there is no such room.
            l.Width = std::max<TRpLength>(0, captionRight - Du(4));
            l.Height = RpTextMeasurer().LineHeight(report.Font);
        }
        const QString condition = RowValueCondition(c.DataSet, c.CurrencyField, currency);
        for (const auto& e : original) {
            if (n > 0 && !repeated(*e))
                continue;   // the lines and captions that name no currency: once
            auto copy = e->Clone();
            copy->Name = report.MakeUniqueName(e->Name, QLatin1Char('T') + e->ClassId());
            // The first currency stays in place and the others move down by whole steps; with
            // three currencies the offsets are 0, one step and two steps.
            copy->Top += TRpLength(n) * step;
            // The amount reference is wrapped where it stands, so the aggregate around it
            // survives: SUM(D.Castka) becomes SUM(IF(D.Mena='CZK', D.Castka, 0)).
            if (auto* x = dynamic_cast<TRpExpr*>(copy.get()); x && sums(*e))
                x->Expression.replace(amount, QStringLiteral("IF(%1, \\1, 0)").arg(condition));
            else if (x && counts(*e))
                x->Expression = RpRestrictAggregates(x->Expression, condition);
            if (auto* label = dynamic_cast<TRpLabel*>(copy.get()))
                label->Caption += QLatin1Char(' ') + currency;
            band.Elements.push_back(std::move(copy));
        }
    }
    // Room for the added blocks only: a single currency leaves the height unchanged, though its
    // sums are still restricted and its labels named.
    band.Height += TRpLength(c.Currencies.size() - 1) * step;
}

// Elements of the band on the rows from top to bottom that reach into the
// column at left end a gap before it.
void MakeRoom(TRpBand& band, TRpLength top, TRpLength bottom, TRpLength left, TRpLength gap)
{
    // With left at 100 and a gap of 5, an element from 60 to 110 is cut to end at 95. Elements
    // that start at 100 or later, or lie on other rows, are not touched.
    for (auto& e : band.Elements)
        if (e->Top < bottom && e->Top + e->Height > top && e->Left < left && e->Left + e->Width > left - gap)
            e->Width = std::max<TRpLength>(0, left - gap - e->Left);
}

// Each row's currency in a column left of the list's first amount, headed in
// the list's heading (see SplitTemplateByCurrency).
void AddCurrencyColumn(TRpReport& report, TRpBand& list, const TTemplateCurrencies& c)
{
    // Looks for the leftmost amount of this dataset; a text without a dataset of its own counts as
    // belonging to the report's.
    const TRpDBText* amount = nullptr;
    for (const auto& e : list.Elements)
        if (const auto* t = dynamic_cast<const TRpDBText*>(e.get());
            t && (t->DataSet.isEmpty() ? report.DataSet : t->DataSet).compare(c.DataSet, Qt::CaseInsensitive) == 0
            && c.AmountFields.contains(t->DataField, Qt::CaseInsensitive) && (!amount || t->Left < amount->Left))
            amount = t;
    const TRpLength gap = MmLength(1), width = MmLength(10);
    // The new column needs 11 mm to the left of the amount; where there is less, the list stays as
    // it is.
    if (!amount || amount->Left < gap + width)
        return;
    const TRpLength left = amount->Left - gap - width;
    // Starting from a copy of the amount gives the currency the same row, height and look; what is
    // specific to a number is reset below.
    auto column = amount->Clone();
    auto& text = static_cast<TRpDBText&>(*column);
    text.Name = report.MakeUniqueName(list.Name + c.CurrencyField, QStringLiteral("TRpDBText"));
    text.DataField = c.CurrencyField;
    text.Format.clear();
    text.Alignment = TRpAlignment::Left;
    text.AutoSize = false;
    text.Left = left;
    text.Width = width;
    const TRpLength amountLeft = amount->Left;
    MakeRoom(list, text.Top, text.Top + text.Height, left, gap);
    list.Elements.push_back(std::move(column));
    // The heading: the caption above the amount in the list's group header
    // (the column header over the detail).
    for (auto& band : report.Bands) {
        const bool heads = (band->Kind == TRpBandKind::GroupHeader && band->DataBand.compare(list.Name, Qt::CaseInsensitive) == 0)
                           || (band->Kind == TRpBandKind::ColumnHeader && list.Kind == TRpBandKind::Detail);
        if (!heads)
            continue;
        const TRpLabel* caption = nullptr;
        // The heading is recognised by having exactly the amount's left edge. If several labels
        // share it, the last one serves as the pattern.
        for (const auto& e : band->Elements)
            if (const auto* l = dynamic_cast<const TRpLabel*>(e.get()); l && l->Left == amountLeft)
                caption = l;
        if (!caption)
            continue;
        auto heading = caption->Clone();
        auto& label = static_cast<TRpLabel&>(*heading);
        label.Name = report.MakeUniqueName(QStringLiteral("Txt") + list.Name + c.CurrencyField, QStringLiteral("TRpLabel"));
        label.Caption = QStringLiteral("Měna");
        label.Alignment = TRpAlignment::Left;
        label.AutoSize = false;
        label.Left = left;
        label.Width = width;
        MakeRoom(*band, label.Top, label.Top + label.Height, left, gap);
        band->Elements.push_back(std::move(heading));
        // One heading is enough, so the search ends with the first band that has a matching
        // caption.
        return;
    }
}

} // namespace

// Rewrites a finished template so that amounts in different currencies are not added together.
// Summaries and group footers get their sum lines once per currency, and lists get a currency
// column, except where the grouping already limits them to one currency.
void SplitTemplateByCurrency(TRpReport& report, const std::vector<TTemplateCurrencies>& datasets)
{
    // Counted over all datasets together: if one holds only CZK and another only EUR, both are
    // still marked with their currency. With fewer than two in all, the template is left alone.
    QStringList all;
    for (const TTemplateCurrencies& c : datasets)
        for (const QString& currency : c.Currencies)
            if (!all.contains(currency))
                all << currency;
    if (all.size() < 2)
        return;
    for (const TTemplateCurrencies& c : datasets) {
        QStringList refs;
        for (const QString& f : c.AmountFields)
            refs << QRegularExpression::escape(Ref(c.DataSet) + QLatin1Char('.') + Ref(f));
        // Both guards matter: without references the pattern would match empty text, and without
        // currencies SplitSumLines would empty the band, as it copies elements once per currency.
        if (refs.isEmpty() || c.Currencies.isEmpty())
            continue;
        // The reference must stand alone: D.Castka is not found inside D.CastkaDPH or XD.Castka.
        // When one amount's name begins another's, the check after the match makes the search go
        // on to the longer one.
        const QRegularExpression amount(QStringLiteral("(?<![\\w.\\]])(%1)(?![\\w\\[])").arg(refs.join(QLatin1Char('|'))),
                                        QRegularExpression::CaseInsensitiveOption);
        // A group keyed by a field that gives each of its groups one currency.
        const auto oneCurrency = [&](const TRpBand* header) {
            // Without a header or a key nothing limits the rows to one currency. Otherwise the
            // whole key must be the field reference; an expression that merely contains the field
            // does not count.
            if (!header || header->Expression.trimmed().isEmpty())
                return false;
            for (const QString& f : c.FixedBy)
                if (header->Expression.trimmed().compare(Ref(c.DataSet) + QLatin1Char('.') + Ref(f), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        std::vector<TRpBand*> lists;
        for (auto& band : report.Bands) {
            const TRpBandKind kind = band->Kind;
            if (kind == TRpBandKind::Summary
                || (kind == TRpBandKind::GroupFooter && !oneCurrency(report.FindBand(band->Header)))) {
                // A band that sums no amount is left as it is, even if it counts records.
                if (std::any_of(band->Elements.begin(), band->Elements.end(), [&](const auto& e) {
                        const auto* x = dynamic_cast<const TRpExpr*>(e.get());
                        return x && x->Expression.contains(amount);
                    }))
                    SplitSumLines(report, *band, c, amount);
            } else if (kind == TRpBandKind::Detail || kind == TRpBandKind::SubDetail) {
                // A group header belongs to the list it names; one that names none is taken to
                // belong to the detail. If such a group holds one currency, the list gets no
                // currency column.
                const bool fixed = std::any_of(report.Bands.begin(), report.Bands.end(), [&](const auto& h) {
                    return h->Kind == TRpBandKind::GroupHeader
                           && (h->DataBand.compare(band->Name, Qt::CaseInsensitive) == 0
                               || (h->DataBand.isEmpty() && kind == TRpBandKind::Detail))
                           && oneCurrency(h.get());
                });
                if (!fixed)
                    lists.push_back(band.get());
            }
        }
        for (TRpBand* list : lists)
            AddCurrencyColumn(report, *list, c);
    }
}

// Missing keys take the defaults given here. The title, the condition, and the currencies and
// split values found in the rows are not read from the file; ReadSplitValues supplies the last
// two.
TAutoReportOptions AutoReportOptionsOf(const TDefinitionFile& d)
{
    const QString v = QStringLiteral("Vzhled");
    TAutoReportOptions o;
    o.Columns = d.ReadString(v, QStringLiteral("Sloupce"));
    o.SumColumns = d.ReadString(v, QStringLiteral("SouctyPro"));
    o.GroupColumns = d.ReadString(v, QStringLiteral("SkupinyPodle"));
    o.DateFormat = d.ReadInteger(v, QStringLiteral("FormatDatumu"), 1);
    // 0 lets LayoutColumnHeaders turn the page if the columns do not fit upright; 2 means
    // landscape from the start.
    o.Orientation = d.ReadInteger(v, QStringLiteral("Orientace"), 0);
    o.FirstGroupNewPage = d.ReadBool(v, QStringLiteral("OddelitSkupinu1Urovne"), false);
    o.OnlyTotals = d.ReadBool(v, QStringLiteral("PouzeSoucty"), false);
    o.WrapColumns = d.ReadBool(v, QStringLiteral("LzeZalomitRadek"), true);
    TRpFont font;
    font.Family = d.ReadString(v, QStringLiteral("Font"), QStringLiteral("Arial"));
    font.Size = d.ReadInteger(v, QStringLiteral("FontVelikost"), 8);
    o.Font = font;
    o.MinFontSize = d.ReadInteger(v, QStringLiteral("MinVelikostFontu"), 2);
    o.PageHeader = d.ReadBool(v, QStringLiteral("ZobrazitZahlaviStrany"), true);
    o.PageNumber = d.ReadBool(v, QStringLiteral("ZobrazitCisloStrany"), true);
    o.ColumnHeader = d.ReadBool(v, QStringLiteral("ZobrazitZahlaviSloupcu"), true);
    o.GroupHeader = d.ReadBool(v, QStringLiteral("ZobrazitZahlaviSkupiny"), true);
    o.LevelMarks = d.ReadBool(v, QStringLiteral("ZobrazitUrovenZanoreniSkupiny"), true);
    o.RecordCount = d.ReadBool(v, QStringLiteral("ZobrazitPocetZaznamu"), true);
    o.GroupLine = d.ReadBool(v, QStringLiteral("ZobrazitOddelovacSkupin"), true);
    o.TotalLine = d.ReadBool(v, QStringLiteral("ZobrazitOddelovacCelkovychSouctu"), true);
    // The section is kept as raw "Name=value" lines, which ReadColumns searches by field name.
    o.MaxWidths = d.ReadSectionValues(QStringLiteral("MaxSirkaMM"));
    o.SplitColumns = d.ReadString(v, QStringLiteral("SouctyPodle"));
    // The key and the section share a name but differ in content: the key lists the fields to
    // split by, the section gives the captions of the values.
    o.SplitCaptions = d.ReadSectionValues(QStringLiteral("SouctyPodle"));
    o.SplitBalance = d.ReadString(v, QStringLiteral("RozdilSouctu"));
    o.CurrencyColumn = d.ReadString(v, QStringLiteral("SouctyPodleMeny"));
    return o;
}

namespace {

// The currencies the rows hold, in the order met, and the group fields each of
// whose values has rows of one currency.
void ReadCurrencies(IRpDataset& dataset, TAutoReportOptions& options)
{
    // Cleared before anything else, so that results of an earlier dataset do not survive the early
    // return below.
    options.Currencies.clear();
    options.CurrencyFixedBy.clear();
    const int currency = options.CurrencyColumn.trimmed().isEmpty() ? -1 : dataset.FieldIndex(options.CurrencyColumn.trimmed());
    if (currency < 0)
        return;
    struct TGroupField {
        QString Name;
        int Index;
        std::map<QString, QString> CurrencyOf;   // a value's currency
        bool Fixed = true;
    };
    std::vector<TGroupField> groups;
    for (const QString& name : SplitList(options.GroupColumns))
        if (const int index = dataset.FieldIndex(name); index >= 0)
            groups.push_back({dataset.FieldInfo(index).Name, index, {}});
    // The pass moves the dataset's cursor, so the position is kept here and restored after the
    // loop.
    const QByteArray here = dataset.Bookmark();
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        const QString value = dataset.Value(currency).toString();
        if (!options.Currencies.contains(value))
            options.Currencies << value;
        for (TGroupField& g : groups) {
            // The first row with a value sets its currency; a later row with the same value and
            // another currency shows that the field does not fix it. If value 5 occurs with CZK
            // and then EUR, totals within that group must be split.
            const auto [it, added] = g.CurrencyOf.try_emplace(dataset.Value(g.Index).toString(), value);
            if (!added && it->second != value)
                g.Fixed = false;
        }
    }
    dataset.Restore(here);
    for (const TGroupField& g : groups)
        if (g.Fixed)
            options.CurrencyFixedBy << g.Name;
}

} // namespace

// Runs through the rows twice at most, once for currencies and once for split values, and leaves
// the cursor where it was. Call it before LayoutAutoReport, which reads only the options for this.
void ReadSplitValues(IRpDataset& dataset, TAutoReportOptions& options)
{
    ReadCurrencies(dataset, options);
    options.SplitValues.clear();
    std::vector<int> fields;
    for (const QString& name : SplitList(options.SplitColumns)) {
        const int index = dataset.FieldIndex(name);
        // One unknown field leaves the split values empty; Build then drops the split as a whole
        // for the same reason.
        if (index < 0)
            return;
        fields.push_back(index);
    }
    if (fields.empty())
        return;
    std::vector<QStringList> found;
    const QByteArray here = dataset.Bookmark();
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        QStringList combo;
        for (int f : fields)
            combo << dataset.Value(f).toString();
        if (std::find(found.begin(), found.end(), combo) == found.end())
            found.push_back(combo);
    }
    dataset.Restore(here);
    const QStringList listed = ListedSplitValues(options);
    // With a single field, a listed value that no row has still gets its line, with a sum of zero.
    // With several fields there is no telling which combinations it would belong to.
    if (fields.size() == 1)
        for (const QString& v : listed)
            if (std::find(found.begin(), found.end(), QStringList{v}) == found.end())
                found.push_back({v});
    // The first field's listed values first, in their order; then by value.
    const auto rank = [&](const QStringList& c) {
        // Values not listed rank behind all listed ones and are ordered among themselves by text:
        // with V and P listed, the found P, X, A, V become V, P, A, X.
        const qsizetype i = listed.indexOf(c.value(0));
        return i < 0 ? listed.size() : i;
    };
    std::stable_sort(found.begin(), found.end(), [&](const QStringList& a, const QStringList& b) {
        const qsizetype ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    options.SplitValues = std::move(found);
}

// Describes a grid as report options: the columns in their given order, a sum for each numeric
// one, and the date without the time in the header.
TAutoReportOptions GridReportOptions(const IRpDataset& dataset, const std::vector<TGridColumn>& columns,
                                     const QString& title, const QString& condition)
{
    TAutoReportOptions o;
    QStringList fields, sums;
    for (const TGridColumn& c : columns) {
        // A column without a field stops the whole report. A name the dataset does not know is let
        // through here and dropped later by ReadColumns.
        if (c.FieldName.trimmed().isEmpty())
            Assertion(QStringLiteral("Sloupec bez prirazeneho Field nemuze byt"));
        fields << c.FieldName;
        const int i = dataset.FieldIndex(c.FieldName);
        if (i >= 0 && IsNumeric(dataset.FieldInfo(i)))
            sums << c.FieldName;
        o.WidthFactors << QStringLiteral("%1=%2").arg(c.FieldName, QString::number(c.WidthFactor, 'g'));
    }
    o.Columns = fields.join(QLatin1Char(';'));
    o.SumColumns = sums.join(QLatin1Char(';'));
    o.Title = title;
    o.Condition = condition;
    o.DateFormat = 1;
    return o;
}

// Returns a report owned by the caller. A font size under 1 raises an error, while one merely
// below the minimum gives a report without bands.
std::unique_ptr<TRpReport> LayoutAutoReport(const IRpDataset& dataset, const TAutoReportOptions& options)
{
    auto r = std::make_unique<TRpReport>();
    SetUpReport(*r, options.Font, options.Margins);
    if (r->Font.Size < 1)
        Assertion(QStringLiteral("Prepokladame kladnou hodnotu ve Font.Size"));
    if (r->Font.Size < options.MinFontSize)
        return r;   // nothing is built: a valid, empty template
    TBuilder(dataset, options, *r).Build();
    return r;
}

// Lays the report out and saves it under the given name, which it returns; an empty name is
// refused before any work is done.
QString BuildAutoReport(const QString& fileName, const IRpDataset& dataset, const TAutoReportOptions& options)
{
    if (fileName.isEmpty())
        Assertion(QStringLiteral("Neni zadan nazev souboru sestavy"));
    const auto r = LayoutAutoReport(dataset, options);
    // The built template is a scratch file, run at once and removed.
    TRpTemplateIO::SaveScratch(*r, fileName);
    return fileName;
}

// The same path as BuildAutoReport, with the options taken from the grid and the margins from the
// caller.
QString BuildGridReport(const QString& fileName, const IRpDataset& dataset, const std::vector<TGridColumn>& columns,
                        const QString& title, const QString& condition, const QMarginsF& margins)
{
    TAutoReportOptions o = GridReportOptions(dataset, columns, title, condition);
    o.Margins = margins;
    return BuildAutoReport(fileName, dataset, o);
}

// Fills r with the bands of an empty report for the designer. The bands are laid out in a
// temporary report and moved over; the font, margins and title are set on r directly.
void BuildNewReportTemplate(TRpReport& r)
{
    SetUpReport(r, std::nullopt, QMarginsF(10, 10, 10, 10));
    r.PrintIfEmpty = true;
    r.Title = QStringLiteral("Nová sestava");
    r.Page.Orientation = TRpOrientation::Portrait;

    // The layout of a report without columns, over no dataset.
    TRpMemDataset none(QString(), {});
    TAutoReportOptions o;
    o.Title = QStringLiteral("Název sestavy");
    o.Condition = QStringLiteral("Všechny záznamy");
    // Keeps the dataset name out of the layout and ends it before totals and groups, which is why
    // the summary is added by hand below.
    o.LayoutOnly = true;
    auto built = LayoutAutoReport(none, o);
    for (auto& b : built->Bands)
        r.Bands.push_back(std::move(b));
    TRpBand& columns = *r.FindBand(QStringLiteral("ZahlaviSloupcu"));
    // Without columns the heading comes out only 2 units high, so it gets the height of one text
    // line, and the detail follows 1 unit lower as in BuildDetail.
    columns.Height = RpTextMeasurer().LineHeight(r.Font) + Du(2);
    r.FindBand(QStringLiteral("Detail"))->Height = columns.Height - Du(1);
    TRpBand& summary = r.AddBand(TRpBandKind::Summary, QStringLiteral("CelkoveSoucty"));
    summary.Height = columns.Height;
}

} // namespace orbela::reports
