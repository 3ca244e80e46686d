// Values read while scrolling: the cursor keeps the rows of a page in their stored
// form and converts a column when a field reads it, so every field of every row
// must read exactly what a direct read of the row gives, in any order of reading,
// and an edit must write only what the user changed.
#include "DbFixture.h"

#include <QDate>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

const QStringList kCols{"Kod", "Poznamka", "Castka", "Pocet", "Maly", "Ano", "Den", "Cas", "Okamzik"};

class ScrolledValuesTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        TTableDef d;
        d.TableName = "Mix.DB"; // no primary index: bookmark order
        d.FieldDefs.Add("Kod", TFieldType::ftString, 40);
        d.FieldDefs.Add("Poznamka", TFieldType::ftMemo);
        d.FieldDefs.Add("Castka", TFieldType::ftFloat);
        d.FieldDefs.Add("Pocet", TFieldType::ftInteger);
        d.FieldDefs.Add("Maly", TFieldType::ftSmallint);
        d.FieldDefs.Add("Ano", TFieldType::ftBoolean);
        d.FieldDefs.Add("Den", TFieldType::ftDate);
        d.FieldDefs.Add("Cas", TFieldType::ftTime);
        d.FieldDefs.Add("Okamzik", TFieldType::ftDateTime);
        CreateTable(*db, d);
        const QString ins = QStringLiteral("INSERT INTO %1.\"Mix.DB\"(Kod, Poznamka, Castka, Pocet, Maly, Ano, Den, Cas, Okamzik) "
                                           "VALUES(?,?,?,?,?,?,?,?,?)").arg(QuoteIdentifier(db->SchemaName()));
        db->StartTransaction();
        // Ordinary values, with accents and a memo longer than any page's other text.
        session->ExecSQL(ins, {QString::fromUtf8("Žluťoučký kůň"), QString::fromUtf8("ěščřžýáíé").repeated(600), 12.5,
                               qint64(7), qint64(-3), qint64(1), "2024-02-29", "13:45:00.250", "2024-02-29 13:45:00.250"});
        // Empty texts and missing values.
        session->ExecSQL(ins, {"", "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // Values stored in another type than the column's own (written by other programs).
        session->ExecSQL(ins, {"x", QByteArray("\x00\xff\x10", 3), "abc", 2.5, "12", qint64(0), "", "", ""});
        session->ExecSQL(ins, {"y", QByteArray(), qint64(4), qint64(9007199254740993LL), 1.0, 2.0, QVariant(), QVariant(),
                               QVariant()});
        // Enough rows for several pages, each row's texts of a different length.
        for (int i = 0; i < 1500; ++i)
            session->ExecSQL(ins, {QStringLiteral("k%1").arg(i).repeated(1 + i % 5), i % 3 ? QStringLiteral("p%1").arg(i) : QString(""),
                                   i * 0.25, qint64(i), qint64(i % 100), qint64(i % 2),
                                   QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate), QVariant(), QVariant()});
        db->Commit();
        expected = ReadDirectly();
    }

    // Each row's field values as a direct read of the table gives them, by bookmark.
    std::map<qint64, QVariantList> ReadDirectly()
    {
        std::map<qint64, QVariantList> out;
        TTable& probe = OpenTable("Mix.DB");
        probe.Open();
        TStmt st(*session, QStringLiteral("SELECT _rid, %1 FROM %2").arg(kCols.join(", "), probe.QualifiedName()));
        while (st.Step()) {
            QVariantList values;
            for (int i = 0; i < kCols.size(); ++i)
                values << TField::FromStored(probe.FieldByName(kCols[i]).DataType(), st.Column(i + 1));
            out[st.Int64(0)] = values;
        }
        probe.Close();
        return out;
    }

    // Compares the current record with the direct read, reading the fields in the
    // order given (each twice: the second read gives the kept value).
    void ExpectCurrent(TTable& t, const std::vector<int>& order)
    {
        const QVariantList& want = expected.at(t.CurrentRid());
        for (int pass = 0; pass < 2; ++pass)
            for (int i : order) {
                const QVariant got = t.FieldByName(kCols[i]).Value();
                EXPECT_EQ(got, want[i]) << "row " << t.CurrentRid() << " field " << qPrintable(kCols[i]);
                EXPECT_EQ(got.typeId(), want[i].typeId()) << "row " << t.CurrentRid() << " field " << qPrintable(kCols[i]);
                EXPECT_EQ(got.isNull(), want[i].isNull()) << "row " << t.CurrentRid() << " field " << qPrintable(kCols[i]);
            }
    }

    std::map<qint64, QVariantList> expected;
};

} // namespace

