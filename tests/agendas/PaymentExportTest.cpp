// The export of a payment order as the payment file for the bank: what is
// being typed is saved first, the file is what the order and the firm's
// account say, nothing is written when the order cannot be written whole, an
// existing file is replaced only on Yes, and a failed write keeps it whole.

#include "ledger/payorders/PaymentOrderFixture.h"

#include "agendas/PaymentExport.h"
#include "lib/utils/DateUtils.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orbela::test {
namespace {

const QByteArray kExpected = "UHL1140326Ukazkova firma      1234567890001999000000      \r\n"
                             "1 1501 001001 0800\r\n"
                             "2 0000002000145399 123456 150326\r\n"
                             "0000001234567899 123456 2026001 01000308 5\r\n"
                             "3 +\r\n"
                             "5 +\r\n";

// A folder nobody may write into, root included (immutable), or read-only
// where that is refused; undone when the guard goes.
bool Unwritable(const QString& folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        if (done)
            return true;
    }
    return QFile::setPermissions(folder, on ? QFile::ReadOwner | QFile::ExeOwner
                                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class PaymentExport : public PaymentOrderFixture {
protected:
    lib::TClockOverride clock{QDate(2026, 3, 14)};
    TempDir dir;
    QStringList proposed;
    QString answer; // the file chosen in the save dialog; empty: cancelled

    // The firm's account "A" with its bank's client data and the folder of
    // the payment files; the order pp0001 of one item of 1 234,56 due 15.3.
    void OneOrder()
    {
        Open("J");
        Other("UPDATE %1.LFirmaUc SET ZkrNazev = 'Ukazkova firma', CisloKlienta = '1234567890', IntervalOd = '001',"
              " IntervalDo = '999', PevnaCastKlice = '000000', CisloPobocky = '001', CestaProPP = ?"
              " WHERE NazevUctu = 'A'",
              {dir.path()});
        dmL->taFirmaUct().Refresh();
        TypeOrder("pp0001");
        Prik().FieldByName("DatumSpl").SetValue(QDate(2026, 3, 15));
        Prik().Post();
        FillItem(1234.56);
        Items().FieldByName("VarSym").SetAsString("2026001");
        Items().Post();
        answer = dir.file("1403" "0001.KPC");
    }
    bool Export()
    {
        agendas::TPaymentExport how;
        how.Caption = "Příkazy k úhradě";
        how.SaveFile = [this](const QString& file, const QString& filter) {
            proposed << file;
            EXPECT_TRUE(filter.startsWith("Převodní příkazy ve formátu ABO (*.KPC)"));
            return answer;
        };
        return agendas::ExportKPC(how);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_F(PaymentExport, TheOrderIsWrittenAsTheBankReadsItUnderTheProposedName)
{
    OneOrder();
    ASSERT_TRUE(Export());
    EXPECT_EQ(proposed, QStringList({dir.path() + "/14030001.KPC"}));
    EXPECT_EQ(Read(answer), kExpected);
    EXPECT_EQ(Files(), QStringList({"14030001.KPC"})) << "no temporary file left";

    // An item still being typed is saved before the file is built.
    FillItem(100);
    Items().FieldByName("VarSym").SetAsString("7");
    boxes.Expect(ui::IDYES, "Soubor " + answer + " již existuje, přepsat?");
    ASSERT_TRUE(Export());
    EXPECT_EQ(Items().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Stored("pp0001"), "2 1334.56 0308");
    EXPECT_TRUE(Read(answer).contains("2 0000002000145399 133456 150326\r\n"));
    EXPECT_TRUE(Read(answer).contains("0000001234567899 10000 7 01000308 5\r\n"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(PaymentExport, AnOrderThatCannotBeWrittenWholeWritesNothingAndAsksForNoFile)
{
    OneOrder();
    struct Case {
        const char* what;
        QString sql;   // what makes it so, behind the program's back
        int icon;      // the box's icon
        QString text;
    };
    const Case cases[] = {
        {"a symbol with a letter", "UPDATE %1.LPrePrP SET VarSym = '12A'", ui::MB_ICONERROR,
         "Položka 1: údaj VarSym smí obsahovat jen číslice, příkaz nelze exportovat."},
        {"an account failing its check", "UPDATE %1.LPrePrP SET VarSym = '2026001', BaUcet = '1234567898'",
         ui::MB_ICONERROR, "Položka 1: údaj BaUcet nesplňuje kontrolu modulo 11, příkaz nelze exportovat."},
        {"a total its items do not make", "UPDATE %1.LPrePrP SET BaUcet = '1234567899', Castka = 1234.57",
         ui::MB_ICONERROR, "Součet příkazu nesouhlasí s jeho položkami, uložte položky příkazu znovu."},
        {"an account the firm does not have", "UPDATE %1.LPrePr SET BaUcet = '19-123'", ui::MB_ICONERROR,
         "V nastavení firmy chybí bankovní účet 19-123/0800"},
        {"no item", "DELETE FROM %1.LPrePrP", ui::MB_ICONINFORMATION,
         "Převodní příkaz neobsahuje žádnou položku, export nelze provést"},
    };
    for (const Case& c : cases) {
        Other(c.sql);
        Prik().Refresh();
        Items().Refresh();
        boxes.Expect(ui::IDOK, c.text);
        EXPECT_FALSE(Export()) << c.what;
        ASSERT_EQ(boxes.Shown().size() > 0, true);
        EXPECT_EQ(boxes.Shown().back().flags & 0xF0, c.icon) << c.what;
        EXPECT_TRUE(proposed.isEmpty()) << c.what << ": the save dialog was not asked";
        EXPECT_TRUE(Files().isEmpty()) << c.what;
        EXPECT_TRUE(boxes.Verify()) << c.what << boxes.Report().toStdString();
    }
}

TEST_F(PaymentExport, AnExistingFileIsReplacedOnlyOnYesAndAFailedWriteKeepsItWhole)
{
    OneOrder();
    QFile old(answer);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("former file\r\n");
    old.close();

    // Cancel in the dialog, then No to the question: the folder as it was.
    answer.clear();
    EXPECT_FALSE(Export());
    answer = dir.file("14030001.KPC");
    boxes.Expect(ui::IDNO, "již existuje, přepsat?", ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
    EXPECT_FALSE(Export());
    EXPECT_EQ(Read(answer), "former file\r\n");
    EXPECT_EQ(Files(), QStringList({"14030001.KPC"}));

    // A folder that cannot be written: the error, the former file whole.
    ASSERT_TRUE(Unwritable(dir.path(), true));
    auto writable = qScopeGuard([&] { Unwritable(dir.path(), false); });
    boxes.Expect(ui::IDYES, "již existuje, přepsat?");
    // Its cause in Czech, the system's English left to the log.
    boxes.Expect(ui::IDOK, "Soubor " + QDir::toNativeSeparators(answer) + " nelze uložit: chybí oprávnění k souboru nebo složce.");
    EXPECT_FALSE(Export());
    Unwritable(dir.path(), false);
    EXPECT_EQ(Read(answer), "former file\r\n");
    EXPECT_EQ(Files(), QStringList({"14030001.KPC"}));

    // Yes writes the order over it.
    boxes.Expect(ui::IDYES, "již existuje, přepsat?");
    EXPECT_TRUE(Export());
    EXPECT_EQ(Read(answer), kExpected);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(PaymentExport, ANumberThatMakesNoFileNameProposesTheFolderAlone)
{
    OneOrder();
    Other("UPDATE %1.LPrePr SET DoklCislo = '00/1' WHERE DoklCislo = '0001'");
    Other("UPDATE %1.LPrePrP SET DoklCislo = '00/1' WHERE DoklCislo = '0001'");
    Prik().Refresh();
    Items().Refresh();
    ASSERT_TRUE(Prik().Locate("DoklCislo", "00/1"));
    answer.clear();
    EXPECT_FALSE(Export());
    EXPECT_EQ(proposed, QStringList({dir.path() + "/"}));
}

} // namespace
} // namespace orbela::test
