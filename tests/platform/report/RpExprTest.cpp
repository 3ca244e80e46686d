// Report expressions: values, errors, aggregates, the function library and INIREAD.

#include "platform/report/RpDataset.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpExpression.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <limits>

using namespace orbela::report;

namespace {

// One dataset "Pokladna" with a null amount in its second row.
struct RpExpr : ::testing::Test {
    // The name "SUM OF Celkem" contains spaces and starts like an aggregate, so an expression
    // reaches that column only in brackets, as [SUM OF Celkem].
    TRpMemDataset data{"Pokladna", {"Text", "Castka", "Pocet", "SUM OF Celkem", "Datum"}};
    TRpDatasetResolver resolver;
    TRpLiveContext ctx;
    RpExpr()
    {
        data.AddRow({"Nájem", 1250.5, qint64(3), 10.0, QDate(2026, 3, 1)});
        data.AddRow({"Záloha", QVariant(), qint64(4), 20.0, QDate(2026, 3, 2)});
        data.AddRow({"Úrok", 0.25, qint64(5), 30.0, QVariant()});
        resolver.Add(&data);
        // The clock is replaced for the whole engine, not only for this fixture. Date and Time
        // then give 15.12.2026 and 10:05:07 on any day the tests run, and the destructor hands
        // back an empty function so that the fixed time does not reach later tests.
        RpSetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 5, 7)); });
    }
    ~RpExpr() override { RpSetClock({}); }
    // The scope lives only for the compilation, while the returned expression goes on reading the
    // row data stands on. A test may therefore compile once, move data and evaluate again.
    TRpExpression Compile(const QString& text)
    {
        TRpResolverScope scope(resolver, &data);
        return TRpExpression::Compile(text, scope);
    }
    // An expression that does not compile comes back as a text starting with "compile error: ". It
    // then differs from the expected value and the failure shows the reason, while an error met
    // during evaluation is already an error value and passes through unchanged.
    TRpValue Eval(const QString& text)
    {
        try {
            return Compile(text).Evaluate(ctx);
        } catch (const ERpError& e) {
            return TRpValue::Text("compile error: " + e.Message());
        }
    }
    // Gives the message of the error, or a null string when the text compiles, so a case that
    // wrongly compiles shows up as an empty message.
    QString CompileError(const QString& text)
    {
        try {
            Compile(text);
        } catch (const ERpError& e) {
            return e.Message();
        }
        return QString();
    }
};

using V = TRpValue;

} // namespace

