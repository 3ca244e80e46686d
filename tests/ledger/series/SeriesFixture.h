/*
 * Builds a firm with four document series and an empty document table for tests that number, save
 * and group documents. SetUp creates the table file before the module that opens it, fills
 * agendas, currency and series by SQL, then binds the document rules and connects the module. The
 * helpers write through Exec, which keeps the module's table in step, and read back through
 * OtherValue, so a check sees stored rows and not a pending edit. Teardown verifies the scripted
 * dialogs and releases the rules before the table they are bound to.
 */
#pragma once
// Document series on the firm "ALFA": the series of the cash book ("p", "pa",
// agenda "P"), the bank ("b", agenda "B") and the received invoices ("f",
// agenda "PF") with their agendas and the currency "CZK", and a small document
// table "TDokl.DB" (key "Rada;Cislo") whose save raises its series' next number
// as every document of the books does.

#include "ledger/LedgerFixture.h"

#include "data/modules/SharedLocalModule.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"

namespace orbela::test {

class TdmDoklady : public data::TdmAbsSL {
public:
    explicit TdmDoklady(db::TSession& session)
        : TdmAbsSL(session, QStringLiteral("DokladyS"), QStringLiteral("DokladyL"))
    {
    }
    QString ClassName() const override { return QStringLiteral("TdmDoklady"); }
    QString GetDataSubDir() const override { return QStringLiteral("LDATA"); }
    void Create() override
    {
        data::TTableEntry e;
        // Dokl() finds the table by this name, so the two strings must stay equal.
        e.ComponentName = QStringLiteral("taDokl");
        e.TableName = QStringLiteral("TDokl.DB");
        AddTable(e);
    }
    void OpenTables() override
    {
        for (auto* t : Tables())
            OpenTable(*t);
    }
    lib::TFTable& Dokl() const { return TableByName(QStringLiteral("taDokl")); }
};

class SeriesFixture : public LedgerFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, because the session is already in use as soon as that
        // returns.
        sessionOptions.BusyTimeoutMs = 300;
        LedgerFixture::SetUp();
        {
            // A database object of its own, closed again at the end of the block, creates the
            // table before TdmDoklady has to open it.
            db::TDatabase d(*session, "SeriesSetup", firmRoot + "/LDATA/S");
            d.EnsureAttached();
            db::TTableDef dokl{"TDokl", {}, {}};
            dokl.FieldDefs.Add("Rada", db::TFieldType::ftString, 5);
            dokl.FieldDefs.Add("Cislo", db::TFieldType::ftString, 11);
            dokl.FieldDefs.Add("Text", db::TFieldType::ftString, 30);
            dokl.FieldDefs.Add("Uzivatel", db::TFieldType::ftString, 2);
            dokl.FieldDefs.Add("Zmeneno", db::TFieldType::ftDateTime);
            // The key spans both fields: p/0001 and b/0001 can stand side by side, a second p/0001
            // cannot.
            dokl.IndexDefs.Add("", "Rada;Cislo", db::ixPrimary);
            db::CreateTable(d, dokl);
            d.Close();
        }
        Connect("J", "Mena, Stat", {"CZK", "CZ"});
        Exec("INSERT INTO %1(Agenda, Nazev) VALUES('P', 'Pokladna'), ('B', 'Banka'), ('PF', 'Přijaté faktury'),"
             " ('VF', 'Vydané faktury')",
             dmL->taAgendy());
        Exec("INSERT INTO %1(Mena, Nazev) VALUES('CZK', 'Koruna')", dmL->taMeny());
        // Code "p" is also the beginning of "pa" in the same agenda, so a lookup by prefix would
        // mix the two series.
        AddRada("p", "Pokladna", "P", "0001");
        AddRada("pa", "Pokladna A", "P", "0001");
        AddRada("b", "Banka", "B", "0001");
        AddRada("f", "Faktury", "PF", "0001");
        doklady = data::CreateDataModule<TdmDoklady>(*session);
        ledger::TTableRules r;
        r.Caption = [] { return QStringLiteral("Doklady"); };
        r.FormClass = "TfmTDokl";
        // A document without Text is refused at save; FillDokl therefore sets it.
        r.RequiredFields = {"Text"};
        r.Numbering = std::pair<QString, QString>{"Rada", "Cislo"};
        binding = std::make_unique<ledger::TRulesBinding>(*doklady, doklady->Dokl(), std::move(r));
        QString error;
        ASSERT_TRUE(doklady->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        // With both flags off a test can post documents without scripting an answer first.
        doklady->SetConfirmFlags(false, false);
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        LedgerFixture::TearDown();
    }
    void DestroyModules() override
    {
        // The binding was made on a table of doklady, so it goes first, and both go before the
        // base releases its own modules.
        binding.reset();
        doklady.reset();
        LedgerFixture::DestroyModules();
    }

    // SQL on the stored rows of a module's table (%1 its name).
    void Exec(const char* sql, db::TTable& table, const QVariantList& params = {})
    {
        // Only the table name is put into the text; the values are bound to the question marks in
        // order.
        session->ExecSQL(QString::fromUtf8(sql).arg(ledger::StoredTableName(table)), params);
        // The SQL goes past the dataset, which would otherwise still show the old rows to a
        // following Locate.
        table.Refresh();
    }
    void AddRada(const QString& rada, const QString& nazev, const QString& agenda, const QString& pristi)
    {
        Exec("INSERT INTO %1(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej) VALUES(?, ?, ?, ?, 'CZK', 0, 0, 0)",
             dmL->taDoklRady(), {rada, nazev, agenda, pristi});
    }
    // The stored next number, read through the other station.
    QString Pristi(const QString& rada)
    {
        return OtherValue("SELECT PristiCislo FROM %1.Ldoklady WHERE Rada = ?", {rada}).toString();
    }
    void SetPristi(const QString& rada, const QString& pristi)
    {
        Exec("UPDATE %1 SET PristiCislo = ? WHERE Rada = ?", dmL->taDoklRady(), {pristi, rada});
    }
    // Leaves the record in insert state: the caller posts or cancels it.
    void FillDokl(const QString& rada, const QString& cislo)
    {
        auto& t = doklady->Dokl();
        t.Insert();
        t.FieldByName("Rada").SetAsString(rada);
        t.FieldByName("Cislo").SetAsString(cislo);
        t.FieldByName("Text").SetAsString("Nájem");
    }
    qint64 DoklCount()
    {
        return OtherValue("SELECT count(*) FROM %1.TDokl").toLongLong();
    }

    ui::TScriptedDialogService dialogs;
    // Declared before binding, so that default destruction, which runs in reverse, also drops the
    // binding first.
    std::unique_ptr<TdmDoklady> doklady;
    std::unique_ptr<ledger::TRulesBinding> binding;
};

} // namespace orbela::test
