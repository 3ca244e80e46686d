#include "platform/xlsx/AdvExcel.h"
#include "platform/error/ErrorText.h"
#include "platform/file/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <cerrno>

namespace orbela::xlsx {

EXlsxError::EXlsxError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// errno is read at the call: the writer's file errors leave their cause there.
[[noreturn]] void Fail(const QString& what, lxw_error failure, int err = errno)
{
    throw EXlsxError(QStringLiteral("%1: %2").arg(what, error::XlsxFault(failure, what, err)));
}

// A date display format in Qt's letters as a spreadsheet's: the month is "m"
// there, as the minutes after an hour are.
QString SpreadsheetDateFormat(const QString& displayFormat, const char* dayFirst)
{
    if (displayFormat.isEmpty())
        return QString::fromLatin1(dayFirst);
    QString f = displayFormat;
    return f.replace(QLatin1Char('M'), QLatin1Char('m'));
}

// The number a spreadsheet keeps a moment as: whole days since 30 December 1899
// and the time of day as their fraction, away from zero before that day.
double DayNumber(const QDate& day, const QTime& time)
{
    const double days = double(QDate(1899, 12, 30).daysTo(day));
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

TAdvExcel::TAdvExcel() = default;

TAdvExcel::~TAdvExcel()
{
    Drop();
}

void TAdvExcel::Drop()
{
    if (book_) {
        // libxlsxwriter cannot discard a book: it is written and removed.
        workbook_close(book_);
        book_ = nullptr;
        sheet_ = nullptr;
    }
    formats_.clear();
    if (!bookFile_.isEmpty()) {
        QFile::remove(bookFile_);
        bookFile_.clear();
    }
}

void TAdvExcel::NewBook(const QString& tempDir)
{
    Drop();
    if (!QDir().mkpath(tempDir))
        throw EXlsxError(QStringLiteral("Nelze vytvořit dočasnou složku %1").arg(QDir::toNativeSeparators(tempDir)));
    // A unique name for the book itself; libxlsxwriter writes it at the end.
    QTemporaryFile name(QDir(tempDir).filePath(QStringLiteral("sesit-XXXXXX.xlsx")));
    name.setAutoRemove(false);
    if (!name.open())
        throw EXlsxError(QStringLiteral("Nelze vytvořit dočasný soubor ve složce %1")
                             .arg(QDir::toNativeSeparators(tempDir)));
    bookFile_ = name.fileName();
    name.close();

    QByteArray dir = QFile::encodeName(tempDir);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = dir.data();
    // A sheet of a million rows of wide records passes the plain zip limit.
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(QFile::encodeName(bookFile_).constData(), &options);
    if (!book_) {
        Drop();
        throw EXlsxError(QStringLiteral("Nelze založit nový sešit"));
    }
    sheet_ = workbook_add_worksheet(book_, nullptr);
    if (!sheet_) {
        Drop();
        throw EXlsxError(QStringLiteral("Nelze založit list sešitu"));
    }
    row_ = 1;
    column_ = 1;
}

void TAdvExcel::GotoCell(int row, int column)
{
    if (row == 0 || column == 0)
        return;
    row_ = row;
    column_ = column;
}

void TAdvExcel::MoveCursor(int rows, int columns)
{
    row_ += rows;
    column_ += columns;
}

QString TAdvExcel::CutToCellLimit(const QString& text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    int n = kMaxTextLength;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

void TAdvExcel::CheckCell(int row, int column) const
{
    if (!sheet_)
        throw EXlsxError(QStringLiteral("Sešit není založen"));
    if (row < 1 || row > MaxRows || column < 1 || column > kMaxColumns)
        throw EXlsxError(QStringLiteral("Buňka R%1C%2 leží mimo list").arg(row).arg(column));
}

void TAdvExcel::PutString(int row, int column, const QString& text)
{
    CheckCell(row, column);
    if (text.isEmpty())
        return;
    // A sheet reads "_xHHHH_" as the character HHHH (libxlsxwriter writes
    // control characters so); a text holding such a sequence keeps it by
    // the escaped underscore "_x005F_".
    static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString value = CutToCellLimit(text);
    if (value.contains(QLatin1String("_x")))
        value.replace(escapeLike, QStringLiteral("_x005F_\\1"));
    const QByteArray utf8 = value.toUtf8();
    const lxw_error error = worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                                   utf8.constData(), nullptr);
    if (error != LXW_NO_ERROR)
        Fail(QStringLiteral("Buňku R%1C%2 nelze zapsat").arg(row).arg(column), error);
}

void TAdvExcel::WriteText(const QString& text)
{
    PutString(row_, column_, text);
    Step();
}

void TAdvExcel::PutTextAt(int row, int column, const QString& text)
{
    if (row <= 0 || column <= 0)
        WriteText(text);
    else
        PutString(row, column, text);
}

void TAdvExcel::WriteNumber(double value, const QString& numberFormat)
{
    CheckCell(row_, column_);
    lxw_format* format = nullptr;
    if (!numberFormat.isEmpty()) {
        format = formats_.value(numberFormat);
        if (!format) {
            format = workbook_add_format(book_);
            if (!format)
                throw EXlsxError(QStringLiteral("Formát čísla %1 nelze založit").arg(numberFormat));
            format_set_num_format(format, numberFormat.toUtf8().constData());
            formats_.insert(numberFormat, format);
        }
    }
    const lxw_error error = worksheet_write_number(sheet_, lxw_row_t(row_ - 1), lxw_col_t(column_ - 1), value, format);
    if (error != LXW_NO_ERROR)
        Fail(QStringLiteral("Buňku R%1C%2 nelze zapsat").arg(row_).arg(column_), error);
    Step();
}

void TAdvExcel::WriteDate(const QDate& day, const QString& displayFormat)
{
    if (!day.isValid())
        WriteText(QString());
    else
        WriteNumber(DayNumber(day, QTime()), SpreadsheetDateFormat(displayFormat, "d.m.yyyy"));
}

void TAdvExcel::WriteDateTime(const QDateTime& moment, const QString& displayFormat)
{
    if (!moment.isValid())
        WriteText(QString());
    else
        WriteNumber(DayNumber(moment.date(), moment.time()), SpreadsheetDateFormat(displayFormat, "d.m.yyyy h:mm:ss"));
}

void TAdvExcel::WriteTime(const QTime& time, const QString& displayFormat)
{
    if (!time.isValid())
        WriteText(QString());
    else
        WriteNumber(DayNumber(QDate(1899, 12, 30), time), SpreadsheetDateFormat(displayFormat, "h:mm:ss"));
}

void TAdvExcel::Step()
{
    switch (MoveActiveCell) {
    case TMoveActiveCell::None: break;
    case TMoveActiveCell::Up: --row_; break;
    case TMoveActiveCell::Down: ++row_; break;
    case TMoveActiveCell::Left: --column_; break;
    case TMoveActiveCell::Right: ++column_; break;
    }
}

void TAdvExcel::Save(const QString& path)
{
    if (!book_)
        throw EXlsxError(QStringLiteral("Sešit není založen"));
    const lxw_error error = workbook_close(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    formats_.clear();
    if (error != LXW_NO_ERROR) {
        Drop();
        Fail(QStringLiteral("Sešit nelze zapsat"), error);
    }
    // Into place as every replacing file is written: the old file stays until
    // the complete book replaces it, with the mode of an ordinary new file or
    // the one the old file had (not the private mode of the book's own
    // temporary file).
    QString reason;
    const bool saved = file::CopyFileReplacing(bookFile_, path, &reason);
    Drop();
    if (!saved)
        throw EXlsxError(QStringLiteral("Sešit nelze uložit do souboru %1: %2")
                             .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace orbela::xlsx
