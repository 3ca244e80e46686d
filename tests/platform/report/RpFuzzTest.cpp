// Hostile input never crashes the engine: mutated templates, expressions and page
// records either read (and then run) or fail with the engine's error.

#include "platform/report/RpGenerator.h"
#include "platform/report/RpTemplateIO.h"

#include <QFile>
#include <gtest/gtest.h>
#include <rapidcheck.h>

using namespace orbela::report;

namespace {

// Gives an empty array when the fixture cannot be opened; the caller has to check for that, since
// Mutate leaves empty data alone.
QByteArray CashBookTemplate()
{
    QFile f(QStringLiteral(ORBELA_FIXTURES_DIR "/report/Pokladna.qr2"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Among the pieces are unbalanced tags, an entity declaration, bands that name themselves as
// parent or master, sizes out of range and bytes that are not valid UTF-8.
const char* const kSnippets[] = {
    "<band kind=\"detail\" name=\"X\" height=\"999\">", "</band>", "<!DOCTYPE x [<!ENTITY a \"b\">]>", "&a;", "&amp;",
    "<![CDATA[x]]>", "<Expr name=\"E\" expression=\"SUM(SUM(1))\"/>", "<Label width=\"-5\"/>", "height=\"1e308\"",
    "<band kind=\"child\" name=\"C\" parent=\"C\" height=\"4\"/>", "<band kind=\"groupFooter\" header=\"Detail\"/>",
    "<report version=\"7\">", "columns=\"100\"", "<picture>!!</picture>", "<a><b><c><d><e><f><g><h><i>", "\xff\xfe",
    "<band kind=\"subDetail\" name=\"S\" dataSet=\"Pokladna\" master=\"S\" height=\"3\"/>", "<!--", "-->", "\"", "<",
};

// The numbers are raw choices, made without knowing the data. The code applying them folds them
// into range with a modulo, so a mutation stays valid after earlier ones changed the size.
struct TMutation {
    int Kind;      // 0 delete, 1 duplicate, 2 replace a byte, 3 insert a snippet
    int At;
    int Length;
    int Choice;
};

QByteArray Mutate(QByteArray data, const std::vector<TMutation>& ms)
{
    // The list contains a zero byte, so its length comes from sizeof less the terminator; strlen
    // would stop early and never pick the last two bytes.
    static const char bytes[] = "<>\"&/= 0.9a-\n\x00\xc3";
    for (const TMutation& m : ms) {
        // An earlier deletion may have removed everything, and the modulo below would then divide
        // by zero.
        if (data.isEmpty())
            break;
        // With 100 bytes, At 250 and Length 80 give position 50 and a length cut to the 50 bytes
        // that remain.
        const int at = m.At % int(data.size());
        const int len = std::min<int>(m.Length, int(data.size()) - at);
        switch (m.Kind % 4) {
        case 0: data.remove(at, len); break;
        case 1: data.insert(at, data.mid(at, len)); break;
        case 2: data[at] = bytes[m.Choice % (sizeof(bytes) - 1)]; break;
        default: data.insert(at, kSnippets[m.Choice % int(std::size(kSnippets))]); break;
        }
    }
    return data;
}

// The upper bounds are exclusive, so Length runs from 1 to 199. No value is negative, which the
// modulo arithmetic in Mutate relies on to give valid indexes.
rc::Gen<TMutation> GenMutation()
{
    return rc::gen::build<TMutation>(rc::gen::set(&TMutation::Kind, rc::gen::inRange(0, 4)),
                                     rc::gen::set(&TMutation::At, rc::gen::inRange(0, 1 << 20)),
                                     rc::gen::set(&TMutation::Length, rc::gen::inRange(1, 200)),
                                     rc::gen::set(&TMutation::Choice, rc::gen::inRange(0, 1000)));
}

// The caller keeps ownership, because the resolver is given only a plain pointer. DoklRada changes
// at the third row, so even this small set has a change of series.
std::unique_ptr<TRpMemDataset> SmallCashBook()
{
    auto d = std::make_unique<TRpMemDataset>(
        "Pokladna", QStringList{"Datum", "DoklRada", "Nazev", "Doklad", "Text", "SmerPlatby", "Znacka", "CastkaVlastni"});
    d->AddRow({QDate(2026, 1, 2), "PP", "Praha", "PP1", "Nákup", "V", "", 12.5});
    d->AddRow({QDate(2026, 1, 3), "PP", "Praha", "PP2", "Tržba", "P", "", 100.0});
    d->AddRow({QDate(2026, 1, 3), "PV", "Valuty", "PV1", "Směna", "P", "", 7.0});
    return d;
}

} // namespace

TEST(RpFuzz, MutatedTemplatesReadOrFailAndRunWhenTheyRead)
{
    const QByteArray original = CashBookTemplate();
    ASSERT_FALSE(original.isEmpty());
    EXPECT_TRUE(rc::check("a mutated template reads or fails cleanly", [&] {
        const auto ms = *rc::gen::container<std::vector<TMutation>>(*rc::gen::inRange(1, 6), GenMutation());
        const QByteArray xml = Mutate(original, ms);
        std::unique_ptr<TRpReport> r;
        try {
            r = TRpTemplateIO::Parse(xml, "fuzz.qr2");
        } catch (const ERpError& e) {
            // Only the engine's own error, naming the file, is a proper refusal. Any other
            // exception leaves the lambda and fails the property.
            RC_ASSERT(e.Message().startsWith("Předlohu sestavy fuzz.qr2 nelze načíst: "));
            return;
        }
        // What reads writes back to a template that reads the same.
        const QByteArray written = TRpTemplateIO::Write(*r);
        // The comparison is with the written form, not with the mutated input, whose layout need
        // not survive. This parse is outside the try, so output that cannot be read back is a
        // failure.
        RC_ASSERT(TRpTemplateIO::Write(*TRpTemplateIO::Parse(written, "again.qr2")) == written);
        auto data = SmallCashBook();
        TRpDatasetResolver res;
        res.Add(data.get());
        TRpFixedMeasurer m;
        TRpGenerator g(*r, res, m);
        int pages = 0;
        g.OnPage = [&](TRpPage&&) { ++pages; };
        try {
            // A template that reads may still be refused here. Step is called outside the try, so
            // an error after a successful start fails the property.
            g.Start();
        } catch (const ERpError&) {
            return;
        }
        // The limit turns a report that never ends into a failed check instead of a hanging test.
        int steps = 0;
        while (g.Step())
            RC_ASSERT(++steps < 100000);
        // A finished run must leave the dataset back on its first row.
        RC_ASSERT(data->Position() == 0);
    }));
}

TEST(RpFuzz, RandomExpressionsCompileOrFailAndEvaluate)
{
    // The pieces are joined without spaces, so neighbours can merge: "1" and "2.5" become 12.5,
    // and a lone quote swallows what follows up to the next one.
    static const char* const pieces[] = {"1", "2.5", "'a'", "''''", "PAGENUMBER", "SUM(", "COUNT", "IF(", "INIREAD(",
                                         "(", ")", ",", "+", "-", "*", "/", "=", "<>", "<=", " AND ", " OR ", "NOT ",
                                         "[x y]", "Data.N", "N", "Date", "Time", "1e309", "9223372036854775807", "'",
                                         ".", "[", "]", "#", "TRUE", "0"};
    auto data = std::make_unique<TRpMemDataset>("Data", QStringList{"N", "x y"});
    data->AddRow({qint64(3), "t"});
    TRpDatasetResolver res;
    res.Add(data.get());
    EXPECT_TRUE(rc::check("an expression compiles or fails cleanly", [&] {
        const auto idx = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, int(std::size(pieces))));
        QString text;
        for (int i : idx)
            text += QString::fromUtf8(pieces[i]);
        TRpResolverScope scope(res, data.get());
        try {
            TRpExpression e = TRpExpression::Compile(text, scope);
            TRpLiveContext ctx;
            // Accumulate is called whether or not the expression has aggregates, so both kinds
            // must accept it.
            e.Accumulate(ctx);
            (void)e.Evaluate(ctx).DisplayText();
        } catch (const ERpError& err) {
            RC_ASSERT(!err.Message().isEmpty());
        }
    }));
}

TEST(RpFuzz, MutatedPageRecordsDecodeOrFail)
{
    TRpPage page;
    page.Number = 1;
    TRpItem text;
    text.Text = "Příjem";
    text.Value = 12.5;
    TRpItem bits;
    bits.Kind = TRpItemKind::Bitmap;
    bits.BitsWidth = 9;
    bits.BitsHeight = 2;
    // A row of 9 pixels takes two bytes, so two rows take four. The length is given because the
    // last byte is zero and would be lost in a plain string conversion.
    bits.Bits = QByteArray("\xff\x80\x01\x00", 4);
    page.Items = {text, bits};
    const QByteArray record = page.ToCbor();
    // The untouched record must survive the round trip first, otherwise the mutations would start
    // from a broken one.
    EXPECT_EQ(TRpPage::FromCbor(record), page);
    EXPECT_TRUE(rc::check("a mutated page record decodes or fails cleanly", [&] {
        const auto ms = *rc::gen::container<std::vector<TMutation>>(*rc::gen::inRange(1, 4), GenMutation());
        QByteArray data = record;
        for (const TMutation& m : ms) {
            // The added 1 keeps the modulo valid for an empty record and lets the position fall
            // just past the end, where truncating changes nothing.
            const int at = m.At % int(data.size() + 1);
            if (m.Kind % 2 == 0 && at < data.size())
                data[at] = char(m.Choice);
            else
                data.truncate(at);
        }
        // Dump goes through the decoded page, so damage that slipped past decoding can still show.
        // The result is not checked; only ERpError may come out.
        try {
            (void)TRpPage::FromCbor(data).Dump();
        } catch (const ERpError&) {
        }
    }));
}
