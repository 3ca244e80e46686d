/*
 * Turns error codes of the system, SQLite, libzip, xlsxwriter and Qt into short Czech texts for
 * the user. The work has two layers: functions ending in Cause only map a code to a lower-case
 * fragment, while those ending in Fault first log the library's own wording with qWarning and then
 * return the matching fragment. Where an errno is at hand and fits the failure, its text is
 * preferred to the library's broader one. Sentence makes a fragment a full sentence, and
 * EngineMessage gives whole sentences for database errors. The constant tables are the only shared
 * data.
 */
#include "platform/error/ErrorText.h"

#include <QDebug>
#include <QFileDevice>
#include <QLatin1String>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstring>
#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace orbela::error {

namespace {

// One table row. Text is a UTF-8 literal, so the pointer Find hands out stays valid for the life
// of the program and is never freed.
struct TCause {
    int Code;
    const char* Text;
};

// Linear search in which the first row with the code wins; a second row with the same code would
// never be reached. The array size is deduced from the argument, so rows can be added without
// keeping a count.
template <size_t N>
const char* Find(const TCause (&table)[N], int code)
{
    for (const TCause& c : table)
        if (c.Code == code)
            return c.Text;
    // Null means "not listed". Callers rely on it to go on to their fallback text, and
    // HasSystemCause is built on it.
    return nullptr;
}

// Being listed here has a second effect: HasSystemCause is true only for these codes, so a new row
// also makes that errno take precedence over the library's text in EngineCause, ZipCause,
// XlsxCause and FileCause. EBADF is not listed; EngineReason deals with it instead.
const TCause kSystem[] = {
    {ENOSPC, "na disku není dost místa"},
    {EDQUOT, "na disku není dost místa"},
    {EROFS, "disk je jen pro čtení"},
    {EACCES, "chybí oprávnění k souboru nebo složce"},
    {EPERM, "chybí oprávnění k souboru nebo složce"},
    {ENOENT, "soubor nebo složka neexistuje"},
    {EEXIST, "soubor již existuje"},
    {ENOTDIR, "část cesty není složka"},
    {EISDIR, "na místě souboru je složka"},
    {ENOTEMPTY, "složka není prázdná"},
    {EIO, "chyba disku"},
    {EBUSY, "soubor používá jiný program"},
    {ETXTBSY, "soubor používá jiný program"},
    {EMFILE, "je otevřeno příliš mnoho souborů"},
    {ENFILE, "je otevřeno příliš mnoho souborů"},
    {ENOMEM, "nedostatek paměti"},
    {ENAMETOOLONG, "název souboru je příliš dlouhý"},
    {EFBIG, "soubor je příliš velký"},
    {EXDEV, "soubor nelze přesunout na jiný disk"},
    {ELOOP, "cesta obsahuje zacyklené odkazy"},
    {ENODEV, "zařízení není dostupné"},
    {ENXIO, "zařízení není dostupné"},
    {ESTALE, "síťová složka není dostupná"},
    {ENETDOWN, "síťová složka není dostupná"},
    {ENETUNREACH, "síťová složka není dostupná"},
    {EHOSTDOWN, "síťová složka není dostupná"},
    {EHOSTUNREACH, "síťová složka není dostupná"},
    {ETIMEDOUT, "síťová složka není dostupná"},
};

// Used by ZipCause only after the errno has given no cause. A code without a row, 0 included, is
// shown as a number.
const TCause kZip[] = {
    {ZIP_ER_MULTIDISK, "archiv rozdělený na více disků není podporován"},
    {ZIP_ER_RENAME, "dočasný soubor nelze přejmenovat"},
    {ZIP_ER_CLOSE, "archiv nelze uzavřít"},
    {ZIP_ER_SEEK, "chyba při přesunu v souboru"},
    {ZIP_ER_READ, "chyba při čtení"},
    {ZIP_ER_WRITE, "chyba při zápisu"},
    {ZIP_ER_CRC, "kontrolní součet nesouhlasí"},
    {ZIP_ER_ZIPCLOSED, "archiv byl uzavřen"},
    {ZIP_ER_NOENT, "soubor neexistuje"},
    {ZIP_ER_EXISTS, "soubor již existuje"},
    {ZIP_ER_OPEN, "soubor nelze otevřít"},
    {ZIP_ER_TMPOPEN, "dočasný soubor nelze vytvořit"},
    {ZIP_ER_ZLIB, "komprimovaná data jsou poškozená"},
    {ZIP_ER_MEMORY, "nedostatek paměti"},
    {ZIP_ER_CHANGED, "položka byla změněna"},
    {ZIP_ER_COMPNOTSUPP, "nepodporovaná metoda komprese"},
    {ZIP_ER_EOF, "neočekávaný konec souboru"},
    {ZIP_ER_INVAL, "neplatný argument"},
    {ZIP_ER_NOZIP, "soubor není archiv ZIP"},
    {ZIP_ER_INTERNAL, "vnitřní chyba knihovny ZIP"},
    {ZIP_ER_INCONS, "archiv je poškozený"},
    {ZIP_ER_REMOVE, "soubor nelze smazat"},
    {ZIP_ER_DELETED, "položka byla smazána"},
    {ZIP_ER_ENCRNOTSUPP, "nepodporovaná metoda šifrování"},
    {ZIP_ER_RDONLY, "archiv je jen pro čtení"},
    {ZIP_ER_NOPASSWD, "chybí heslo"},
    {ZIP_ER_WRONGPASSWD, "chybné heslo"},
    {ZIP_ER_OPNOTSUPP, "nepodporovaná operace"},
    {ZIP_ER_INUSE, "soubor se již používá"},
    {ZIP_ER_TELL, "chyba při zjišťování pozice v souboru"},
    {ZIP_ER_COMPRESSED_DATA, "komprimovaná data jsou poškozená"},
    {ZIP_ER_CANCELLED, "operace byla přerušena"},
};

// Several ZIP steps share one general text because the user can do nothing different about them.
// LXW_ERROR_ZIP_BAD_ZIP_FILE speaks of size since the library also reports it for a workbook too
// large for a ZIP without the ZIP64 extension.
const TCause kXlsx[] = {
    {LXW_ERROR_MEMORY_MALLOC_FAILED, "nedostatek paměti"},
    {LXW_ERROR_CREATING_XLSX_FILE, "soubor sešitu nelze vytvořit"},
    {LXW_ERROR_CREATING_TMPFILE, "dočasný soubor nelze vytvořit"},
    {LXW_ERROR_READING_TMPFILE, "dočasný soubor nelze číst"},
    {LXW_ERROR_ZIP_FILE_OPERATION, "chyba při zápisu sešitu"},
    {LXW_ERROR_ZIP_PARAMETER_ERROR, "chyba při zápisu sešitu"},
    {LXW_ERROR_ZIP_BAD_ZIP_FILE, "sešit je příliš velký"},
    {LXW_ERROR_ZIP_INTERNAL_ERROR, "chyba při zápisu sešitu"},
    {LXW_ERROR_ZIP_FILE_ADD, "chyba při zápisu sešitu"},
    {LXW_ERROR_ZIP_CLOSE, "chyba při zápisu sešitu"},
    {LXW_ERROR_FEATURE_NOT_SUPPORTED, "nepodporovaná funkce sešitu"},
    {LXW_ERROR_NULL_PARAMETER_IGNORED, "chybí hodnota"},
    {LXW_ERROR_PARAMETER_VALIDATION, "neplatná hodnota"},
    {LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED, "název listu je delší než 31 znaků"},
    {LXW_ERROR_INVALID_SHEETNAME_CHARACTER, "název listu obsahuje nepovolený znak"},
    {LXW_ERROR_SHEETNAME_START_END_APOSTROPHE, "název listu nesmí začínat ani končit apostrofem"},
    {LXW_ERROR_SHEETNAME_ALREADY_USED, "název listu je již použitý"},
    {LXW_ERROR_32_STRING_LENGTH_EXCEEDED, "text je delší než 32 znaků"},
    {LXW_ERROR_128_STRING_LENGTH_EXCEEDED, "text je delší než 128 znaků"},
    {LXW_ERROR_255_STRING_LENGTH_EXCEEDED, "text je delší než 255 znaků"},
    {LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, "text je delší než 32 767 znaků"},
    {LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND, "vnitřní chyba zápisu sešitu"},
    {LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, "řádek nebo sloupec je mimo rozsah listu"},
    {LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED, "odkaz je delší než 2079 znaků"},
    {LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED, "list má příliš mnoho odkazů"},
    {LXW_ERROR_IMAGE_DIMENSIONS, "rozměry obrázku nelze zjistit"},
};

// The writer's errors that come from a file of its own: errno says why.
bool IsXlsxFileError(int lxwError)
{
    switch (lxwError) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    // Bad names, overlong texts and the like are found without a system call, so an errno seen
    // beside them is a leftover and must not be shown.
    default:
        return false;
    }
}

