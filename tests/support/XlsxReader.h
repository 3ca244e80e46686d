#pragma once
// Reads back the first sheet of a written .xlsx workbook (a zip of XML parts)
// for tests: every cell with its type and text, inline or shared strings.

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <zip.h>

namespace orbela::test {

struct TXlsxCell {
    QString Type; // the cell's t attribute: "inlineStr", "s", "str", "n" (empty) …
    QString Text; // the string (shared ones resolved) or the value
    QString NumberFormat; // the format code of the cell's style (empty: general)
};

struct TXlsxSheet {
    bool Ok = false;
    QString Error;
    // row -> column -> cell, both from 1
    std::map<int, std::map<int, TXlsxCell>> Cells;

    int RowCount() const { return Cells.empty() ? 0 : Cells.rbegin()->first; }
    // The texts of a row from column 1 to its last cell ("" for a gap).
    QStringList Row(int row) const
    {
        QStringList out;
        auto it = Cells.find(row);
        if (it == Cells.end() || it->second.empty())
            return out;
        const int last = it->second.rbegin()->first;
        for (int c = 1; c <= last; ++c) {
            auto cell = it->second.find(c);
            out << (cell == it->second.end() ? QString() : cell->second.Text);
        }
        return out;
    }
    const TXlsxCell* Cell(int row, int column) const
    {
        auto r = Cells.find(row);
        if (r == Cells.end())
            return nullptr;
        auto c = r->second.find(column);
        return c == r->second.end() ? nullptr : &c->second;
    }
};

namespace detail {

inline bool ReadZipEntry(zip_t* z, const char* name, QByteArray& out)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return false;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f)
        return false;
    out.resize(qsizetype(st.size));
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size);
}

// "AB12" -> (12, 28)
inline void SplitRef(const QString& ref, int& row, int& column)
{
    column = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    row = ref.mid(i).toInt();
}

// A string as the sheet means it: "_xHHHH_" stands for the character HHHH
// (how control characters are written).
inline QString DecodeEscapes(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of the <t> elements inside the current element (<is> or <si>).
inline QString ReadStringItem(QXmlStreamReader& x)
{
    QString text;
    const QString end = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"t")
            text += DecodeEscapes(x.readElementText());
        else if (x.isEndElement() && x.name() == end)
            break;
    }
    return text;
}

} // namespace detail

inline TXlsxSheet ReadXlsxSheet(const QString& path)
{
    TXlsxSheet sheet;
    int err = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z) {
        sheet.Error = QStringLiteral("not a zip: %1").arg(err);
        return sheet;
    }
    QByteArray xml, shared;
    const bool haveSheet = detail::ReadZipEntry(z, "xl/worksheets/sheet1.xml", xml);
    const bool haveShared = detail::ReadZipEntry(z, "xl/sharedStrings.xml", shared);
    QByteArray styles;
    const bool haveStyles = detail::ReadZipEntry(z, "xl/styles.xml", styles);
    zip_close(z);
    if (!haveSheet) {
        sheet.Error = QStringLiteral("no xl/worksheets/sheet1.xml");
        return sheet;
    }
    QStringList strings;
    if (haveShared) {
        QXmlStreamReader x(shared);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si")
                strings << detail::ReadStringItem(x);
        }
    }
    // Style index -> number format code, through the cell formats and numFmts.
    QStringList styleFormats;
    if (haveStyles) {
        std::map<int, QString> codes;
        QXmlStreamReader x(styles);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                codes[x.attributes().value(QStringLiteral("numFmtId")).toInt()] =
                    x.attributes().value(QStringLiteral("formatCode")).toString();
            else if (x.isStartElement() && x.name() == u"cellXfs")
                inCellXfs = true;
            else if (x.isEndElement() && x.name() == u"cellXfs")
                inCellXfs = false;
            else if (inCellXfs && x.isStartElement() && x.name() == u"xf") {
                const int id = x.attributes().value(QStringLiteral("numFmtId")).toInt();
                // The built-in formats a writer leaves out of numFmts.
                static const std::map<int, QString> builtIn = {
                    {0, QString()}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
                styleFormats << (codes.count(id) ? codes[id]
                                 : builtIn.count(id) ? builtIn.at(id) : QString::number(id));
            }
        }
    }
    QXmlStreamReader x(xml);
    int row = 0, column = 0;
    TXlsxCell cell;
    bool inCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"c") {
            detail::SplitRef(x.attributes().value(QStringLiteral("r")).toString(), row, column);
            cell = TXlsxCell{x.attributes().value(QStringLiteral("t")).toString(), QString(),
                             styleFormats.value(x.attributes().value(QStringLiteral("s")).toInt())};
            inCell = true;
        } else if (inCell && x.isStartElement() && x.name() == u"is") {
            cell.Text = detail::ReadStringItem(x);
        } else if (inCell && x.isStartElement() && x.name() == u"v") {
            const QString v = x.readElementText();
            cell.Text = cell.Type == u"s" ? strings.value(v.toInt()) : v;
        } else if (inCell && x.isEndElement() && x.name() == u"c") {
            sheet.Cells[row][column] = cell;
            inCell = false;
        }
    }
    if (x.hasError()) {
        sheet.Error = x.errorString();
        return sheet;
    }
    sheet.Ok = true;
    return sheet;
}

} // namespace orbela::test
