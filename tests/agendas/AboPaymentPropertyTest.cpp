// Random valid orders are written and read back into the same order; a random
// invalid value in any field refuses the file.

#include "agendas/AboPayment.h"

#include "lib/utils/QStringPrinter.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

using namespace orbela::agendas;

namespace {

// A random digit string of the length passing the modulo 11 check (weights
// 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 from the last digit).
rc::Gen<QString> Modulo11(int minLength, int maxLength)
{
    // The leading digits are drawn freely and the last one is computed to make the sum a multiple
    // of 11. For length 2 and a first digit 1 the sum is 1 * 2 = 2 and the last digit 9, giving
    // "19". Length 1 can only yield "0". maxLength may not exceed 10, the number of weights.
    return rc::gen::exec([=] {
        static const int weights[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
        const int length = *rc::gen::inRange(minLength, maxLength + 1);
        while (true) {
            QString digits;
            int sum = 0;
            for (int i = length - 1; i >= 1; --i) {
                const int d = *rc::gen::inRange(0, 10);
                digits += QChar(u'0' + d);
                sum += d * weights[i];
            }
            // The outer modulo turns 11 into 0 when the sum already divides by 11. A sum with
            // remainder 1 would need a last digit 10, so the loop draws again: for length 2 a
            // first digit 6 gives 12 and is dropped.
            const int last = (11 - sum % 11) % 11;
            if (last < 10)
                return digits + QChar(u'0' + last);
        }
    });
}

rc::Gen<QString> DigitsOf(int minLength, int maxLength)
{
    return rc::gen::exec([=] {
        // inRange leaves out its upper bound, hence the + 1. A minLength of 0 also produces empty
        // strings.
        const int length = *rc::gen::inRange(minLength, maxLength + 1);
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(u'0' + *rc::gen::inRange(0, 10));
        return s;
    });
}

rc::Gen<QString> AnAccount()
{
    return rc::gen::exec([] {
        const QString number = *Modulo11(2, 10);
        if (*rc::gen::arbitrary<bool>())
            return *Modulo11(1, 6) + QStringLiteral("-") + number;
        return number;
    });
}

QString Sixteen(const QString& account)
{
    // Without a dash indexOf gives -1, so mid(0) takes the whole text as the number and the prefix
    // becomes six zeros. "19-123" becomes "000019" + "0000000123".
    const qsizetype dash = account.indexOf(u'-');
    const QString prefix = dash < 0 ? QString() : account.left(dash);
    const QString number = account.mid(dash + 1);
    return prefix.rightJustified(6, u'0') + number.rightJustified(10, u'0');
}

struct TGenerated {
    TAboPaymentOrder order;
    std::vector<TAboPaymentItem> items;
    // Runs in step with items and holds the same amounts as whole numbers, so the expected text
    // does not depend on rounding a double.
    std::vector<qint64> hundredths;
    TAboPaymentAccount account;
};

TGenerated AnOrder()
{
    TGenerated g;
    const int n = *rc::gen::inRange(1, 41);
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) {
        // Amounts run from 0.01 to 1 000 000 000.00. Even 40 of them add up to 4 * 10^12
        // hundredths, far below 2^53, so a double still tells one hundredth from the next.
        const qint64 h = *rc::gen::inRange<qint64>(1, 100000000001LL);
        sum += h;
        g.hundredths.push_back(h);
        g.items.push_back({*AnAccount(), double(h) / 100.0, *DigitsOf(0, 10), *DigitsOf(4, 4), *DigitsOf(0, 4),
                           *DigitsOf(0, 10)});
    }
    g.order = {*AnAccount(), *DigitsOf(4, 4), double(sum) / 100.0, QDate(2026, 1, 1).addDays(*rc::gen::inRange(0, 700)),
               *rc::gen::arbitrary<bool>()};
    // The Ú takes one byte in code page 1250 but two in UTF-8, so the length check on the first
    // line also covers the encoding of the name.
    g.account = {QStringLiteral("Účet %1").arg(n), *DigitsOf(0, 10), *DigitsOf(0, 3), *DigitsOf(0, 3),
                 *DigitsOf(0, 6), *DigitsOf(0, 3)};
    return g;
}

} // namespace

