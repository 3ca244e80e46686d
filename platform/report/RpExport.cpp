#include "platform/report/RpExport.h"

#include "platform/file/SaveFile.h"
#include "platform/report/RpEnvironment.h"
#include "platform/xlsx/AdvExcel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

namespace orbela::report {

QString TRpExportFilter::NameFilter() const
{
    return QStringLiteral("%1 (*.%2)").arg(Description, Extension);
}

TRpExportFilters::TRpExportFilters()
{
    filters_ = {
        {QStringLiteral("Sestavy"), QStringLiteral("qrp"),
         [](TRpPreparedReport& r, const QString& path) { r.SaveToFile(path); }},
        {QStringLiteral("Textový soubor"), QStringLiteral("txt"), RpExportText},
        {QStringLiteral("Soubor CSV"), QStringLiteral("csv"), RpExportCsv},
        {QStringLiteral("Dokument HTML"), QStringLiteral("html"), RpExportHtml},
        {QStringLiteral("Sešit Excel"), QStringLiteral("xlsx"), RpExportXlsx},
    };
}

TRpExportFilters& TRpExportFilters::Instance()
{
    static TRpExportFilters filters;
    return filters;
}

void TRpExportFilters::Register(TRpExportFilter filter)
{
    for (TRpExportFilter& f : filters_)
        if (f.Extension.compare(filter.Extension, Qt::CaseInsensitive) == 0) {
            f = std::move(filter);
            return;
        }
    filters_.push_back(std::move(filter));
}

const TRpExportFilter* TRpExportFilters::ByNameFilter(const QString& nameFilter) const
{
    for (const TRpExportFilter& f : filters_)
        if (f.NameFilter() == nameFilter)
            return &f;
    return nullptr;
}

QString TRpExportFilters::DialogFilter() const
{
    QStringList all;
    for (const TRpExportFilter& f : filters_)
        all << f.NameFilter();
    return all.join(QStringLiteral(";;"));
}

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QString reason;
    if (!file::WriteFileReplacing(path, bytes, &reason))
        throw ERpError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(path), reason));
}

bool IsPageBand(TRpBandKind k)
{
    return k == TRpBandKind::PageHeader || k == TRpBandKind::PageFooter;
}

// The texts of each band instance in the order the report made them (the
// page's order), each row's cells from left to right. An item's band kind and
// instance tell its band instance from every other one. Page bands and their
// children are left out, and a column header with its children (which repeat
// on every page) is kept only the first time.
struct TRowItem {
    TRpLength X;
    const TRpItem* Item;
};

template <class Fn>
void ForEachBandRow(TRpPreparedReport& report, Fn&& fn)
{
    bool headerDone = false;   // a column header has been kept
    for (int n = 0; n < report.PageCount(); ++n) {
        const auto page = report.Page(n);
        std::vector<TRowItem> row;
        TRpBandKind band = TRpBandKind::Detail;
        int instance = -1;
        TRpBandKind owner = TRpBandKind::Detail;   // the band a child band follows, or the band itself
        bool skip = false;
        // A band instance whose texts stand on several lines (totals apart, a
        // balance below the sums) gives a row per line: a text starts a new
        // line when it begins below half the line height of the line's first.
        const auto flush = [&] {
            if (row.empty())
                return;
            std::stable_sort(row.begin(), row.end(),
                             [](const TRowItem& a, const TRowItem& b) { return a.Item->Y < b.Item->Y; });
            std::vector<TRowItem> line;
            TRpLength top = 0, reach = 0;
            const auto sendLine = [&] {
                std::stable_sort(line.begin(), line.end(), [](const TRowItem& a, const TRowItem& b) { return a.X < b.X; });
                fn(line);
                line.clear();
            };
            for (const TRowItem& r : row) {
                if (!line.empty() && r.Item->Y >= top + reach)
                    sendLine();
                if (line.empty()) {
                    top = r.Item->Y;
                    const TRpLength height = r.Item->LineHeight > 0 ? r.Item->LineHeight : r.Item->H;
                    reach = std::max<TRpLength>(height / 2, 1);
                }
                line.push_back(r);
            }
            sendLine();
            row.clear();
        };
        for (const TRpItem& i : page->Items) {
            if (i.Band != band || i.Instance != instance) {
                flush();
                if (i.Band != TRpBandKind::Child) {
                    if (owner == TRpBandKind::ColumnHeader && !skip)
                        headerDone = true;
                    owner = i.Band;
                    skip = IsPageBand(owner) || (owner == TRpBandKind::ColumnHeader && headerDone);
                }
                band = i.Band;
                instance = i.Instance;
            }
            if (i.Kind == TRpItemKind::Text && !skip)
                row.push_back({i.X, &i});
        }
        flush();
        if (owner == TRpBandKind::ColumnHeader && !skip)
            headerDone = true;
    }
}

