/*
 * Lets code that works on saved views and filters run against a window without any real grid. The
 * fixture builds two tables in a temporary database, puts a data source on each and registers both
 * with the fake window. The code under test asks the window for a data source's grid and changes
 * it through the interface, and the tests then read the columns straight from the fake. The window
 * knows data sources by address and does not own them, so they must outlive its use. Tables and
 * database are released before the modules of the base fixture.
 */
#pragma once
// Saved views and filters on a real data root: the global module's tables, a
// small goods table ("Zbozi.DB": Nazev, Pocet, "Druh zbozi", Datum and a
// calculated CaCena) with a second one ("Druhy.DB") for a window of two data
// sources, and a fake window whose grids and fields companions are plain lists.
#include "data/global/GlobalFixture.h"

#include "data/global/Modules.h"
#include "data/modules/DataModule.h"
#include "data/utils/DataSources.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "shell/views/Filters.h"
#include "shell/views/Views.h"
#include "shell/views/ViewWindow.h"

#include <QStringList>
#include <map>

#include "support/QtPrinters.h"

namespace orbela::test {

// A column's index is its position in the vector, so adding, removing or moving columns shifts the
// indexes a caller may still hold. Indexes are not checked and must lie between 0 and
// ColumnCount() - 1.
class TFakeGrid : public shell::IViewGrid {
public:
    struct TColumn {
        QString Field, Title;
        int Width = 64;
        bool ReadOnly = false;
        lib::TColor Color = 0;
    };
    std::vector<TColumn> Columns;
    bool IsCustomized = false;
    // Counts open updates and open layouts together. It is back at 0 once every Begin has had its
    // End.
    int Locks = 0;

    int ColumnCount() const override { return int(Columns.size()); }
    int FindColumn(const QString& f) const override
    {
        // Names must match in case too. The -1 for a missing field is no valid index for the other
        // methods.
        for (size_t i = 0; i < Columns.size(); ++i)
            if (Columns[i].Field == f)
                return int(i);
        return -1;
    }
    int AddColumn(const QString& f, const QString& title) override
    {
        // Width, colour and read-only keep their defaults, so a new column is 64 wide until
        // someone sets it.
        Columns.push_back({f, title});
        return int(Columns.size()) - 1;
    }
    void RemoveColumn(int i) override { Columns.erase(Columns.begin() + i); }
    void MoveColumn(int from, int to) override
    {
        // The target counts in the list without the moved column: moving 0 to 2 in A, B, C leaves
        // B, C, and inserting at 2 gives B, C, A.
        TColumn c = Columns[size_t(from)];
        Columns.erase(Columns.begin() + from);
        Columns.insert(Columns.begin() + to, c);
    }
    int ColumnWidth(int i) const override { return Columns[size_t(i)].Width; }
    void SetColumnWidth(int i, int w) override { Columns[size_t(i)].Width = w; }
    void SetColumnReadOnly(int i, bool r) override { Columns[size_t(i)].ReadOnly = r; }
    void SetColumnFontColor(int i, lib::TColor c) override { Columns[size_t(i)].Color = c; }
    bool Customized() const override { return IsCustomized; }
    void SetCustomized() override { IsCustomized = true; }
    void BeginUpdate() override { ++Locks; }
    void EndUpdate() override { --Locks; }
    void BeginLayout() override { ++Locks; }
    void EndLayout() override { --Locks; }
    // A plain formula that tests can work out by hand: a display width of 20 gives 7 * 20 + 4 =
    // 144.
    int DefaultColumnWidth(const db::TField& f) const override { return 7 * f.DisplayWidth() + 4; }

    QStringList Fields() const
    {
        QStringList l;
        for (const auto& c : Columns)
            l << c.Field;
        return l;
    }
};

class TFakeWindow : public shell::IViewWindow {
public:
    QString FormKey = QStringLiteral("Zbozi");
    data::TDataSources Sources;
    std::map<const db::TDataSource*, QString> Names;
    std::map<const db::TDataSource*, TFakeGrid> Grids;
    db::TDataSource* Active = nullptr;

