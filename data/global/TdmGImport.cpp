// The import catalog of TdmG: the record layouts of the older programs' tables
// and the opening of a source table through them.
#include "data/global/TdmG.h"

#include "data/import/BrixPaths.h"
#include "data/import/ImportMessages.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QFileInfo>

namespace orbela::data {

namespace {

const QString kTables = QStringLiteral("taIeTables");
const QString kFields = QStringLiteral("taIeFields");

// Gives the value looked up in the catalog's "Program" column. Every version except 5 yields
// Orbela6, so a further version needs its own branch here.
QString Orbela5xProgram(int version) { return version == 5 ? QStringLiteral("Orbela5") : QStringLiteral("Orbela6"); }
// Only 98 is tested; 99 and any other number share the Rofa99 layouts.
QString RofaProgram(int version) { return version == 98 ? QStringLiteral("Rofa98") : QStringLiteral("Rofa99"); }

[[noreturn]] void BadRow(const QString& field)
{
    throw EBrixDataError(QStringLiteral("Vadný popis položky %1 v metadatech.").arg(field));
}

// The reason a table stays closed, on one log line.
QString OneLine(const QString& text) { return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

} // namespace

// Opens whichever of the two tables is still closed and reports success only when both are active.
// A failure on the first skips the second, and a table that did open stays open after a false
// result until CloseImportCatalog runs.
bool TdmG::OpenImportCatalog()
{
    try {
        for (const QString& name : {kTables, kFields}) {
            auto& t = TableByName(name);
            if (!t.Active())
                OpenTable(t);
        }
    } catch (const std::exception&) {
        // The caller only needs to know whether the catalog can be read.
    }
    return TableByName(kTables).Active() && TableByName(kFields).Active();
}

void TdmG::CloseImportCatalog()
{
    TableByName(kFields).Close();
    TableByName(kTables).Close();
}

// Answers false for a closed catalog, a missing row, a NULL and a zero alike, so false doesn't
// prove that the table is known. OpenImportTable relies on BuildBrixLayout to catch the unknown
// ones.
bool TdmG::IsIndexedTable(const QString& program, const QString& table)
{
    auto& tables = TableByName(kTables);
    if (!tables.Active())
        return false;
    db::TStmt st(Session(), QStringLiteral("SELECT \"Indexed\" FROM %1 WHERE \"Program\" = ?1 AND \"LTable\" = ?2")
                                .arg(tables.QualifiedName()));
    st.Bind(1, program);
    st.Bind(2, table);
    // The order matters: a column may be read only after Step has delivered a row.
    return st.Step() && !st.IsNull(0) && st.Int64(0) != 0;
}

// Turns the catalog's field rows into field objects in the reader. False means that the catalog is
// closed or doesn't list the table; a listed table with a bad row throws instead, leaving the
// fields added so far in the reader.
bool TdmG::BuildBrixLayout(TBrixData& reader, const QString& program, const QString& table)
{
    auto& tables = TableByName(kTables);
    auto& fields = TableByName(kFields);
    if (!tables.Active() || !fields.Active())
        return false;
    {
        // Checked separately because a query on the fields alone couldn't tell an unlisted table
        // from a listed one without field rows. The latter passes with an empty layout.
        db::TStmt st(Session(), QStringLiteral("SELECT 1 FROM %1 WHERE \"Program\" = ?1 AND \"LTable\" = ?2")
                                    .arg(tables.QualifiedName()));
        st.Bind(1, program);
        st.Bind(2, table);
        if (!st.Step())
            return false;
    }
    // The loop reads these columns by position, 0 to 7, so a change in their order must be
    // repeated there.
    db::TStmt st(Session(), QStringLiteral("SELECT \"Offset\", \"Typ\", \"Field\", \"Size\", \"L1\", \"L2\", \"Mask\","
                                           " \"Coded\" FROM %1 WHERE \"Program\" = ?1 AND \"LTable\" = ?2"
                                           " ORDER BY \"Offset\"")
                                .arg(fields.QualifiedName()));
    st.Bind(1, program);
    st.Bind(2, table);
    auto& out = reader.Fields();
    while (st.Step()) {
        const qint64 offset = st.Int64(0);
        // The blank keeps at(0) below valid for an empty type, which then ends in the unknown type
        // error rather than an out-of-range access.
        const QString type = st.Text(1).isEmpty() ? QStringLiteral(" ") : st.Text(1);
        const QString name = st.Text(2);
        const qint64 size = st.Int64(3);
        // L1 and L2 stay 64-bit until they are checked or clamped. Cast to int first, 4294967298
        // would normally wrap to 2 and pass for a valid digit count; this way type N rejects it
        // and type F clamps it to 99.
        const qint64 l1 = st.Int64(4);
        const qint64 l2 = st.Int64(5);
        const QString mask = st.Text(6);
        const bool coded = !st.IsNull(7) && st.Int64(7) != 0;
        if (offset < 0)
            BadRow(name);
        // Only the first character selects the field class, so "A1" is handled as "A".
        const QChar t = type.at(0);
        if (t == u'A') {
            if (size < 1)
                BadRow(name);
            out.Add<TBrixFieldA>(offset, name, size, coded);
        } else if (t == u'B') {
            out.Add<TBrixFieldB>(offset, name);
        } else if (t == u'D' || t == u'T' || t == u'@') {
            // Without a mask the constructor's own default applies; passing the empty string would
            // override it.
            if (mask.isEmpty())
                out.Add<TBrixFieldD>(offset, name);
            else
                out.Add<TBrixFieldD>(offset, name, mask);
        } else if (t == u'F') {
            // Out-of-range digits raise the reader's own "Vadná délka položky F".
            out.Add<TBrixFieldF>(offset, name, static_cast<int>(std::clamp<qint64>(l1, -1, 99)),
                                 static_cast<int>(std::clamp<qint64>(l2, -1, 99)));
        } else if (t == u'M') {
            // The letters cross over here: catalog type M becomes TBrixFieldT, while catalog type
            // T is handled above as TBrixFieldD.
            out.Add<TBrixFieldT>(offset, name, coded);
        } else if (t == u'N') {
            // 1 and 18 pass, 0 and 19 are refused, so the cast below loses nothing.
            if (l1 < 1 || l1 > 18)
                BadRow(name);
            out.Add<TBrixFieldN>(offset, name, static_cast<int>(l1));
        } else if (t == u'R') {
            out.Add<TBrixFieldR>(offset, name);
        } else {
            throw EBrixDataError(QStringLiteral("Neznámý typ \"%1\" položky %2 v metadatech.").arg(type, name));
        }
    }
    return true;
}

// Has three outcomes: an open reader, a null pointer after a log line when the file can't be
// opened, or an exception when the catalog's description is missing or wrong. Both callers turn
// the exception into an error box.
std::unique_ptr<TBrixData> TdmG::OpenImportTable(const QString& folder, const QString& fileName,
                                                 const QString& shownName, const QString& program,
                                                 const QString& table)
{
    auto reader = std::make_unique<TBrixData>(folder, fileName, IsIndexedTable(program, table));
    if (!BuildBrixLayout(*reader, program, table))
        throw EBrixDataError(QStringLiteral("Chybí popis struktury v metadatech."));
    // A negative layout size marks an unusable layout, so it is refused before the file is
    // touched.
    if (reader->LayoutSize() < 0)
        throw EBrixDataError(QStringLiteral("Vadný popis záznamu v metadatech."));
    reader->Open();
    if (reader->Active())
        return reader;
    // A layout wider than the file's records describes another table: that is
    // the catalog's fault, not the file's.
    const qint64 length = reader->RecordLength();
    // Runs only after a failed open, and only if a record length is known. With 64-byte records, a
    // field at offset 60 with size 8 ends at 68 and throws, while one at 56 ends at exactly 64 and
    // fits. If no single field crosses the end, the failure is logged below as usual.
    if (length > 0 && reader->LayoutSize() > length) {
        for (int i = 0; i < reader->Fields().Count(); ++i) {
            const TBrixField* f = reader->Fields().Items(i);
            if (f->Offset() + f->Size() > length)
                throw EBrixDataError(QStringLiteral("Položka %1 leží za koncem záznamu (%2 B).").arg(f->Name()).arg(length));
        }
    }
    AddImportLog(QStringLiteral("Tabulka %1 (%2) nebyla otevřena: %3").arg(table, shownName, OneLine(reader->LastError())));
    return nullptr;
}

// Finds the table's entry in the older program's own catalog, then opens the file it names.
// Exceptions derived from std::exception or EBrixError don't leave this method: a null result
// means the user has seen a box or the log has a line.
std::unique_ptr<TBrixData> TdmG::OpenOrbela5xTable(TOrbela5xCatalog& catalog, int version, const QString& table,
                                                   const QString& serverFirmFolder, const QString& firmFolder,
                                                   const QString& installationFolder)
{
    // Declared outside the try so that the handlers can name the file; it is still empty when
    // Locate fails.
    QString fileName;
    try {
        // Must come first, since the file name and folder below are taken from the entry it finds.
        if (!catalog.Locate(table))
            throw EBrixDataError(QStringLiteral("Chybí záznam o %1 v katalogu.").arg(table));
        fileName = DosFileNamePart(catalog.Cesta->AsTrimmedString());
        const QString folder = catalog.EntryFolder(installationFolder, firmFolder, serverFirmFolder);
        return OpenImportTable(folder, fileName, fileName, Orbela5xProgram(version), table);
    } catch (const EBrixError& e) {
        ImportErrorBox(QStringLiteral("Chyba při převodu dat z %1.\n%2").arg(fileName, e.Message()));
    } catch (const std::exception& e) {
        ImportErrorBox(QStringLiteral("Chyba při převodu dat z %1.\n%2").arg(fileName, QString::fromUtf8(e.what())));
    }
    return nullptr;
}

// Works like OpenOrbela5xTable, but the catalog delivers a complete path, and a file that isn't
// found is only logged, without an error box.
std::unique_ptr<TBrixData> TdmG::OpenRofaTable(TRofaCatalog& catalog, int version, const QString& table,
                                               const QString& firmSubfolder, const QString& adr01Folder,
                                               const QString& installationFolder)
{
    QString path;
    try {
        if (!catalog.Locate(table))
            throw EBrixDataError(QStringLiteral("Chybí záznam o %1 v katalogu.").arg(table));
        path = catalog.EntryPath(installationFolder, adr01Folder, firmSubfolder);
        // An empty path stands for a file that wasn't found, so the log shows the path text stored
        // in the catalog entry instead.
        if (path.isEmpty()) {
            AddImportLog(QStringLiteral("Tabulka %1 nebyla otevřena: soubor nenalezen (%2)")
                             .arg(table, catalog.Cesta->AsTrimmedString()));
            return nullptr;
        }
        // Splits the path for the reader: "data/firm/ADR.DAT" gives the folder "data/firm" and the
        // file "ADR.DAT". The whole path is still passed as the name shown in the log.
        const QFileInfo fi(path);
        return OpenImportTable(fi.path(), fi.fileName(), path, RofaProgram(version), table);
    } catch (const EBrixError& e) {
        ImportErrorBox(QStringLiteral("Chyba při převodu dat z %1.\n%2").arg(path, e.Message()));
    } catch (const std::exception& e) {
        ImportErrorBox(QStringLiteral("Chyba při převodu dat z %1.\n%2").arg(path, QString::fromUtf8(e.what())));
    }
    return nullptr;
}

} // namespace orbela::data