// Whether errno can be the cause of a file error of this kind. A kind that
// the system's call did not set (a device not open) leaves an older errno
// that belongs to something else.
bool FitsFileError(int fileError, int err)
{
    switch (fileError) {
    // Limits on space, handles and memory are what this kind covers. An ENOENT left from an
    // earlier call is turned down, and FileCause then uses its own text.
    case QFileDevice::ResourceError:
        return err == ENOSPC || err == EDQUOT || err == EMFILE || err == ENFILE || err == ENOMEM;
    case QFileDevice::PermissionsError:
        return err == EACCES || err == EPERM || err == EROFS;
    // These kinds name the step that failed, not the reason, so whatever errno came with them is
    // accepted.
    case QFileDevice::OpenError:
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
    case QFileDevice::CopyError:
        return true;
    default:
        return false;
    }
}

// Takes the primary code, so an extended code has to be masked with 0xFF first. These are the
// failures for which EngineFault asks the connection for an errno.
bool IsFileFailure(int primary)
{
    return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

// Copies a UTF-8 C string into a QString; a null pointer gives an empty string, so library
// messages can be passed straight in.
QString Q(const char* s)
{
    return QString::fromUtf8(s ? s : "");
}

} // namespace

// Makes a fragment a sentence: "chyba disku" becomes "Chyba disku.". A text that already ends with
// a full stop gets no second one.
QString Sentence(const QString& cause)
{
    // Must come before s[0] is touched, as an empty string has no first character.
    if (cause.isEmpty())
        return cause;
    QString s = cause;
    s[0] = s[0].toUpper();
    if (!s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('.');
    return s;
}

// Tells whether the errno has a text of its own. The other functions ask this before calling
// SystemCause, because SystemCause also answers for unlisted codes, and its bare number would push
// out a more useful library text.
bool HasSystemCause(int err)
{
    return err != 0 && Find(kSystem, err) != nullptr;
}

// Always gives some text: the table's, "neznámá chyba" for 0, or the number for any other code.
QString SystemCause(int err)
{
    if (const char* text = Find(kSystem, err))
        return QString::fromUtf8(text);
    if (err == 0)
        return QStringLiteral("neznámá chyba");
    return QStringLiteral("chyba systému č. %1").arg(err);
}

// Reduces an SQLite result code to a primary code, corrected by the errno where that is more
// telling. Both EngineCause and EngineMessage switch on the result, so the two agree about which
// failure they describe.
int EngineReason(int rc, int systemErrno)
{
    // An extended code keeps the primary one in its low byte: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xFF is 10, SQLITE_IOERR.
    const int primary = rc & 0xFF;
    // Other codes already say what happened; the errno is ignored for them, even if one was
    // passed.
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR)
        return primary;
    switch (systemErrno) {
    case EROFS:
    case EACCES:
    case EPERM:
        return SQLITE_READONLY;
    case EBADF:
        // A journal the engine could not open for writing (a read-only folder
        // or medium) it opens for reading only; writing to it then fails this way.
        return rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_TRUNCATE ? SQLITE_READONLY : primary;
    // The engine may report a full disk or quota as a plain I/O error; here it becomes the same
    // reason as its own SQLITE_FULL.
    case ENOSPC:
    case EDQUOT:
        return SQLITE_FULL;
    default:
        return primary;
    }
}

