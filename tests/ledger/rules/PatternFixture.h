/*
 * Builds a firm with three tables of its own and binds rule sets to two of them, so that an
 * ordinary insert and save in a test runs checks, messages and a running total. SetUp creates the
 * files first, then the module, then the bindings, and connects the data last; DestroyModules
 * takes the bindings off before the module they refer to. A document's "Castka" reaches the
 * "Obrat" of its code through the cumulation in DoklRules. The helpers write through the module's
 * tables but read totals and messages back with SQL, so that a test sees what was stored. The
 * rules' lambdas capture the fixture, which lets a test count checks or make one fail after the
 * binding.
 */
#pragma once
// The rule pattern on a small fixture: a code list "TKody.DB" (key "Kod", total
// "Obrat") and a document table "TDokl.DB" (key "Rada;Cislo") whose amount
// inside the firm's tracked period adds into its code's "Obrat" (required), on
// real files of the firm "ALFA", with the ledger module's firm record. A third
// table "TObal.DB" wraps a document's save in a post of its own.

#include "ledger/LedgerFixture.h"

#include "data/modules/SharedLocalModule.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"

namespace orbela::test {

class TdmPattern : public data::TdmAbsSL {
public:
    explicit TdmPattern(db::TSession& session)
        : TdmAbsSL(session, QStringLiteral("PatternS"), QStringLiteral("PatternL"))
    {
    }
    QString ClassName() const override { return QStringLiteral("TdmPattern"); }
    // Has to agree with CreateTables, which puts the files under LDATA in the firm's folder.
    QString GetDataSubDir() const override { return QStringLiteral("LDATA"); }
    void Create() override
    {
        // One name gives both the component and its file: "Kody" becomes "taKody" on "TKody.DB".
        // The accessors below look the tables up by these component names, so a new table needs an
        // entry here as well.
        for (const char* name : {"Kody", "Dokl", "Obal"}) {
            data::TTableEntry e;
            e.ComponentName = QStringLiteral("ta") + QLatin1String(name);
            e.TableName = QStringLiteral("T") + QLatin1String(name) + QStringLiteral(".DB");
            AddTable(e);
        }
    }
    void OpenTables() override
    {
        for (auto* t : Tables())
            OpenTable(*t);
    }
    lib::TFTable& Kody() const { return TableByName(QStringLiteral("taKody")); }
    lib::TFTable& Dokl() const { return TableByName(QStringLiteral("taDokl")); }
    lib::TFTable& Obal() const { return TableByName(QStringLiteral("taObal")); }
};

class PatternFixture : public LedgerFixture {
protected:
    void SetUp() override
    {
        // A locked file is reported after a short wait.
        sessionOptions.BusyTimeoutMs = 300;
        LedgerFixture::SetUp();
        // The files must exist before the module is connected to the firm's folder further down.
        CreateTables();
        Connect("J");
        pattern = data::CreateDataModule<TdmPattern>(*session);
        // A binding is given the module and one of its tables, so it can be made only after the
        // module; DestroyModules goes the opposite way.
        kody = std::make_unique<ledger::TRulesBinding>(*pattern, pattern->Kody(), KodyRules());
        dokl = std::make_unique<ledger::TRulesBinding>(*pattern, pattern->Dokl(), DoklRules());
        QString error;
        ASSERT_TRUE(pattern->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        pattern->SetConfirmFlags(false, false);
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        LedgerFixture::TearDown();
    }
    void DestroyModules() override
    {
        // The bindings hold on to the module's tables and have to go first; the base modules go
        // last, since the rules use the ledger module's firm record.
        dokl.reset();
        kody.reset();
        pattern.reset();
        LedgerFixture::DestroyModules();
    }

    void CreateTables()
    {
        // A separate database object under its own name serves the setup alone and is closed at
        // the end, before the module opens the same folder.
        db::TDatabase d(*session, "PatternSetup", firmRoot + "/LDATA/S");
        d.EnsureAttached();
        db::TTableDef kody{"TKody", {}, {}};
        kody.FieldDefs.Add("Kod", db::TFieldType::ftString, 5);
        kody.FieldDefs.Add("Nazev", db::TFieldType::ftString, 30);
        kody.FieldDefs.Add("Obrat", db::TFieldType::ftFloat);
        kody.FieldDefs.Add("Uzivatel", db::TFieldType::ftString, 2);
        kody.FieldDefs.Add("Zmeneno", db::TFieldType::ftDateTime);
        kody.IndexDefs.Add("", "Kod", db::ixPrimary);
        db::CreateTable(d, kody);
        db::TTableDef dokl{"TDokl", {}, {}};
        dokl.FieldDefs.Add("Rada", db::TFieldType::ftString, 5);
        dokl.FieldDefs.Add("Cislo", db::TFieldType::ftString, 11);
        dokl.FieldDefs.Add("Kod", db::TFieldType::ftString, 5);
        dokl.FieldDefs.Add("Datum", db::TFieldType::ftDate);
        dokl.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
        dokl.FieldDefs.Add("Text", db::TFieldType::ftString, 30);
        dokl.FieldDefs.Add("Uzivatel", db::TFieldType::ftString, 2);
        dokl.FieldDefs.Add("Zmeneno", db::TFieldType::ftDateTime);
        // The number is unique within its series, so a document is located by both fields
        // together.
        dokl.IndexDefs.Add("", "Rada;Cislo", db::ixPrimary);
        db::CreateTable(d, dokl);
        db::TTableDef obal{"TObal", {}, {}};
        obal.FieldDefs.Add("Klic", db::TFieldType::ftString, 5);
        obal.IndexDefs.Add("", "Klic", db::ixPrimary);
        db::CreateTable(d, obal);
        d.Close();
    }

    // Counts what the rules run, for the tests that show they did not.
    int checksRun = 0;
    // Makes a check of the code list fail.
    bool failingCheck = false;

    ledger::TTableRules KodyRules()
    {
        using ledger::TMsgKind;
        ledger::TTableRules r;
        r.Caption = [] { return QStringLiteral("Kódy"); };
        r.FormClass = "TfmTKody";
        r.StoresMessages = true;
        r.AskBeforeDelete = true;
        r.KeyGuard = ledger::TKeyGuard{"Kod", {"Obrat"}};
        r.ValidatedFields = {"Nazev"};
        r.TextHandlers = {{"Kod", &ledger::TdmL::UpCaseText}};
        r.RequiredFields = {"Kod", "Nazev"};
        // A check returns its message, or an empty string when it has nothing to report. The name
        // beside the kind is the field that the message belongs to, empty when it concerns the
        // record as a whole.
        r.Checks = {
            {TMsgKind::mkError, "Nazev",
             [this](const ledger::TCheckContext& c) {
                 ++checksRun;
                 return c.Field("Nazev").AsString().startsWith('!') ? QStringLiteral("Název nesmí začínat vykřičníkem.")
                                                                    : QString();
             }},
            {TMsgKind::mkWarning, "Nazev",
             [](const ledger::TCheckContext& c) {
                 const QString n = c.Field("Nazev").AsString();
                 // An empty name is left to the required fields, so that it is not reported twice.
                 // Two letters give the warning, three do not.
                 return !n.isEmpty() && n.size() < 3 ? QStringLiteral("Název je velmi krátký.") : QString();
             }},
            {TMsgKind::mkTip, "",
             [this](const ledger::TCheckContext&) {
                 // Read at each run of the check and not when the rules are built, so a test can
                 // switch the failure on after SetUp.
                 if (failingCheck)
                     throw db::EDatabaseError(QStringLiteral("Kontrola selhala."));
                 return QString();
             }},
        };
        return r;
    }

    ledger::TTableRules DoklRules()
    {
        using ledger::TMsgKind;
        ledger::TTableRules r;
        r.Caption = [] { return QStringLiteral("Doklady"); };
        r.FormClass = "TfmTDokl";
        r.StoresMessages = true;
        r.ValidatedFields = {"Castka"};
        r.RequiredFields = {"Datum"};
        // Saves the code list through the same table object that the cumulation below names as its
        // master, so an edit pending there does not stand beside the total's update.
        r.PostCodeLists = [this] { return ledger::PostDataSet(pattern->Kody()); };
        r.Checks = {
            {TMsgKind::mkError, "Castka",
             [this](const ledger::TCheckContext& c) {
                 ++checksRun;
                 return c.Field("Castka").AsFloat() < 0 ? QStringLiteral("Částka nesmí být záporná.") : QString();
             }},
            {TMsgKind::mkWarning, "Castka",
             [](const ledger::TCheckContext& c) {
                 // The limit itself passes: 1000 gives nothing, 1000.01 gives the warning. A
                 // negative amount is the business of the error above.
                 return c.Field("Castka").AsFloat() > 1000 ? QStringLiteral("Částka je neobvykle vysoká.") : QString();
             }},
            {TMsgKind::mkWarning, "",
             [](const ledger::TCheckContext& c) {
                 const auto& d = c.Field("Datum");
                 // An empty date is skipped, because the required fields already report it and
                 // there is no day to compare with the period.
                 return !d.IsNull() && !c.Firm.IsInSledovaneObdobi(lib::QDateToDateTime(d.AsDate()))
                            ? QStringLiteral("Doklad leží mimo sledované období.")
                            : QString();
             }},
            {TMsgKind::mkTip, "Text",
             [](const ledger::TCheckContext& c) {
                 return c.Field("Text").AsString().isEmpty() ? QStringLiteral("Doplňte text dokladu.") : QString();
             }},
            // A coded line, as the invoice windows' checks give them.
            {TMsgKind::mkTip, "Text",
             [](const ledger::TCheckContext& c) {
                 // The text carries its code in front, "S001", to show how such a line is stored;
                 // Stored lists the code and the text as separate parts.
                 return c.Field("Text").AsString() == QStringLiteral("kód") ? QStringLiteral("S001 Text je kód.")
                                                                           : QString();
             }},
        };
        ledger::TCumulation obrat;
        obrat.Master = &pattern->Kody();
        // The two key lists are matched by position: the document's "Kod" picks the row of the
        // code list whose "Obrat" takes the amount.
        obrat.MasterKey = {"Kod"};
        obrat.DetailKey = {"Kod"};
        obrat.MasterField = "Obrat";
        obrat.Required = true;
        // A document outside the period counts as 0 and is not an error: with 100 inside and 50
        // outside, "Obrat" is 100. The date decides, so changing it can change the total even when
        // the amount stays the same.
        obrat.Contribution = [](const ledger::TRecordValues& d, const ledger::TFirmValues& firm) -> long double {
            return firm.IsInSledovaneObdobi(d.AsDate("Datum")) ? d.AsFloat("Castka") : 0.0L;
        };
        r.Cumulations = {obrat};
        return r;
    }

    // --- helpers -------------------------------------------------------------------------------
    void AddKod(const QString& kod, const QString& nazev = QStringLiteral("Kód"))
    {
        auto& t = pattern->Kody();
        t.Insert();
        t.FieldByName("Kod").SetAsString(kod);
        // The default name has three letters, just enough to keep the warning about a short name
        // out of tests that do not ask for it.
        t.FieldByName("Nazev").SetAsString(nazev);
        t.Post();
    }
    // Leaves the record in insert, so that a test can still spoil a value or script a dialog
    // before the save; AddDokl saves at once. The default text is filled in to keep the tip about
    // a missing text away.
    void FillDokl(const QString& cislo, const QString& kod, double castka, const QDate& datum = QDate(2024, 5, 1),
                  const QString& text = QStringLiteral("Nájem"))
    {
        auto& t = pattern->Dokl();
        t.Insert();
        t.FieldByName("Rada").SetAsString("PD");
        t.FieldByName("Cislo").SetAsString(cislo);
        t.FieldByName("Kod").SetAsString(kod);
        t.FieldByName("Datum").SetValue(datum);
        t.FieldByName("Castka").SetAsFloat(castka);
        t.FieldByName("Text").SetAsString(text);
    }
    void AddDokl(const QString& cislo, const QString& kod, double castka, const QDate& datum = QDate(2024, 5, 1))
    {
        FillDokl(cislo, kod, castka, datum);
        pattern->Dokl().Post();
    }
    // A value set past the field's validation, as a window's control cannot
    // refuse it once typed (the save's checks still see it).
    static void Quiet(db::TField& field, const QVariant& value)
    {
        lib::TStoreEvents quiet(field.DataSet());
        // Only the validation is taken off; whatever hangs on the change of the value still runs.
        quiet.Detach(lib::seOnValidate);
        field.SetValue(value);
    }
    bool GoDokl(const QString& cislo)
    {
        // The series is fixed to the "PD" that FillDokl types, so the number alone is enough for
        // the caller.
        return pattern->Dokl().Locate("Rada;Cislo", QVariantList{"PD", cislo});
    }
    // The stored total, read fresh (null when the code is missing).
    QVariant Obrat(const QString& kod)
    {
        // Goes past the module's table, whose current row may be older than the file or hold an
        // edit not yet saved.
        db::TStmt st(*session, QStringLiteral("SELECT Obrat FROM %1 WHERE Kod = ?").arg(ledger::StoredTableName(pattern->Kody())));
        st.Bind(1, kod);
        return st.Step() ? st.Column(0) : QVariant();
    }
    // A missing code and an empty total both read as 0 here; a test that has to tell a missing
    // code from a zero total calls Obrat.
    double ObratD(const QString& kod) { return Obrat(kod).toDouble(); }
    qint64 Scalar(const QString& sql, const QVariantList& params = {})
    {
        db::TStmt st(*session, sql);
        st.BindAll(params);
        // No row gives -1, which a count can never return, so an empty result is not taken for a
        // count of 0.
        return st.Step() ? st.Int64(0) : -1;
    }
    qint64 DoklCount() { return Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(ledger::StoredTableName(pattern->Dokl()))); }
    // Stored messages of a window class as "type:code:text:field" lines, in the
    // order they were stored.
    QStringList Stored(const QString& formClass)
    {
        db::TStmt st(*session, QStringLiteral("SELECT Typ, Kod, Text, FieldName FROM %1 WHERE FormClass = ? ORDER BY Zmeneno")
                                   .arg(ledger::StoredTableName(sys->taMsg())));
        st.Bind(1, formClass);
        QStringList lines;
        // The three texts go into one call of arg, which fills their places in a single pass; a
        // percent sign with a digit inside a message is then not taken for another place to fill.
        while (st.Step())
            lines << QStringLiteral("%1:%2:%3:%4").arg(st.Int64(0)).arg(st.Text(1), st.Text(2), st.Text(3));
        return lines;
    }

    ui::TScriptedDialogService dialogs;
    // Declared before the two bindings, so that even without DestroyModules the members are
    // destroyed in the right order, the bindings first and the module after them.
    std::unique_ptr<TdmPattern> pattern;
    std::unique_ptr<ledger::TRulesBinding> kody;
    std::unique_ptr<ledger::TRulesBinding> dokl;
};

} // namespace orbela::test
