#pragma once
// The automatic report builder: lays out a template for a dataset — a page
// header, a column header with its underline, the detail, group bands, a summary
// and a page footer — fitting the columns into the page width by shrinking the
// font, turning the page or wrapping, and saves it as a ".qr2" template.
//
// It fills the engine's model directly and measures through the engine's
// installed text measurer. Its bare numbers (the 10 between columns, "+1",
// "+2", "+4", the footer's 15) are designer units: one pixel at 96 dpi
// (report::RpPixels). Widths given in millimetres stay millimetres: the maximum
// widths and a field's display width in "X" characters.
//
// Names of the bands and elements are those the user meets in the designer and
// the after-load hooks look for: ZahlaviStrany (CisloStrany, DatumCas,
// NazevSestavy, NastavenaFirma, PodminkaVyberu), ZahlaviSloupcu ("Txt" + field)
// with ZahlaviSloupcuPodtrzeni, Detail (the field), ZahlaviSkupinyS<n> ("Txt" +
// field + "S<n>", field + "S<n>"), PataSkupinyS<n> ("Celkem"/"TxtCelkem" + field
// + "S<n>", PocetZaznamuS<n>, ZnackaS<n>), CelkoveSoucty ("Celkem"/"TxtCelkem" +
// field, PocetZaznamu, ZnackaS) and PataStrany. Every name goes through
// MakeUniqueName.

#include "platform/report/RpDataset.h"
#include "platform/report/RpModel.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orbela::reports {

class TDefinitionFile;

// A fault of the caller (an empty file name, a column without a field, a font
// size below 1): an exception with its text, never an abort.
class EAutoReportError : public std::logic_error {
public:
    explicit EAutoReportError(const QString& text)
        : std::logic_error(text.toStdString()), text_(text) {}
    const QString& Text() const { return text_; }
private:
    QString text_;
};

struct TAutoReportOptions {
    bool LayoutOnly = false;        // no dataset bound, no summary, no groups
    QString Columns;                // field names separated by ";"; empty: every field
    QString SumColumns;
    QString GroupColumns;           // outermost first
    QString Title;
    QString Condition;              // the record selection shown in the page header
    int DateFormat = 1;             // 0 no date, 1 date, other date and time
    int Orientation = 0;            // 0 automatic, 1 portrait, 2 landscape
    bool FirstGroupNewPage = false;
    bool OnlyTotals = false;        // the detail is disabled
    bool WrapColumns = false;       // columns that do not fit continue on a new line
    std::optional<report::TRpFont> Font;   // none: Arial 8
    int MinFontSize = 5;
    QMarginsF Margins{10, 10, 10, 10};     // left, top, right, bottom in mm
    QStringList MaxWidths;          // "Field=mm": a column is at most this wide
    QStringList WidthFactors;       // "Field=factor": a column's width is multiplied
    bool DetailWordWrap = false;
    bool PageHeader = true;
    bool PageNumber = true;         // page number and date enabled
    bool ColumnHeader = true;
    bool GroupHeader = false;
    bool LevelMarks = false;        // group totals show the level as asterisks
    bool RecordCount = true;
    bool GroupLine = false;
    bool TotalLine = true;
    // Totals apart: every total band sums its columns once for each value (or
    // combination of values) of these fields, on rows of their own, instead of
    // adding amounts of opposite direction or different currencies. A group
    // footer splits only by the fields its groups do not already fix.
    QString SplitColumns;           // field names separated by ";"
    QStringList SplitCaptions;      // "value=caption": a row's caption ("P=Příjmy"); others show the value
    // The caption of a row that subtracts the total of the first field's second
    // listed value from that of its first ("Rozdíl", "Zůstatek"); empty: none.
    QString SplitBalance;
    // The combinations of the split fields' values the data holds, one value a
    // field (ReadSplitValues). Empty: the first field's listed values alone.
    std::vector<QStringList> SplitValues;
    // Totals apart by currency: the field that holds the currency of each row's
    // amounts. Where the rows hold more than one currency, every total band
    // sums each currency apart (its balance too), captioned by the currency,
    // and the field shows where Columns lists it; a group footer whose group
    // field gives all its rows one currency (a series) needs no split. Where
    // the rows hold one currency, the report is as without the field.
    QString CurrencyColumn;
    // The currencies the rows hold, in the order met (ReadSplitValues).
    QStringList Currencies;
    // The group fields each of whose values has rows of one currency only
    // (ReadSplitValues).
    QStringList CurrencyFixedBy;
};