    void Add(db::TDataSource& ds, const QString& name)
    {
        Sources.AddDataSource(&ds);
        Names[&ds] = name;
        // The lookup alone creates an empty grid. Without it Grid() would answer null for this
        // data source.
        Grids[&ds];
        // The first data source added becomes the active one, so the order of the calls matters.
        if (!Active)
            Active = &ds;
    }
    QString GetFormKey() const override { return FormKey; }
    data::TDataSources& DataSources() override { return Sources; }
    QString DataSourceName(const db::TDataSource* ds) const override
    {
        auto it = Names.find(ds);
        return it == Names.end() ? QString() : it->second;
    }
    db::TDataSource* ActiveDataSource() const override { return Active; }
    // Null for every data source, so code under test has to manage with the grid alone.
    shell::IViewFieldsInfo* FieldsInfo(const db::TDataSource*) override { return nullptr; }
    shell::IViewGrid* Grid(const db::TDataSource* ds) override
    {
        // Searches without inserting, so an unknown data source gives null. The pointer stays good
        // while others are added, as a map does not move its elements.
        auto it = Grids.find(ds);
        return it == Grids.end() ? nullptr : &it->second;
    }
};

class ViewsFixture : public GlobalFixture {
protected:
    void SetUp() override
    {
        GlobalFixture::SetUp();
        // A fatal failure in the base SetUp returns from that method only. Going on would use a
        // session that may not exist.
        if (HasFatalFailure())
            return;
        fixDb = std::make_unique<db::TDatabase>(*session, "Fixture", tmp.file("fix"));
        // The directory has to exist before the database is attached.
        QDir().mkpath(tmp.file("fix"));
        fixDb->EnsureAttached();
        db::TTableDef zbozi{"Zbozi", {}, {}};
        zbozi.FieldDefs.Add("Nazev", db::TFieldType::ftString, 20);
        zbozi.FieldDefs.Add("Pocet", db::TFieldType::ftInteger);
        zbozi.FieldDefs.Add("Druh zbozi", db::TFieldType::ftString, 10);
        zbozi.FieldDefs.Add("Datum", db::TFieldType::ftDate);
        // Nazev is the primary key, so records that tests add need names of their own.
        zbozi.IndexDefs.Add("", "Nazev", db::ixPrimary);
        db::CreateTable(*fixDb, zbozi);
        db::TTableDef druhy{"Druhy", {}, {}};
        druhy.FieldDefs.Add("Druh", db::TFieldType::ftString, 10);
        druhy.FieldDefs.Add("Popis", db::TFieldType::ftString, 30);
        druhy.IndexDefs.Add("", "Druh", db::ixPrimary);
        db::CreateTable(*fixDb, druhy);

        zboziT = std::make_unique<db::TTable>(*session);
        zboziT->Name = "taZbozi";
        zboziT->SetDatabase(fixDb.get());
        zboziT->SetTableName("Zbozi");
        // The calculated field is not in the table definition. It belongs to this table object and
        // is added before Open.
        zboziT->AddCalcField("CaCena", db::TFieldType::ftFloat);
        zboziT->Open();
        // Datum stays empty in all three records, and the apostrophe in O'Brien gives conditions a
        // value that needs care with quotes.
        for (const auto& [n, p, d] : {std::tuple{"ABC", 5, "A"}, {"O'Brien", 7, "B"}, {"Xyz", 1, "A"}}) {
            zboziT->Append();
            zboziT->FieldByName("Nazev").SetAsString(n);
            zboziT->FieldByName("Pocet").SetAsInteger(p);
            zboziT->FieldByName("Druh zbozi").SetAsString(d);
            zboziT->Post();
        }
        zboziT->First();
        druhyT = std::make_unique<db::TTable>(*session);
        druhyT->Name = "taDruhy";
        druhyT->SetDatabase(fixDb.get());
        druhyT->SetTableName("Druhy");
        druhyT->Open();
        dsZbozi.SetDataSet(zboziT.get());
        dsDruhy.SetDataSet(druhyT.get());
        window.Add(dsZbozi, "dsZbozi");
        window.Add(dsDruhy, "dsDruhy");
    }
    void DestroyModules() override
    {
        // The data sources are detached first, then the tables go, then the database they use. The
        // base comes last.
        dsZbozi.SetDataSet(nullptr);
        dsDruhy.SetDataSet(nullptr);
        zboziT.reset();
        druhyT.reset();
        fixDb.reset();
        // This global outlives the test, so it is cleared before the modules go.
        data::TypOrganizaceSource = nullptr;
        GlobalFixture::DestroyModules();
    }

    // Unlike window.Grid(), this creates an empty grid for a data source that was never added.
    TFakeGrid& Grid(db::TDataSource& ds) { return window.Grids[&ds]; }

    // A dictionary row of a goods field.
    void Dictionary(const QString& field, const QString& proUcto, bool visible, bool readOnly = false,
                    const QString& table = "Zbozi.DB")
    {
        auto& t = dmG->Table("taFields");
        // Stays in force to the end of the method and so covers the Post as well.
        data::TNoConfirm quiet(t);
        t.Append();
        t.FieldByName("Table").SetAsString(table);
        t.FieldByName("Field").SetAsString(field);
        t.FieldByName("ProUcto").SetAsString(proUcto);
        t.FieldByName("Visible").SetAsBoolean(visible);
        t.FieldByName("ReadOnly").SetAsBoolean(readOnly);
        t.Post();
    }
    // Every goods field visible for every firm.
    void DictionaryAll()
    {
        for (const char* f : {"Nazev", "Pocet", "Druh zbozi", "Datum", "CaCena"})
            Dictionary(f, "", true);
        for (const char* f : {"Druh", "Popis"})
            Dictionary(f, "", true, false, "Druhy.DB");
    }

    qint64 Count(const char* component, const QString& where = {})
    {
        // Asks the database directly, so filters and the position of the open table play no part.
        // The condition goes into the SQL as it is, and an empty one counts all rows.
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM %1 %2")
                                   .arg(dmG->Table(component).QualifiedName(), where.isEmpty() ? QString() : "WHERE " + where));
        // count(*) yields one row even for an empty table, so a single step is enough.
        st.Step();
        return st.Int64(0);
    }

    std::unique_ptr<db::TDatabase> fixDb;
    std::unique_ptr<db::TTable> zboziT, druhyT;
    db::TDataSource dsZbozi, dsDruhy;
    TFakeWindow window;
};

} // namespace orbela::test
