#include "data/schema/DataSetup.h"

#include "data/paths/Paths.h"
#include "data/schema/DatabaseTableStore.h"
#include "data/schema/DeliveredLists.h"
#include "data/schema/FieldDictionary.h"
#include "lib/sys/FSysFiles.h"
#include "platform/db/Session.h"
#include "platform/db/text/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace orbela::schema {

namespace {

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

QString Join(const QString& root, const QString& relative)
{
    return QDir(root).filePath(relative);
}

// Runs work on the database of a folder. The session's main file only
// anchors the connection; the tables live in the folder's own file. A private
// temporary folder keeps it out of the data. Work answers an error text, empty
// on success; the database's own errors become the error too.
bool OnFolderDatabase(const QString& folder, const QString& name, QString* error,
                      const std::function<QString(db::TDatabase&)>& work)
{
    QTemporaryDir anchor;
    if (!anchor.isValid())
        return Fail(error, QStringLiteral("Nelze vytvořit dočasnou složku: %1").arg(anchor.errorString()));
    try {
        db::TSession session(anchor.filePath(QStringLiteral("setup.sqlite")));
        db::TDatabase database(session, name, folder);
        const QString failure = work(database);
        database.Close();
        return failure.isEmpty() || Fail(error, failure);
    } catch (const db::EDatabaseError& e) {
        return Fail(error, e.Message());
    } catch (const db::EDBInternalError& e) {
        return Fail(error, e.Message());
    } catch (const std::exception& e) {
        return Fail(error, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

QStringList FirmModuleFolders()
{
    return {QStringLiteral("LDATA/L"), QStringLiteral("LDATA/S"), QStringLiteral("CDATA/L"),
            QStringLiteral("CDATA/S"), QStringLiteral("KData/L"), QStringLiteral("KData/S")};
}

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
                                if (CreateTables(group, database, progress))
                                    return QString();
                                return QStringLiteral("Vytváření tabulek ve složce %1 bylo přerušeno.").arg(folder);
                            });
}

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
        CompleteFieldDictionary(database);
        return QString();
    });
}

bool CompleteDeliveredLists(const QString& dataRoot, const QString& sourceFolder, QString* error)
{
    if (!QDir(sourceFolder).exists())
        return true;
    std::vector<TDeliveredList> lists;
    const QString failure = ReadDeliveredListFolder(sourceFolder, TableGroup::GL, &lists);
    if (!failure.isEmpty())
        return Fail(error, failure);
    const QString folder = Join(Join(sys::NormalizePath(dataRoot), QStringLiteral("DATAPRG")),
                                Group(TableGroup::GL).RelativeFolder());
    return OnFolderDatabase(folder, QStringLiteral("SetupLists"), error,
                            [&lists](db::TDatabase& database) { return LoadDeliveredLists(database, lists); });
}

bool LoadDeliveredImportCatalog(const QString& dataRoot, const QString& sourceFolder, QString* error)
{
    const QString tables = Join(sourceFolder, QStringLiteral("GZieTbls.TXT"));
    const QString fields = Join(sourceFolder, QStringLiteral("GZieFlds.TXT"));
    if (!QFileInfo::exists(tables) || !QFileInfo::exists(fields))
        return true;
    const QString folder = Join(Join(sys::NormalizePath(dataRoot), QStringLiteral("DATAPRG")),
                                Group(TableGroup::GL).RelativeFolder());
    return OnFolderDatabase(folder, QStringLiteral("SetupImportCatalog"), error, [&](db::TDatabase& database) {
        const QString schema = db::QuoteIdentifier(database.EnsureAttached());
        std::vector<std::pair<QString, db::text::TTextTable>> loads;
        try {
            loads.emplace_back(QStringLiteral("GZieTbls"), db::text::ReadTextTable(tables));
            loads.emplace_back(QStringLiteral("GZieFlds"), db::text::ReadTextTable(fields));
        } catch (const db::text::ETextTableError& e) {
            return e.Message();
        }
        // Rows as texts, in order, to see whether the delivered ones are there
        // already (a second run then writes nothing).
        const auto joined = [](const QVariantList& row) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            return cells.join(QChar(0x1f));
        };
        bool same = true;
        for (const auto& [table, text] : loads) {
            QStringList names, stored, delivered;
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
            stored.sort();
            delivered.sort();
            same = same && stored == delivered;
        }
        if (same)
            return QString();
        database.StartTransaction();
        try {
            for (const auto& [table, text] : loads) {
                database.ExecSQL(QStringLiteral("DELETE FROM %1.%2").arg(schema, db::QuoteIdentifier(table)));
                QStringList names, marks;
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
            throw;
        }
        return QString();
    });
}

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
    if (firmRoot)
        *firmRoot = root;
    return true;
}

bool GenerateNewFirmTemplates(const QString& programDir, QString* error)
{
    const QString base = sys::NormalizePath(programDir);
    if (base.isEmpty())
        return Fail(error, QStringLiteral("Není zadána složka programu."));
    for (const QString& sub : NewFirmTemplateFolders())
        if (!SetupFirmRoot(Join(base, sub), error))
            return false;
    return true;
}

} // namespace orbela::schema