QString EngineCause(int rc, int systemErrno)
{
    const int reason = EngineReason(rc, systemErrno);
    // The reason is worked out first, so EACCES with SQLITE_CANTOPEN has become SQLITE_READONLY
    // and gets the read-only text below. ENOENT leaves SQLITE_CANTOPEN as it is and is answered
    // here with "soubor nebo složka neexistuje". An unlisted errno falls through to "soubor nelze
    // otevřít".
    if ((reason == SQLITE_CANTOPEN || reason == SQLITE_IOERR) && HasSystemCause(systemErrno))
        return SystemCause(systemErrno);
    switch (reason) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("data jsou zamčena jiným uživatelem nebo programem");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("do souboru nelze zapisovat (jen pro čtení)");
    case SQLITE_FULL:
        return QStringLiteral("na disku není dost místa");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("soubor je poškozený nebo to není soubor dat");
    case SQLITE_CANTOPEN:
        return QStringLiteral("soubor nelze otevřít");
    case SQLITE_NOMEM:
        return QStringLiteral("nedostatek paměti");
    case SQLITE_IOERR:
        // Compares the whole rc, because the mask in EngineReason has dropped the part that tells
        // lack of memory from a disk error.
        return rc == SQLITE_IOERR_NOMEM ? QStringLiteral("nedostatek paměti")
                                        : QStringLiteral("chyba při čtení nebo zápisu na disk");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("porušení integrity dat");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return QStringLiteral("operace byla přerušena");
    case SQLITE_TOOBIG:
        return QStringLiteral("data jsou příliš velká");
    default:
        // Shows the unmasked code, which keeps the extended detail for whoever looks into the
        // report.
        return QStringLiteral("chyba databáze (kód %1)").arg(rc);
    }
}