TEST(AboPaymentProperty, ValidOrdersReadBackIntoTheSameOrder)
{
    EXPECT_TRUE(rc::check("a written order reads back", [] {
        const TGenerated g = AnOrder();
        const QDate today(2026, 3, 14);
        const TAboPaymentFile f = WriteAboPayment(g.order, g.items, g.account, today);
        RC_ASSERT(f.Error.isEmpty());
        // The reader of the format: fixed places on the first two lines,
        // fields between blanks after them.
        QList<QByteArray> lines = f.Bytes.split('\n');
        // The last line ends with a line feed too, so split leaves one empty piece after it.
        RC_ASSERT(lines.takeLast().isEmpty());
        for (QByteArray& l : lines) {
            RC_ASSERT(l.endsWith('\r'));
            l.chop(1);
        }
        RC_ASSERT(lines.size() == qsizetype(g.items.size()) + 5);
        RC_ASSERT(lines[0].size() == 4 + 6 + 20 + 10 + 3 + 3 + 6 + 6);
        // The client number starts at 30, after 4 + 6 + 20 bytes. A short one is padded with
        // blanks, and since the value is all digits, trimming removes nothing but the padding.
        RC_ASSERT(lines[0].mid(30, 10).trimmed() == g.account.CisloKlienta.toLatin1());
        RC_ASSERT(lines[1] == QByteArray("1 ") + (g.order.Inkaso ? "1502" : "1501") + " "
                                  + g.account.IntervalOd.leftJustified(3).toLatin1()
                                  + g.account.CisloPobocky.leftJustified(3).toLatin1() + " " + g.order.KodBanky.toLatin1());
        const QList<QByteArray> group = lines[2].split(' ');
        RC_ASSERT(group.size() == 4);
        RC_ASSERT(group[1] == Sixteen(g.order.BaUcet).toLatin1());
        qint64 sum = 0;
        for (qint64 h : g.hundredths)
            sum += h;
        RC_ASSERT(group[2].toLongLong() == sum);
        RC_ASSERT(group[3] == g.order.DatumSpl.toString(QStringLiteral("ddMMyy")).toLatin1());
        for (size_t i = 0; i < g.items.size(); ++i) {
            // Account, amount and variable symbol end at a blank; then the
            // bank code and the constant symbol in four places each, a blank
            // and the specific symbol.
            const QByteArray& line = lines[3 + qsizetype(i)];
            QList<QByteArray> p;
            // Splitting at every blank would miscount: an empty variable symbol puts two blanks
            // side by side, and a short constant symbol is filled up with blanks. In
            // "0000192000145399 29 2026001 08008    0000000012" the walk stops at 28, the next
            // eight bytes are "08008   ", and the specific symbol starts at 37.
            qsizetype at = 0;
            for (int k = 0; k < 3; ++k) {
                const qsizetype blank = line.indexOf(' ', at);
                RC_ASSERT(blank >= 0);
                p << line.mid(at, blank - at);
                at = blank + 1;
            }
            p << line.mid(at, 8);
            RC_ASSERT(line.mid(at + 8, 1) == " ");
            p << line.mid(at + 9);
            RC_ASSERT(p[0] == Sixteen(g.items[i].BaUcet).toLatin1());
            RC_ASSERT(p[1].toLongLong() == g.hundredths[i]);
            RC_ASSERT(p[2] == g.items[i].VarSym.toLatin1());
            RC_ASSERT(p[3].left(4) == g.items[i].KodBanky.toLatin1());
            RC_ASSERT(p[3].mid(4).trimmed() == g.items[i].KonSym.toLatin1());
            RC_ASSERT(p[4] == g.items[i].SpecSym.toLatin1());
        }
        RC_ASSERT(lines[lines.size() - 2] == "3 +");
        RC_ASSERT(lines.last() == "5 +");
    }));
}

TEST(AboPaymentProperty, AnInvalidValueAnywhereRefusesTheFile)
{
    EXPECT_TRUE(rc::check("an invalid value is refused", [] {
        TGenerated g = AnOrder();
        const int i = *rc::gen::inRange(0, int(g.items.size()));
        TAboPaymentItem& item = g.items[size_t(i)];
        // None of these is a run of at most ten digits, so each is wrong for the symbols of up to
        // ten digits as well as for the bank code of four.
        const QString bad = *rc::gen::element(QStringLiteral("12 3"), QStringLiteral("x"), QStringLiteral("-"),
                                              QStringLiteral("12345678901"), QStringLiteral("1.5"));
        switch (*rc::gen::inRange(0, 9)) {
        case 0: item.VarSym = bad; break;
        case 1: item.SpecSym = bad; break;
        case 2: item.KonSym = bad == QStringLiteral("x") ? bad : QStringLiteral("12345"); break;
        case 3: item.KodBanky = bad; break;
        // The weights are the powers of 2 modulo 11: a digit 1 appended to a
        // passing number doubles its sum and adds 1, so the check fails (or
        // the number grows past ten digits).
        case 4: item.BaUcet = *Modulo11(1, 10) + QStringLiteral("1"); break;
        case 5: item.Castka = -item.Castka; break;
        // One hundredth is enough: the total no longer equals the sum of the items.
        case 6: g.order.Celkem += 0.01; break;
        case 7: g.account.ZkrNazev = QStringLiteral("Firma s názvem přes dvacet znaků"); break;
        default: g.order.BaUcet = QStringLiteral("1234567-") + *Modulo11(2, 10); break;
        }
        const TAboPaymentFile f = WriteAboPayment(g.order, g.items, g.account, QDate(2026, 3, 14));
        RC_ASSERT(!f.Error.isEmpty());
        RC_ASSERT(f.Bytes.isEmpty());
    }));
}
