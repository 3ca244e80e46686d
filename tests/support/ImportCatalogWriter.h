#pragma once
// Import catalogs for tests: the rows of "GZieTbls.DB" and "GZieFlds.DB" that
// describe a source table, the catalog file of an older installation ("S.CAT"
// or "rofaNN.cat"), and a collector of the import's boxes and its log.

#include "data/global/TdmG.h"
#include "data/import/ImportMessages.h"
#include "data/paths/Paths.h"
#include "lib/table/FTable.h"
#include "support/BrixWriter.h"

#include <QFile>
#include <QStringList>
#include <vector>

namespace orbela::test {

struct CatalogField {
    QString Typ;
    QString Name;
    int Offset = 0;
    int Size = 0; // "A"
    int L1 = 0;   // "F" digits before the point, "N" digits
    int L2 = 0;   // "F" digits after the point
    bool Coded = false;
    QString Mask;
};

// Writes (or replaces) a table's catalog rows. The catalog must be open.
inline void AddCatalogTable(data::TdmG& g, const QString& program, const QString& table, bool indexed,
                            const std::vector<CatalogField>& fields)
{
    auto& t = g.Table(QStringLiteral("taIeTables"));
    t.ConfirmUsrPost = false;
    t.Append();
    t.FieldByName(QStringLiteral("Program")).SetAsString(program);
    t.FieldByName(QStringLiteral("LTable")).SetAsString(table);
    t.FieldByName(QStringLiteral("Indexed")).SetAsBoolean(indexed);
    t.Post();
    auto& f = g.Table(QStringLiteral("taIeFields"));
    f.ConfirmUsrPost = false;
    for (const CatalogField& c : fields) {
        f.Append();
        f.FieldByName(QStringLiteral("Program")).SetAsString(program);
        f.FieldByName(QStringLiteral("LTable")).SetAsString(table);
        f.FieldByName(QStringLiteral("Offset")).SetAsInteger(c.Offset);
        f.FieldByName(QStringLiteral("Typ")).SetAsString(c.Typ);
        f.FieldByName(QStringLiteral("Field")).SetAsString(c.Name);
        f.FieldByName(QStringLiteral("Size")).SetAsInteger(c.Size);
        f.FieldByName(QStringLiteral("L1")).SetAsInteger(c.L1);
        f.FieldByName(QStringLiteral("L2")).SetAsInteger(c.L2);
        f.FieldByName(QStringLiteral("Mask")).SetAsString(c.Mask);
        f.FieldByName(QStringLiteral("Coded")).SetAsBoolean(c.Coded);
        f.Post();
    }
}

struct CatalogEntry {
    QString Table; // NazevSouboru
    QString Ar;    // two digits
    QString Cesta; // a DOS path
};

// A catalog file of 107-byte entries.
inline void WriteCatalogFile(const QString& path, const std::vector<CatalogEntry>& entries)
{
    BrixFileWriter w(107);
    for (const CatalogEntry& e : entries)
        w.Add().A(0, QStringLiteral("UCTO"), 8).A(8, e.Table, 8).N(16, e.Ar).A(17, e.Cesta, 79);
    w.Save(path);
}

// Collects the import's boxes and reads its log, for one test.
class ImportBoxes {
public:
    ImportBoxes()
    {
        previous_ = data::SetImportBoxSink([this](const QString& text) { texts.append(text); });
    }
    ~ImportBoxes() { data::SetImportBoxSink(std::move(previous_)); }
    static QString Log()
    {
        QFile f(data::ImportLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList texts;
private:
    data::TImportBoxSink previous_;
};

} // namespace orbela::test
