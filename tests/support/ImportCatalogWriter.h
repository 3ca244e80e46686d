#pragma once
// Import catalogs for tests: the rows of "GZieTbls.DB" and "GZieFlds.DB" that
// describe a source table, a source file written by the catalog's layout, the
// catalog file of an older installation ("S.CAT"
// or "rofaNN.cat"), and a collector of the import's boxes and its log.

#include "data/global/TdmG.h"
#include "data/import/ImportMessages.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "lib/table/FTable.h"
#include "platform/db/Session.h"
#include "support/BrixWriter.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orbela::test {

struct CatalogField {
    CatalogField(QString typ, QString name, int offset = 0, int size = 0, int l1 = 0, int l2 = 0, bool coded = false,
                 QString mask = {})
        : Typ(std::move(typ)), Name(std::move(name)), Offset(offset), Size(size), L1(l1), L2(l2), Coded(coded),
          Mask(std::move(mask))
    {
    }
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
    for (const char* name : {"taIeFields", "taIeTables"}) {
        db::TStmt st(g.Session(), QStringLiteral("DELETE FROM %1 WHERE \"Program\" = ?1 AND \"LTable\" = ?2")
                                      .arg(g.Table(QString::fromLatin1(name)).QualifiedName()));
        st.Bind(1, program);
        st.Bind(2, table);
        st.Step();
    }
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

// A source file of a table written by the layout the open import catalog
// gives it, so that the file is what the import reads through that layout.
// Fields are set by name, each by its type: a text ("A"), a number ("F" with
// its decimals, "N" as digits, "B" nonzero), a date ("D", "T", "@").
class CatalogFile {
public:
    CatalogFile(data::TdmG& g, const QString& program, const QString& table)
        : layout_(QString(), table, g.IsIndexedTable(program, table)), file_(0)
    {
        if (!g.BuildBrixLayout(layout_, program, table))
            throw std::runtime_error(("the import catalog has no layout of " + program + " " + table).toStdString());
        file_ = BrixFileWriter(static_cast<int>(layout_.LayoutSize()));
    }
    // A live record with the named fields set; the others stay zero.
    CatalogFile& Add(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        BrixRecord& r = file_.Add();
        for (const auto& [name, value] : values)
            Set(r, QString::fromUtf8(name), value);
        return *this;
    }
    void Save(const QString& path) const { file_.Save(path); }

private:
    void Set(BrixRecord& r, const QString& name, const QVariant& value) const
    {
        const data::TBrixField* f = layout_.Fields().FindField(name);
        if (!f)
            throw std::runtime_error(("no field " + name + " in the layout of " + layout_.FileName()).toStdString());
        const int at = static_cast<int>(f->Offset());
        const int size = static_cast<int>(f->Size());
        if (dynamic_cast<const data::TBrixFieldA*>(f))
            r.A(at, value.toString(), size);
        else if (const auto* num = dynamic_cast<const data::TBrixFieldF*>(f))
            r.F(at, std::llround(value.toDouble() * std::pow(10.0, num->Decimals())), size);
        else if (dynamic_cast<const data::TBrixFieldN*>(f))
            r.N(at, value.toString());
        else if (dynamic_cast<const data::TBrixFieldB*>(f))
            r.B(at, value.toBool() ? 1 : 0);
        else if (dynamic_cast<const data::TBrixFieldD*>(f))
            r.R(at, static_cast<double>(QDate(1, 1, 1).daysTo(value.toDate()) + 1));
        else
            throw std::runtime_error(("no way to write the field " + name).toStdString());
    }
    data::TBrixData layout_;
    BrixFileWriter file_;
};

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
