/*
 * Turns structs filled with defaults into the bytes of a statement, so that a test sets only what
 * should differ from an ordinary file. Bytes() puts the header first, then each item in the order
 * of Items, followed at once by its debit line if it has one. The record lines are joined from
 * fields of fixed width, so a field's place depends on the widths before it. Values are not
 * checked, which lets a test write a wrong account on purpose.
 */
#pragma once
// Writes statement files of the banks' ABO layout for tests: a header "074",
// items "075" with an optional "076" debit line, in code page 1250, CR LF.

#include "platform/text/CodePage.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace orbela::test {

struct TAboWriterItem {
    QString Protiucet = QStringLiteral("1234567899"); // digits, padded to 16
    qint64 Castka = 10000;                           // hundredths
    char Kod = '2';                                  // accounting code
    QString VarSym = QStringLiteral("2026001");
    QString KodBanky = QStringLiteral("0800");
    QString KonSym = QStringLiteral("0308");
    QString SpecSym = QString();
    QString Nazev = QStringLiteral("Odběratel a.s.");
    QString Mena = QStringLiteral("0203");
    QString Splatnost = QStringLiteral("000000");      // DDMMYY
    QString Odepsano = QString();                     // DDMMYY of a "076" line; empty: none
};

struct TAboWriter {
    QString Ucet = QStringLiteral("0000190000000123"); // sixteen digits
    QString Cislo = QStringLiteral("005");
    QString Datum = QStringLiteral("100326");          // DDMMYY
    std::vector<TAboWriterItem> Items;

    static QByteArray Field(const QString& text, int width, char pad = ' ', bool right = false)
    {
        // The cut comes after the conversion, when a character is one byte, so "ě" takes one
        // place. Too long a text loses its end, a number too.
        QByteArray b = text::FromUnicode(text, 1250).left(width);
        const QByteArray fill(width - b.size(), pad);
        return right ? fill + b : b + fill;
    }
    static QByteArray Number(const QString& digits, int width) { return Field(digits, width, '0', true); }

    QByteArray Header() const
    {
        QByteArray l = "074" + Number(Ucet, 16) + Field(QStringLiteral("Ukázková firma"), 20) + "010326"
                       + "00000012345600+00000012445600+000000000500000000000001500000";
        // The part above already fills 105 bytes; the padding would keep Cislo at offset 105 if it
        // got shorter. The digit groups are fixed and do not follow Items.
        l.append(QByteArray(105 - l.size(), ' '));
        return l + Number(Cislo, 3) + Field(Datum, 6);
    }
    QByteArray Item(const TAboWriterItem& i) const
    {
        // The widths add up to 128 bytes, with Kod at offset 60 and Nazev at 97.
        QByteArray l = "075" + Number(Ucet, 16) + Number(i.Protiucet, 16) + Number(QString(), 13)
                       + Number(QString::number(i.Castka), 12) + QByteArray(1, i.Kod) + Number(i.VarSym, 10) + "00"
                       + Number(i.KodBanky, 4) + Number(i.KonSym, 4) + Number(i.SpecSym, 10) + "000000"
                       + Field(i.Nazev, 20) + "0" + Field(i.Mena, 4) + Field(i.Splatnost, 6);
        return l;
    }
    QByteArray Bytes() const
    {
        QByteArray out = Header() + "\r\n";
        for (const auto& i : Items) {
            out += Item(i) + "\r\n";
            if (!i.Odepsano.isEmpty())
                out += "076" + QByteArray(26, ' ') + Field(i.Odepsano, 6) + "\r\n";
        }
        return out;
    }
};

} // namespace orbela::test