TEST_F(RpExpr, ValuesOfTheLanguage)
{
    ctx.Page = 3;
    // Whole numbers stay Int until the result leaves 64 bits and then become Double:
    // 4611686018427387904 is 2^62, so times 4 it gives 2^64. Division gives 3.5 for 7/2. Joining
    // to a text prints the number with a decimal comma. NOT takes in the whole comparison after
    // it, so NOT 3>=3 is false. IF works out only the branch it picks, which is why the 1/0 in the
    // first IF does no harm while the second IF returns its error.
    struct Case { const char* text; TRpValue expected; } cases[] = {
        {"1+2*3", V::Int(7)},
        {"(1+2)*3", V::Int(9)},
        {"7/2", V::Double(3.5)},
        {"-2-3", V::Int(-5)},
        {"--4", V::Int(4)},
        {"9223372036854775807+1", V::Double(9223372036854775808.0)},
        {"-9223372036854775807-2", V::Double(-9223372036854775809.0)},
        {"4611686018427387904*4", V::Double(18446744073709551616.0)},
        {"'Strana '+PAGENUMBER", V::Text("Strana 3")},
        {"PAGENUMBER+'. strana'", V::Text("3. strana")},
        {"'a'+1.5", V::Text("a1,5")},
        {"'it''s'", V::Text("it's")},
        {"TRUE+1", V::Int(2)},
        {"1<2 and 'a'='a'", V::Bool(true)},
        {"1>2 OR NOT 3>=3", V::Bool(false)},
        {"'b'>'a'", V::Bool(true)},
        {"2<>2.0", V::Bool(false)},
        {"1/0", V::Error("Dělení nulou")},
        {"1+1/0", V::Error("Dělení nulou")},
        {"'a'-1", V::Error("Neplatný operand operace -")},
        {"IF(1=1, 'x', 1/0)", V::Text("x")},
        {"if(1=2, 'x', 1/0)", V::Error("Dělení nulou")},
        {"IF('x', 1, 2)", V::Error("Podmínka funkce IF není logická hodnota")},
        {"Date+' '+Time", V::Text("15.12.2026 10:05:07")},
        {"DATE", V::DateTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0)), V::Moment::Date)},
        // Fields: qualified, bare, bracketed; the current row; an empty value.
        {"Pokladna.Text", V::Text("Nájem")},
        {"pokladna.castka*2", V::Double(2501)},
        {"[SUM OF Celkem]+1", V::Double(11)},
        {"Pokladna.[SUM OF Celkem]", V::Double(10)},
        {"Datum", V::DateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), V::Moment::Date)},
        {"Datum+1", V::DateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)), V::Moment::Date)},
    };
    // No case moves data, so the field cases read the first row. The values are compared with
    // their own operator, and the text for the failure message comes from a second evaluation.
    for (const Case& c : cases)
        EXPECT_TRUE(Eval(c.text) == c.expected)
            << c.text << " gave " << Eval(c.text).DisplayText().toStdString();

    data.Next();   // Castka is null here: arithmetic gives empty, a join an empty text
    EXPECT_TRUE(Eval("Castka*2").IsEmpty());
    EXPECT_TRUE(Eval("-Castka").IsEmpty());
    EXPECT_TRUE(Eval("'['+Castka+']'") == V::Text("[]"));
    // An empty value compares equal to an empty text, so a condition can test for a missing amount
    // this way.
    EXPECT_TRUE(Eval("Castka=''") == V::Bool(true));
}

TEST_F(RpExpr, CompileErrorsAndLimits)
{
    // Positions count from 1, and a missing character is reported one past the end: "(1" has two
    // characters, so the bracket is expected at 3. The long sum has 2000*2+1 = 4001 characters,
    // one over the limit. Signs and NOT count as nesting just as brackets do, and 70 times "NOT "
    // is only 280 characters, so that case meets the depth limit and not the length limit. COUNT
    // works without brackets, but SUM needs its parameter.
    struct Case { QString text; const char* message; } cases[] = {
        {"1+", "Neočekávaný konec výrazu"},
        {"(1", "Očekáváno ')' na pozici 3"},
        {"'abc", "Neukončený řetězec na pozici 1"},
        {"1 # 2", "Neočekávaný znak '#' na pozici 3"},
        {"Neznamy", "Neznámý název Neznamy na pozici 1"},
        {"Pokladna.Neni", "Neznámé pole Pokladna.Neni"},
        {"Jina.Text", "Neznámé pole Jina.Text"},
        {"FOO(1)", "Neznámá funkce FOO"},
        {"SUM(SUM(1))", "Souhrn nemůže obsahovat další souhrn"},
        {"SUM(COUNT)", "Souhrn nemůže obsahovat další souhrn"},
        {"IF(1,2)", "Nesprávný počet parametrů funkce IF"},
        {"SUM", "Funkce SUM potřebuje parametry"},
        {"1 2", "Neočekávané '2' na pozici 3"},
        {"", "Prázdný výraz"},
        {QString("1+").repeated(2000) + "1", "Výraz je delší než 4000 znaků"},
        {QString("(").repeated(64) + "1" + QString(")").repeated(64), "Výraz je vnořen hlouběji než do 64 úrovní"},
        {QString("-").repeated(70) + "1", "Výraz je vnořen hlouběji než do 64 úrovní"},
        {QString("NOT ").repeated(70) + "1", "Výraz je vnořen hlouběji než do 64 úrovní"},
    };
    // The text is cut to 60 characters in the message because one of the cases is 4001 characters
    // long.
    for (const Case& c : cases)
        EXPECT_EQ(CompileError(c.text).toStdString(), c.message) << c.text.left(60).toStdString();
    // Just inside the limits.
    EXPECT_TRUE(Eval(QString("(").repeated(63) + "1" + QString(")").repeated(63)) == V::Int(1));
    // 1999*2+1 = 3999 characters. A long chain of additions does not count as nesting, so it
    // compiles despite far more than 64 operators.
    EXPECT_TRUE(Eval(QString("1+").repeated(1999) + "1") == V::Int(2000));
}