// Gets the table name out of the engine's English message, and gives an empty string for any other
// message. "no such table: f12.Orders" gives "Orders"; a prefix of another form, as in
// "main.Orders", stays.
QString MissingTable(const QString& engineMessage)
{
    static const QLatin1String noTable("no such table: ");
    if (!engineMessage.startsWith(noTable))
        return {};
    // The table's own name, without the attachment's alias.
    QString table = engineMessage.mid(noTable.size());
    static const QRegularExpression alias(QStringLiteral("^f\\d+\\."));
    table.remove(alias);
    return table;
}

// The whole-sentence counterpart of EngineCause, for showing as it is. It uses the errno only
// through EngineReason, and for codes without a case it looks into the engine's message for a
// missing table.
QString EngineMessage(int rc, int systemErrno, const QString& engineMessage)
{
    switch (EngineReason(rc, systemErrno)) {
    case SQLITE_CONSTRAINT:
        // The finer constraint texts need the extended code: 2067 is SQLITE_CONSTRAINT_UNIQUE and
        // masks to 19, SQLITE_CONSTRAINT. A plain 19 matches none of these tests and ends at the
        // general sentence.
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            return QStringLiteral("Chybí hodnota povinného údaje.");
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            return QStringLiteral("Hodnota klíčového údaje je již použitá v jiném záznamu.");
        // A trigger's RAISE says the data's own rule in the words its author
        // wrote: the user reads it. Other constraints' texts name the
        // constraint and the tables.
        if (rc == SQLITE_CONSTRAINT_TRIGGER)
            return QStringLiteral("Porušení integrity dat: %1").arg(engineMessage);
        return QStringLiteral("Porušení integrity dat.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Data jsou zamčena jiným uživatelem. Zkuste to prosím znovu.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Databázi nelze zapisovat (jen pro čtení).");
    case SQLITE_FULL:
        return QStringLiteral("Na disku není dost místa.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Databázový soubor je poškozen.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Soubor databáze nelze otevřít.");
    case SQLITE_NOMEM:
        return QStringLiteral("Pro práci s databází není dost paměti.");
    case SQLITE_IOERR:
        return rc == SQLITE_IOERR_NOMEM ? QStringLiteral("Pro práci s databází není dost paměti.")
                                        : QStringLiteral("Soubor databáze nelze číst ani zapisovat (chyba disku).");
    default: {
        // A missing table comes as the general SQLITE_ERROR, so only the message text can tell it
        // from other errors.
        const QString table = MissingTable(engineMessage);
        if (!table.isEmpty())
            return QStringLiteral("Tabulka %1 v souboru dat chybí.").arg(table);
        return QStringLiteral("Chyba databáze (kód %1).").arg(rc);
    }
    }
}

