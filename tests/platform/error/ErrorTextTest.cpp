// The one wording of failures: a system error number, an engine's result, a
// zip or spreadsheet library's error and a file's error kind each read as the
// true cause in Czech, never the system's or library's English.
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/error/ErrorText.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

using namespace orbela;

namespace {

struct TCase {
    const char* Name;
    QString Text;    // what the one place says
    const char* Cause;
    QString English; // what the system or library would have said
};

void Check(const TCase& c)
{
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Text, QString::fromUtf8(c.Cause));
    if (!c.English.isEmpty()) {
        EXPECT_FALSE(c.Text.contains(c.English, Qt::CaseInsensitive));
    }
}

QString Errno(int err)
{
    return QString::fromUtf8(std::strerror(err));
}

QString Engine(int rc)
{
    return QString::fromUtf8(sqlite3_errstr(rc));
}

TEST(ErrorText, SystemErrorNumbersReadAsTheirCause)
{
    const TCase cases[] = {
        {"ENOSPC", error::SystemCause(ENOSPC), "na disku není dost místa", Errno(ENOSPC)},
        {"EDQUOT", error::SystemCause(EDQUOT), "na disku není dost místa", Errno(EDQUOT)},
        {"EROFS", error::SystemCause(EROFS), "disk je jen pro čtení", Errno(EROFS)},
        {"EACCES", error::SystemCause(EACCES), "chybí oprávnění k souboru nebo složce", Errno(EACCES)},
        {"ENOENT", error::SystemCause(ENOENT), "soubor nebo složka neexistuje", Errno(ENOENT)},
        {"EIO", error::SystemCause(EIO), "chyba disku", Errno(EIO)},
        {"EXDEV", error::SystemCause(EXDEV), "soubor nelze přesunout na jiný disk", Errno(EXDEV)},
        // A number without a wording of its own is still not the system's text.
        {"EPROTO", error::SystemCause(EPROTO), "chyba systému č. 71", Errno(EPROTO)},
        {"none", error::SystemCause(0), "neznámá chyba", {}},
    };
    for (const TCase& c : cases)
        Check(c);
    EXPECT_FALSE(error::HasSystemCause(0));
    EXPECT_FALSE(error::HasSystemCause(EPROTO));
    EXPECT_EQ(error::Sentence(error::SystemCause(ENOSPC)), "Na disku není dost místa.");
}

// An engine's failing open or write says the system's cause it met; its
// other codes say what they stand for.
TEST(ErrorText, EngineResultsReadAsTheirCause)
{
    const TCase cases[] = {
        {"FULL", error::EngineCause(SQLITE_FULL), "na disku není dost místa", Engine(SQLITE_FULL)},
        {"IOERR_WRITE+ENOSPC", error::EngineCause(SQLITE_IOERR_WRITE, ENOSPC), "na disku není dost místa", {}},
        {"CANTOPEN+EACCES", error::EngineCause(SQLITE_CANTOPEN, EACCES), "do souboru nelze zapisovat (jen pro čtení)", {}},
        {"IOERR_WRITE+EBADF", error::EngineCause(SQLITE_IOERR_WRITE, EBADF), "do souboru nelze zapisovat (jen pro čtení)", {}},
        {"CANTOPEN+ENOENT", error::EngineCause(SQLITE_CANTOPEN, ENOENT), "soubor nebo složka neexistuje", {}},
        {"IOERR_READ+EIO", error::EngineCause(SQLITE_IOERR_READ, EIO), "chyba disku", {}},
        {"IOERR", error::EngineCause(SQLITE_IOERR_FSYNC), "chyba při čtení nebo zápisu na disk", Engine(SQLITE_IOERR)},
        {"BUSY", error::EngineCause(SQLITE_BUSY), "data jsou zamčena jiným uživatelem nebo programem", Engine(SQLITE_BUSY)},
        {"LOCKED", error::EngineCause(SQLITE_LOCKED), "data jsou zamčena jiným uživatelem nebo programem", Engine(SQLITE_LOCKED)},
        {"NOTADB", error::EngineCause(SQLITE_NOTADB), "soubor je poškozený nebo to není soubor dat", Engine(SQLITE_NOTADB)},
        {"CORRUPT", error::EngineCause(SQLITE_CORRUPT), "soubor je poškozený nebo to není soubor dat", Engine(SQLITE_CORRUPT)},
        {"READONLY", error::EngineCause(SQLITE_READONLY), "do souboru nelze zapisovat (jen pro čtení)", Engine(SQLITE_READONLY)},
        {"other", error::EngineCause(SQLITE_MISMATCH), "chyba databáze (kód 20)", Engine(SQLITE_MISMATCH)},
        // The sentences a data session shows, the missing table by its own name.
        {"session FULL", error::EngineMessage(SQLITE_IOERR_WRITE, ENOSPC, {}), "Na disku není dost místa.", {}},
        {"session table", error::EngineMessage(SQLITE_ERROR, 0, "no such table: f3.Ldoklady"),
         "Tabulka Ldoklady v souboru dat chybí.", {}},
        {"session trigger", error::EngineMessage(SQLITE_CONSTRAINT_TRIGGER, 0, "Doklad je uzavřen"),
         "Porušení integrity dat: Doklad je uzavřen", {}},
        // A report's own SQL: the mistake with the names the author wrote.
        {"sql column", error::SqlCause(SQLITE_ERROR, "no such column: Nazv"), "neznámý sloupec Nazv", {}},
        {"sql table", error::SqlCause(SQLITE_ERROR, "no such table: f2.LAdres"), "neznámá tabulka LAdres", {}},
        {"sql syntax", error::SqlCause(SQLITE_ERROR, "near \"FORM\": syntax error"), "chyba zápisu u „FORM“", {}},
        {"sql other", error::SqlCause(SQLITE_ERROR, "too many terms in compound SELECT"), "chyba v zápisu dotazu", {}},
        {"sql locked", error::SqlCause(SQLITE_BUSY, "database is locked"), "data jsou zamčena jiným uživatelem nebo programem",
         {}},
    };
    for (const TCase& c : cases)
        Check(c);
}

