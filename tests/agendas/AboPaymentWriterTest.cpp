// The payment file of one order: its lines byte for byte, and every value the
// bank could misread refusing the whole file.

#include "agendas/AboPayment.h"

#include "lib/utils/QStringPrinter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orbela::agendas;

namespace {

// A fixed day keeps the header line the same on every run; it is written there as 140326.
const QDate kToday(2026, 3, 14);

TAboPaymentOrder Order(double celkem = 1234.56)
{
    // The default total equals the default amount of Item(), so a case that changes one has to
    // change the other, unless a refusal for the sum is what it wants. Both parts of 19-123 pass
    // the modulo 11 check: 1 * 2 + 9 = 11 and 1 * 4 + 2 * 2 + 3 = 11.
    return {QStringLiteral("19-123"), QStringLiteral("0800"), celkem, QDate(2026, 3, 15), false};
}

TAboPaymentItem Item(double castka = 1234.56)
{
    return {QStringLiteral("1234567899"), castka, QStringLiteral("2026001"), QStringLiteral("0800"),
            QStringLiteral("0308"), QString()};
}

TAboPaymentAccount Account()
{
    // The numbers fill their fields completely, so only the name, 14 characters of 20, needs
    // padding.
    return {QStringLiteral("Ukazkova firma"), QStringLiteral("1234567890"), QStringLiteral("001"),
            QStringLiteral("999"), QStringLiteral("000000"), QStringLiteral("000")};
}

QList<QByteArray> Lines(const TAboPaymentFile& f)
{
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and does not
    // compile in a function that returns a list. A refused file has no bytes and ends up as an
    // empty list here, so the caller must check the size before indexing.
    EXPECT_TRUE(f.Error.isEmpty()) << f.Error.toStdString();
    EXPECT_TRUE(f.Bytes.endsWith("\r\n"));
    QList<QByteArray> lines = f.Bytes.split('\n');
    lines.removeLast();
    for (QByteArray& l : lines) {
        EXPECT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    return lines;
}

} // namespace

TEST(AboPaymentWriter, OneOrderIsTheExpectedFile)
{
    // Opened without QIODevice::Text, so the carriage returns are compared as well.
    QFile expected(QStringLiteral(ORBELA_FIXTURES_DIR "/abo/prikaz-0001.kpc"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const TAboPaymentFile f = WriteAboPayment(Order(), {Item()}, Account(), kToday);
    EXPECT_EQ(f.Error, QString());
    EXPECT_EQ(f.Bytes, expected.readAll());
}

TEST(AboPaymentWriter, LinesOfOrders)
{
    struct Case {
        const char* what;
        TAboPaymentOrder order;
        std::vector<TAboPaymentItem> items;
        TAboPaymentAccount account;
        int line;          // from 0
        const char* text;  // in UTF-8
    };
    TAboPaymentOrder inkaso = Order();
    inkaso.Inkaso = true;
    // In doubles 0.29 * 100 is 28.999999999999996, so cutting off the fraction would give 28; the
    // rows with this amount expect 29.
    TAboPaymentOrder noPrefix = Order(0.29);
    noPrefix.BaUcet = QStringLiteral("2000145399");
    TAboPaymentAccount shortName = Account();
    shortName.ZkrNazev = QStringLiteral("Firma");
    TAboPaymentAccount czech = Account();
    czech.ZkrNazev = QStringLiteral("Řeřicha s.r.o.");
    TAboPaymentItem prefixed = Item(0.29);
    prefixed.BaUcet = QStringLiteral("19-2000145399");
    prefixed.SpecSym = QStringLiteral("0000000012");
    // One digit in a field of four: the expected line has "0800", then "8" with three blanks of
    // padding, then the separating blank, which makes four blanks in a row.
    prefixed.KonSym = QStringLiteral("8");
    // In each row the total matches the items, or the writer would refuse the order. In the last
    // row 0.10 + 0.20 + 0.30 gives 0.6000000000000001 in doubles, not 0.6, so comparing the plain
    // sums would fail; the amounts have to be rounded to hundredths first.
    const Case cases[] = {
        {"item amount", Order(), {Item()}, Account(), 3, "0000001234567899 123456 2026001 08000308 "},
        {"group line", Order(), {Item()}, Account(), 2, "2 0000190000000123 123456 150326"},
        {"direct debit", inkaso, {Item()}, Account(), 1, "1 1502 001000 0800"},
        {"short client name padded", Order(), {Item()}, shortName, 0,
         "UHL1140326Firma               1234567890001999000000      "},
        {"group account without prefix", noPrefix, {prefixed}, Account(), 2, "2 0000002000145399 29 150326"},
        {"item account with prefix", noPrefix, {prefixed}, Account(), 3,
         "0000192000145399 29 2026001 08008    0000000012"},
        {"tenths that binary cannot hold", Order(0.6), {Item(0.10), Item(0.20), Item(0.30)}, Account(), 2,
         "2 0000190000000123 60 150326"},
    };
    for (const Case& c : cases) {
        const QList<QByteArray> lines = Lines(WriteAboPayment(c.order, c.items, c.account, kToday));
        ASSERT_GT(lines.size(), c.line) << c.what;
        // The expected lines are plain ASCII, which fromLatin1 reads correctly. The name with
        // letters from code page 1250 is compared as raw bytes after the loop instead.
        EXPECT_EQ(QString::fromLatin1(lines[c.line]), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(lines.size(), 3 + qsizetype(c.items.size()) + 2) << c.what;
        EXPECT_EQ(lines.last(), "5 +") << c.what;
        EXPECT_EQ(lines[lines.size() - 2], "3 +") << c.what;
    }
    const TAboPaymentFile f = WriteAboPayment(Order(), {Item()}, czech, kToday);
    EXPECT_EQ(f.Bytes.mid(10, 3), QByteArray("\xD8\x65\xF8")) << "code page 1250: Ř e ř";
}

TEST(AboPaymentWriter, RefusesWhatTheBankCouldMisread)
{
    struct Case {
        const char* what;
        TAboPaymentOrder order;
        std::vector<TAboPaymentItem> items;
        std::optional<TAboPaymentAccount> account;
        QString error;
    };
    // Each call starts from the valid Item() and spoils one field, so the expected message can
    // name exactly that field.
    auto item = [](auto change) {
        TAboPaymentItem i = Item();
        change(i);
        return i;
    };
    auto account = [](auto change) {
        TAboPaymentAccount a = Account();
        change(a);
        return a;
    };
    TAboPaymentOrder longAccount = Order();
    longAccount.BaUcet = QStringLiteral("1234567-123");
    TAboPaymentOrder noDate = Order();
    noDate.DatumSpl = QDate();
    // %1 takes the field and %2 the reason. Items are counted from 1 in the messages; errors of
    // the order or of the account carry no such number.
    const QString item1 = QStringLiteral("Položka 1: údaj %1 %2, příkaz nelze exportovat.");
    // Some rows also fix the order and precision of the checks. With total and item both 0 the
    // message is about Celkem, so the order is checked before its items. 0.004 rounds to 0
    // hundredths and leaves the total of 1234.56 right, yet item 2 is refused. The account
    // 1234567898 sums to 263, remainder 10. In "Firma €uro ☺" the message names ☺, as code page
    // 1250 has the euro sign.
    const Case cases[] = {
        {"no items", Order(), {}, Account(), QStringLiteral("Převodní příkaz neobsahuje žádnou položku, export nelze provést")},
        {"no account row", Order(), {Item()}, std::nullopt, QStringLiteral("V nastavení firmy chybí bankovní účet 19-123/0800")},
        {"client name of 25 characters", Order(), {Item()},
         account([](auto& a) { a.ZkrNazev = QStringLiteral("Ukázková firma spol. s r."); }),
         QStringLiteral("Údaj ZkrNazev je delší než 20 znaků, příkaz nelze exportovat.")},
        {"a character 1250 lacks", Order(), {Item()}, account([](auto& a) { a.ZkrNazev = QStringLiteral("Firma €uro ☺"); }),
         QStringLiteral("Údaj ZkrNazev obsahuje znak ☺, který nelze zapsat, příkaz nelze exportovat.")},
        {"branch of four", Order(), {Item()}, account([](auto& a) { a.CisloPobocky = QStringLiteral("0001"); }),
         QStringLiteral("Údaj CisloPobocky je delší než 3 znaků, příkaz nelze exportovat.")},
        {"order prefix of 7", longAccount, {Item()}, Account(),
         QStringLiteral("Údaj BaUcet je delší než 6 znaků, příkaz nelze exportovat.")},
        {"order without due date", noDate, {Item()}, Account(),
         QStringLiteral("Údaj DatumSpl musí být vyplněn, příkaz nelze exportovat.")},
        {"variable symbol with a blank", Order(), {item([](auto& i) { i.VarSym = QStringLiteral("2026 001"); })}, Account(),
         item1.arg("VarSym", QStringLiteral("smí obsahovat jen číslice"))},
        {"variable symbol of 11", Order(), {item([](auto& i) { i.VarSym = QStringLiteral("12345678901"); })}, Account(),
         item1.arg("VarSym", QStringLiteral("je delší než 10 znaků"))},
        {"constant symbol of 5", Order(), {item([](auto& i) { i.KonSym = QStringLiteral("03080"); })}, Account(),
         item1.arg("KonSym", QStringLiteral("je delší než 4 znaků"))},
        {"bank code of 3", Order(), {item([](auto& i) { i.KodBanky = QStringLiteral("800"); })}, Account(),
         item1.arg("KodBanky", QStringLiteral("musí mít 4 číslice"))},
        {"specific symbol with a letter", Order(), {item([](auto& i) { i.SpecSym = QStringLiteral("12A"); })}, Account(),
         item1.arg("SpecSym", QStringLiteral("smí obsahovat jen číslice"))},
        {"account failing the check", Order(), {item([](auto& i) { i.BaUcet = QStringLiteral("1234567898"); })}, Account(),
         item1.arg("BaUcet", QStringLiteral("nesplňuje kontrolu modulo 11"))},
        {"account with two dashes", Order(), {item([](auto& i) { i.BaUcet = QStringLiteral("19-2000-145399"); })}, Account(),
         item1.arg("BaUcet", QStringLiteral("musí být vyplněn jako předčíslí-číslo účtu"))},
        {"account number of 11", Order(), {item([](auto& i) { i.BaUcet = QStringLiteral("12345678901"); })}, Account(),
         item1.arg("BaUcet", QStringLiteral("je delší než 10 znaků"))},
        {"zero amount", Order(0), {Item(0)}, Account(),
         QStringLiteral("Údaj Celkem musí být větší než nula, příkaz nelze exportovat.")},
        {"item of zero", Order(1234.56), {Item(1234.56), Item(0.004)}, Account(),
         QStringLiteral("Položka 2: údaj Castka musí být větší než nula, příkaz nelze exportovat.")},
        {"total its items do not make", Order(1234.57), {Item()}, Account(),
         QStringLiteral("Součet příkazu nesouhlasí s jeho položkami, uložte položky příkazu znovu.")},
    };
    for (const Case& c : cases) {
        const TAboPaymentFile f = WriteAboPayment(c.order, c.items, c.account, kToday);
        EXPECT_EQ(f.Error, c.error) << c.what;
        // Error and bytes exclude each other, so a caller that overlooks the error is not left
        // with a partial file.
        EXPECT_TRUE(f.Bytes.isEmpty()) << c.what << ": nothing to write";
    }
}