TEST_F(ScrolledValuesTest, EveryFieldReadsWhatTheRowHoldsScrollingEitherWay)
{
    TTable& t = OpenTable("Mix.DB");
    t.Open();
    const std::vector<int> forward{0, 1, 2, 3, 4, 5, 6, 7, 8}, backward{8, 7, 6, 5, 4, 3, 2, 1, 0}, some{3, 0};
    int n = 0;
    for (t.First(); !t.Eof(); t.Next(), ++n)
        ExpectCurrent(t, n % 3 == 0 ? forward : n % 3 == 1 ? backward : some);
    EXPECT_EQ(n, int(expected.size()));
    n = 0;
    for (t.Last(); !t.Bof(); t.Prior(), ++n)
        ExpectCurrent(t, n % 2 ? forward : backward);
    EXPECT_EQ(n, int(expected.size()));
    // A text stored in a number column reads as a number.
    t.First();
    t.Next();
    t.Next();
    EXPECT_EQ(t.FieldByName("Castka").AsString(), "0");
}

// Pages carry only the columns read so far: a field read for the first time
// far into the table still reads its row's value, and so do all the others.
TEST_F(ScrolledValuesTest, AFieldFirstReadOnALaterPageReadsItsRow)
{
    TTable& t = OpenTable("Mix.DB");
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof() && n < 600; t.Next(), ++n)
        EXPECT_EQ(t.FieldByName("Pocet").Value(), expected.at(t.CurrentRid())[3]);
    // Another field on a row of a page that left it out, then every field.
    ExpectCurrent(t, {1});
    ExpectCurrent(t, {8, 0, 6, 5});
    for (; !t.Eof() && n < 1200; t.Next(), ++n)
        ExpectCurrent(t, n % 2 ? std::vector<int>{3, 1} : std::vector<int>{2, 0, 4, 5, 6, 7, 8, 1, 3});
    for (; !t.Bof(); t.Prior())
        ExpectCurrent(t, {7, 3});
    // An edit of a row whose page left columns out keeps them all.
    for (int i = 0; i < 900; ++i)
        t.Next();
    const qint64 rid = t.CurrentRid();
    t.Edit();
    t.FieldByName("Maly").SetAsInteger(5);
    t.Post();
    expected[rid][4] = TField::FromStored(TFieldType::ftSmallint, qint64(5));
    EXPECT_EQ(ReadDirectly(), expected);
}

TEST_F(ScrolledValuesTest, AnEditWritesOnlyTheChangedFieldWhateverWasReadBefore)
{
    TTable& t = OpenTable("Mix.DB");
    t.Open();
    t.First();
    for (int i = 0; i < 700; ++i)
        t.Next();
    const qint64 rid = t.CurrentRid();
    EXPECT_EQ(t.FieldByName("Pocet").AsInteger(), 696); // only this field read so far
    t.Edit();
    t.FieldByName("Castka").SetAsFloat(-1.5);
    t.Post();
    expected[rid][2] = -1.5;
    EXPECT_EQ(ReadDirectly(), expected);
    ExpectCurrent(t, {0, 1, 2, 3, 4, 5, 6, 7, 8});

    // A cancelled edit gives the record back as it was, also the fields not read.
    t.Next();
    const qint64 next = t.CurrentRid();
    t.Edit();
    t.FieldByName("Kod").SetAsString("změna");
    t.Cancel();
    EXPECT_EQ(t.CurrentRid(), next);
    ExpectCurrent(t, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // The edited row still reads its new value when scrolled back to.
    t.Prior();
    EXPECT_EQ(t.CurrentRid(), rid);
    ExpectCurrent(t, {2, 0});
    EXPECT_EQ(ReadDirectly(), expected);

    // A row of the other odd rows: the mixed stored types survive an edit of another field.
    t.First();
    t.Next();
    t.Next();
    const qint64 odd = t.CurrentRid();
    t.Edit();
    t.FieldByName("Kod").SetAsString("z");
    t.Post();
    expected[odd][0] = "z";
    EXPECT_EQ(ReadDirectly(), expected);
}

TEST_F(ScrolledValuesTest, ATableWiderThanSixtyFourFieldsReadsAndEditsAlike)
{
    TTableDef d;
    d.TableName = "Siroka.DB";
    for (int i = 0; i < 70; ++i)
        d.FieldDefs.Add(QStringLiteral("P%1").arg(i), i % 2 ? TFieldType::ftInteger : TFieldType::ftString, 10);
    CreateTable(*db, d);
    TTable& t = OpenTable("Siroka.DB");
    t.Open();
    for (int r = 0; r < 60; ++r) {
        t.Append();
        for (int i = 0; i < 70; ++i)
            t.Fields(i).SetAsString(QString::number(r * 100 + i));
        t.Post();
    }
    int r = 0;
    for (t.First(); !t.Eof(); t.Next(), ++r)
        for (int i : {69, 0, 64, 63})
            EXPECT_EQ(t.Fields(i).AsString(), QString::number(r * 100 + i));
    EXPECT_EQ(r, 60);
    t.First();
    t.Next();
    t.Edit();
    t.Fields(68).SetAsString("x");
    t.Post();
    t.Close();
    t.Open();
    t.First();
    t.Next();
    EXPECT_EQ(t.Fields(68).AsString(), "x");
    EXPECT_EQ(t.Fields(69).AsInteger(), 169);
    EXPECT_EQ(t.Fields(0).AsString(), "100");
}