TEST_F(RpExpr, AggregatesAccumulateTheirRowsAndReset)
{
    // One expression holds three aggregates, each with its own running total, and the texts
    // between them are joined only when it is evaluated.
    TRpExpression e = Compile("'Záznamů: '+COUNT+', celkem '+SUM(Castka)+', kusů '+SUM(Pocet)");
    // Over the three rows the inner IF gives '' (Pocet is 3), then the null Castka, then 0.25, so
    // only the last row adds a number.
    TRpExpression onlyNumbers = Compile("SUM(IF(Pocet>3, Castka, ''))");
    // Text is a known field, so this compiles. The fault shows only once rows have been
    // accumulated, and then as an error value from Evaluate rather than as an exception from
    // Accumulate.
    TRpExpression wrong = Compile("SUM(Text)");
    EXPECT_TRUE(e.HasAggregates());
    EXPECT_FALSE(Compile("Pokladna.Castka").HasAggregates());
    // Accumulate takes in the current row, so it has to be called exactly once per row, before
    // data moves on.
    for (data.First(); !data.Eof(); data.Next()) {
        e.Accumulate(ctx);
        onlyNumbers.Accumulate(ctx);
        wrong.Accumulate(ctx);
    }
    // 1250.5 and 0.25 make 1250.75 because the null in the second row is skipped, yet COUNT still
    // includes that row and gives 3. Pocet adds 3+4+5 = 12.
    EXPECT_EQ(e.Evaluate(ctx).DisplayText(), "Záznamů: 3, celkem 1250,75, kusů 12");
    EXPECT_TRUE(onlyNumbers.Evaluate(ctx) == V::Double(0.25));   // empty and '' are skipped
    EXPECT_TRUE(wrong.Evaluate(ctx) == V::Error("Funkce SUM sčítá jen čísla"));
    // After a reset the sums read 0 and not empty, and the same compiled expression can start on a
    // new group of rows.
    e.ResetAggregates();
    EXPECT_EQ(e.Evaluate(ctx).DisplayText(), "Záznamů: 0, celkem 0, kusů 0");
}