// The columns of the report's table: the text elements of its detail band
// (without one, of its column header), each spanning every box it printed in,
// left to right. A field that printed nothing in a row still has its column.
// Every column title has a column of its own: a title takes the detail column
// it starts in, unless another title took it first, and else stands alone (a
// field that printed nothing at all still keeps its title apart).
struct TColumn {
    QString Element;
    TRpLength Left = 0, Right = 0;
    QString Title;   // the column header's element standing over it
    QStringList Shared;   // other elements printed in the same box
};

// The place on the page where the preview starts an item's text: its box's
// left edge, its middle when centred, its right edge when right-aligned.
TRpLength AnchorOf(const TRpItem& i)
{
    const TRpLength w = std::max<TRpLength>(i.W, 0);
    switch (i.Alignment) {
    case TRpAlignment::Right: return i.X + std::max<TRpLength>(w - 1, 0);
    case TRpAlignment::Center: return i.X + w / 2;
    default: return i.X;
    }
}

// The column whose span holds the place (the first of those), else the nearest.
size_t ColumnAt(const std::vector<TColumn>& columns, TRpLength at)
{
    size_t best = 0;
    TRpLength bestDistance = std::numeric_limits<TRpLength>::max();
    for (size_t k = 0; k < columns.size(); ++k) {
        // A span holds its left edge, not its right one (where the next column starts).
        const TRpLength distance =
            at < columns[k].Left ? columns[k].Left - at : (at >= columns[k].Right ? at - columns[k].Right + 1 : 0);
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<TColumn> ElementColumns(TRpPreparedReport& report, TRpBandKind kind)
{
    std::vector<TColumn> columns;
    for (int n = 0; n < report.PageCount(); ++n)
        for (const TRpItem& i : report.Page(n)->Items) {
            if (i.Kind != TRpItemKind::Text || i.Band != kind)
                continue;
            // An element without a name is told apart by where it stands.
            const auto same = [&](const TColumn& c) {
                return i.Element.isEmpty() ? c.Element.isEmpty() && c.Left <= i.X && i.X <= c.Right
                                           : c.Element == i.Element;
            };
            const auto it = std::find_if(columns.begin(), columns.end(), same);
            if (it == columns.end()) {
                columns.push_back({i.Element, i.X, i.X + std::max<TRpLength>(i.W, 0), {}, {}});
            } else {
                it->Left = std::min(it->Left, i.X);
                it->Right = std::max(it->Right, i.X + std::max<TRpLength>(i.W, 0));
            }
        }
    std::stable_sort(columns.begin(), columns.end(), [](const TColumn& a, const TColumn& b) { return a.Left < b.Left; });
    return columns;
}

// A column title: its element, its box and where its text starts.
struct TTitle {
    QString Element;
    TRpLength Left, Right, At;
};

TTitle TitleOf(const TRpItem& i)
{
    return {i.Element, i.X, i.X + std::max<TRpLength>(i.W, 0), AnchorOf(i)};
}

// The titles of a table whose rows are lists without a column header: the
// lowest line of each group header (the line right above its list), one title
// for each place, as the lists of one report share their columns.
std::vector<TTitle> ListTitles(TRpPreparedReport& report)
{
    std::vector<TTitle> titles;
    for (int n = 0; n < report.PageCount(); ++n) {
        const auto page = report.Page(n);
        std::map<int, std::vector<const TRpItem*>> headers;   // instance -> its texts
        for (const TRpItem& i : page->Items)
            if (i.Kind == TRpItemKind::Text && i.Band == TRpBandKind::GroupHeader && !i.Element.isEmpty())
                headers[i.Instance].push_back(&i);
        for (const auto& [instance, items] : headers) {
            const TRpItem* lowest = *std::max_element(items.begin(), items.end(),
                                                      [](const TRpItem* a, const TRpItem* b) { return a->Y < b->Y; });
            const TRpLength reach =
                std::max<TRpLength>((lowest->LineHeight > 0 ? lowest->LineHeight : lowest->H) / 2, 1);
            for (const TRpItem* i : items) {
                const TTitle t = TitleOf(*i);
                if (i->Y > lowest->Y - reach && std::none_of(titles.begin(), titles.end(), [&](const TTitle& o) {
                        return o.Left == t.Left && o.Right == t.Right && o.At == t.At;
                    }))
                    titles.push_back(t);
            }
        }
    }
    return titles;
}

std::vector<TColumn> TableColumns(TRpPreparedReport& report)
{
    // The detail's fields; without a detail, those of the report's lists.
    std::vector<TColumn> columns = ElementColumns(report, TRpBandKind::Detail);
    const bool detail = !columns.empty();
    if (!detail)
        columns = ElementColumns(report, TRpBandKind::SubDetail);
    if (columns.empty())
        if (std::vector<TColumn> header = ElementColumns(report, TRpBandKind::ColumnHeader); !header.empty())
            return header;
    // Fields printed in the same box (a date and, on rows without one, a
    // carry-over mark; the same field of two lists) share one column.
    for (size_t k = 0; k < columns.size(); ++k)
        for (size_t j = columns.size() - 1; j > k; --j)
            if (columns[j].Left == columns[k].Left && columns[j].Right == columns[k].Right) {
                columns[k].Shared << columns[j].Element;
                columns.erase(columns.begin() + std::ptrdiff_t(j));
            }
    // The titles (of the first column header; without one and without a
    // detail, those over the lists), left to right, each in the column it
    // starts in or in one of its own. Lists that printed no row are a table
    // of their titles alone.
    std::vector<TTitle> titles;
    for (int n = 0; n < report.PageCount() && titles.empty(); ++n)
        for (const TRpItem& i : report.Page(n)->Items)
            if (i.Kind == TRpItemKind::Text && i.Band == TRpBandKind::ColumnHeader && !i.Element.isEmpty())
                titles.push_back(TitleOf(i));
    if (titles.empty() && !detail)
        titles = ListTitles(report);
    std::stable_sort(titles.begin(), titles.end(), [](const TTitle& a, const TTitle& b) { return a.Left < b.Left; });
    std::vector<TColumn> alone;
    for (const TTitle& t : titles) {
        // Of the free columns it starts in, the one whose left edge is nearest its own.
        auto free = columns.end();
        for (auto c = columns.begin(); c != columns.end(); ++c)
            if (c->Left <= t.At && t.At < c->Right && c->Title.isEmpty()
                && (free == columns.end() || std::abs(c->Left - t.Left) < std::abs(free->Left - t.Left)))
                free = c;
        if (free != columns.end())
            free->Title = t.Element;
        else
            alone.push_back({QString(), t.Left, t.Right, t.Element, {}});
    }
    for (TColumn& c : alone)
        columns.push_back(std::move(c));
    std::stable_sort(columns.begin(), columns.end(), [](const TColumn& a, const TColumn& b) { return a.Left < b.Left; });
    return columns;
}

// The column an item stands in: its own element's column (or the column its
// title heads), else the one where the preview starts its text.
size_t ColumnOf(const std::vector<TColumn>& columns, const TRpItem& i)
{
    if (!i.Element.isEmpty())
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k].Element == i.Element || columns[k].Shared.contains(i.Element)
                || ((i.Band == TRpBandKind::ColumnHeader || i.Band == TRpBandKind::GroupHeader)
                    && columns[k].Title == i.Element))
                return k;
    return ColumnAt(columns, AnchorOf(i));
}

