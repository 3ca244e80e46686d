/*
 * Turns an order, its items and the firm's account row into the bytes of a payment file.
 * WriteAboPayment puts the lines together from top to bottom, and the small helpers check the
 * values as they turn them into text. A helper that finds a bad value throws TRefused, which ends
 * the build at once and becomes the error text, item number and field of the result. The text is
 * encoded as the very last step, so a refused order leaves no bytes behind.
 */
#include "agendas/AboPayment.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/Totals.h"
#include "lib/utils/NumberUtils.h"
#include "platform/text/CodePage.h"

namespace orbela::agendas {

namespace {

constexpr int kCodePage = 1250;

// A refused value; thrown while the file is built and caught once.
struct TRefused {
    // Zero stands for the order and its account row; the items count from 1, and Refusal tells the
    // two apart by this.
    int item;
    QString field;
    QString reason;
};

QString Ddmmyy(const QDate& d)
{
    return d.toString(QStringLiteral("ddMMyy"));
}

// Checks that the text can be written in the code page.
void Encodable(int item, const char* field, const QString& text)
{
    // FromUnicode hands back through lost what the code page cannot hold. The converted bytes are
    // dropped here, because the whole file is encoded once at the end.
    QString lost;
    text::FromUnicode(text, kCodePage, &lost);
    if (!lost.isEmpty())
        throw TRefused{item, QLatin1String(field),
                       QStringLiteral("obsahuje znak %1, který nelze zapsat").arg(lost.left(1))};
}

// A value of a place of its own: at most width characters, encodable.
QString Fits(int item, const char* field, const QString& text, int width)
{
    // An overlong value is refused and a short one padded with blanks. Code page 1250 takes one
    // byte for a character, so the values that follow keep their positions.
    if (text.size() > width)
        throw TRefused{item, QLatin1String(field), QStringLiteral("je delší než %1 znaků").arg(width)};
    Encodable(item, field, text);
    return text.leftJustified(width, u' ');
}

// A value between blanks: digits only, at most width of them (exactly when
// exact), empty when allowed.
QString Digits(int item, const char* field, const QString& text, int width, bool exact = false)
{
    // With exact, an empty text goes on to the length checks below and is refused there.
    if (text.isEmpty() && !exact)
        return text;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            throw TRefused{item, QLatin1String(field), QStringLiteral("smí obsahovat jen číslice")};
    if (text.size() > width)
        throw TRefused{item, QLatin1String(field), QStringLiteral("je delší než %1 znaků").arg(width)};
    if (exact && text.size() != width)
        throw TRefused{item, QLatin1String(field), QStringLiteral("musí mít %1 číslice").arg(width)};
    return text;
}

// An account: digits with at most one dash, a prefix of at most 6 and a number
// of at most 10 digits, each passing the modulo 11 check; written in the
// sixteen-digit form.
QString Account(int item, const char* field, const QString& account)
{
    const QStringList parts = account.split(u'-');
    // "123" is a number without a prefix and "19-123" has both; an empty text, "19-" and "1-2-3"
    // are refused.
    if (account.isEmpty() || parts.size() > 2 || parts.back().isEmpty())
        throw TRefused{item, QLatin1String(field), QStringLiteral("musí být vyplněn jako předčíslí-číslo účtu")};
    const QString prefix = parts.size() == 2 ? parts.front() : QString();
    const QString number = parts.back();
    for (const QString& p : {prefix, number})
        for (const QChar c : p)
            if (c < u'0' || c > u'9')
                throw TRefused{item, QLatin1String(field), QStringLiteral("smí obsahovat jen číslice")};
    if (prefix.size() > 6 || number.size() > 10)
        throw TRefused{item, QLatin1String(field), QStringLiteral("je delší než %1 znaků")
                                                       .arg(prefix.size() > 6 ? 6 : 10)};
    if (!lib::CheckModulo11(prefix) || !lib::CheckModulo11(number))
        throw TRefused{item, QLatin1String(field), QStringLiteral("nesplňuje kontrolu modulo 11")};
    return ledger::FormatUcetABO(account);
}

qint64 Amount(int item, const char* field, double amount)
{
    // The test is made on whole hundredths, so an amount too small to make one of them is refused
    // like zero.
    const qint64 h = ledger::ToHundredths(amount);
    if (h <= 0)
        throw TRefused{item, QLatin1String(field), QStringLiteral("musí být větší než nula")};
    return h;
}

QString Refusal(const TRefused& r)
{
    const QString text = QStringLiteral("údaj %1 %2, příkaz nelze exportovat.").arg(r.field, r.reason);
    // Item 2 gives "Položka 2: údaj VarSym ..."; for the order itself the text begins the
    // sentence, so its first letter is raised to "Údaj".
    return r.item > 0 ? QStringLiteral("Položka %1: %2").arg(r.item).arg(text)
                      : text.left(1).toUpper() + text.mid(1);
}

} // namespace

TAboPaymentFile WriteAboPayment(const TAboPaymentOrder& order, const std::vector<TAboPaymentItem>& items,
                                const std::optional<TAboPaymentAccount>& account, const QDate& today)
{
    TAboPaymentFile file;
    if (items.empty()) {
        file.Error = QStringLiteral("Převodní příkaz neobsahuje žádnou položku, export nelze provést");
        file.Information = true;
        return file;
    }
    if (!account) {
        file.Error = QStringLiteral("V nastavení firmy chybí bankovní účet %1/%2").arg(order.BaUcet, order.KodBanky);
        return file;
    }
    try {
        const TAboPaymentAccount& a = *account;
        QStringList lines;
        lines << QStringLiteral("UHL1") + Ddmmyy(today) + Fits(0, "ZkrNazev", a.ZkrNazev, 20)
                     + Fits(0, "CisloKlienta", a.CisloKlienta, 10) + Fits(0, "IntervalOd", a.IntervalOd, 3)
                     + Fits(0, "IntervalDo", a.IntervalDo, 3) + Fits(0, "PevnaCastKlice", a.PevnaCastKlice, 6)
                     + QString(6, u' ');
        lines << QStringLiteral("1 ") + (order.Inkaso ? QStringLiteral("1502") : QStringLiteral("1501"))
                     + QStringLiteral(" ") + Fits(0, "IntervalOd", a.IntervalOd, 3)
                     + Fits(0, "CisloPobocky", a.CisloPobocky, 3) + QStringLiteral(" ")
                     + Digits(0, "KodBanky", order.KodBanky, 4, true);
        // An invalid QDate formats as an empty text, which would leave the line without its due
        // date.
        if (!order.DatumSpl.isValid())
            throw TRefused{0, QStringLiteral("DatumSpl"), QStringLiteral("musí být vyplněn")};
        const qint64 celkem = Amount(0, "Celkem", order.Celkem);
        lines << QStringLiteral("2 ") + Account(0, "BaUcet", order.BaUcet) + QStringLiteral(" ")
                     + QString::number(celkem) + QStringLiteral(" ") + Ddmmyy(order.DatumSpl);
        qint64 sum = 0;
        int n = 0;
        for (const TAboPaymentItem& i : items) {
            ++n;
            const qint64 castka = Amount(n, "Castka", i.Castka);
            sum += castka;
            // The bank code and KonSym stand together with no blank between them, so the first
            // must have exactly 4 digits and the second is padded to 4: "0100" and "308" give
            // "0100308 ". An empty VarSym leaves two blanks in a row.
            lines << Account(n, "BaUcet", i.BaUcet) + QStringLiteral(" ") + QString::number(castka)
                         + QStringLiteral(" ") + Digits(n, "VarSym", i.VarSym, 10) + QStringLiteral(" ")
                         + Digits(n, "KodBanky", i.KodBanky, 4, true) + Digits(n, "KonSym", i.KonSym, 4).leftJustified(4, u' ')
                         + QStringLiteral(" ") + Digits(n, "SpecSym", i.SpecSym, 10);
        }
        // Both sides are integers, so the comparison is exact: items of 100.00 and 50.00 make
        // 10000 + 5000, which must equal the 15000 of the order.
        if (sum != celkem) {
            file.Error = QStringLiteral("Součet příkazu nesouhlasí s jeho položkami, uložte položky příkazu znovu.");
            file.Field = QStringLiteral("Celkem");
            return file;
        }
        lines << QStringLiteral("3 +") << QStringLiteral("5 +");
        file.Bytes = text::FromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), kCodePage);
    } catch (const TRefused& r) {
        file.Error = Refusal(r);
        file.Item = r.item;
        file.Field = r.field;
    }
    return file;
}

} // namespace orbela::agendas