// Explains a mistake in a query by matching the engine's English message. This holds only for
// SQLITE_ERROR, extended forms included; locks, disk errors and the rest go to EngineCause.
QString SqlCause(int rc, const QString& engineMessage)
{
    if ((rc & 0xFF) != SQLITE_ERROR)
        return EngineCause(rc);
    // The patterns are anchored at both ends and tried in order. They follow the engine's wording
    // exactly, so a message worded differently ends at the general text after the loop. Group 1 is
    // the part shown to the user: near "FROM": syntax error gives „FROM“.
    static const struct {
        const char* Pattern;
        const char* Cause;
    } mistakes[] = {
        {"^no such column: (.+)$", "neznámý sloupec %1"},
        {"^no such table: (?:f\\d+\\.)?(.+)$", "neznámá tabulka %1"},
        {"^no such function: (.+)$", "neznámá funkce %1"},
        {"^ambiguous column name: (.+)$", "sloupec %1 není jednoznačný"},
        {"^near \"(.*)\": syntax error$", "chyba zápisu u „%1“"},
        {"^incomplete input$", "dotaz není úplný"},
    };
    for (const auto& m : mistakes) {
        const QRegularExpressionMatch match = QRegularExpression(QString::fromUtf8(m.Pattern)).match(engineMessage);
        // A pattern without a group, such as the one for incomplete input, has a last captured
        // index of 0. Its text has no %1, so arg must not be called on it.
        if (match.hasMatch())
            return match.lastCapturedIndex() >= 1 ? QString::fromUtf8(m.Cause).arg(match.captured(1))
                                                  : QString::fromUtf8(m.Cause);
    }
    return QStringLiteral("chyba v zápisu dotazu");
}

// Tries the errno, then the library's table, then the bare number. Pass 0 as systemErrno when the
// failure did not come from the system, since any listed errno wins here without a further check.
QString ZipCause(int zipCode, int systemErrno)
{
    // A failure of the system says more than the library's step that met it.
    if (HasSystemCause(systemErrno))
        return SystemCause(systemErrno);
    if (const char* text = Find(kZip, zipCode))
        return QString::fromUtf8(text);
    return QStringLiteral("chyba knihovny ZIP (%1)").arg(zipCode);
}

QString XlsxCause(int lxwError, int systemErrno)
{
    // Both tests are needed: a sheet name already in use with a leftover ENOENT must still be
    // reported as the name's fault, not as a missing file.
    if (IsXlsxFileError(lxwError) && HasSystemCause(systemErrno))
        return SystemCause(systemErrno);
    if (const char* text = Find(kXlsx, lxwError))
        return QString::fromUtf8(text);
    return QStringLiteral("chyba při zápisu sešitu (%1)").arg(lxwError);
}

// The errno is used only if it is listed and fits the kind of error. PermissionsError with EROFS
// gives "disk je jen pro čtení"; with an unrelated ENOSPC it gives "přístup k souboru byl
// odepřen".
QString FileCause(int fileError, int systemErrno)
{
    if (HasSystemCause(systemErrno) && FitsFileError(fileError, systemErrno))
        return SystemCause(systemErrno);
    switch (fileError) {
    case QFileDevice::ResourceError:
        return QStringLiteral("na disku není dost místa");
    case QFileDevice::PermissionsError:
        return QStringLiteral("přístup k souboru byl odepřen");
    case QFileDevice::OpenError:
        return QStringLiteral("soubor nelze otevřít");
    case QFileDevice::ReadError:
        return QStringLiteral("chyba při čtení souboru");
    case QFileDevice::WriteError:
        return QStringLiteral("chyba při zápisu souboru");
    case QFileDevice::RenameError:
        return QStringLiteral("soubor nelze přejmenovat");
    case QFileDevice::RemoveError:
        return QStringLiteral("soubor nelze smazat");
    case QFileDevice::CopyError:
        return QStringLiteral("soubor nelze zkopírovat");
    default:
        return QStringLiteral("chyba souboru");
    }
}

QString XmlCause(int xmlError)
{
    switch (xmlError) {
    case QXmlStreamReader::NotWellFormedError:
        return QStringLiteral("chybný zápis XML");
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("dokument XML je neúplný");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("neočekávaný prvek XML");
    default:
        return QStringLiteral("chyba v XML");
    }
}

