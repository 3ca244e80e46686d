// The firm list, new firms, copying tables between folders, and users.
#include "data/global/FirmCopyRecord.h"
#include "data/global/FirmFolderUse.h"
#include "data/global/FirmNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/global/TableNames.h"
#include "data/global/UserIds.h"
#include "data/paths/Paths.h"
#include "data/schema/DatabaseTableStore.h"
#include "data/schema/Schema.h"
#include "data/system/TdmLsys.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/TextUtils.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/MessageService.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <set>

namespace orbela::data {

namespace {

// The counter is shared by all prefixes and rises atomically, so no two temporary databases of
// this process get the same name. A first copy can take CopyTo0 and then CopyFrom1.
QString UniqueDatabaseName(const char* prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

// A path that does not exist has no canonical form and comes back empty from Qt. The absolute path
// then stands in, so folders still to be created can be compared too.
QString Canonical(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return QDir::cleanPath(c.isEmpty() ? fi.absoluteFilePath() : c);
}

// The slash added before the prefix test keeps "/data/firma" from counting as the holder of
// "/data/firma2". A folder contains itself.
bool Contains(const QString& folder, const QString& inner)
{
    const QString f = Canonical(folder), i = Canonical(inner);
    return i == f || i.startsWith(f + QLatin1Char('/'));
}

// The definition a missing destination table is created from: the program's own
// definition of the module's folder, else the source table's.
db::TTableDef DefinitionOf(const QString& tableName, const QString& folderKey, bool shared, db::TDatabase& source)
{
    // The same table name may occur in several groups; the one wanted has the module's folder key
    // and the same shared or local kind, shared being marked by the sub-folder "S".
    for (schema::TableGroup g : schema::GroupsOfTable(tableName)) {
        const auto& info = schema::Group(g);
        if (QString::fromLatin1(info.folderKey.data(), qsizetype(info.folderKey.size())) == folderKey
            && (info.folderSub == "S") == shared)
            if (const auto* def = schema::FindTable(g, tableName))
                return schema::ToTableDef(*def);
    }
    return db::ReadTableDef(source, tableName);
}

// Replaces the rows of a table of `to` by those of `from`, bookmarks kept.
void ReplaceRows(db::TDatabase& from, db::TDatabase& to, const QString& tableName, const db::TTableDef& createDef)
{
    // createDef matters only here. An existing table keeps its own structure, and the rows are
    // fitted to it.
    if (!db::TableExists(to, tableName))
        db::CreateTable(to, createDef);
    const db::TTableDef src = db::ReadTableDef(from, tableName);
    const db::TTableDef dst = db::ReadTableDef(to, tableName);
    // Only columns known to both tables are copied, with "_rid" named explicitly so that the
    // bookmarks survive. A column that only the destination has gets its default, and one that
    // only the source has is left behind.
    QStringList cols{QStringLiteral("\"_rid\"")};
    for (const auto& f : dst.FieldDefs)
        if (src.FieldDefs.IndexOf(f.Name) >= 0)
            cols << db::QuoteIdentifier(f.Name);
    const QString t = db::QuoteIdentifier(dst.TableName);
    const QString s = QStringLiteral("\"%1\"").arg(to.SchemaName());
    const QString f = QStringLiteral("\"%1\"").arg(from.SchemaName());
    db::TSession& session = to.Session();
    // The caller must hold a transaction, or a failing insert would leave the table empty.
    // Deleting rows does not lower the SQLite sequence, so the update below can take the highest
    // of three values: 40 here, 55 in the source and a largest "_rid" of 52 give 55.
    session.ExecSQL(QStringLiteral("DELETE FROM %1.%2").arg(s, t));
    session.ExecSQL(QStringLiteral("INSERT INTO %1.%2(%3) SELECT %3 FROM %4.%5")
                        .arg(s, t, cols.join(QStringLiteral(", ")), f, db::QuoteIdentifier(src.TableName)));
    // The bookmark sequence never goes back.
    session.ExecSQL(QStringLiteral("UPDATE %1.sqlite_sequence SET seq = max(seq, coalesce((SELECT seq FROM %2.sqlite_sequence"
                                   " WHERE name = ?1), 0), coalesce((SELECT max(\"_rid\") FROM %1.%3), 0)) WHERE name = ?1")
                        .arg(s, f, t),
                    {dst.TableName});
    // The rows were written by direct SQL, past any data set open on the table, so the change has
    // to be announced by the table's key.
    session.BumpTable(db::TableKey(to, tableName));
}

} // namespace

// --- firm list ----------------------------------------------------------------------------------------

bool TdmG::FindUcFirma(const QString& name, QString& folder, QString& root, bool& shared)
{
    // The outputs are cleared first, so a false result never leaves a caller with the folder of
    // another firm.
    folder.clear();
    root.clear();
    shared = false;
    auto& t = TableByName(QStringLiteral("taUcFirmy"));
    TOpenFor open(*this, t);
    if (name.isEmpty() || !t.Locate(QStringLiteral("Nazev"), name, db::loCaseInsensitive))
        return false;
    folder = t.FieldByName(QStringLiteral("Adresar")).AsString();
    // An empty Adresar means that the folder bears the firm's name. RegisterUcFirma checks the
    // folder name by the same rule.
    if (folder.isEmpty())
        folder = t.FieldByName(QStringLiteral("Nazev")).AsString();
    shared = t.FieldByName(QStringLiteral("Shared")).AsBoolean();
    // Only a shared firm has its root in the row; a local firm lies under this station's data
    // folder whatever SitKorenAdresar says.
    root = shared ? t.FieldByName(QStringLiteral("SitKorenAdresar")).AsString() : DataDir();
    return true;
}

// Replaces the row of oldName, if one is given, by a new row. False with an empty reason means an
// unusable name or folder, false with a reason means that the name is taken; NewFirma picks its
// message by that difference.
bool TdmG::RegisterUcFirma(const QString& oldName, const QString& name, const QString& folder, bool shared,
                           const QString& root, QString* reason)
{
    if (reason)
        reason->clear();
    if (name.isEmpty() || !IsFirmFolderName(folder.isEmpty() ? name : folder))
        return false;
    auto& t = TableByName(QStringLiteral("taUcFirmy"));
    TOpenFor open(*this, t);
    TNoConfirm quiet(t);
    db::TDatabase& database = *t.Database();
    database.StartTransaction();
    try {
        // The old row gives way; a row of the new name (in any case) that is
        // not the old one belongs to a firm registered meanwhile and stays.
        // The look and the write are in one transaction: another station
        // cannot register between them.
        while (!oldName.isEmpty() && t.Locate(QStringLiteral("Nazev"), oldName, db::loCaseInsensitive))
            t.Delete();
        if (t.Locate(QStringLiteral("Nazev"), name, db::loCaseInsensitive)) {
            // Read from the row so that the message shows the name as it is registered, which may
            // differ in case from the one asked for.
            const QString taken = t.FieldByName(QStringLiteral("Nazev")).AsString();
            // The rollback also brings back the rows of oldName deleted above, so a refusal leaves
            // the list as it was.
            database.Rollback();
            if (reason)
                *reason = QStringLiteral("Firma %1 již existuje.\nFirma musí mít jednoznačný název.").arg(taken);
            return false;
        }
        t.Append();
        t.FieldByName(QStringLiteral("Nazev")).SetAsString(name);
        t.FieldByName(QStringLiteral("Adresar")).SetAsString(folder);
        t.FieldByName(QStringLiteral("Shared")).SetAsBoolean(shared);
        t.FieldByName(QStringLiteral("SitKorenAdresar")).SetAsString(root);
        t.Post();
        database.Commit();
    } catch (...) {
        // A record still being entered is abandoned before the rollback; otherwise the table would
        // stay in insert state with a row that was never posted.
        if (t.State() != db::TDataSetState::dsBrowse && t.Active())
            t.Cancel();
        database.Rollback();
        throw;
    }
    return true;
}

int TdmG::CountUcFirmy()
{
    auto& t = TableByName(QStringLiteral("taUcFirmy"));
    TOpenFor open(*this, t);
    return int(t.RecordCount());
}

// Removes one row from the list and leaves the firm's folder on disk. The name is located without
// loCaseInsensitive, unlike in RegisterUcFirma.
void TdmG::DeleteUcFirma(const QString& name)
{
    auto& t = TableByName(QStringLiteral("taUcFirmy"));
    TOpenFor open(*this, t);
    TNoConfirm quiet(t);
    if (!name.isEmpty() && t.Locate(QStringLiteral("Nazev"), name))
        t.Delete();
}

// Gives the folder under this station's data folder even for a shared firm, whose shared part
// FirmaSharedDir finds. An unknown firm gives an empty path.
QString TdmG::FirmaLocalDir(const QString& name)
{
    QString folder, root;
    bool shared = false;
    if (!FindUcFirma(name, folder, root, shared))
        return {};
    return DataFileName(folder);
}

// For a local firm both kinds of data lie in one folder, so this equals FirmaLocalDir. It is also
// empty when the folder name is not acceptable for a firm.
QString TdmG::FirmaSharedDir(const QString& name)
{
    QString folder, root;
    bool shared = false;
    if (!FindUcFirma(name, folder, root, shared) || !IsFirmFolderName(folder))
        return {};
    if (!shared)
        return DataFileName(folder);
    // The root may be stored with backslashes; they become forward slashes, the form Qt uses for
    // paths.
    return sys::WithBackslash(root).replace(QLatin1Char('\\'), QLatin1Char('/')) + folder;
}

// Three things must hold: the folder does not hold the program's own data, no connected database
// lies in it, and it shares no path with another firm. CreateFirmaFolder asks this before it
// deletes anything.
bool TdmG::MayDeleteFirmFolder(const QString& folder, const QString& exceptFirm)
{
    // Refuses the data folders themselves and whatever lies above them. A firm's folder inside
    // them passes, because it does not contain them.
    if (folder.isEmpty() || Contains(folder, DataRootDir()) || Contains(folder, DataDir()))
        return false;
    // Never the files of a connected module (deleting them under the open
    // connection would destroy them).
    std::vector<TdmAbs*> modules = FirmDataModules();
    // The global module is added because its own shared and local databases must be guarded as
    // well as those of the firm's modules.
    modules.push_back(this);
    for (TdmAbs* m : modules)
        if (auto* sl = dynamic_cast<TdmAbsSL*>(m))
            for (db::TDatabase* d : {&sl->dbS(), &sl->dbL()})
                if (d->IsAttached() && !d->Folder().isEmpty() && Contains(folder, d->Folder()))
                    return false;
    // Neither another firm's folder, nor one that holds it (deleting the outer
    // folder deletes the inner one's data), nor one inside it.
    return FirmOfFolder(folder, exceptFirm).isEmpty();
}

// Returns the first firm whose local or shared folder equals, holds or lies inside the given one,
// or an empty string. exceptFirm is left out regardless of case, so that a firm does not block its
// own replacement.
QString TdmG::FirmOfFolder(const QString& folder, const QString& exceptFirm)
{
    if (folder.isEmpty())
        return {};
    auto& t = TableByName(QStringLiteral("taUcFirmy"));
    TOpenFor open(*this, t);
    // The names are collected before the folders are looked up: FirmaLocalDir and FirmaSharedDir
    // go through FindUcFirma, which moves the cursor of this same table and would upset a running
    // loop.
    std::vector<QString> names;
    for (t.First(); !t.Eof(); t.Next())
        names.push_back(t.FieldByName(QStringLiteral("Nazev")).AsString());
    for (const QString& n : names) {
        if (n.compare(exceptFirm, Qt::CaseInsensitive) == 0)
            continue;
        // Tested both ways round, since deleting an outer folder takes the inner one with it.
        for (const QString& dir : {FirmaLocalDir(n), FirmaSharedDir(n)})
            if (!dir.isEmpty() && (Contains(folder, dir) || Contains(dir, folder)))
                return n;
    }
    return {};
}

// --- new firms -----------------------------------------------------------------------------------------

bool TdmG::CreateFirma(const QString& localRoot, const QString& sharedRoot, const QString& name,
                       const QString& orgType)
{
    QString error;
    if (!ConnectFirma(localRoot, sharedRoot, error, name)) {
        sys::ErrorBox(QString(), QStringLiteral("Došlo k chybě při připojení dat\n%1").arg(error));
        return false;
    }
    if (!dmLModule)
        return false;
    auto& firma = dmLModule->TableByName(QStringLiteral("taFirma"));
    TOpenFor open(*dmLModule, firma);
    TNoConfirm quiet(firma);
    // The firm's data are one record. Templates may already have brought it along, so it is edited
    // if present and inserted only if the table is empty.
    if (firma.IsEmpty()) {
        firma.Insert();
    } else {
        firma.First();
        firma.Edit();
    }
    QString base, form;
    SplitPravniForma(name, base, form);
    // Type J starts with Strediska and Zakazky switched off, the other types with both on. The
    // settings further down do not depend on the type.
    const bool notJ = orgType != QLatin1String("J");
    firma.FieldByName(QStringLiteral("Nazev")).SetAsString(name);
    firma.FieldByName(QStringLiteral("ObchJmeno")).SetAsString(base);
    firma.FieldByName(QStringLiteral("DodatekObJmena")).SetAsString(form);
    firma.FieldByName(QStringLiteral("TypOrganizace")).SetAsString(orgType);
    firma.FieldByName(QStringLiteral("Strediska")).SetAsBoolean(notJ);
    firma.FieldByName(QStringLiteral("Zakazky")).SetAsBoolean(notJ);
    firma.FieldByName(QStringLiteral("Vykony")).SetAsBoolean(true);
    firma.FieldByName(QStringLiteral("PlatDPH")).SetAsBoolean(true);
    firma.FieldByName(QStringLiteral("DPHNahoru")).SetAsBoolean(false);
    firma.FieldByName(QStringLiteral("Mena")).SetAsString(QStringLiteral("Kč"));
    firma.Post();
    return true;
}

// Prepares the folder for one part of the data, which 1 being the shared one. With ask, keep is
// purely an output. Without ask and with an existing folder it is read first: false means "fill
// it", true means "leave it alone". False is returned on a cancel, a refusal or a failure.
bool TdmG::CreateFirmaFolder(const QString& templateRoot, const QString& folder, int which, bool ask, bool& keep,
                             TFirmCopyRecord* record)
{
    bool fill = true;
    if (!QFileInfo::exists(folder)) {
        keep = false;
    } else if (ask) {
        const int answer = ui::MessageService().MessageBox(
            QStringLiteral("Složka %1\njiž existuje. Chcete ji přepsat nebo ponechat?\n\nAno, data budou smazána a "
                           "nahrazena novými\nNe, data zůstanou zachována\nStorno, návrat beze změny")
                .arg(folder),
            sys::AppCaption(QString()), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
        if (answer == ui::IDCANCEL)
            return false;
        if (answer == ui::IDYES) {
            // replacedFirm_ is set by NewFirma while it replaces a firm, so that the old firm of
            // that name does not forbid the deletion of its own folder.
            if (!MayDeleteFirmFolder(folder, replacedFirm_)) {
                sys::ErrorBox(QString(), QStringLiteral("Složku %1\nnelze smazat: patří jiné firmě, její data jsou právě otevřena nebo obsahuje data programu.")
                                  .arg(folder));
                return false;
            }
            // Another station may have the folder's tables open: it is
            // deleted only while nobody else can use it.
            TFirmFolderUse use(Session());
            QString holder;
            // The hold lasts to the end of this block and so covers the deletion. On failure,
            // holder says who has the folder, for the message.
            if (!use.Take(folder, folder, holder)) {
                sys::InfoBox(QString(), FirmInUseNotDeletedText(replacedFirm_.isEmpty() ? QDir(folder).dirName() : replacedFirm_,
                                                                holder));
                return false;
            }
            sys::DeleteDirectory(folder);
            keep = false;
        } else {
            keep = true;
            fill = false;
        }
    } else {
        // This is the second call for the same folder, which by now exists. With keep false from
        // the first call the part is filled; keep then becomes true, so a caller that still needs
        // the first answer must save it.
        fill = !keep;
        keep = true;
    }
    // Recorded once the folder is to be filled (an emptied one is missing
    // now): a kill from here on leaves what the next start removes.
    if (record && fill)
        record->BeginPart(DataDir(), folder, which == 1);
    QDir().mkpath(folder);
    // The folder is tested instead of the result of mkpath, which also catches a plain file of
    // that name standing in the way.
    if (QFileInfo(folder).isDir()) {
        if (!fill)
            return true;
        sys::TWaitCursor busy;
        // The common template must arrive complete: the first failing table ends the copy and the
        // folder counts as not prepared.
        if (CopyFirmaTables(templateRoot, folder, which, true))
            return true;
        sys::ErrorBox(QString(), QStringLiteral("Šablonu firmy se nepodařilo zkopírovat do složky %1\n%2").arg(folder, lastCopyError_));
        return false;
    }
    QString text = QStringLiteral("Složku %1 \nse nepodařilo vytvořit.").arg(folder);
    // cleanPath removes a closing slash, without which fileName would return an empty name. If the
    // name itself is at fault, the reason is added to the message.
    const QString refusal = FirmFolderNameRefusal(QFileInfo(QDir::cleanPath(folder)).fileName());
    if (!refusal.isEmpty())
        text += QLatin1Char('\n') + refusal;
    sys::ErrorBox(QString(), text);
    return false;
}

// Checks come first: name, folder name, disk space and owner of the folder. Only then is the disk
// touched: the folder is filled, the type's templates are laid over it, the data are connected and
// the firm record written. The firm enters the list last, so a failure on the way leaves no list
// entry pointing to unfinished data.
bool TdmG::NewFirma(const QString& name, const QString& root, const QString& folder, const QString& orgType,
                    QString* reason)
{
    // Stores the reason, if the caller wants one, and returns false, so each refusal is a single
    // return statement.
    const auto refused = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (reason)
        reason->clear();
    // Stays empty for a new firm. When the user agrees to replace an existing one, it exempts that
    // firm from the folder check and tells RegisterUcFirma which row to remove.
    QString oldName;
    {
        // FindUcFirma is called only to learn whether the name is registered; its outputs are not
        // needed further on.
        QString f, r;
        bool s = false;
        if (FindUcFirma(name, f, r, s)) {
            const int answer = ui::MessageService().MessageBox(
                QStringLiteral("Firma %1 již existuje.\nFirma musí mít jednoznačný název.\nChcete smazat firmu %1?").arg(name),
                sys::AppCaption(QString()), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
            if (answer != ui::IDYES)
                return refused(QStringLiteral("Firma %1 již je v seznamu firem a zůstala zachována.").arg(name));
            oldName = name;
        }
    }
    if (!IsFirmFolderName(folder)) {
        sys::ErrorBox(QString(), FirmFolderNameRefusal(folder));
        return refused(FirmFolderNameRefusal(folder));
    }
    if (!CheckDiskSpace(root, 30, true, true))
        return refused(QStringLiteral("Na disku %1 není dost místa.").arg(root));
    const QString firmFolder = QDir(root).filePath(folder);
    // Another firm's folder (of any station) is never taken over: nothing of
    // that firm is written.
    const QString owner = FirmOfFolder(firmFolder, oldName);
    if (!owner.isEmpty()) {
        const QString text = FolderOfOtherFirmText(firmFolder, owner);
        sys::ErrorBox(QString(), text);
        return refused(text);
    }
    const QString folderRefused = QStringLiteral("Složku %1 nelze připravit pro data firmy.").arg(firmFolder);
    replacedFirm_ = oldName;
    // Clears replacedFirm_ on each way out, exceptions included. A name left behind would let a
    // later folder deletion overlook that firm.
    struct TReset {
        QString& s;
        ~TReset() { s.clear(); }
    } reset{replacedFirm_};
    // Held until the firm is registered: a creation killed before leaves
    // nothing after the next start.
    TFirmCopyRecord record;
    bool keep = false;
    // The local part goes first and asks the user; the shared part below follows that answer
    // without asking again, because both lie in the same folder.
    if (!CreateFirmaFolder(CommonPicturesDir(), firmFolder, 0, true, keep, &record))
        return refused(folderRefused);
    // Saved now, because the next call sets keep to true for the folder that exists by then.
    const bool firmKeep = keep;
    if (!CreateFirmaFolder(CommonPicturesDir(), firmFolder, 1, false, keep, &record))
        return refused(folderRefused);
    if (!firmKeep) {
        // The organisation type's templates overlay the common ones. A table that
        // fails is reported; the firm is built with all the others.
        QStringList failed;
        // Each call starts by clearing lastCopyError_, so its text must be gathered before the
        // next part is copied.
        for (int which : {0, 1})
            if (!CopyFirmaTables(NewPicturesDir(orgType), firmFolder, which, false))
                failed << lastCopyError_;
        if (!failed.isEmpty())
            sys::WarningBox(QString(), QStringLiteral("Některé tabulky šablony pro typ organizace se nepodařilo zkopírovat "
                                                      "do složky %1:\n%2\n\nFirma bude založena bez nich.")
                                           .arg(firmFolder, failed.join(QLatin1Char('\n'))));
    }
    QString firmName = name.trimmed();
    // A name made up of blanks only is replaced by the folder's name.
    if (firmName.isEmpty())
        firmName = folder;
    // The same folder serves as local and shared root, in line with the registration below, which
    // enters the firm as not shared.
    if (!CreateFirma(firmFolder, firmFolder, firmName, orgType))
        return refused(QStringLiteral("Data firmy ve složce %1 se nepodařilo připojit.").arg(firmFolder));
    QString taken;
    if (!RegisterUcFirma(oldName, firmName, folder, false, root, &taken))
        return refused(taken.isEmpty() ? QStringLiteral("Firmu %1 se nepodařilo zapsat do seznamu firem.").arg(firmName) : taken);
    return true;
}

// --- copying tables ---------------------------------------------------------------------------------------

QString TdmG::TableBaseName(const db::TTable* table)
{
    return table ? lib::UpperNameBeforeDot(TableFileName(*table)) : QString();
}

// isShared comes from the module and is set even when false is returned. The three type flags come
// from taTables; a row of some other type gives true with all three false.
bool TdmG::GetTableTypes(TdmAbs& module, db::TTable* table, bool& isP, bool& isC, bool& isD, bool& isShared)
{
    isP = isC = isD = false;
    isShared = module.IsSharedTable(table);
    auto& tables = TableByName(QStringLiteral("taTables"));
    if (!table || !tables.Active())
        return false;
    db::TStmt st(Session(), QStringLiteral("SELECT \"Type\" FROM %1 WHERE \"Table\" = ? COLLATE CZ_CI LIMIT 1")
                                .arg(tables.QualifiedName()));
    st.Bind(1, TableFileName(*table));
    if (!st.Step())
        return false;
    const QString type = st.Text(0).toUpper();
    isP = type == QLatin1String("P");
    // This letter lies outside Latin-1, so it cannot be compared through QLatin1String like the
    // other two.
    isC = type == QStringLiteral("Č");
    isD = type == QLatin1String("D");
    return true;
}

// Copies the tables in one outer transaction, with an inner one for each table. Database errors of
// single tables are collected in lastCopyError_ and turn the result to false; other exceptions
// undo everything and go on to the caller.
bool TdmG::CopyTables(const std::vector<std::pair<db::TTable*, QString>>& tables, const QString& fromFolder,
                      db::TDatabase& to, bool stopOnError, bool missingOnly)
{
    db::TDatabase from(Session(), UniqueDatabaseName("CopyFrom"), fromFolder, true);
    if (!from.HasTables())
        return true; // nothing to copy from there
    from.EnsureAttached(false);
    to.EnsureAttached(true);
    bool ok = true;
    to.StartTransaction();
    try {
        for (const auto& [table, folderKey] : tables) {
            const QString name = table->TableName();
            // A table the source lacks is skipped without an error and the destination keeps its
            // rows. With missingOnly, a table already in the destination is not touched either.
            if (!db::TableExists(from, name) || (missingOnly && db::TableExists(to, name)))
                continue;
            to.StartTransaction();
            try {
                // A destination folder ending in "/S" holds shared data, which decides the
                // definition a missing table is created from.
                ReplaceRows(from, to, name, DefinitionOf(name, folderKey, to.Folder().endsWith(QLatin1String("/S")), from));
                to.Commit();
            } catch (const db::EDatabaseError& e) {
                // Undoes this table alone, so it keeps the rows it had before while the tables
                // copied earlier stay pending in the outer transaction.
                to.Rollback();
                AddCopyError(QStringLiteral("%1: %2").arg(name, e.Message()));
                ok = false;
                if (stopOnError)
                    break;
            } catch (...) {
                to.Rollback();
                throw;
            }
        }
        // Say the second of three tables fails. With stopOnError the loop ends there and the first
        // table is undone too. Without it the first and the third are committed, and the result is
        // still false.
        if (ok || !stopOnError)
            to.Commit();
        else
            to.Rollback();
    } catch (...) {
        to.Rollback();
        throw;
    }
    from.Close();
    return ok;
}

void TdmG::AddCopyError(const QString& error)
{
    if (!lastCopyError_.isEmpty())
        lastCopyError_ += QLatin1Char('\n');
    lastCopyError_ += error;
}

// Clears the collected errors and copies one module. CopyModule itself only adds to them, which
// lets CopyFirmaTables gather the errors of several modules.
bool TdmG::CopyModuleTables(TdmAbs& module, const QString& source, const QString& dest, int which, bool stopOnError)
{
    lastCopyError_.clear();
    return CopyModule(module, source, dest, which, stopOnError);
}

bool TdmG::CopyModule(TdmAbs& module, const QString& source, const QString& dest, int which, bool stopOnError,
                      bool missingOnly)
{
    const bool shared = which == 1;
    const QString key = module.GetDataSubDir();
    const QString fromFolder = ModuleDataFolder(source, key, shared);
    const QString toFolder = ModuleDataFolder(dest, key, shared);
    // mkpath also succeeds if the folder already exists, so this fails only when it cannot be
    // made.
    if (!QDir().mkpath(toFolder)) {
        AddCopyError(QStringLiteral("Složku %1 se nepodařilo vytvořit.").arg(toFolder));
        return false;
    }
    std::vector<std::pair<db::TTable*, QString>> tables;
    std::set<QString> seen;
    // Several components may stand for the same table. The upper-case name enters the set only
    // once, so each table is copied a single time, through its first component.
    for (const TTableEntry& e : module.TableEntries())
        if (e.Shared == shared && seen.insert(e.TableName.toUpper()).second)
            tables.emplace_back(&module.TableByName(e.ComponentName), key);
    if (tables.empty())
        return true;
    try {
        // The destination is opened as a database of its own by folder, independent of what the
        // module is connected to at the moment.
        db::TDatabase to(Session(), UniqueDatabaseName("CopyTo"), toFolder, true);
        const bool ok = CopyTables(tables, fromFolder, to, stopOnError, missingOnly);
        to.Close();
        return ok;
    } catch (const db::EDatabaseError& e) {
        // Errors of single tables are already collected in CopyTables; this catches those from
        // opening or attaching the two databases.
        AddCopyError(e.Message());
        return false;
    }
}

bool TdmG::CopyProgramTables(const QString& source, const QString& dest, int which)
{
    return CopyModuleTables(*this, source, dest, which, true);
}

bool TdmG::CopyMissingProgramTables(const QString& source, const QString& dest, int which)
{
    lastCopyError_.clear();
    // The two flags stand for stopOnError and missingOnly: tables that exist in the destination
    // keep their rows, and the first failure ends the copy.
    return CopyModule(*this, source, dest, which, true, true);
}

bool TdmG::CopyFirmaTables(const QString& source, const QString& dest, int which, bool stopOnError)
{
    // Without StopOnError a failed table costs only itself: every other table of
    // every module is still copied, and the failures are collected for the caller.
    lastCopyError_.clear();
    bool ok = true;
    for (TdmAbs* m : FirmDataModules()) {
        if (CopyModule(*m, source, dest, which, stopOnError))
            continue;
        ok = false;
        if (stopOnError)
            break;
    }
    return ok;
}

// Copies chosen kinds of tables from another firm into the databases of the connected one. Each
// module is copied in two passes, shared and local, and each pass is a transaction of its own. A
// failure is reported by exception, never by a false result.
bool TdmG::CopyFirmaData(const QString& localRoot, const QString& sharedRoot, bool copyParameters,
                         bool copyCodeLists, bool copyData, bool sourceShared)
{
    sys::TWaitCursor busy;
    for (TdmAbs* m : {dmLModule, dmCModule, dmKModule}) {
        auto* sl = dynamic_cast<TdmAbsSL*>(m);
        if (!sl)
            continue;
        for (bool shared : {true, false}) {
            std::vector<std::pair<db::TTable*, QString>> tables;
            std::vector<lib::TFTable*> reopen;
            for (lib::TFTable* t : m->Tables()) {
                if (m->IsSharedTable(t) != shared)
                    continue;
                bool p = false, c = false, d = false, s = false;
                // A table without a row in taTables has no known type and is not copied.
                if (!GetTableTypes(*m, t, p, c, d, s))
                    continue;
                // With only copyCodeLists set, for instance, just the tables of type "Č" pass.
                if (!((copyParameters && p) || (copyCodeLists && c) || (copyData && d)))
                    continue;
                tables.emplace_back(t, m->GetDataSubDir());
            }
            if (tables.empty())
                continue;
            // Open tables are closed before their rows are replaced and noted down for reopening.
            // The cast back is valid because the list was filled from Tables(), which yields
            // lib::TFTable.
            for (auto& [t, key] : tables)
                if (t->Active()) {
                    reopen.push_back(static_cast<lib::TFTable*>(t));
                    t->Close();
                }
            // sharedRoot is used only for the shared pass of a source that has shared data;
            // otherwise both passes read from localRoot.
            const QString root = (sourceShared && shared) ? sharedRoot : localRoot;
            bool ok = false;
            QString error;
            try {
                lastCopyError_.clear();
                ok = CopyTables(tables, ModuleDataFolder(root, m->GetDataSubDir(), shared),
                                shared ? sl->dbS() : sl->dbL(), true);
                // The text is put aside before the tables are reopened and restored to
                // lastCopyError_ just before the exception.
                error = lastCopyError_;
            } catch (const db::EDatabaseError& e) {
                error = e.Message();
            }
            // Reopening happens after a failed copy as well. A table that fails to open is passed
            // over, so the others still open and the copy's own error is the one reported.
            for (lib::TFTable* t : reopen) {
                try {
                    m->OpenTable(*t);
                } catch (const std::exception&) {
                }
            }
            if (!ok) {
                lastCopyError_ = error;
                // Thrown only after the tables are open again. Passes finished earlier are already
                // committed and stay copied.
                throw db::EDatabaseError(error);
            }
        }
    }
    return true;
}

// --- users ---------------------------------------------------------------------------------------------------

QString TdmG::UserDisplayText(const db::TDataSet& table)
{
    // Gives "UserName - DisplayName/UID", for example "ucetni - Hlavní účetní/U1". MergeUzivatele
    // builds the same form for users not yet in the table; the two should stay alike.
    return table.FieldByName(QStringLiteral("UserName")).AsString() + QStringLiteral(" - ")
           + table.FieldByName(QStringLiteral("DisplayName")).AsString() + QLatin1Char('/')
           + table.FieldByName(QStringLiteral("UID")).AsString();
}

// FreeUID gets a test that answers true for an ID already in use. An empty answer means that no
// free ID was found, which is an error here because a user cannot go without one.
QString TdmG::NewUID(const QString& name)
{
    auto& users = TableByName(QStringLiteral("taUzivatele"));
    TOpenFor open(*this, users);
    const QString uid = FreeUID(name, [&](const QString& u) {
        return !users.Lookup(QStringLiteral("UID"), u, QStringLiteral("UID")).isNull();
    });
    if (uid.isEmpty())
        throw db::EDatabaseError(QStringLiteral("Pro uživatele %1 už není volné žádné ID.").arg(name));
    return uid;
}

// Takes over the users of an earlier data folder. A new name is added, a known one is replaced
// only if the user agrees, and a UID already held by somebody else is refused with a message.
// Users are handled one at a time, so those taken over before a failure stay.
void TdmG::MergeUzivatele(const QString& sourceRoot)
{
    auto& users = TableByName(QStringLiteral("taUzivatele"));
    TOpenFor open(*this, users);
    TNoConfirm quiet(users);
    db::TDatabase source(Session(), UniqueDatabaseName("Users"), ModuleDataFolder(sourceRoot, QStringLiteral("GDATA"), true), true);
    // An earlier folder without a users table is no error; there is just nothing to take over.
    if (!source.HasTables() || !db::TableExists(source, users.TableName()))
        return;
    source.EnsureAttached(false);
    // The incoming users, read at once (the source is a plain file of another folder).
    std::vector<QVariantMap> incoming;
    {
        const db::TTableDef def = db::ReadTableDef(source, users.TableName());
        QStringList cols;
        for (const auto& f : def.FieldDefs)
            cols << db::QuoteIdentifier(f.Name);
        // Read in the order of writing, so if two incoming users share a UID the one written first
        // gets it.
        db::TStmt st(Session(), QStringLiteral("SELECT %1 FROM \"%2\".%3 ORDER BY \"_rid\"")
                                    .arg(cols.join(QStringLiteral(", ")), source.SchemaName(),
                                         db::QuoteIdentifier(def.TableName)));
        while (st.Step()) {
            QVariantMap row;
            // Values are converted by the field types of the source's own definition, which may
            // differ from those of the present table.
            for (int i = 0; i < def.FieldDefs.Count(); ++i)
                row.insert(def.FieldDefs[i].Name, db::TField::FromStored(def.FieldDefs[i].DataType, st.Column(i)));
            incoming.push_back(row);
        }
    }
    source.Close();

    const QString admin = QStringLiteral("Správce");
    auto text = [](const QVariantMap& r) {
        return r.value(QStringLiteral("UserName")).toString() + QStringLiteral(" - ")
               + r.value(QStringLiteral("DisplayName")).toString() + QLatin1Char('/') + r.value(QStringLiteral("UID")).toString();
    };
    auto write = [&](const QVariantMap& r) {
        users.Append();
        // Fields the present table no longer has are skipped, and fields the source did not know
        // stay as Append left them. If something throws, the record remains unposted and the
        // caller has to cancel it.
        for (auto it = r.begin(); it != r.end(); ++it)
            if (auto* f = users.FindField(it.key()))
                f->SetValue(it.value());
        users.Post();
    };
    for (const QVariantMap& r : incoming) {
        const QString userName = r.value(QStringLiteral("UserName")).toString();
        const QString uid = r.value(QStringLiteral("UID")).toString();
        if (users.Locate(QStringLiteral("UserName"), userName)) {
            // This applies only when the table already has an administrator; if it has none, the
            // incoming one is added like any other user.
            if (userName == admin)
                continue; // the administrator is never replaced
            const int answer = sys::WarningBox(
                QStringLiteral("Aktualizace tabulky uživatelů"),
                QStringLiteral("Uživatel '%1' je již evidován v tabulce uživatelů\nve sdílených datech programu v %2\n"
                               "Chcete zachovat původní vlastnosti - oprávnění tohoto uživatele?\n\n"
                               "Ano  zachová původního uživatele.\nNe    smaže uživatele a nahradí jej uživatelem '%1' "
                               "z minulého nastavení programu.")
                    .arg(text(r), SessionNetDir()),
                ui::MB_YESNO);
            if (answer == ui::IDYES)
                continue;
            const QVariant otherWithUid = users.Lookup(QStringLiteral("UID"), uid, QStringLiteral("UserName"));
            // The same UID on the user being replaced is no clash, because that row is deleted
            // first. Only a UID held under another name is refused.
            if (!otherWithUid.isNull() && otherWithUid.toString() != userName) {
                sys::WarningBox(QString(), QStringLiteral("Uživatele '%1' nelze převzít: jeho ID %2 má již uživatel '%3'.")
                                    .arg(text(r), uid, otherWithUid.toString()));
                continue;
            }
            db::TDatabase& database = *users.Database();
            // The deletion and the new row belong together: if writing the new user fails, the
            // rollback brings the old one back.
            database.StartTransaction();
            try {
                // Delete removes the current record, so the cursor is put on the right user
                // immediately before it.
                users.Locate(QStringLiteral("UserName"), userName);
                users.Delete();
                write(r);
                database.Commit();
            } catch (...) {
                // The half-written record is dropped before the rollback, so the table is back in
                // browse state when the exception leaves.
                if (users.State() != db::TDataSetState::dsBrowse)
                    users.Cancel();
                database.Rollback();
                throw;
            }
            continue;
        }
        const QVariant otherWithUid = users.Lookup(QStringLiteral("UID"), uid, QStringLiteral("UserName"));
        // The user name is new here, so whoever holds this UID is somebody else and no comparison
        // of names is needed.
        if (!otherWithUid.isNull()) {
            sys::WarningBox(QString(), QStringLiteral("Uživatele '%1' nelze převzít: jeho ID %2 má již uživatel '%3'.")
                                .arg(text(r), uid, otherWithUid.toString()));
            continue;
        }
        try {
            write(r);
        } catch (...) {
            // No transaction is needed for a single added row; cancelling the unposted record is
            // enough before the exception goes on.
            if (users.State() != db::TDataSetState::dsBrowse)
                users.Cancel();
            throw;
        }
    }
}

} // namespace orbela::data