// Aggregates restricted to the rows of a condition: each sum and count reads
// only those rows, names and texts that merely look like aggregates stay.
TEST_F(RpExpr, RestrictedAggregatesReadOnlyTheRowsOfTheCondition)
{
    const QString when = "Pocet>3";
    // The rewrite works on the text. COUNT becomes a sum of ones, and a SUM gets its parameter
    // wrapped in an IF that gives 0 for the other rows. Finding the closing bracket has to respect
    // quotes: in IF(Text='a)', 1, 0) the bracket inside the literal must not end the SUM. The
    // outer IF with Pocet>4 is no aggregate and keeps its own condition.
    const struct {
        const char* text;
        const char* restricted;
    } cases[] = {
        {"'Záznamů: '+COUNT", "'Záznamů: '+SUM(IF(Pocet>3, 1, 0))"},
        {"count() * 2", "SUM(IF(Pocet>3, 1, 0)) * 2"},
        {"SUM((Castka + 1) * 2) - Sum(Pocet)", "SUM(IF(Pocet>3, (Castka + 1) * 2, 0)) - SUM(IF(Pocet>3, Pocet, 0))"},
        {"'SUM(x) a COUNT'+[SUM OF Celkem]+Pokladna.Pocet", "'SUM(x) a COUNT'+[SUM OF Celkem]+Pokladna.Pocet"},
        {"IF(Pocet>4, SUM(IF(Text='a)', 1, 0)), 0)", "IF(Pocet>4, SUM(IF(Pocet>3, IF(Text='a)', 1, 0), 0)), 0)"},
        {"SUM(Castka", "SUM(Castka"},   // unreadable: as it was
        {"'open", "'open"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RpRestrictAggregates(c.text, when).toStdString(), c.restricted) << c.text;

    // The rewritten text must also compile and run. Rows two and three pass Pocet>3, which gives a
    // count of 2 and 4+5 = 9.
    TRpExpression e = Compile(RpRestrictAggregates("'Záznamů: '+COUNT+', kusů '+SUM(Pocet)", when));
    for (data.First(); !data.Eof(); data.Next())
        e.Accumulate(ctx);
    EXPECT_EQ(e.Evaluate(ctx).DisplayText(), "Záznamů: 2, kusů 9");
}

TEST_F(RpExpr, SumAddsInLongDouble)
{
    // 0.1 has no exact binary form, and adding it a thousand times in plain double drifts by about
    // 1.4e-12. That is more than the tolerance of 1e-12 below, so the check fails if the running
    // total is ever narrowed to double.
    TRpMemDataset cents("C", {"V"});
    for (int i = 0; i < 1000; ++i)
        cents.AddRow({0.1});
    TRpDatasetResolver r;
    r.Add(&cents);
    TRpResolverScope scope(r, &cents);
    TRpExpression e = TRpExpression::Compile("SUM(V)", scope);
    for (cents.First(); !cents.Eof(); cents.Next())
        e.Accumulate(ctx);
    EXPECT_EQ(e.Evaluate(ctx).Formatted("0.00"), "100,00");
    EXPECT_NEAR(e.Evaluate(ctx).AsDouble(), 100.0, 1e-12);
}

TEST_F(RpExpr, TheFunctionLibraryKeepsTheFirstOfAName)
{
    // The library is one shared instance, so the test clears it first to make the counts below
    // exact, and again at the end so that its functions do not reach other tests.
    auto& lib = TRpFunctionLibrary::Instance();
    lib.Clear();
    const auto words = [](const std::vector<TRpValue>& a) { return V::Text("slovy " + a[0].DisplayText()); };
    // The third argument is split at the bar into Proto and Description. The first character of
    // the fourth is the category; here one letter after it goes with one parameter, and a bare "7"
    // with a function called without brackets.
    EXPECT_TRUE(lib.RegisterFunction("CastkaSlovy", words, "CastkaSlovy(Castka)|Částka slovy", "7N", "Orbela"));
    // Names are compared without regard to case, and the refused call must leave the first entry
    // as it was. Sum and IniRead are refused even right after Clear, because the built-in names
    // stay taken.
    EXPECT_FALSE(lib.RegisterFunction("CASTKASLOVY", [](auto&) { return V::Int(0); }, "x|y", "7N", "Jiný"));
    EXPECT_FALSE(lib.RegisterFunction("Sum", words, "x|y", "7N", "Jiný"));
    EXPECT_FALSE(lib.RegisterFunction("IniRead", words, "x|y", "7S", "Jiný"));
    EXPECT_TRUE(lib.RegisterFunction("Firma", [](auto&) { return V::Text("Orbela s.r.o."); }, "Firma|Název firmy", "7", "Orbela"));
    // A function reports failure by throwing ERpError. Evaluation turns that into an error value,
    // so the exception never reaches the caller of Evaluate.
    EXPECT_TRUE(lib.RegisterFunction("Chyba", [](auto&) -> TRpValue { throw ERpError("Částka je záporná"); }, "Chyba(x)|", "3N", "Orbela"));

    const TRpFunctionInfo* f = lib.Find("castkaslovy");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Proto, "CastkaSlovy(Castka)");
    EXPECT_EQ(f->Description, "Částka slovy");
    EXPECT_EQ(f->Category(), QChar('7'));
    EXPECT_EQ(f->Vendor, "Orbela");
    // Two of the three accepted functions have category 7, and the refused ones left nothing
    // behind.
    EXPECT_EQ(lib.Functions('7').size(), 2u);
    EXPECT_EQ(lib.Functions().size(), 3u);

    EXPECT_EQ(Eval("CastkaSlovy(12)").DisplayText(), "slovy 12");
    EXPECT_EQ(Eval("Firma+'!'").DisplayText(), "Orbela s.r.o.!");
    EXPECT_TRUE(Eval("Chyba(1)") == V::Error("Částka je záporná"));
    // An error in a parameter becomes the result of the call; the text "slovy" plus the error
    // message would be wrong.
    EXPECT_TRUE(Eval("CastkaSlovy(1/0)") == V::Error("Dělení nulou"));
    EXPECT_EQ(CompileError("CastkaSlovy(1, 2)"), "Nesprávný počet parametrů funkce CastkaSlovy");
    lib.Clear();
}

