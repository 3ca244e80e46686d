#pragma once
// Text tables: a ".TXT" data file with its ".SCH" schema file in the same
// folder, in code page 1250, as the export and import of the agenda windows
// write and read them.
//
// Schema file: an ini file with one section named after the data file's base
// name (as spelled), holding
//   Filetype=VARYING, Delimiter=", Separator=,   (varying format only)
//   CharSet=anczechw
//   FieldN=Name,Type,Width,Decimals,Offset        (N from 1; Offset from 0)
// with the types CHAR, NUMBER, LONGINT, SHORT, BOOL, DATE, TIME, TIMESTAMP.
// Data file: one record per line (CR LF). Varying: fields separated by the
// separator, text fields enclosed in the delimiter (a delimiter inside a value
// doubled). Fixed: every field at its offset, padded to its width.
// Values: numbers with '.', dates d.m.yyyy, times h:mm:ss[.zzz], timestamps
// "d.m.yyyy h:mm:ss[.zzz]", Booleans T/F, missing values empty.
//
// Values go in and come out in the data layer's stored forms: texts as
// QString, dates 'YYYY-MM-DD', times 'HH:MM:SS.zzz', timestamps
// 'YYYY-MM-DD HH:MM:SS.zzz' (QDate/QTime/QDateTime are accepted on writing),
// numbers double or qlonglong, Booleans 0/1, missing values null.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>
#include <vector>

namespace orbela::db::text {

class ETextTableError : public std::runtime_error {
public:
    explicit ETextTableError(const QString& message, const QString& unconvertible = {})
        : std::runtime_error(message.toStdString()), message_(message), unconvertible_(unconvertible) {}
    const QString& Message() const { return message_; }
    // The characters code page 1250 cannot hold, each once (writing only).
    const QString& Unconvertible() const { return unconvertible_; }
private:
    QString message_;
    QString unconvertible_;
};

struct TTextField {
    QString Name;
    TFieldType Type = TFieldType::ftString; // not ftMemo/ftUnknown: memos are no text-table fields
    int Width = 0;                           // characters; 0 takes a default for the type
    int Decimals = 0;
};

struct TTextSchema {
    QString CharSet = QStringLiteral("anczechw");
    bool Varying = true;
    QChar Delimiter = QLatin1Char('"');
    QChar Separator = QLatin1Char(',');
    std::vector<TTextField> Fields;
};

struct TTextTable {
    TTextSchema Schema;
    std::vector<QVariantList> Rows;
};

// "X", "X.TXT", "X.SCH" → "X.TXT" (an existing extension other than .SCH is kept).
QString DataFileName(const QString& fileName);
// The ".SCH" beside the data file.
QString SchemaFileName(const QString& fileName);

// Writes both files (each to a temporary name first, then renamed over the old
// one). Refuses, writing nothing, when a text holds characters outside code
// page 1250 (ETextTableError::Unconvertible lists them) or does not fit a fixed
// width; limit > 0 writes only the first limit rows.
void WriteTextTable(const QString& fileName, const TTextSchema& schema, const std::vector<QVariantList>& rows,
                    int limit = 0);

// Reads a text table through its schema file; throws ETextTableError naming the
// line and field of a bad value. limit > 0 reads only the first limit rows.
TTextTable ReadTextTable(const QString& fileName, int limit = 0);

// The schema type word of a field type ("CHAR", "DATE", …); empty for types
// that cannot be written.
QString TextTypeName(TFieldType type);

} // namespace orbela::db::text