// Each band instance as a row with one cell for every column of the table,
// empty where the page shows nothing there; several texts in one column share
// its cell. A report without a table keeps each row's texts side by side.
template <class Fn>
void ForEachRow(TRpPreparedReport& report, Fn&& fn)
{
    const std::vector<TColumn> columns = TableColumns(report);
    ForEachBandRow(report, [&](const std::vector<TRowItem>& row) {
        std::vector<std::vector<const TRpItem*>> cells(columns.empty() ? row.size() : columns.size());
        for (size_t k = 0; k < row.size(); ++k)
            cells[columns.empty() ? k : ColumnOf(columns, *row[k].Item)].push_back(row[k].Item);
        fn(cells);
    });
}

// A text as the page shows it: its lines on one line, without the blanks at
// its ends (an expression that joins an empty field with a blank prints none).
QString CellText(const TRpItem& i)
{
    return QString(i.Text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

QString CellText(const std::vector<const TRpItem*>& cell)
{
    QStringList texts;
    for (const TRpItem* i : cell)
        if (const QString t = CellText(*i); !t.isEmpty())
            texts << t;
    return texts.join(QLatin1Char(' '));
}

bool IsNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The item of a cell that holds one text with a number, a date or a moment
// behind it, which the cell then keeps as a value rather than as its text.
const TRpItem* ValueItem(const std::vector<const TRpItem*>& cell)
{
    if (cell.size() != 1)
        return nullptr;
    const QVariant& v = cell.front()->Value;
    return IsNumberValue(v) || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ? cell.front()
                                                                                                   : nullptr;
}

// How many decimals a number mask shows: the '0' and '#' after its '.'.
int MaskDecimals(const QString& mask)
{
    const int dot = int(mask.indexOf(QLatin1Char('.')));
    int decimals = 0;
    if (dot >= 0)
        while (dot + 1 + decimals < mask.size()
               && (mask[dot + 1 + decimals] == QLatin1Char('0') || mask[dot + 1 + decimals] == QLatin1Char('#')))
            ++decimals;
    return decimals;
}

// A number as a spreadsheet takes it from a Czech CSV file: without thousands
// separators, with the decimal comma, and with the decimals its mask shows (all
// it has without a mask).
QString CsvNumber(const TRpItem& i)
{
    QString t;
    // A whole number with a mask of decimals shows them, as on the page.
    if (!i.Format.isEmpty() && MaskDecimals(i.Format) > 0)
        t = QLocale::c().toString(i.Value.toDouble(), 'f', MaskDecimals(i.Format));
    else if (i.Value.typeId() == QMetaType::LongLong || i.Value.typeId() == QMetaType::Int)
        t = QString::number(i.Value.toLongLong());
    else if (i.Value.typeId() == QMetaType::ULongLong || i.Value.typeId() == QMetaType::UInt)
        t = QString::number(i.Value.toULongLong());
    else
        t = QLocale::c().toString(i.Value.toDouble(), 'f',
                                  i.Format.isEmpty() ? QLocale::FloatingPointShortest : MaskDecimals(i.Format));
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The text file lays the pages on a grid of 2 mm columns and 4 mm lines,
// widened wherever the texts need more room.
constexpr TRpLength kTextColumn = 200, kTextLine = 400;

int GridOf(TRpLength v, TRpLength unit)
{
    return int((std::max<TRpLength>(v, 0) + unit / 2) / unit);
}

// One line of a text item as the text file places it.
struct TTextPiece {
    TRpLength Top = 0, Height = 0;
    int Row = 0;
    TRpLength Anchor = 0;   // its box's left edge, right edge or centre, by its alignment
    int Offset = 0;         // where it starts from its anchor, in characters
    TRpLength Left = 0;     // where it starts on the page: on the plain grid, yet not before its box
    QString Text;
};

// The number of blank lines a space between two rows makes: as many lines as
// fit in it, a half line and less making none.
int BlankLines(TRpLength space)
{
    return space <= kTextLine / 2 ? 0 : int((space + kTextLine / 2 - 1) / kTextLine);
}

// The text lines of a page in rows, each row's left to right in the page's
// order. Each line of a text lies its own line height below the one before it.
// Lines whose tops lie closer than half a line are one row. The first row
// stands at its place on the 4 mm grid, every other one right below the row
// before it, after as many blank lines as the space between them holds: rows
// the same distance apart are the same lines apart wherever they stand.
std::vector<TTextPiece> TextRows(const TRpPage& page)
{
    std::vector<TTextPiece> pieces;
    for (const TRpItem& i : page.Items) {
        if (i.Kind != TRpItemKind::Text)
            continue;
        const QStringList lines = i.Text.split(QLatin1Char('\n'));
        const TRpLength height = i.LineHeight > 0 ? i.LineHeight : kTextLine;
        const TRpLength width = std::max<TRpLength>(i.W, 0);
        for (int k = 0; k < lines.size(); ++k) {
            TTextPiece p;
            p.Text = QString(lines[k]).remove(QLatin1Char('\r'));
            if (p.Text.isEmpty())
                continue;
            p.Top = i.Y + k * height;
            p.Height = height;
            const int length = int(p.Text.size());
            switch (i.Alignment) {
            case TRpAlignment::Left:
                p.Anchor = i.X;
                break;
            case TRpAlignment::Right:
                p.Anchor = i.X + width;
                p.Offset = -length;
                break;
            case TRpAlignment::Center:
                p.Anchor = i.X + width / 2;
                p.Offset = -length / 2;
                break;
            }
            // A text the page shows inside its box starts there at the
            // earliest, however wide its characters are counted here.
            p.Left = std::max(p.Anchor + p.Offset * kTextColumn, i.X);
            pieces.push_back(std::move(p));
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const TTextPiece& a, const TTextPiece& b) { return a.Top < b.Top; });
    int row = -1;
    TRpLength rowTop = 0, rowHeight = 0, rowBottom = 0;
    for (TTextPiece& p : pieces) {
        if (row >= 0 && p.Top - rowTop < std::min(rowHeight, p.Height) / 2) {
            p.Row = row;
            rowBottom = std::max(rowBottom, p.Top + p.Height);
            continue;
        }
        row = row < 0 ? GridOf(p.Top, kTextLine) : row + 1 + BlankLines(p.Top - rowBottom);
        rowTop = p.Top;
        rowHeight = p.Height;
        rowBottom = p.Top + p.Height;
        p.Row = row;
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const TTextPiece& a, const TTextPiece& b) {
        if (a.Row != b.Row)
            return a.Row < b.Row;
        return a.Left != b.Left ? a.Left < b.Left : a.Anchor < b.Anchor;
    });
    return pieces;
}

// The character column of each place a text is anchored at: its place on the
// 2 mm grid, moved right by as much as the texts of any row before it need,
// so that in every row of every page two neighbouring texts keep a blank
// between them. Each column thus gets the width of its widest text, the same
// on every page.
class TTextColumns {
public:
    void Require(const std::vector<TTextPiece>& rows)
    {
        for (size_t k = 0; k < rows.size(); ++k) {
            const TTextPiece& b = rows[k];
            int& least = least_[b.Anchor];
            least = std::max(least, -(GridOf(b.Anchor, kTextColumn) + b.Offset));   // starts at 0 or later
            if (k == 0 || rows[k - 1].Row != b.Row)
                continue;
            const TTextPiece& a = rows[k - 1];
            // A pair whose anchors run the other way is left to the writer.
            if (a.Anchor >= b.Anchor)
                continue;
            const int need = GridOf(a.Anchor, kTextColumn) + a.Offset + int(a.Text.size()) + 1
                             - (GridOf(b.Anchor, kTextColumn) + b.Offset);
            int& gap = after_[b.Anchor][a.Anchor];
            gap = std::max(gap, need);
        }
    }
    void Solve()
    {
        int shift = 0;
        for (const auto& [anchor, least] : least_) {
            shift = std::max(shift, least);
            if (const auto it = after_.find(anchor); it != after_.end())
                for (const auto& [from, need] : it->second)
                    shift = std::max(shift, shift_.at(from) + need);
            shift_[anchor] = shift;
        }
    }
    int Column(TRpLength anchor) const
    {
        const auto it = shift_.find(anchor);
        return GridOf(anchor, kTextColumn) + (it == shift_.end() ? 0 : it->second);
    }

private:
    std::map<TRpLength, int> least_;                          // every anchor, with the shift its texts need at least
    std::map<TRpLength, std::map<TRpLength, int>> after_;     // anchor -> anchor before it -> shift over that one's
    std::map<TRpLength, int> shift_;
};

} // namespace

void RpExportText(TRpPreparedReport& report, const QString& path)
{
    // First every page's rows tell how far apart the places texts stand at
    // must be; then each page is written with those places.
    TTextColumns columns;
    for (int n = 0; n < report.PageCount(); ++n)
        columns.Require(TextRows(*report.Page(n)));
    columns.Solve();
    QString out;
    for (int n = 0; n < report.PageCount(); ++n) {
        if (n > 0)
            out += QLatin1Char('\f');
        int next = 0;
        const std::vector<TTextPiece> pieces = TextRows(*report.Page(n));
        for (size_t k = 0; k < pieces.size();) {
            const int row = pieces[k].Row;
            for (; next < row; ++next)
                out += QLatin1Char('\n');
            // Left to right; a text the columns could not keep apart from the
            // one before it moves right, so nothing is ever overwritten.
            QString line;
            for (int end = -1; k < pieces.size() && pieces[k].Row == row; ++k) {
                const TTextPiece& p = pieces[k];
                int col = std::max(columns.Column(p.Anchor) + p.Offset, 0);
                if (end >= 0)
                    col = std::max(col, end + 1);
                line += QString(col - int(line.size()), QLatin1Char(' ')) + p.Text;
                end = col + int(p.Text.size());
            }
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
            next = row + 1;
        }
    }
    Write(path, out.toUtf8());
}

void RpExportCsv(TRpPreparedReport& report, const QString& path)
{
    QByteArray out;
    ForEachRow(report, [&](const std::vector<std::vector<const TRpItem*>>& row) {
        QStringList cells;
        for (const auto& c : row) {
            const TRpItem* value = ValueItem(c);
            QString t = value && IsNumberValue(value->Value) ? CsvNumber(*value) : CellText(c);
            if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\r')))
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            cells << t;
        }
        out += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
    });
    Write(path, out);
}

void RpExportHtml(TRpPreparedReport& report, const QString& path)
{
    const auto mm = [](TRpLength v) { return RpLengthText(v) + QStringLiteral("mm"); };
    const auto color = [](TRpColor c) { return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0')); };
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                                 "<style>.p{position:relative;margin:0 auto 8mm;background:#fff;"
                                 "box-shadow:0 0 2mm #888;overflow:hidden}.p div,.p img{position:absolute;"
                                 "white-space:pre;overflow:hidden}</style></head>\n<body style=\"background:#ccc\">\n")
                      .arg(report.Title().toHtmlEscaped());
    QMimeDatabase mimes;
    for (int n = 0; n < report.PageCount(); ++n) {
        const auto page = report.Page(n);
        out += QStringLiteral("<div class=\"p\" style=\"width:%1;height:%2\">\n").arg(mm(page->Width), mm(page->Height));
        for (const TRpItem& i : page->Items) {
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4")
                                    .arg(mm(i.X), mm(i.Y), mm(std::abs(i.W)), mm(std::abs(i.H)));
            switch (i.Kind) {
            case TRpItemKind::Text: {
                const char* align[] = {"left", "center", "right"};
                QString style = QStringLiteral("%1;font-family:'%2';font-size:%3pt;color:%4;text-align:%5;"
                                               "line-height:%6")
                                    .arg(box, QString(i.Font.Family).remove(QLatin1Char('\'')).toHtmlEscaped())
                                    .arg(i.Font.Size)
                                    .arg(color(i.Font.Color), QLatin1String(align[int(i.Alignment)]), mm(i.LineHeight));
                if (i.Font.Bold)
                    style += QStringLiteral(";font-weight:bold");
                if (i.Font.Italic)
                    style += QStringLiteral(";font-style:italic");
                if (i.Font.Underline)
                    style += QStringLiteral(";text-decoration:underline");
                out += QStringLiteral("<div style=\"%1\">%2</div>\n")
                           .arg(style, i.Text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
                break;
            }
            case TRpItemKind::Line: {
                const TRpLength x = std::min(i.X, i.X + i.W), y = std::min(i.Y, i.Y + i.H);
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                           .arg(mm(x), mm(y), mm(std::max(std::abs(i.W), i.PenWidth)),
                                mm(std::max(std::abs(i.H), i.PenWidth)), color(i.PenColor));
                break;
            }
            case TRpItemKind::Rect:
            case TRpItemKind::RoundRect: {
                QString style = box;
                if (i.PenWidth > 0)
                    style += QStringLiteral(";box-sizing:border-box;border:%1 solid %2").arg(mm(i.PenWidth), color(i.PenColor));
                if (i.Filled)
                    style += QStringLiteral(";background:%1").arg(color(i.BrushColor));
                if (i.Kind == TRpItemKind::RoundRect)
                    style += QStringLiteral(";border-radius:%1").arg(mm(i.Radius));
                out += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
                break;
            }
            case TRpItemKind::Image: {
                const QByteArray& bytes = report.Images()->Get(i.ImageId);
                if (bytes.isEmpty())
                    break;
                const QString mime = mimes.mimeTypeForData(bytes).name();
                if (!mime.startsWith(QLatin1String("image/")))
                    break;
                out += QStringLiteral("<img style=\"%1;object-fit:%2\" src=\"data:%3;base64,%4\">\n")
                           .arg(box, i.KeepAspect ? QStringLiteral("contain") : QStringLiteral("fill"), mime,
                                QString::fromLatin1(bytes.toBase64()));
                break;
            }
            case TRpItemKind::Bitmap:
                break;   // bar codes are drawn by the picture exports
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    Write(path, out.toUtf8());
}

QString RpExportFileName(const QString& chosen, const TRpExportFilter& filter)
{
    if (chosen.isEmpty() || QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen;
    return chosen + QLatin1Char('.') + filter.Extension;
}

QString RpSpreadsheetFormat(const QString& mask)
{
    if (mask.isEmpty())
        return QString();
    // The report prints masks with grouping (a ',') and the digits after the '.'.
    const int decimals = MaskDecimals(mask);
    QString f = mask.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        f += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return f;
}

void RpExportXlsx(TRpPreparedReport& report, const QString& path)
{
    // The book's work files go to a folder of its own in the spool folder.
    QDir().mkpath(RpSpoolDir());
    QTemporaryDir work(RpSpoolDir() + QStringLiteral("/xlsx-XXXXXX"));
    if (!work.isValid())
        throw ERpError(QStringLiteral("Dočasnou složku ve složce %1 nelze vytvořit.").arg(QDir::toNativeSeparators(RpSpoolDir())));
    xlsx::TAdvExcel book;
    try {
        book.NewBook(work.path());
        book.MoveActiveCell = xlsx::TMoveActiveCell::Right;
        int row = 1;
        ForEachRow(report, [&](const std::vector<std::vector<const TRpItem*>>& cells) {
            book.GotoCell(row, 1);
            for (const auto& c : cells) {
                const TRpItem* value = ValueItem(c);
                if (!value) {
                    book.WriteText(CellText(c));   // an empty cell stays empty
                } else if (IsNumberValue(value->Value)) {
                    book.WriteNumber(value->Value.toDouble(), RpSpreadsheetFormat(value->Format));
                } else if (value->Value.typeId() == QMetaType::QDate) {
                    book.WriteDate(value->Value.toDate());
                } else {
                    // A time of day is a moment on the day the count starts at.
                    const QDateTime moment = value->Value.toDateTime();
                    if (moment.date() == QDate(1899, 12, 30))
                        book.WriteTime(moment.time());
                    else
                        book.WriteDateTime(moment);
                }
            }
            ++row;
        });
        book.Save(path);
    } catch (const xlsx::EXlsxError& e) {
        throw ERpError(e.Message());
    }
}

} // namespace orbela::report