// Reading and writing errors share one text, as both are a broken exchange with the program.
// Unlisted values get the general text.
QString ProcessCause(int processError)
{
    switch (processError) {
    case QProcess::FailedToStart:
        return QStringLiteral("program nelze spustit (neexistuje nebo chybí oprávnění)");
    case QProcess::Crashed:
        return QStringLiteral("program skončil chybou");
    case QProcess::Timedout:
        return QStringLiteral("program neskončil v daném čase");
    case QProcess::ReadError:
    case QProcess::WriteError:
        return QStringLiteral("chyba při předávání dat programu");
    default:
        return QStringLiteral("neznámá chyba programu");
    }
}

// The cases are plain numbers because no image header is included here; they must stay in step
// with the codes callers pass. 0 and anything above 4 get the general text.
QString ImageCause(int imageReaderError)
{
    switch (imageReaderError) {
    case 1:
        return QStringLiteral("soubor neexistuje");
    case 2:
        return QStringLiteral("soubor nelze číst");
    case 3:
        return QStringLiteral("formát obrázku není podporován");
    case 4:
        return QStringLiteral("data obrázku jsou poškozená");
    default:
        return QStringLiteral("obrázek nelze přečíst");
    }
}

// The subject goes to the log only; the returned text does not name it, so a caller who wants it
// shown has to add it.
QString SystemFault(int err, const QString& subject)
{
    qWarning().noquote() << "system error" << err << Q(std::strerror(err)) << subject;
    return SystemCause(err);
}

// err has to be the errno of the failed operation itself, and the file must still hold its error
// state, since both are combined in FileCause.
QString FileFault(const QFileDevice& file, int err)
{
    qWarning().noquote() << "file" << file.fileName() << file.errorString() << "(errno" << err << ")";
    return FileCause(file.error(), err);
}

// Call it before anything else uses the connection: sqlite3_errmsg and sqlite3_system_errno
// describe its latest failure. db may be null, for instance when no connection came about; the log
// then gets the general text for rc.
QString EngineFault(sqlite3* db, int rc, const QString& subject)
{
    // For other codes the connection could hold an errno from an earlier failure, so 0 is used.
    // With SQLITE_FULL the errno only reaches the log, because EngineReason does not look at it
    // for that code.
    const int systemErrno = db && IsFileFailure(rc & 0xFF) ? sqlite3_system_errno(db) : 0;
    qWarning().noquote() << "SQLite error" << rc << (db ? Q(sqlite3_errmsg(db)) : Q(sqlite3_errstr(rc)))
                         << (systemErrno ? QStringLiteral("(errno %1)").arg(systemErrno) : QString()) << subject;
    return EngineCause(rc, systemErrno);
}

QString SqlFault(sqlite3* db, int rc, const QString& sql)
{
    // The message is copied into a QString once, so the log and the pattern matching in SqlCause
    // work on the same text.
    const QString engineMessage = db ? Q(sqlite3_errmsg(db)) : Q(sqlite3_errstr(rc));
    qWarning().noquote() << "SQLite error" << rc << engineMessage << sql;
    return SqlCause(rc, engineMessage);
}

// Reads the error without finalising it, so it remains the caller's to release.
QString ZipFault(zip_error* error, const QString& subject)
{
    qWarning().noquote() << "libzip:" << Q(zip_error_strerror(error)) << subject;
    // The system code is an errno only for type ZIP_ET_SYS. For a zlib error the same field holds
    // a zlib code, which looked up as an errno would give an unrelated text.
    const int systemErrno = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    return ZipCause(zip_error_code_zip(error), systemErrno);
}

// err should be the errno from just after the failed library call; XlsxCause decides whether it
// counts.
QString XlsxFault(int lxwError, const QString& subject, int err)
{
    qWarning().noquote() << "xlsxwriter:" << Q(lxw_strerror(lxw_error(lxwError))) << "(errno" << err << ")" << subject;
    return XlsxCause(lxwError, err);
}

// Line and column go to the log only. The reader must still be at the error, as its position and
// code are read here.
QString XmlFault(const QXmlStreamReader& reader)
{
    qWarning().noquote() << "XML:" << reader.errorString() << "line" << reader.lineNumber() << "column"
                         << reader.columnNumber();
    return XmlCause(reader.error());
}

// Logs the program's name but not its arguments. The error is the one the process object holds at
// this moment, so ask before starting it again.
QString ProcessFault(const QProcess& process)
{
    qWarning().noquote() << "process" << process.program() << process.errorString();
    return ProcessCause(process.error());
}

} // namespace orbela::error
