// The import of a bank's statement file into a series of bank statements:
// what it writes (the file's rows, the sums and series totals once, no journal
// row until an item is completed), what it refuses, that a failure anywhere
// leaves every table as it was, the folder mask, and random damage to valid
// files.

#include "ledger/bank/BankFixture.h"

#include "AboWriter.h"
#include "agendas/BankImport.h"
#include "data/system/TdmLsys.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <random>
#include <sys/stat.h>

namespace orbela::test {
namespace {

using agendas::ImportVypisBytes;
using agendas::TBankImportResult;

// A file that cannot be opened gives empty bytes and no failure here; the test that uses them has
// to notice.
QByteArray FixtureFile()
{
    QFile f(QStringLiteral(ORBELA_FIXTURES_DIR "/abo/vypis-005.gpc"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Common ground of the import tests: a firm with one bank account, an import with the usual
// arguments, and text snapshots of the tables that are compared before and after a step.
class BankImport : public BankFixture {
protected:
    // The firm with the account 19-123 of the series "b" ("c" has none).
    void Firm(const QString& type = QStringLiteral("J"), const QString& account = QStringLiteral("19-123"))
    {
        Open(type);
        Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky, DoklRada) VALUES ('B', ?, '0800', 'b')", {account});
        // The row was written by SQL and not through the table, so the table has to load it before
        // an import looks up the account of the series.
        dmL->taFirmaUct().Refresh();
    }
    TBankImportResult Import(const QByteArray& bytes, const QString& rada = QStringLiteral("b"),
                             bool reportExisting = true, const QString& name = QStringLiteral("vypis-005.gpc"))
    {
        // Works on bytes, without a file or a dialog; the name matters only for what the import
        // writes or reports about it.
        return ImportVypisBytes(bytes, name, rada, reportExisting);
    }
    void SetPristi(const QString& rada, const QString& cislo)
    {
        Other("UPDATE %1.Ldoklady SET PristiCislo = ? WHERE Rada = ?", {cislo, rada});
        // As in Firm(), the table must reload what SQL changed, or the import would number from
        // the old value.
        dmL->taDoklRady().Refresh();
    }
    // Every table an import writes, the key counter and the messages included.
    QString Everything()
    {
        // One string for all tables, so that a single comparison finds a change in any of them and
        // a failure prints the rows.
        return BookSnapshot() + "\n--\n" + Rows(sys->taKlice()) + "\n--\n" + Rows(dmL->taDoklRady());
    }
    QString Items(const QString& columns)
    {
        // Ordering by _rid lists the items as they were inserted, which lets a test compare them
        // with the order in the file. This overload would hide the fixture's Items() called here,
        // hence the using declaration below.
        return Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY _rid").arg(columns, ledger::StoredTableName(Items())));
    }
    using BankFixture::Items;
    // What a rebuild recomputes: the totals, the sums and the journal rows
    // (without their audit stamps, which a household's rebuild renews).
    QString Kept()
    {
        return QStringList{Rows(dmL->taDoklRady(), "Rada, PS, Prijem, Vydej"),
                           Rows(Banka(), "Doklad, PocetPolozek, CelkemKredit, CelkemDebet, ZaznamPS"),
                           Rows(dmL->taSloupce(), "Sloupec, Obrat, PS"), Rows(dmL->taDruhy(), "Druh, Obrat"),
                           BankJournal()}
            .join("\n--\n");
    }
    // The file of three items: 1 500 in, 500 out, 70,25 in.
    static QByteArray ThreeItems()
    {
        // The amounts differ so that a trigger can pick out one item by its Castka. In hundredths,
        // 7025 is 70.25; the credits make 1570.25 and the debit 500. The number stays the default
        // "005".
        TAboWriter w;
        TAboWriterItem a, b, c;
        a.Castka = 150000;
        b.Castka = 50000;
        b.Kod = '1';
        c.Castka = 7025;
        w.Items = {a, b, c};
        return w.Bytes();
    }
};

// --- what an import writes ---------------------------------------------------------------------

class BankImportOfFirm : public BankImport, public ::testing::WithParamInterface<const char*> {};

// Follows one statement through its life: imported with its items unposted, rebuilt, one item
// completed by hand, rebuilt again. The totals must move at the import and not a second time when
// the item is posted.
TEST_P(BankImportOfFirm, TheStatementHoldsTheFilesRowsItsSumsMoveTheSeriesOnceAndItsItemsPostWhenCompleted)
{
    const QString type = QString::fromLatin1(GetParam());
    Firm(type);
    // The next number agrees with the file's "005", so the statement becomes b0005 and the series
    // should then stand at 0006.
    SetPristi("b", "0005");
    const TBankImportResult r = Import(FixtureFile());
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Doklad, "b0005");
    EXPECT_EQ(Query("SELECT Doklad, Datum, Poznamka, PocetPolozek, CelkemKredit, CelkemDebet, ZaznamPS FROM "
                    + ledger::StoredTableName(Banka())),
              "b0005|2026-03-10|vypis-005.gpc úč:190000000123|2|1500|500|0");
    // Each item as the file has it: no kind, not posted, paying nothing.
    EXPECT_EQ(Items("BaUcet, Castka, SmerPlatby, VarSym, KodBanky, KonSym, SpecSym, Text, MenaCizi, DatumSpl,"
                    " DatumOdepsani, Druh, ZpusobUctovani, Uctovano, DokladS"),
              "1234567899|1500|P|2026001|0800|0308||Odběratel a.s.|Kč|∅|∅||A|N|\n"
              "123|500|V|77|0100|0558|12|Dodavatel s.r.o.|Kč|2026-03-15|2026-03-09||A|N|");
    // Two distinct keys for two items: the import has to draw a new key for each row it inserts.
    EXPECT_EQ(Value("SELECT count(DISTINCT Klic) FROM %1.LBankap").toInt(), 2);
    EXPECT_EQ(Series("b"), "1500 500 0");
    EXPECT_EQ(Pristi("b"), "0006") << "raised once, from the number used";
    EXPECT_EQ(BankJournal(), "");
    // The new statement is the current one, its items shown.
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0005");
    // The item table must have followed the new current statement, as the steps below edit through
    // it.
    EXPECT_EQ(Items().RecordCount(), 2);
    // The rebuild agrees, and writes no journal row for an item without a kind.
    const QString stored = Kept();
    // The rebuild computes the totals anew from the stored rows. Equal text before and after means
    // the sums the import added on the way are the ones the rows give.
    dmL->RebuildAditivniVazby(nullptr, nullptr);
    EXPECT_EQ(Kept(), stored);

    // A kind typed on the credit and saved: the item is posted (its journal
    // row in single-entry books), the totals stay.
    ASSERT_TRUE(GoItem(1500));
    // The same path as a user's edit, so the table's own rules on saving do the posting.
    Items().Edit();
    Items().FieldByName("Druh").SetAsString("TR");
    Items().Post();
    // The expected row names series, number and the item's key, then the amount and direction.
    // With "P" this journal stays empty; with "J" and "H" it gets the one row.
    EXPECT_EQ(BankJournal(), type == "P" ? "" : QString("b/0005/%1:1500.0:P").arg(Items().FieldByName("Klic").AsInteger()));
    EXPECT_EQ(Series("b"), "1500 500 0");
    EXPECT_EQ(Sums("b0005"), "2 1500 500 0");
    const QString completed = Kept();
    dmL->RebuildAditivniVazby(nullptr, nullptr);
    // Compared again because a posted item now takes part in the rebuild, which must neither
    // double nor drop its journal row.
    EXPECT_EQ(Kept(), completed);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// The letter is the type passed to Firm(), so the whole test runs once for each of the three kinds
// of books.
INSTANTIATE_TEST_SUITE_P(BankImport, BankImportOfFirm, ::testing::Values("J", "P", "H"));

// --- what an import refuses --------------------------------------------------------------------

TEST_F(BankImport, RefusalsAndSkipsLeaveTheBooksAsTheyWere)
{
    // The cases share one set of books and run in the order of the table. Each builds on what
    // earlier ones left: the statement put in edit is cancelled by the next case, the period check
    // is switched on and then off again, and the repeated file needs the import before it. Moving
    // a case changes what the others test.
    Firm();
    const QByteArray file = FixtureFile();
    TAboWriter partsForm;
    // The digits of 19-123 run together without the zeros between the parts: a valid account, but
    // number 19123 and not prefix 19 with number 123.
    partsForm.Ucet = "0000000000019123";
    TAboWriter otherAccount;
    otherAccount.Ucet = "0000001234567899";
    TAboWriter badModulo;
    // Only the last digit differs from the good account. With the weights 4, 2 and 1, the digits
    // 123 give 4 + 4 + 3 = 11, while 124 gives 12, which 11 does not divide.
    badModulo.Ucet = "0000190000000124";
    struct Case {
        const char* what;
        // Run before the snapshot is taken, so what it changes is not counted as a change made by
        // the import.
        std::function<void()> before;
        QByteArray bytes;
        QString rada;
        bool reportExisting;
        QString error;      // empty: imported (or skipped, as `skipped` says)
        bool skipped;
        // Has a default, so only the case about long names has to give it.
        QString name = QStringLiteral("vypis-005.gpc");
    };
    // Used by two cases: the file repeated, and the file imported when the next number has gone on
    // to 1001. The second must still name b0005, the statement already there.
    const QString exists = "Doklad b0005 již existuje, zkontrolujte nebo jej nejprve smažte";
    const Case cases[] = {
        {"the root chosen", {}, file, {}, true, agendas::ImportRootRefusedText(), false},
        {"a statement in edit",
         [this] {
             NewStatement("c0001");
             Banka().Edit();
         },
         file, "b", true, "Není uložen naposled změněný záznam, uložte jej a spusťte import znovu", false},
        {"outside the processed period",
         [this] {
             Banka().Cancel();
             dmL->SetObdobi(lib::QDateToDateTime(QDate(2026, 4, 1)), lib::QDateToDateTime(QDate(2026, 4, 30)));
             dmL->SetCheckObdobi(true);
         },
         file, "b", true,
         "Importovaný výpis ze dne 10.3.2026 je mimo zpracovávané období (1.4.2026 - 30.4.2026). Zpracovávané "
         "období můžete změnit v Nastavení",
         false},
        {"another account than the series'", [this] { dmL->SetCheckObdobi(false); }, otherAccount.Bytes(), "b", true,
         "Soubor obsahuje výpis z účtu 1234567899, ale zpracovávané řadě dokladů odpovídá účet 19-123", false},
        {"an account failing the check, series without an account", {}, badModulo.Bytes(), "c", true,
         "Číslo účtu 190000000124 ve výpisu nesplňuje kontrolu modulo 11.", false},
        {"a designation over twelve characters", [this] { SetPristi("be", "00000000001"); }, file, "be", true,
         "Označení výpisu be00000000005 je delší než 12 znaků.", false},
        {"19-123 as the banks write it", {}, file, "b", true, {}, false},
        {"the same file again, by the dialog", {}, file, "b", true, exists, false},
        {"the same file again, by a mask", {}, file, "b", false, {}, true},
        {"the same date and number under another prefix", [this] { SetPristi("b", "1001"); }, file, "b", true, exists,
         false},
        {"19-123 padded whole is account 19123", {}, [&] {
             // Number 006 is not in the books yet, so the refusal must come from the account and
             // not from an existing statement. The function runs while the table is being built,
             // before the first case.
             partsForm.Cislo = "006";
             return partsForm.Bytes();
         }(),
         "b", true, "Soubor obsahuje výpis z účtu 19123, ale zpracovávané řadě dokladů odpovídá účet 19-123", false},
        {"no account row for the series", {}, file, "c", true, {}, false},
        {"a long file name", [this] { SetPristi("c", "0010"); }, [&] {
             // Number 007 is new in series "c", which already holds the fixture's statement. The
             // note expected below has 30 characters: 14 left of the name, 4 of " úč:" and the 12
             // digits of the account.
             TAboWriter w;
             w.Cislo = "007";
             return w.Bytes();
         }(),
         "c", true, {}, false, QStringLiteral("vypis-z-uctu-za-brezen-2026-cast-prvni.gpc")},
    };
    for (const Case& c : cases) {
        if (c.before)
            c.before();
        // Taken anew for each case, as the successful ones change the books for those after them.
        const QString before = Everything();
        const TBankImportResult r = Import(c.bytes, c.rada, c.reportExisting, c.name);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(r.Ok) << c.what;
            EXPECT_EQ(r.Error, c.error) << c.what;
        } else {
            EXPECT_TRUE(r.Ok) << c.what << ": " << r.Error.toStdString();
        }
        EXPECT_EQ(r.Skipped, c.skipped) << c.what;
        // A skipped file is reported as Ok yet must write nothing, so it is compared like a
        // refusal; an import that went through must have changed something.
        if (!r.Ok || r.Skipped)
            EXPECT_EQ(Everything(), before) << c.what;
        else
            EXPECT_NE(Everything(), before) << c.what;
        // The reason for a refusal comes back in the result; ImportVypisBytes itself is to show no
        // box.
        EXPECT_TRUE(boxes.Verify()) << c.what << boxes.Report().toStdString();
    }
    // The long name was cut from its end; the account stays whole.
    EXPECT_EQ(Value("SELECT Poznamka FROM %1.LBanka WHERE Doklad = 'c0007'").toString(),
              "vypis-z-uctu-z úč:190000000123");
    // Value() takes the first row, so this shows that the lowest statement of the series is still
    // the one imported first.
    EXPECT_EQ(Value("SELECT Doklad FROM %1.LBanka WHERE DoklRada = 'b' ORDER BY Doklad").toString(), "b0005");
    // The statement c0001 made by hand, one import into "b" and two into "c".
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LBanka").toInt(), 4);
    // Nothing waits in the tables: the statement in edit was the user's.
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse);
}

// A period can have a start and no end. The end of 0 must be read as open: taken as a date it
// would lie long before the statement of 10.3.2026 and refuse it.
TEST_F(BankImport, WithTheProcessedPeriodWithoutItsEndEveryDateIsTaken)
{
    Firm();
    dmL->SetObdobi(lib::QDateToDateTime(QDate(2026, 1, 1)), 0);
    // Without the check switched on the period would not matter and the test would pass for
    // nothing.
    dmL->SetCheckObdobi(true);
    const TBankImportResult r = Import(FixtureFile());
    EXPECT_TRUE(r.Ok) << qPrintable(r.Error);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// --- all or nothing ------------------------------------------------------------------------------

TEST_F(BankImport, AFailureAnywhereLeavesEveryTableAsItWasAndTheTablesReadyForTheUser)
{
    // Each case makes one write of the import fail and compares all tables with their state
    // before. The writes are spread from the header to the raise of the number, so later cases
    // have more to undo.
    Firm("J");
    SetPristi("b", "0005");
    // Existing rows and totals give the undo something to damage, and a current statement that the
    // import has to return to.
    NewStatement("b0001");
    AddItem("TR", 10);
    const QString klice = ledger::StoredTableName(sys->taKlice());
    struct Case {
        const char* what;
        // Table and condition only; the loop adds the name and the body.
        QString trigger;  // the failing write, as a temporary trigger's head
        QString error;    // part of the failure's text
    };
    const QString banka = ledger::StoredTableName(Banka());
    const QString items = ledger::StoredTableName(Items());
    const QString series = ledger::StoredTableName(dmL->taDoklRady());
    // The conditions choose the moment. Castka tells the items apart, and 70.25 has an exact
    // binary value, so the equality holds for a floating-point column too. The series is updated
    // for its totals and for its number; comparing OLD with NEW separates the two.
    const Case cases[] = {
        {"the header", "BEFORE INSERT ON " + banka, "injected"},
        {"the first item", "BEFORE INSERT ON " + items + " WHEN NEW.Castka = 1500", "injected"},
        {"the middle item", "BEFORE INSERT ON " + items + " WHEN NEW.Castka = 500", "injected"},
        {"the last item", "BEFORE INSERT ON " + items + " WHEN NEW.Castka = 70.25", "injected"},
        {"the key counter", "BEFORE UPDATE ON " + klice, "injected"},
        {"the statement's save", "BEFORE UPDATE ON " + banka, "injected"},
        {"the series' totals", "BEFORE UPDATE ON " + series + " WHEN NEW.Prijem <> OLD.Prijem", ""},
        {"the raise of the number", "BEFORE UPDATE ON " + series + " WHEN NEW.PristiCislo <> OLD.PristiCislo",
         "Nepodařilo se zvýšit číslo dokladu v řadě b"},
    };
    for (const Case& c : cases) {
        // Stands for the user looking at b0001 when the import starts; the checks below expect to
        // find it current again.
        ASSERT_TRUE(Banka().Locate("Doklad", "b0001"));
        const QString before = Everything();
        // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves the
        // transaction open. Taking back the rows written earlier is therefore left to the import.
        session->ExecSQL("CREATE TEMP TRIGGER fault " + c.trigger + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        const TBankImportResult r = Import(ThreeItems());
        // Dropped before the checks, so that the next case can create a trigger of the same name.
        session->ExecSQL("DROP TRIGGER temp.fault");
        EXPECT_FALSE(r.Ok) << c.what;
        EXPECT_TRUE(r.Error.contains(c.error)) << c.what << ": " << r.Error.toStdString();
        EXPECT_EQ(Everything(), before) << c.what;
        EXPECT_TRUE(boxes.Verify()) << c.what << ": no box inside the import " << boxes.Report().toStdString();
        // The user's statement is current again, and both tables save through their rules.
        EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0001") << c.what;
        // A table left in edit or insert would hold up the user's next step and the next import.
        EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse) << c.what;
        // The single item added above, and none of the rows of the failed import.
        EXPECT_EQ(Items().RecordCount(), 1) << c.what;
    }
    // Ordinary work after eight failures: the item must still be added to the sums, 4 on the debit
    // side beside the 10 credited. Rules switched off by the import and not restored would show
    // here.
    AddItem("NA", 4);
    EXPECT_EQ(Sums("b0001"), "2 10 4 0");
    // One comma separates two rows: both items of b0001 are posted.
    EXPECT_EQ(BankJournal().count(','), 1);

    // Another station imported the same statement while this one was writing:
    // the same answer as for any existing statement, never the next number.
    const QString before = Everything();
    // The trigger puts in the same statement just before the import's own row. This happens inside
    // the import's write, so the undo removes that row as well and the books must equal the
    // earlier snapshot. By default SQLite does not let the inner insert fire the trigger again.
    session->ExecSQL("CREATE TEMP TRIGGER meanwhile BEFORE INSERT ON " + banka
                     + " BEGIN INSERT INTO LBanka(DoklRada, DoklCislo, Doklad, Datum)"
                     + " VALUES (NEW.DoklRada, NEW.DoklCislo, NEW.Doklad, NEW.Datum); END");
    const TBankImportResult r = Import(ThreeItems());
    session->ExecSQL("DROP TRIGGER temp.meanwhile");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "Doklad b0005 již existuje, zkontrolujte nebo jej nejprve smažte");
    EXPECT_EQ(Everything(), before);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();

    // And with nothing failing the same file goes in whole.
    const TBankImportResult ok = Import(ThreeItems());
    ASSERT_TRUE(ok.Ok) << ok.Error.toStdString();
    // The credits are 1500 + 70.25; the failed attempts have left nothing in the sums.
    EXPECT_EQ(Sums("b0005"), "3 1570.25 500 0");
    // Both statements together: 10 + 1570.25 in and 4 + 500 out.
    EXPECT_EQ(Series("b"), "1580.25 504 0");
}

// --- a folder mask -------------------------------------------------------------------------------

TEST_F(BankImport, AMaskTakesTheFolderOwnMatchingFilesByNameIgnoringCaseAndCountsThem)
{
    Firm();
    TempDir dir;
    const QString folder = dir.path();
    // ASSERT_TRUE returns from the lambda only, so the test itself goes on. Each file is closed at
    // the end of the call and complete before the import reads it.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    TAboWriter second;
    // A different number and date make it a statement of its own; without items it is just a
    // header, which is a valid file too.
    second.Cislo = "006";
    second.Datum = "110326";
    // Written before "a-005.gpc", so the order expected below must come from sorting by name.
    write("b-006.GPC", second.Bytes());
    write("a-005.gpc", FixtureFile());
    // A valid statement under the wrong ending, which must be neither listed nor counted.
    write("c.txt", FixtureFile());
    // Matches the mask but is no statement, so it counts as found and not as taken.
    write("z-bad.gpc", "075 not a statement\r\n");
    ASSERT_TRUE(QDir(folder).mkdir("sub.gpc"));
    // The directory and the pipe match the mask by name but are no regular files. Opening a pipe
    // for reading waits for a writer, so an import that took it in would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/fifo.gpc").constData(), 0600), 0);

    EXPECT_EQ(agendas::VypisyByMask(folder + "/*.gpc"),
              QStringList({folder + "/a-005.gpc", folder + "/b-006.GPC", folder + "/z-bad.gpc"}));
    // A single "?" stands for one character, which leaves out "z-bad.gpc"; the capital ending in
    // the mask still finds the small one.
    EXPECT_EQ(agendas::VypisyByMask(folder + "/?-00?.GPC"), QStringList({folder + "/a-005.gpc", folder + "/b-006.GPC"}));

    Other("UPDATE %1.LFirmaUc SET CestaKVypisu = ? WHERE DoklRada = 'b'", {folder + "/*.GPC"});
    agendas::TImportVypisy choice;
    choice.Rada = "b";
    choice.Caption = "Bankovní výpisy";
    // With a mask in the account's path no file is to be chosen, so reaching the dialog breaks the
    // test.
    choice.OpenFile = [](const QString&) -> QString { throw std::logic_error("no dialog with a mask"); };
    boxes.Expect(ui::IDOK, "Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o výpis z účtu přijatý z "
                           "banky (soubor: z-bad.gpc)");
    // Found are a-005, b-006 and z-bad. The bad one gets a box of its own and the import still
    // ends with the summary.
    boxes.Expect(ui::IDOK, "Import ukončen, nalezeno 3 souborů, převzato 2 souborů");
    EXPECT_TRUE(agendas::ImportVypisy(choice));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    // The order of insertion shows that the files were also imported by name.
    EXPECT_EQ(Query("SELECT Doklad FROM " + ledger::StoredTableName(Banka()) + " ORDER BY _rid"), "b0005\nb0006");

    // Again: the existing statements count as taken and nothing is written.
    const QString before = Everything();
    // No box about the existing statements is expected, unlike with a file chosen in the dialog.
    boxes.Expect(ui::IDOK, "(soubor: z-bad.gpc)");
    boxes.Expect(ui::IDOK, "Import ukončen, nalezeno 3 souborů, převzato 2 souborů");
    agendas::ImportVypisy(choice);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(Everything(), before);

    // A mask that matches nothing.
    Other("UPDATE %1.LFirmaUc SET CestaKVypisu = ? WHERE DoklRada = 'b'", {folder + "/*.xyz"});
    boxes.Expect(ui::IDOK, "V adresáři " + folder + "/*.xyz nebyl nalezen žádný odpovídající soubor");
    // An empty match returns false, while a run with one bad file among good ones returned true
    // above.
    EXPECT_FALSE(agendas::ImportVypisy(choice));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(BankImport, TheDialogStartsInTheAccountsFolderOrTheRememberedOneAndRemembersTheChosenFolder)
{
    Firm();
    TempDir dir;
    QFile f(dir.path() + "/vypis.gpc");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FixtureFile());
    // Closed here because the import reads the file while this object still exists; unwritten data
    // would be missing.
    f.close();
    agendas::TImportVypisy choice;
    choice.Rada = "b";
    choice.Caption = "Bankovní výpisy";
    choice.ImportDir = "/remembered";
    QStringList started;
    QString answer;
    // Reads answer by reference, so setting it before a call decides which file the user picks;
    // empty means cancelled.
    choice.OpenFile = [&](const QString& folder) {
        started << folder;
        return answer;
    };
    // Cancelled: nothing, and the remembered folder stays.
    EXPECT_FALSE(agendas::ImportVypisy(choice));
    EXPECT_EQ(choice.ImportDir, "/remembered");
    answer = dir.path() + "/vypis.gpc";
    boxes.Expect(ui::IDOK, "Import proveden");
    EXPECT_TRUE(agendas::ImportVypisy(choice));
    // The folder is remembered without the file name, and the third call starts in it.
    EXPECT_EQ(choice.ImportDir, dir.path());
    boxes.Expect(ui::IDOK, "Doklad b0005 již existuje");
    // The file was picked by hand, so an existing statement is reported and the call fails.
    EXPECT_FALSE(agendas::ImportVypisy(choice));
    answer.clear();
    Other("UPDATE %1.LFirmaUc SET CestaKVypisu = '/statements' WHERE DoklRada = 'b'");
    // A path without a mask is where the dialog starts, ahead of the remembered folder. The empty
    // answer cancels it, so no box is expected.
    agendas::ImportVypisy(choice);
    EXPECT_EQ(started, QStringList({QStringLiteral("/remembered"), QStringLiteral("/remembered"), dir.path(), QStringLiteral("/statements")}));
    // With the root chosen the import is refused before any dialog.
    choice.Rada.clear();
    boxes.Expect(ui::IDOK, agendas::ImportRootRefusedText());
    EXPECT_FALSE(agendas::ImportVypisy(choice));
    // Still the four folders of the earlier calls: the refused one did not get as far as the
    // dialog.
    EXPECT_EQ(started.size(), 4);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// --- random damage --------------------------------------------------------------------------------

// Valid files damaged at random: each is imported whole or refused naming
// why, leaving the books as they were; never a crash or a hang. The seed of a
// failing case is printed (ORBELA_FUZZ_SEED replays it).
class BankImportFuzz : public BankImport {};

// Each round builds a valid file, damages it and imports it into the books left by the rounds
// before. It is not predicted whether a file passes; either answer has to keep its own rules.
TEST_F(BankImportFuzz, DamagedFilesAreImportedWholeOrRefusedLeavingNothing)
{
    Firm();
    const quint64 base = qEnvironmentVariableIsSet("ORBELA_FUZZ_SEED")
                             ? qEnvironmentVariable("ORBELA_FUZZ_SEED").toULongLong()
                             : quint64(std::random_device{}());
    const int rounds = 250;
    for (int round = 0; round < rounds; ++round) {
        // The seed of a round is the base plus its index, so the printed seed set as the base
        // makes the same file in round 0.
        const quint64 seed = base + quint64(round);
        SCOPED_TRACE("ORBELA_FUZZ_SEED=" + std::to_string(seed));
        std::mt19937_64 rnd(seed);
        // Gives 0 to n - 1; n must not be 0, as the remainder would divide by it.
        auto pick = [&rnd](int n) { return int(rnd() % quint64(n)); };
        TAboWriter w;
        // Numbers may repeat between rounds; the refusal of an existing statement is then a proper
        // outcome.
        w.Cislo = QString::number(pick(1000)).rightJustified(3, '0');
        // From none to four items, so a bare header is damaged too.
        const int count = pick(5);
        for (int i = 0; i < count; ++i) {
            TAboWriterItem item;
            // Below 100 000 000 hundredths, at most eight digits, which fits the field of twelve;
            // zero can occur.
            item.Castka = qint64(rnd() % 100000000);
            item.Kod = "1245"[pick(4)];
            item.Nazev = QStringLiteral("Příjemce č. %1").arg(i);
            item.Odepsano = pick(2) ? "090326" : "";
            w.Items.push_back(item);
        }
        QByteArray bytes = w.Bytes();
        const int damages = 1 + pick(4);
        // Cutting or removing can empty the file, and pick() could then choose no position.
        for (int d = 0; d < damages && !bytes.isEmpty(); ++d) {
            const int at = pick(int(bytes.size()));
            switch (pick(6)) {
            case 0: bytes[at] = char(pick(256)); break;
            // A digit or a space keeps the line's length and often its form, so such damage can
            // get past the layout to the checks of the values.
            case 1: bytes[at] = "0123456789 "[pick(11)]; break;
            // Shifts all later fields of the line and may join two lines by taking out their end.
            case 2: bytes.remove(at, 1 + pick(20)); break;
            // Adds one to three equal bytes; a line end among them splits a record in two.
            case 3: bytes.insert(at, QByteArray(1 + pick(3), "0\r\n\x1A "[pick(5)])); break;
            case 4: bytes.truncate(at); break;
            default: {
                // A line repeated.
                const qsizetype start = bytes.lastIndexOf('\n', at) + 1;
                const qsizetype end = bytes.indexOf('\n', at);
                // Not so when the position is on the line feed itself, where the start is one past
                // the end, or when no line feed follows and the end is -1. The file then stays as
                // it is.
                if (end > start)
                    bytes.insert(end + 1, bytes.mid(start, end - start + 1));
            }
            }
        }
        // Taken in each round, since files imported earlier stay in the books.
        const QString before = Everything();
        const int statements = Value("SELECT count(*) FROM %1.LBanka").toInt();
        const TBankImportResult r = Import(bytes, "b", true);
        if (r.Ok) {
            EXPECT_EQ(Value("SELECT count(*) FROM %1.LBanka").toInt(), statements + 1);
            // In SQL || joins series and number into the designation, so the items are counted by
            // their own columns and then compared with the count kept in the header.
            const int items =
                Value("SELECT count(*) FROM %1.LBankap WHERE DoklRada || DoklCislo = ?", {r.Doklad}).toInt();
            EXPECT_EQ(Value("SELECT PocetPolozek FROM %1.LBanka WHERE Doklad = ?", {r.Doklad}).toInt(), items);
        } else {
            EXPECT_FALSE(r.Error.isEmpty());
            EXPECT_EQ(Everything(), before);
        }
        // Asked after success and refusal alike: the next round must not meet a statement in edit.
        EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse);
        // Stops at the first failing round, as those after it would run on books that may already
        // be wrong.
        if (HasFailure())
            break;
    }
    // In all the rounds no box may have appeared; every reason must have come back in the result.
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

} // namespace
} // namespace orbela::test