// The zip library's codes, its system cause first; the spreadsheet writer's
// codes, with the system's cause only for its own files.
TEST(ErrorText, LibraryErrorsReadAsTheirCause)
{
    const TCase cases[] = {
        {"ZIP_ER_NOZIP", error::ZipCause(ZIP_ER_NOZIP), "soubor není archiv ZIP", {}},
        {"ZIP_ER_CRC", error::ZipCause(ZIP_ER_CRC), "kontrolní součet nesouhlasí", {}},
        {"ZIP_ER_WRITE+ENOSPC", error::ZipCause(ZIP_ER_WRITE, ENOSPC), "na disku není dost místa", {}},
        {"ZIP_ER_OPEN+EACCES", error::ZipCause(ZIP_ER_OPEN, EACCES), "chybí oprávnění k souboru nebo složce", {}},
        {"ZIP_ER_READ+EPROTO", error::ZipCause(ZIP_ER_READ, EPROTO), "chyba při čtení", {}},
        {"zip unknown", error::ZipCause(999), "chyba knihovny ZIP (999)", {}},
        {"LXW_CREATING_XLSX_FILE", error::XlsxCause(LXW_ERROR_CREATING_XLSX_FILE), "soubor sešitu nelze vytvořit",
         QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE))},
        {"LXW_CREATING_TMPFILE+ENOSPC", error::XlsxCause(LXW_ERROR_CREATING_TMPFILE, ENOSPC), "na disku není dost místa", {}},
        {"LXW_MAX_STRING+ENOSPC", error::XlsxCause(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, ENOSPC),
         "text je delší než 32 767 znaků", {}},
        {"LXW_INDEX", error::XlsxCause(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE), "řádek nebo sloupec je mimo rozsah listu",
         QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE))},
    };
    for (const TCase& c : cases)
        Check(c);
}

// A file's error kind, made exact by errno where errno fits the kind: an
// errno left from something else does not change a kind it cannot cause.
TEST(ErrorText, FileErrorsReadAsTheirCause)
{
    const TCase cases[] = {
        {"Resource+ENOSPC", error::FileCause(QFileDevice::ResourceError, ENOSPC), "na disku není dost místa", {}},
        {"Open+EROFS", error::FileCause(QFileDevice::OpenError, EROFS), "disk je jen pro čtení", {}},
        {"Write+EIO", error::FileCause(QFileDevice::WriteError, EIO), "chyba disku", {}},
        {"Open", error::FileCause(QFileDevice::OpenError), "soubor nelze otevřít", {}},
        {"Resource+ENOENT", error::FileCause(QFileDevice::ResourceError, ENOENT), "na disku není dost místa", {}},
        {"Permissions+ENOENT", error::FileCause(QFileDevice::PermissionsError, ENOENT), "přístup k souboru byl odepřen", {}},
        {"Unspecified+ENOSPC", error::FileCause(QFileDevice::UnspecifiedError, ENOSPC), "chyba souboru", {}},
    };
    for (const TCase& c : cases)
        Check(c);
}

// Read from real failures: the cause comes from the failing call itself.
TEST(ErrorText, RealFailuresSayTheirCause)
{
    test::TempDir tmp;
    QFile missing(tmp.file("no/such/folder/file.txt"));
    ASSERT_FALSE(missing.open(QIODevice::WriteOnly));
    EXPECT_EQ(error::FileFault(missing), "soubor nebo složka neexistuje");

    QFile text(tmp.file("text.sqlite"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(8192, 'x'));
    text.close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(text.fileName()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    EXPECT_EQ(error::EngineFault(db, rc, text.fileName()), "soubor je poškozený nebo to není soubor dat");
    sqlite3_close_v2(db);

    // A data session's file that cannot be made says why.
    try {
        db::TSession session(tmp.file("no/such/folder/main.sqlite"));
        ADD_FAILURE() << "a session opened in a missing folder";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.Message(), "Nelze otevřít databázi " + tmp.file("no/such/folder/main.sqlite")
                                   + ": soubor nebo složka neexistuje.");
    }

    QProcess missingProgram;
    missingProgram.start(tmp.file("no-such-program"), {});
    ASSERT_FALSE(missingProgram.waitForStarted());
    EXPECT_EQ(error::ProcessFault(missingProgram), "program nelze spustit (neexistuje nebo chybí oprávnění)");
}

} // namespace
