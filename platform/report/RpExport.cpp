#include "platform/report/RpExport.h"

#include "platform/file/SaveFile.h"
#include "platform/report/RpEnvironment.h"
#include "platform/xlsx/AdvExcel.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <algorithm>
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

// The texts of each band instance in the order the report made them, each row's
// cells from left to right. Page bands are left out, and a column header (which
// repeats on every page) is kept only the first time.
struct TRowItem {
    TRpLength X;
    const TRpItem* Item;
};

template <class Fn>
void ForEachBandRow(TRpPreparedReport& report, Fn&& fn)
{
    bool headerDone = false;
    for (int n = 0; n < report.PageCount(); ++n) {
        const auto page = report.Page(n);
        std::vector<TRowItem> row;
        TRpBandKind band = TRpBandKind::Detail;
        int instance = -1;
        const auto flush = [&] {
            if (row.empty())
                return;
            std::stable_sort(row.begin(), row.end(), [](const TRowItem& a, const TRowItem& b) { return a.X < b.X; });
            fn(row);
            row.clear();
        };
        for (const TRpItem& i : page->Items) {
            if (i.Kind != TRpItemKind::Text || IsPageBand(i.Band))
                continue;
            if (i.Band != band || i.Instance != instance) {
                flush();
                if (band == TRpBandKind::ColumnHeader && instance >= 0)
                    headerDone = true;
                band = i.Band;
                instance = i.Instance;
            }
            if ((i.Band == TRpBandKind::ColumnHeader || i.Band == TRpBandKind::Child) && headerDone)
                continue;
            row.push_back({i.X, &i});
        }
        flush();
        if (band == TRpBandKind::ColumnHeader && instance >= 0)
            headerDone = true;
    }
}

// The columns of the report's table: the text elements of its detail band
// (without one, of its column header), each spanning every box it printed in,
// left to right. A field that printed nothing in a row still has its column.
struct TColumn {
    QString Element;
    TRpLength Left = 0, Right = 0;
};

std::vector<TColumn> TableColumns(TRpPreparedReport& report)
{
    for (const TRpBandKind kind : {TRpBandKind::Detail, TRpBandKind::ColumnHeader}) {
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
                    columns.push_back({i.Element, i.X, i.X + std::max<TRpLength>(i.W, 0)});
                } else {
                    it->Left = std::min(it->Left, i.X);
                    it->Right = std::max(it->Right, i.X + std::max<TRpLength>(i.W, 0));
                }
            }
        if (!columns.empty()) {
            std::stable_sort(columns.begin(), columns.end(),
                             [](const TColumn& a, const TColumn& b) { return a.Left < b.Left; });
            return columns;
        }
    }
    return {};
}

// The column an item stands in: its own element's column, else the one its
// box overlaps most, else the nearest.
size_t ColumnOf(const std::vector<TColumn>& columns, const TRpItem& i)
{
    if (!i.Element.isEmpty())
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k].Element == i.Element)
                return k;
    const TRpLength left = i.X, right = i.X + std::max<TRpLength>(i.W, 0);
    size_t best = 0;
    TRpLength bestOverlap = -1, bestDistance = std::numeric_limits<TRpLength>::max();
    for (size_t k = 0; k < columns.size(); ++k) {
        const TRpLength overlap = std::min(right, columns[k].Right) - std::max(left, columns[k].Left);
        const TRpLength distance = std::abs((left + right) - (columns[k].Left + columns[k].Right));
        if (overlap > bestOverlap || (overlap == bestOverlap && overlap <= 0 && distance < bestDistance)) {
            best = k;
            bestOverlap = std::max<TRpLength>(overlap, 0);
            bestDistance = distance;
        }
    }
    return best;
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

QString CellText(const TRpItem& i)
{
    return QString(i.Text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString CellText(const std::vector<const TRpItem*>& cell)
{
    QStringList texts;
    for (const TRpItem* i : cell)
        texts << CellText(*i);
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

} // namespace

void RpExportText(TRpPreparedReport& report, const QString& path)
{
    // A grid of 2 mm columns and 4 mm lines; a right-aligned text ends where its box ends.
    constexpr TRpLength kColumn = 200, kLine = 400;
    QString out;
    for (int n = 0; n < report.PageCount(); ++n) {
        const auto page = report.Page(n);
        std::map<int, QString> lines;
        for (const TRpItem& i : page->Items) {
            if (i.Kind != TRpItemKind::Text)
                continue;
            const QStringList parts = i.Text.split(QLatin1Char('\n'));
            for (int k = 0; k < parts.size(); ++k) {
                const QString& t = parts[k];
                const int row = int((i.Y + k * std::max(i.LineHeight, kLine) + kLine / 2) / kLine);
                int col = int((i.X + kColumn / 2) / kColumn);
                if (i.Alignment == TRpAlignment::Right)
                    col = int((i.X + i.W + kColumn / 2) / kColumn) - int(t.size());
                else if (i.Alignment == TRpAlignment::Center)
                    col = int((i.X + i.W / 2) / kColumn) - int(t.size()) / 2;
                col = std::max(col, 0);
                QString& line = lines[std::max(row, 0)];
                if (line.size() < col + t.size())
                    line = line.leftJustified(col + int(t.size()), QLatin1Char(' '));
                line.replace(col, t.size(), t);
            }
        }
        if (n > 0)
            out += QLatin1Char('\f');
        int next = 0;
        for (const auto& [row, line] : lines) {
            for (; next < row; ++next)
                out += QLatin1Char('\n');
            QString l = line;
            while (l.endsWith(QLatin1Char(' ')))
                l.chop(1);
            out += l + QLatin1Char('\n');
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
            QString t = CellText(c);
            if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\r'))
                || t.startsWith(QLatin1Char(' ')) || t.endsWith(QLatin1Char(' ')))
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
    const int dot = mask.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        while (dot + 1 + decimals < mask.size()
               && (mask[dot + 1 + decimals] == QLatin1Char('0') || mask[dot + 1 + decimals] == QLatin1Char('#')))
            ++decimals;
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
                if (c.size() == 1 && IsNumberValue(c.front()->Value))
                    book.WriteNumber(c.front()->Value.toDouble(), RpSpreadsheetFormat(c.front()->Format));
                else
                    book.WriteText(CellText(c));   // an empty cell stays empty
            }
            ++row;
        });
        book.Save(path);
    } catch (const xlsx::EXlsxError& e) {
        throw ERpError(e.Message());
    }
}

} // namespace orbela::report