TEST_F(RpExpr, IniReadReadsOnlyTheFilesItWasGiven)
{
    orbela::test::TempDir dir;
    // The file is closed when f goes out of scope, so the content is on disk before an expression
    // reads it. The full path is returned because INIREAD and the list of allowed files work with
    // paths.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir.file(name);
    };
    const QString allowed = write("Sestavy.ini", "[Obalky]\nOdesilatel=Orbela s.r.o.\n");
    const QString other = write("jine.ini", "[Obalky]\nOdesilatel=tajné\n");
    // Only files on this list can be read. It holds for the whole engine, and a listed file need
    // not exist yet.
    RpSetIniReadFiles({allowed, dir.file("user.ini")});
    // The path is put between quotes as it is, so it must not contain an apostrophe, which would
    // have to be doubled.
    const auto q = [](const QString& s) { return "'" + s + "'"; };

    EXPECT_EQ(Eval("INIREAD(" + q(allowed) + ", 'Obalky', 'Odesilatel')").DisplayText(), "Orbela s.r.o.");
    // The path is normalized before it is looked up in the list, so a detour through x/.. still
    // names the allowed file, even though no directory x was created. Section and key are found
    // without regard to case.
    EXPECT_EQ(Eval("INIREAD(" + q(dir.path() + "/x/../Sestavy.ini") + ", 'obalky', 'ODESILATEL')").DisplayText(),
              "Orbela s.r.o.");
    // The fourth parameter is returned when the key is missing. Without it the result is an empty
    // value, not an error.
    EXPECT_EQ(Eval("INIREAD(" + q(allowed) + ", 'Obalky', 'Nic', 'výchozí')").DisplayText(), "výchozí");
    EXPECT_TRUE(Eval("INIREAD(" + q(allowed) + ", 'Obalky', 'Nic')").IsEmpty());
    // An allowed file that does not exist yet reads as empty.
    EXPECT_TRUE(Eval("INIREAD(" + q(dir.file("user.ini")) + ", 'A', 'B')").IsEmpty());
    // This file exists and has the key, so the error can only come from its not being on the list.
    // The message repeats the path as the expression gave it.
    EXPECT_TRUE(Eval("INIREAD(" + q(other) + ", 'Obalky', 'Odesilatel')") == V::Error("Soubor " + other + " nelze číst"));
    EXPECT_TRUE(Eval("INIREAD('/etc/passwd', 'a', 'b')") == V::Error("Soubor /etc/passwd nelze číst"));
    // Setting a new list replaces the old one, so the file read above is now refused. The empty
    // list also keeps this test's paths from later tests.
    RpSetIniReadFiles({});
    EXPECT_TRUE(Eval("INIREAD(" + q(allowed) + ", 'Obalky', 'Odesilatel')").IsError());
    EXPECT_EQ(CompileError("INIREAD('a', 'b')"), "Nesprávný počet parametrů funkce INIREAD");
}

