/*
 * Builds and fills the program's data folders: tables of a data root, tables and lists of a firm,
 * and the templates for new firms. The public functions work out a folder, then pass a piece of
 * work to OnFolderDatabase, which opens a short session on it and turns errors into a false result
 * with a message. Firm setup creates the folders and tables first, because the list writers expect
 * them to be there. Templates are built with the same firm functions and are marked by a digest of
 * their lists, which later tells whether they must be made again.
 */
#include "data/schema/DataSetup.h"

#include "data/paths/Paths.h"
#include "data/schema/DatabaseTableStore.h"
#include "data/schema/DeliveredLists.h"
#include "data/schema/FieldDictionary.h"
#include "data/schema/FirmLists.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/db/text/TextTable.h"
#include "platform/error/ErrorText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <string_view>

namespace orbela::schema {

namespace {

// Always answers false, so a caller can store the message and leave in one return statement. A
// null error pointer just drops the message.
bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool MakeFolder(const QString& path, QString* error)
{
    if (QDir().mkpath(path))
        return true;
    return Fail(error, QStringLiteral("Nelze vytvořit složku %1.").arg(path));
}

// QDir::filePath returns an absolute second argument unchanged, so the part passed as relative
// must really be relative to stay under root.
QString Join(const QString& root, const QString& relative)
{
    return QDir(root).filePath(relative);
}

// A string view need not end with a zero, so its size is passed along.
QString Name(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Runs work on the database of a folder. The session's main file only
// anchors the connection; the tables live in the folder's own file. A private
// temporary folder keeps it out of the data. Work answers an error text, empty
// on success; the database's own errors become the error too.
bool OnFolderDatabase(const QString& folder, const QString& name, QString* error,
                      const std::function<QString(db::TDatabase&)>& work)
{
    // Declared before the session so that it is destroyed after it: the temporary folder is
    // removed when the session and the database are gone, also when work throws.
    QTemporaryDir anchor;
    if (!anchor.isValid())
        return Fail(error, QStringLiteral("Nelze vytvořit dočasnou složku: %1").arg(error::SystemFault(errno, QDir::tempPath())));
    try {
        db::TSession session(anchor.filePath(QStringLiteral("setup.sqlite")));
        db::TDatabase database(session, name, folder);
        // Work runs to its end before this function returns, which is why callers may pass lambdas
        // that capture their locals by reference.
        const QString failure = work(database);
        database.Close();
        return failure.isEmpty() || Fail(error, failure);
    } catch (const db::EDatabaseError& e) {
        return Fail(error, e.Message());
    } catch (const db::EDBInternalError& e) {
        // The handlers turn these exceptions into the same false result that a returned text
        // gives, so callers need no handler of their own for them.
        return Fail(error, e.Message());
    } catch (const std::exception& e) {
        return Fail(error, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

// SetupFirmRoot creates all of these, also the ones for which no table group exists, so the list
// is wider than the folders that receive tables.
QStringList FirmModuleFolders()
{
    return {QStringLiteral("LDATA/L"), QStringLiteral("LDATA/S"), QStringLiteral("CDATA/L"),
            QStringLiteral("CDATA/S"), QStringLiteral("KData/L"), QStringLiteral("KData/S")};
}

// The order matters: TemplateFolders pairs these entries by position with the empty kind followed
// by FirmListKinds.
QStringList NewFirmTemplateFolders()
{
    return {QStringLiteral("DATAPRG/OBRAZY/NOVA/SPOLECNE"), QStringLiteral("DATAPRG/OBRAZY/NOVA/JU"),
            QStringLiteral("DATAPRG/OBRAZY/NOVA/PU"), QStringLiteral("DATAPRG/OBRAZY/NOVA/DU")};
}

bool CreateGroupTables(const QString& folder, TableGroup group, QString* error,
                       const ProgressCallback& progress)
{
    if (!MakeFolder(folder, error))
        return false;
    return OnFolderDatabase(folder, QStringLiteral("Setup%1").arg(Group(group).code.data()), error,
                            [&](db::TDatabase& database) {
                                // A false result from CreateTables is reported as an interruption;
                                // database faults arrive as exceptions and keep their own message.
                                if (CreateTables(group, database, progress))
                                    return QString();
                                return QStringLiteral("Vytváření tabulek ve složce %1 bylo přerušeno.").arg(folder);
                            });
}

// The folder layout comes first, then the two program-wide groups, GL and GS. The first failure
// stops the run and leaves what is already made.
bool SetupDataRoot(const QString& dataRoot, QString* error, const ProgressCallback& progress)
{
    if (!data::EnsureDataRootLayout(dataRoot, error))
        return false;
    const QString prg = Join(sys::NormalizePath(dataRoot), QStringLiteral("DATAPRG"));
    for (TableGroup g : {TableGroup::GL, TableGroup::GS})
        if (!CreateGroupTables(Join(prg, Group(g).RelativeFolder()), g, error, progress))
            return false;
    return true;
}

bool CompleteDeliveredDictionary(const QString& dataRoot, QString* error)
{
    const QString folder = Join(Join(sys::NormalizePath(dataRoot), QStringLiteral("DATAPRG")),
                                Group(TableGroup::GL).RelativeFolder());
    return OnFolderDatabase(folder, QStringLiteral("SetupDictionary"), error, [](db::TDatabase& database) {
        // The lambda returns an empty text in any case, so a failure here can show itself only as
        // an exception.
        CompleteFieldDictionary(database);
        return QString();
    });
}

bool CompleteDeliveredLists(const QString& dataRoot, const QString& sourceFolder, QString* error)
{
    if (!QDir(sourceFolder).exists())
        return true;
    std::vector<TDeliveredList> lists;
    // The whole source folder is read before the database is opened, so a list that cannot be read
    // leaves the tables untouched.
    const QString failure = ReadDeliveredListFolder(sourceFolder, TableGroup::GL, &lists);
    if (!failure.isEmpty())
        return Fail(error, failure);
    const QString folder = Join(Join(sys::NormalizePath(dataRoot), QStringLiteral("DATAPRG")),
                                Group(TableGroup::GL).RelativeFolder());
    return OnFolderDatabase(folder, QStringLiteral("SetupLists"), error,
                            [&lists](db::TDatabase& database) { return LoadDeliveredLists(database, lists); });
}

// Compares the stored rows of both tables with the text files and rewrites both tables if either
// differs. A missing file, even just one of the two, counts as nothing to do and gives true.
bool LoadDeliveredImportCatalog(const QString& dataRoot, const QString& sourceFolder, QString* error)
{
    const QString tables = Join(sourceFolder, QStringLiteral("GZieTbls.TXT"));
    const QString fields = Join(sourceFolder, QStringLiteral("GZieFlds.TXT"));
    if (!QFileInfo::exists(tables) || !QFileInfo::exists(fields))
        return true;
    const QString folder = Join(Join(sys::NormalizePath(dataRoot), QStringLiteral("DATAPRG")),
                                Group(TableGroup::GL).RelativeFolder());
    return OnFolderDatabase(folder, QStringLiteral("SetupImportCatalog"), error, [&](db::TDatabase& database) {
        // Attaches the folder's database and keeps its quoted name, which qualifies the tables in
        // the statements below.
        const QString schema = db::QuoteIdentifier(database.EnsureAttached());
        std::vector<std::pair<QString, db::text::TTextTable>> loads;
        try {
            // Both files are parsed before anything is deleted, so a faulty text file ends the
            // work with the old rows still in place.
            loads.emplace_back(QStringLiteral("GZieTbls"), db::text::ReadTextTable(tables));
            loads.emplace_back(QStringLiteral("GZieFlds"), db::text::ReadTextTable(fields));
        } catch (const db::text::ETextTableError& e) {
            return e.Message();
        }
        // Rows as texts, in order, to see whether the delivered ones are there
        // already (a second run then writes nothing).
        const auto joined = [](const QVariantList& row) {
            // The unit separator keeps cell borders apart: the cells "a", "bc" and "ab", "c" would
            // otherwise give the same text. A null and an empty text do compare as equal here.
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            return cells.join(QChar(0x1f));
        };
        bool same = true;
        for (const auto& [table, text] : loads) {
            QStringList names, stored, delivered;
            // The column list follows the text file's fields, so the stored cells come back in the
            // same order as the delivered ones.
            for (const db::text::TTextField& f : text.Schema.Fields)
                names << db::QuoteIdentifier(f.Name);
            db::TStmt st(database.Session(), QStringLiteral("SELECT %1 FROM %2.%3")
                                                  .arg(names.join(QLatin1Char(',')), schema, db::QuoteIdentifier(table)));
            while (st.Step()) {
                QVariantList row;
                for (int i = 0; i < names.size(); ++i)
                    row << st.Column(i);
                stored << joined(row);
            }
            for (const QVariantList& row : text.Rows)
                delivered << joined(row);
            // Sorting makes row order irrelevant while repeated rows still count: stored B, A
            // equals delivered A, B, but A, A, B does not.
            stored.sort();
            delivered.sort();
            same = same && stored == delivered;
        }
        if (same)
            return QString();
        // One transaction spans the deletes and inserts of both tables, so the catalog is never
        // left with one table new and the other old.
        database.StartTransaction();
        try {
            for (const auto& [table, text] : loads) {
                database.ExecSQL(QStringLiteral("DELETE FROM %1.%2").arg(schema, db::QuoteIdentifier(table)));
                QStringList names, marks;
                // One placeholder for each field, in file order, so the row's values can be bound
                // by position.
                for (const db::text::TTextField& f : text.Schema.Fields) {
                    names << db::QuoteIdentifier(f.Name);
                    marks << QStringLiteral("?");
                }
                const QString insert = QStringLiteral("INSERT INTO %1.%2(%3) VALUES (%4)")
                                           .arg(schema, db::QuoteIdentifier(table), names.join(QLatin1Char(',')),
                                                marks.join(QLatin1Char(',')));
                for (const QVariantList& row : text.Rows)
                    database.ExecSQL(insert, row);
            }
            database.Commit();
        } catch (...) {
            database.Rollback();
            // Rethrown after the rollback so that OnFolderDatabase can make the error message from
            // it.
            throw;
        }
        return QString();
    });
}

// Creates the module folders first, then the tables of each group marked as a firm group. It can
// be run over an existing root, as mkpath accepts folders that are there.
bool SetupFirmRoot(const QString& firmRoot, QString* error, const ProgressCallback& progress)
{
    const QString root = sys::NormalizePath(firmRoot);
    if (root.isEmpty())
        return Fail(error, QStringLiteral("Není zadána složka firmy."));
    for (const QString& sub : FirmModuleFolders())
        if (!MakeFolder(Join(root, sub), error))
            return false;
    for (const GroupInfo& g : AllGroups()) {
        if (!g.firmGroup)
            continue;
        if (!CreateGroupTables(Join(root, g.RelativeFolder()), g.group, error, progress))
            return false;
    }
    return true;
}

bool SetupEmptyFirm(const QString& dataRoot, const QString& folderName, QString* error, QString* firmRoot)
{
    // One folder name, never a path: the firm must land under DATA.
    if (!sys::IsValidFileName(folderName) || folderName == QLatin1String(".")
        || folderName == QLatin1String(".."))
        return Fail(error, QStringLiteral("Název složky firmy „%1“ není platný: musí to být jediný název "
                                          "složky bez znaků / \\ : * ? \" < > |.")
                               .arg(folderName));
    if (!data::EnsureDataRootLayout(dataRoot, error))
        return false;
    const QString root = Join(Join(sys::NormalizePath(dataRoot), QStringLiteral("DATA")), folderName);
    if (!SetupFirmRoot(root, error))
        return false;
    // Set only after everything has succeeded; on failure the caller's variable keeps its old
    // value.
    if (firmRoot)
        *firmRoot = root;
    return true;
}

// Opens one database for each group that has lists and skips the others. It makes no folders
// itself, so the group folders must exist, as they do after SetupFirmRoot or the table step of
// BuildTemplate. Groups written before a failure stay written.
bool WriteFirmLists(const QString& firmRoot, const std::vector<TFirmList>& lists, QString* error)
{
    const QString root = sys::NormalizePath(firmRoot);
    if (root.isEmpty())
        return Fail(error, QStringLiteral("Není zadána složka firmy."));
    for (const GroupInfo& g : AllGroups()) {
        const std::vector<TDeliveredList> own = ListsOfGroup(lists, g.group);
        if (own.empty())
            continue;
        const QString folder = Join(root, g.RelativeFolder());
        if (!OnFolderDatabase(folder, QStringLiteral("SetupFirmLists%1").arg(g.code.data()), error,
                              [&own](db::TDatabase& database) { return LoadDeliveredLists(database, own); }))
            return false;
    }
    return true;
}

// The lists are gathered before any database is opened, so a failure in FirmStartLists writes
// nothing.
bool WriteFirmStartLists(const QString& firmRoot, const QString& kind, QString* error)
{
    std::vector<TFirmList> lists;
    const QString failure = FirmStartLists(kind, &lists);
    return failure.isEmpty() ? WriteFirmLists(firmRoot, lists, error) : Fail(error, failure);
}

namespace {

struct TTemplateFolder {
    QString folder; // relative to the program folder
    QString kind;   // empty: the common template
};

// Pairs folder and kind by index: SPOLECNE gets the empty kind, and JU, PU and DU get the first
// three entries of FirmListKinds. Reordering one list without the other would put a type's lists
// into the wrong folder, and fewer than three kinds would make at() run past the end.
std::vector<TTemplateFolder> TemplateFolders()
{
    const QStringList folders = NewFirmTemplateFolders();
    const QStringList kinds = QStringList{QString()} + FirmListKinds();
    std::vector<TTemplateFolder> result;
    for (int i = 0; i < folders.size(); ++i)
        result.push_back({folders.at(i), kinds.at(i)});
    return result;
}

// What the templates were made of, written beside them once all are in place.
QString StampFile(const QString& base)
{
    // Lies next to the template folders and not inside one, so replacing a template does not take
    // the stamp away.
    return Join(base, QStringLiteral("DATAPRG/OBRAZY/NOVA/SEZNAMY.TXT"));
}

// The lists of every template, as one digest: templates made of other lists
// (or of none) show another one.
QString ListsDigest(QString* error)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const TTemplateFolder& t : TemplateFolders()) {
        std::vector<TFirmList> lists;
        const QString failure = FirmTemplateLists(t.kind, &lists);
        if (!failure.isEmpty()) {
            Fail(error, failure);
            return {};
        }
        // The folder goes into the digest too, so the same lists assigned to another template give
        // a different result.
        hash.addData(t.folder.toUtf8());
        for (const TFirmList& list : lists) {
            QStringList cells{Name(list.List.Table->fileName)};
            cells << list.List.Fields;
            for (const QVariantList& row : list.List.Rows)
                for (const QVariant& v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            hash.addData(cells.join(QChar(0x1f)).toUtf8());
        }
    }
    // A finished digest is 40 hexadecimal characters, so an empty string can stand for failure,
    // and TemplateInputs relies on that.
    return QString::fromLatin1(hash.result().toHex());
}

// A template built in folder: the common one with every firm table, a type's
// with only the tables of its own lists; then the lists.
bool BuildTemplate(const QString& folder, const TTemplateFolder& t, QString* error)
{
    std::vector<TFirmList> lists;
    const QString failure = FirmTemplateLists(t.kind, &lists);
    if (!failure.isEmpty())
        return Fail(error, failure);
    if (t.kind.isEmpty()) {
        if (!SetupFirmRoot(folder, error))
            return false;
    } else {
        for (const GroupInfo& g : AllGroups()) {
            // Collects the tables this type has lists for in the current group. A group with none
            // gets no folder, so copying the template over the common one leaves that group as it
            // was.
            std::vector<const TableDef*> tables;
            for (const TFirmList& list : lists)
                if (list.Group == g.group)
                    tables.push_back(list.List.Table);
            if (tables.empty())
                continue;
            const QString groupFolder = Join(folder, g.RelativeFolder());
            if (!MakeFolder(groupFolder, error)
                || !OnFolderDatabase(groupFolder, QStringLiteral("SetupTemplate%1").arg(g.code.data()), error,
                                     [&tables](db::TDatabase& database) {
                                         // The folder's database has to be attached before tables
                                         // can be created in it.
                                         database.EnsureAttached();
                                         for (const TableDef* def : tables)
                                             db::CreateTable(database, ToTableDef(*def));
                                         return QString();
                                     }))
                return false;
        }
    }
    // Comes last in both branches because the rows need their tables and folders to exist.
    return WriteFirmLists(folder, lists, error);
}

} // namespace

namespace {

// The program folder and the digest of the lists the templates are made of;
// false with the error when either is missing.
bool TemplateInputs(const QString& programDir, QString& base, QString& digest, QString* error)
{
    base = sys::NormalizePath(programDir);
    if (base.isEmpty())
        return Fail(error, QStringLiteral("Není zadána složka programu."));
    digest = ListsDigest(error);
    // An empty digest means ListsDigest failed and has already set the error.
    return !digest.isEmpty();
}

// Makes every template anew under another name, puts it in place, then
// writes the stamp of the lists it holds.
bool WriteTemplates(const QString& base, const QString& digest, QString* error)
{
    // Removed before any template is touched. If the run stops halfway, the folders may hold a mix
    // of old and new templates, and the absent stamp makes EnsureNewFirmTemplates build them all
    // again.
    QFile::remove(StampFile(base));
    for (const TTemplateFolder& t : TemplateFolders()) {
        const QString target = Join(base, t.folder);
        const QString building = target + QStringLiteral(".new");
        // Clears what an interrupted run may have left, so that the build starts from an empty
        // folder.
        sys::DeleteDirectory(building);
        if (!BuildTemplate(building, t, error)) {
            sys::DeleteDirectory(building);
            return false;
        }
        // QDir::rename does not replace an existing folder, so the old template must go first.
        // This happens only after the new one is complete; a failed build leaves the old template
        // in place.
        sys::DeleteDirectory(target);
        if (!QDir().rename(building, target))
            return Fail(error, QStringLiteral("Složku %1 nelze přejmenovat na %2.").arg(building, target));
    }
    // QSaveFile puts the stamp in place only on commit, so a half-written digest never appears
    // under the final name.
    QSaveFile stamp(StampFile(base));
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(digest.toLatin1() + '\n') < 0 || !stamp.commit())
        return Fail(error, QStringLiteral("Soubor %1 nelze zapsat: %2").arg(StampFile(base), error::FileFault(stamp)));
    return true;
}

} // namespace

bool GenerateNewFirmTemplates(const QString& programDir, QString* error)
{
    QString base, digest;
    // The && keeps the existing templates and stamp untouched when the inputs cannot be
    // determined.
    return TemplateInputs(programDir, base, digest, error) && WriteTemplates(base, digest, error);
}

bool EnsureNewFirmTemplates(const QString& programDir, QString* error)
{
    QString base, digest;
    if (!TemplateInputs(programDir, base, digest, error))
        return false;
    QFile stamp(StampFile(base));
    // The stamp is written with a line end, hence the trimming. A stamp that cannot be opened
    // counts as out of date.
    bool current = stamp.open(QIODevice::ReadOnly) && QString::fromLatin1(stamp.readAll()).trimmed() == digest;
    // A matching stamp is not enough, since a template folder may have been removed afterwards.
    // Only the presence of the folders is tested, not their contents.
    for (const TTemplateFolder& t : TemplateFolders())
        current = current && QFileInfo(Join(base, t.folder)).isDir();
    return current || WriteTemplates(base, digest, error);
}

} // namespace orbela::schema
