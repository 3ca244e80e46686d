#pragma once
// The statement files a bank delivers (".GPC", the ABO layout): fixed byte
// positions in code page 1250, one header line "074", an item line "075" for
// every payment, optionally followed by a line "076" with its debit date.
//
// The file comes from outside: it is read whole and checked before anything is
// written, and every line that cannot be read refuses the whole file with the
// line's number and the reason.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orbela::agendas {

struct TAboItem {
    int Line = 0;              // the line of the file, from 1
    QString BaUcet;            // counter-account, leading zeros removed
    qint64 Castka = 0;         // amount in hundredths
    QString SmerPlatby;        // "P" income, "V" expense, else the file's code
    QString VarSym;            // leading zeros removed
    QString KodBanky;          // counter-bank code
    QString KonSym;            // constant symbol
    QString SpecSym;           // leading zeros removed
    QString Nazev;             // name of the counter-party, trailing blanks removed
    QString MenaCizi;          // "Kč" for the koruna, else the three-digit currency code
    QDate DatumSpl;            // due date; null when the file has none
    QDate DatumOdepsani;       // debit date of a following "076"; null when none
};

struct TAboStatement {
    QString Ucet;              // the account, sixteen digits as the file has it
    QString Cislo;             // the statement number, three characters
    QDate Datum;               // the statement's date (never null)
    std::vector<TAboItem> Items;
};

struct TAboReadResult {
    std::optional<TAboStatement> Statement; // set when the file was read
    QString Error;                          // why not, in Czech
};

// The largest file read and the longest line.
inline constexpr qint64 kAboMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr int kAboMaxLineBytes = 1000;

// Reads the bytes of a statement file. fileName only names the file in the
// texts.
TAboReadResult ReadAboStatement(const QByteArray& bytes, const QString& fileName);

// Reads the statement file at path: a regular file of at most
// kAboMaxFileBytes, else refused.
TAboReadResult ReadAboStatementFile(const QString& path);

// The account without its leading zeros ("0000000000019123" → "19123").
QString AboAccountText(const QString& account16);

// Whether the file's sixteen-digit account is the stored bank account: the
// account with every "-" removed and padded with zeros to sixteen characters,
// or the account in the payment files' form (prefix of six digits, number of
// ten), which is what banks write.
bool AboAccountMatches(const QString& account16, const QString& baUcet);

} // namespace orbela::agendas
