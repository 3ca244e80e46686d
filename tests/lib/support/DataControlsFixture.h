#pragma once
// A session on fresh files in a per-test folder with the shared data of the
// data controls (DataControlsData.h): the tables created, none opened. Items()
// opens the items with their calculated and lookup fields, DetailOf() links
// the lines to a master.

#include "lib/support/DataControlsData.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/QStringPrinter.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/MessageService.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orbela::lib::test {

class DataControlsFixture : public ::testing::Test, protected TDataControlsData {
protected:
    void SetUp() override
    {
        sys::SetApplicationTitle(QStringLiteral("Orbela"));
        ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        QDir(tmp.path()).mkpath("LDATA/S");
        db = std::make_unique<db::TDatabase>(*session, "OrbelaLS", tmp.file("LDATA/S"));
        CreateTables(*db);
    }
    void TearDown() override
    {
        // The last made first: the items read the code list.
        while (!tables.empty())
            tables.pop_back();
        db.reset();
        session.reset();
        ui::IsTransactionOpen = nullptr;
    }

    void Generate(int count, int first = 1) { TDataControlsData::Generate(*session, *db, count, first); }

    // A closed TFTable on a table of the fixture, without confirmations.
    TFTable& NewTable(const QString& name)
    {
        tables.push_back(std::make_unique<TFTable>(*session));
        TFTable& t = *tables.back();
        t.SetDatabase(db.get());
        t.SetTableName(name);
        t.Name = "tb" + db::TableBaseName(name);
        t.DisplayLabel = db::TableBaseName(name);
        t.ConfirmUsrPost = false;
        t.ConfirmUsrDelete = false;
        return t;
    }
    // The code list, open.
    TFTable& Codes()
    {
        if (!codes_) {
            codes_ = &NewTable(kCodes);
            codes_->Open();
        }
        return *codes_;
    }
    // A closed items table with the calculated and the lookup field.
    TFTable& NewItems()
    {
        TFTable& t = NewTable(kItems);
        AddItemsExtraFields(t, Codes());
        return t;
    }
    // The items, open (created on the first call).
    TFTable& Items()
    {
        if (!items_) {
            items_ = &NewItems();
            items_->Open();
        }
        return *items_;
    }
    // A closed lines table linked to the items as its master.
    TFTable& DetailOf(db::TDataSource& master)
    {
        TFTable& t = NewTable(kLines);
        t.SetMasterSource(&master);
        t.SetMasterFields("Cislo");
        return t;
    }
    // Adds lines (doklad, radek) straight through SQLite.
    void AddLines(const QList<QPair<int, int>>& lines)
    {
        const QString table = SqlName(*db, kLines);
        for (const auto& l : lines) {
            db::TStmt ins(*session, "INSERT INTO " + table + " (Doklad, Radek, Text, Castka) VALUES (?, ?, ?, ?)");
            ins.Bind(1, l.first);
            ins.Bind(2, l.second);
            ins.Bind(3, QStringLiteral("Řádek %1/%2").arg(l.first).arg(l.second));
            ins.Bind(4, l.first * 100 + l.second);
            ins.Run();
        }
    }

    orbela::test::TempDir tmp;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> db;
    std::vector<std::unique_ptr<TFTable>> tables;

private:
    TFTable* codes_ = nullptr;
    TFTable* items_ = nullptr;
};

} // namespace orbela::lib::test
