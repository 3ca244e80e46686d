/*
 * Reads a bank's account statement from fixed positions in its lines and refuses the whole file at
 * the first thing that does not fit. ReadAboStatementFile checks and loads the file, then passes
 * the bytes to ReadAboStatement, which splits them with Lines, reads the "074" header and walks
 * through the rest. A "075" line becomes an item, a "076" line may add a date to the item just
 * before it, and other kinds of line are skipped. A refusal carries its line number into the error
 * text, and the statement is handed over only when the last line has passed. The two account
 * functions at the end work on the sixteen-digit account number that the header gives.
 */
#include "agendas/AboStatement.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "lib/utils/DateUtils.h"
#include "platform/text/CodePage.h"

#include <QFile>
#include <QFileInfo>

namespace orbela::agendas {

namespace {

constexpr int kCodePage = 1250;

// A reason the file is refused, naming its line.
struct TRefusal {
    int line;
    QString reason;
};

// Bytes that code page 1250 leaves without a character.
bool UndefinedIn1250(unsigned char b)
{
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

// The bytes of positions from..to (counted from 1) of a line long enough.
QByteArray Cut(const QByteArray& line, int from, int to)
{
    // Positions 4 to 19 become mid(3, 16). On a shorter line mid returns fewer bytes without
    // complaint, so callers compare the line's length with the last position they need first.
    return line.mid(from - 1, to - from + 1);
}

QString Text(const QByteArray& bytes)
{
    QString s = text::ToUnicode(bytes, kCodePage);
    // Only the blanks that pad the end of the field go; blanks in front stay part of the text.
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

bool Digits(const QByteArray& bytes)
{
    // An empty field is not a number; without this test the loop would let it pass.
    if (bytes.isEmpty())
        return false;
    for (const char c : bytes)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A symbol field: digits, or blanks only (the field is empty).
bool SymbolDigits(const QByteArray& bytes)
{
    // A field partly filled with blanks, such as "123   ", fits neither case and is refused.
    return Digits(bytes) || bytes.trimmed().isEmpty();
}

QString WithoutLeadingZeros(const QByteArray& bytes)
{
    QString s = QString::fromLatin1(bytes.trimmed());
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u'0')
        ++i;
    // A field of zeros only, like a blank one, becomes an empty text: "0000000123" gives "123" and
    // "0000000000" gives "".
    return s.mid(i);
}

// DDMMYY with the program's century window; "000000" gives a null date.
std::optional<QDate> Date(const QByteArray& bytes)
{
    // This must come before the calendar check, which would refuse day 0 of month 0. Callers thus
    // tell three results apart: a date, a null date for "not given", and nullopt for a bad one.
    if (bytes == "000000")
        return QDate();
    if (!Digits(bytes) || bytes.size() != 6)
        return std::nullopt;
    const int d = bytes.left(2).toInt();
    const int m = bytes.mid(2, 2).toInt();
    const int y = lib::ExpandTwoDigitYear(bytes.mid(4, 2).toInt());
    const QDate date(y, m, d);
    // Six digits may still name no day, as "310224" does for 31 February.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The direction of an item's accounting code; empty for a code the format
// does not have (such an item would count as neither credit nor debit).
QString SmerPlatby(char code)
{
    switch (code) {
    case '2':
    case '4':
        return QStringLiteral("P");
    case '1':
    case '5':
        return QStringLiteral("V");
    default:
        return {};
    }
}

// Splits the bytes into lines (CR LF, LF or CR), one final 0x1A ignored;
// refuses control and undefined bytes. Empty when refused (refusal set).
std::vector<QByteArray> Lines(QByteArray bytes, std::optional<TRefusal>& refusal, bool& tooLong)
{
    std::vector<QByteArray> lines;
    // Just one end mark is taken off; a 0x1A elsewhere is refused below as a control character.
    if (bytes.endsWith('\x1A'))
        bytes.chop(1);
    QByteArray current;
    int lineNo = 1;
    const auto finish = [&] {
        lines.push_back(current);
        current.clear();
        ++lineNo;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b == '\r') {
            // The LF of a CR LF pair is skipped here, otherwise each such line would be followed
            // by an empty one and the line numbers in the messages would be wrong.
            if (i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            finish();
            continue;
        }
        if (b == '\n') {
            finish();
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            refusal = TRefusal{lineNo, QStringLiteral("řídicí znak 0x%1")
                                           .arg(QString::number(b, 16).toUpper().rightJustified(2, u'0'))};
            return {};
        }
        if (UndefinedIn1250(b)) {
            refusal = TRefusal{lineNo, QStringLiteral("nepovolený znak")};
            return {};
        }
        current.append(char(b));
        // A line of exactly the limit passes and the next byte stops the reading, so a file
        // without line ends is given up early.
        if (current.size() > kAboMaxLineBytes) {
            tooLong = true;
            return {};
        }
    }
    // A last line without a line end still counts, while a line end at the very end of the file
    // adds no empty line.
    if (!current.isEmpty())
        lines.push_back(current);
    return lines;
}

QString RefusalText(const TRefusal& r)
{
    return QStringLiteral("Soubor není platný výpis z účtu: řádek %1, %2.").arg(r.line).arg(r.reason);
}

QString TooBigText(const QString& fileName)
{
    return QStringLiteral("Soubor %1 je příliš velký nebo nemá strukturu výpisu z účtu.").arg(fileName);
}

std::optional<TRefusal> ReadHeader(const QByteArray& line, TAboStatement& st)
{
    // 114 is the last position read from the header, so the cuts below are complete.
    if (line.size() < 114)
        return TRefusal{1, QStringLiteral("krátký řádek")};
    const QByteArray account = Cut(line, 4, 19);
    if (!Digits(account))
        return TRefusal{1, QStringLiteral("číslo účtu není číslo")};
    const QByteArray number = Cut(line, 106, 108);
    if (!Digits(number))
        return TRefusal{1, QStringLiteral("číslo výpisu není číslo")};
    const QByteArray date = Cut(line, 109, 114);
    const std::optional<QDate> datum = Date(date);
    // Unlike the dates of the items, the statement's own date must be given, so "000000" is
    // refused too.
    if (!datum || datum->isNull())
        return TRefusal{1, QStringLiteral("chybné datum %1").arg(QString::fromLatin1(date))};
    st.Ucet = QString::fromLatin1(account);
    st.Cislo = QString::fromLatin1(number);
    st.Datum = *datum;
    return std::nullopt;
}

std::optional<TRefusal> ReadItem(const QByteArray& line, int lineNo, TAboItem& item)
{
    // 128 is the end of the due date, the last field read from an item.
    if (line.size() < 128)
        return TRefusal{lineNo, QStringLiteral("krátký řádek")};
    const QByteArray counter = Cut(line, 20, 35);
    if (!SymbolDigits(counter))
        return TRefusal{lineNo, QStringLiteral("protiúčet není číslo")};
    const QByteArray amount = Cut(line, 49, 60);
    if (!Digits(amount))
        return TRefusal{lineNo, QStringLiteral("částka není číslo")};
    const QByteArray vs = Cut(line, 62, 71);
    const QByteArray bank = Cut(line, 74, 77);
    const QByteArray ks = Cut(line, 78, 81);
    const QByteArray ss = Cut(line, 82, 91);
    for (const auto& [field, name] : {std::pair{vs, "variabilní symbol"}, std::pair{bank, "kód banky"},
                                      std::pair{ks, "konstantní symbol"}, std::pair{ss, "specifický symbol"}})
        if (!SymbolDigits(field))
            return TRefusal{lineNo, QStringLiteral("%1 není číslo").arg(QString::fromUtf8(name))};
    const QByteArray currency = Cut(line, 119, 122);
    // "0203" is stored as "Kč"; any other code must be a zero and three digits and keeps the
    // three, so "0978" gives "978". The item is already being filled here although later checks
    // may refuse it, which does no harm as the caller then drops it.
    if (currency == "0203")
        item.MenaCizi = QStringLiteral("Kč");
    else if (currency.size() == 4 && currency.at(0) == '0' && Digits(currency))
        item.MenaCizi = QString::fromLatin1(currency.mid(1));
    else
        return TRefusal{lineNo, QStringLiteral("neznámý kód měny %1").arg(text::ToUnicode(currency, kCodePage))};
    const QByteArray due = Cut(line, 123, 128);
    const std::optional<QDate> datumSpl = Date(due);
    if (!datumSpl)
        return TRefusal{lineNo, QStringLiteral("chybné datum %1").arg(text::ToUnicode(due, kCodePage))};
    item.SmerPlatby = SmerPlatby(line.at(60));
    if (item.SmerPlatby.isEmpty())
        return TRefusal{lineNo, QStringLiteral("neznámý kód účtování %1")
                                    .arg(text::ToUnicode(QByteArray(1, line.at(60)), kCodePage))};
    item.Line = lineNo;
    item.BaUcet = WithoutLeadingZeros(counter);
    // Twelve digits fit a 64-bit integer with room to spare, so the conversion cannot overflow:
    // "000000012345" gives 12345.
    item.Castka = amount.toLongLong();
    item.VarSym = WithoutLeadingZeros(vs);
    // The bank code and KonSym keep their leading zeros, so "0100" stays "0100"; blanks become an
    // empty text.
    item.KodBanky = QString::fromLatin1(bank.trimmed());
    item.KonSym = QString::fromLatin1(ks.trimmed());
    item.SpecSym = WithoutLeadingZeros(ss);
    item.Nazev = Text(Cut(line, 98, 117));
    item.DatumSpl = *datumSpl;
    return std::nullopt;
}

} // namespace

TAboReadResult ReadAboStatement(const QByteArray& bytes, const QString& fileName)
{
    TAboReadResult result;
    // Checked here as well as in ReadAboStatementFile, since this function can be called with
    // bytes from elsewhere.
    if (bytes.size() > kAboMaxFileBytes) {
        result.Error = TooBigText(fileName);
        return result;
    }
    std::optional<TRefusal> refusal;
    bool tooLong = false;
    std::vector<QByteArray> lines = Lines(bytes, refusal, tooLong);
    // Lines returns an empty list for an overlong line and for a refused byte as well, so both
    // must be asked about before an empty list can mean an empty file.
    if (tooLong) {
        result.Error = TooBigText(fileName);
        return result;
    }
    if (refusal) {
        result.Error = RefusalText(*refusal);
        return result;
    }
    // A file holding a single line end gives one empty line and counts as empty too.
    if (lines.empty() || (lines.size() == 1 && lines.front().isEmpty())) {
        result.Error = QStringLiteral("Soubor neobsahuje výpis z účtu");
        return result;
    }
    if (!lines.front().startsWith("074")) {
        result.Error = QStringLiteral("Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o výpis z "
                                      "účtu přijatý z banky");
        return result;
    }
    TAboStatement st;
    if (const auto r = ReadHeader(lines.front(), st)) {
        result.Error = RefusalText(*r);
        return result;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // The index counts from 0 and the messages from 1. Blank and skipped lines are counted as
        // well, so the number matches the line seen in an editor.
        const int lineNo = int(i) + 1;
        // One result holds one statement, so a second header refuses the file instead of mixing
        // the items of two.
        if (line.startsWith("074")) {
            result.Error = RefusalText({lineNo, QStringLiteral("druhá hlavička výpisu")});
            return result;
        }
        if (line.startsWith("076")) {
            // Read with the item before it; alone it is one of the other lines.
            if (line.size() < 35) {
                result.Error = RefusalText({lineNo, QStringLiteral("krátký řádek")});
                return result;
            }
            const QByteArray debit = Cut(line, 30, 35);
            const std::optional<QDate> date = Date(debit);
            if (!date) {
                result.Error =
                    RefusalText({lineNo, QStringLiteral("chybné datum %1").arg(text::ToUnicode(debit, kCodePage))});
                return result;
            }
            if (lines[i - 1].startsWith("075") && !st.Items.empty() && st.Items.back().Line == lineNo - 1)
                st.Items.back().DatumOdepsani = *date;
            continue;
        }
        if (!line.startsWith("075"))
            continue;
        TAboItem item;
        if (const auto r = ReadItem(line, lineNo, item)) {
            result.Error = RefusalText(*r);
            return result;
        }
        st.Items.push_back(std::move(item));
    }
    result.Statement = std::move(st);
    return result;
}

TAboReadResult ReadAboStatementFile(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    TAboReadResult result;
    // A regular file only: never a folder, a pipe or a device.
    if (!info.exists() || !info.isFile()) {
        result.Error = QStringLiteral("Soubor %1 nelze přečíst.").arg(name);
        return result;
    }
    // Refuses by the reported size before anything is loaded; the limited read below covers a file
    // that changes after this.
    if (info.size() > kAboMaxFileBytes) {
        result.Error = TooBigText(name);
        return result;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.Error = QStringLiteral("Soubor %1 nelze přečíst.").arg(name);
        return result;
    }
    // Read at most one byte over the limit: a file that grew meanwhile is refused.
    const QByteArray bytes = f.read(kAboMaxFileBytes + 1);
    return ReadAboStatement(bytes, name);
}

QString AboAccountText(const QString& account16)
{
    // "0000190000000123" is shown as "190000000123"; an account of zeros only gives an empty text.
    qsizetype i = 0;
    while (i < account16.size() && account16.at(i) == u'0')
        ++i;
    return account16.mid(i);
}

bool AboAccountMatches(const QString& account16, const QString& baUcet)
{
    // The usual form is tried first; the rest accepts a statement that writes the account as plain
    // digits.
    if (account16 == ledger::FormatUcetABO(baUcet))
        return true;
    // The digits without the dash, zeros in front, name this account only
    // where the number after the dash has all its ten digits: "19-123" so
    // written is account 19123.
    const qsizetype dash = baUcet.indexOf(u'-');
    if (dash >= 0 && baUcet.size() - dash - 1 != 10)
        return false;
    QString plain = baUcet;
    plain.remove(u'-');
    // "19-0000000123" becomes "0000190000000123", and "123" without a dash gets 13 zeros. A text
    // longer than 16 stays as it is and cannot equal a sixteen-digit account.
    if (plain.size() < 16)
        plain = QString(16 - plain.size(), u'0') + plain;
    return account16 == plain;
}

} // namespace orbela::agendas
