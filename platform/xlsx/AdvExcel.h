#pragma once
// TAdvExcel: the spreadsheet client the grid export writes through. It keeps
// the old client's cell protocol (an active cell, rows and columns from 1, a
// text written into the active cell which then moves one step) and writes a
// new .xlsx workbook with libxlsxwriter instead of talking to a running
// spreadsheet program. The book has one sheet; Save writes it to a file, which
// the caller then hands to the desktop's default program.
//
// Every value is written as a string cell (UTF-8): "=1+1" or "@x" stay text,
// and a double quote, a control character or a literal "_x0041_" arrive
// unchanged. The book is written in constant-memory
// mode, so a large table streams through a temporary file in the folder given
// to NewBook: rows must be written top-down (a cell written above the row in
// progress is an error). A text longer than the sheet's cell limit (32,767
// characters) is cut to it.
//
// Errors (a failed write, a cell outside the sheet, a file that cannot be
// saved) raise EXlsxError with a Czech message.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace orbela::xlsx {

class EXlsxError : public std::runtime_error {
public:
    explicit EXlsxError(const QString& message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// Where the active cell moves after each written text.
enum class TMoveActiveCell { None, Up, Down, Left, Right };

class TAdvExcel {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767;

    TAdvExcel();
    // A book never saved is dropped with its temporary files.
    ~TAdvExcel();
    TAdvExcel(const TAdvExcel&) = delete;
    TAdvExcel& operator=(const TAdvExcel&) = delete;

    TMoveActiveCell MoveActiveCell = TMoveActiveCell::Down;
    // The sheet's last row (kMaxRows; tests may lower it).
    int MaxRows = kMaxRows;

    // Starts a new book with one empty sheet; its data is kept in tempDir
    // (created when missing). The active cell is A1. A book already open is
    // dropped first.
    void NewBook(const QString& tempDir);
    bool HasBook() const { return book_ != nullptr; }
    // Makes (row, column) the active cell; nothing when either is 0.
    void GotoCell(int row, int column);
    // Moves the active cell by rows and columns (negative: up, left).
    void MoveCursor(int rows, int columns);
    // Writes text into the active cell (an empty text leaves the cell empty),
    // then moves the active cell one step in the MoveActiveCell direction.
    void WriteText(const QString& text);
    // Writes a number cell with a number format ("#,##0.00"; empty: the general
    // format) into the active cell, then steps like WriteText.
    void WriteNumber(double value, const QString& numberFormat = QString());
    // Writes a day, a moment or a time of day as a spreadsheet keeps them: a
    // number cell (the days since 30 December 1899, the time as its day's
    // fraction) with a date format made from displayFormat, a display format in
    // Qt's letters ("dd.MM.yyyy", "d.M.yyyy H:mm"); without one the day comes
    // first ("d.m.yyyy", "d.m.yyyy h:mm:ss", "h:mm:ss"). An invalid value leaves
    // the cell empty. Each steps like WriteText.
    void WriteDate(const QDate& day, const QString& displayFormat = QString());
    void WriteDateTime(const QDateTime& moment, const QString& displayFormat = QString());
    void WriteTime(const QTime& time, const QString& displayFormat = QString());
    // Writes text at (row, column) and leaves the active cell where it is; with a
    // row or column not above 0 it writes into the active cell like WriteText.
    void PutTextAt(int row, int column, const QString& text);
    // Writes the book to path (replacing a file there) and closes it. The book
    // is closed also when the save fails.
    void Save(const QString& path);

    int Row() const { return row_; }
    int Column() const { return column_; }

    // text cut to kMaxTextLength UTF-16 units, never inside a surrogate pair.
    static QString CutToCellLimit(const QString& text);

private:
    void Drop();
    void Step();
    void CheckCell(int row, int column) const;
    void PutString(int row, int column, const QString& text);

    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QString bookFile_; // the temporary file the book is written to
    QHash<QString, lxw_format*> formats_;
    int row_ = 1;
    int column_ = 1;
};

} // namespace orbela::xlsx