TEST_F(RpExpr, ValuesPrintAndFormatAsTheProgramShowsThem)
{
    // The mask is written with a point and a comma, but the output uses a decimal comma and a
    // no-break space between thousands. A number mask leaves texts, empty values and error
    // messages as they are, so an error stays readable in a formatted field.
    struct Case { TRpValue v; const char* mask; const char* text; } cases[] = {
        {V::Double(1234.5), "", "1234,5"},
        {V::Double(1234.5), "#,##0.00", "1\u00a0234,50"},
        {V::Int(-7), "0.00", "-7,00"},
        {V::Bool(true), "", "Ano"},
        {V::DateTime(QDateTime(QDate(2026, 1, 5), QTime(0, 0)), V::Moment::Date), "", "5.1.2026"},
        {V::DateTime(QDateTime(QDate(2026, 1, 5), QTime(0, 0)), V::Moment::Date), "dd.MM.yy", "05.01.26"},
        {V::Text("x"), "0.00", "x"},
        {V(), "0.00", ""},
        {V::Error("Dělení nulou"), "0.00", "Dělení nulou"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.Formatted(c.mask).toStdString(), c.text) << c.text;
    // RpEvaluate needs no dataset and takes the page number directly. Unlike Compile, it does not
    // throw for an unknown name but returns an error value.
    EXPECT_TRUE(RpEvaluate("'Strana '+PAGENUMBER", 7) == V::Text("Strana 7"));
    EXPECT_TRUE(RpEvaluate("Neznamy").IsError());
}

// What a text item keeps behind a field's text, worked out straight from the field's
// value, is what the value made of it keeps, for every kind of value a field gives.
TEST_F(RpExpr, AnItemKeepsTheFieldsNumberOrDateAsItsValueWould)
{
    // The list goes for the edges: a null that still has a type, integers beyond 32 bits, an
    // invalid date, a year before our era and a day number far beyond the calendar's usual range.
    const QVariant values[] = {
        QVariant(), QVariant(QMetaType::fromType<double>()), QVariant(true), QVariant(false), QVariant(7),
        QVariant(7u), QVariant(qint64(-1) << 40), QVariant(quint64(1) << 40), QVariant(short(-3)),
        QVariant(ushort(3)), QVariant(1234.5), QVariant(0.1f), QVariant(QDate(2026, 3, 7)), QVariant(QDate()),
        QVariant(QDate(1, 1, 1)), QVariant(QDate(-4000, 2, 29)), QVariant(QDate::fromJulianDay(qint64(1) << 40)),
        QVariant(QTime(10, 5, 7)), QVariant(QDateTime(QDate(2026, 3, 7), QTime(23, 59), Qt::UTC)),
        QVariant(QDateTime(QDate(2026, 3, 7), QTime(1, 2))), QVariant(QStringLiteral("Nájem")),
        QVariant(QString()), QVariant(QByteArray("x")),
    };
    for (const QVariant& v : values) {
        // The flag starts as the opposite of the right answer, so an ItemVariant that forgot to
        // set it would fail the last check.
        bool number = !V::FromVariant(v).IsNumber();
        const QVariant item = V::ItemVariant(v, number);
        EXPECT_EQ(item, V::FromVariant(v).ToVariant()) << v.typeName() << ' ' << v.toString().toStdString();
        // Equality of variants may convert between number types, so an int 7 equals a double 7.0.
        // The type is compared separately to catch that.
        EXPECT_EQ(item.metaType(), V::FromVariant(v).ToVariant().metaType()) << v.typeName();
        EXPECT_EQ(number, V::FromVariant(v).IsNumber()) << v.typeName();
    }
}