// One column of the column, sum or group list.
struct TARColumnInfo {
    QString Field;
    int FieldIndex = -1;
    int MaxWidth = -1;              // mm; -1 none
    double Factor = 1;
    report::TRpLength Top = 0, Left = 0, Width = 0;   // in the column header
    bool Placed = false;
};

// A grid column as the transcript passes it: the field and the grid width
// divided by the field's default width.
struct TGridColumn {
    QString FieldName;
    double WidthFactor = 1;
};

// The options a definition's [Vzhled] and [MaxSirkaMM] give (title, condition and
// margins are the caller's).
TAutoReportOptions AutoReportOptionsOf(const TDefinitionFile& definition);
// The options of a grid transcript.
TAutoReportOptions GridReportOptions(const report::IRpDataset& dataset, const std::vector<TGridColumn>& columns,
                                     const QString& title, const QString& condition);

// Fills options.SplitValues, Currencies and CurrencyFixedBy from the dataset's
// rows (it comes back to the row it stood on): the first split field's listed
// values first, in their order.
void ReadSplitValues(report::IRpDataset& dataset, TAutoReportOptions& options);

// The condition an expression tests a row's field for a value by
// ("Denik.Mena='EUR'"): the one form every total apart sums under.
QString RowValueCondition(const QString& dataset, const QString& field, const QString& value);

// One work dataset of a template as its currencies split it.
struct TTemplateCurrencies {
    QString DataSet;
    QString CurrencyField;      // the field that holds the currency of each row's amounts
    QStringList AmountFields;   // the fields of amounts in that currency
    QStringList Currencies;     // the currencies its rows hold, in the order met
    QStringList FixedBy;        // the fields each of whose values has rows of one currency only
};

// A template's lists and totals apart by currency, where the rows of its
// datasets hold more than one currency between them; one currency: the
// template stays as it is. For each dataset with rows:
//  - the summary and every group footer that sum its amounts (but a footer of
//    a group whose key gives all its rows one currency, as a series) repeat
//    their lines once for each currency of its rows, one block below the
//    other, each sum reading only the rows of that currency; the captions of
//    a block are followed by its currency, a block with no caption on its
//    first line is captioned "Celkem" and the currency; a record count (any
//    aggregate of no amount) repeats as well, counting only the rows of its
//    block's currency; the lines stay once, in the first block;
//  - each list of its rows (a detail or sub-detail band not grouped by such a
//    key) shows each row's currency in a column "Měna" just left of its first
//    amount, headed where the list's heading heads that amount; what reaches
//    into the column ends before it.
void SplitTemplateByCurrency(report::TRpReport& report, const std::vector<TTemplateCurrencies>& datasets);

// The built template, not saved. An empty model (page and font only) when the
// font is below the minimum size. Throws EAutoReportError.
std::unique_ptr<report::TRpReport> LayoutAutoReport(const report::IRpDataset& dataset,
                                                    const TAutoReportOptions& options);
// Builds the template and writes it as a scratch file of this process (run at
// once and removed, so never flushed to disk); returns fileName. Throws
// EAutoReportError, and report::ERpError when the file cannot be written.
QString BuildAutoReport(const QString& fileName, const report::IRpDataset& dataset,
                        const TAutoReportOptions& options);
QString BuildGridReport(const QString& fileName, const report::IRpDataset& dataset,
                        const std::vector<TGridColumn>& columns, const QString& title, const QString& condition,
                        const QMarginsF& margins = QMarginsF(10, 10, 10, 10));

// Fills an empty report as the designer's new report.
void BuildNewReportTemplate(report::TRpReport& report);

} // namespace orbela::reports
