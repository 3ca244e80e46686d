// The global data module on a real data root: VAT rates by date, the firm list,
// user ids and merging users, the field dictionary without a firm, completion
// texts, the calendar and the cascades of saved views and filters; the
// dictionary's rows kept while nobody writes it.
#include "GlobalFixture.h"
#include "VatRates.h"

#include "data/notify/NotifyEvents.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "platform/db/TableDefs.h"

#include <QFile>

#include <sqlite3.h>

using namespace orbela;
using namespace orbela::test;

class TdmGTest : public GlobalFixture {};

TEST_F(TdmGTest, VatRatesAreThoseOfTheLastRowOnOrBeforeTheDate)
{
    auto& dph = dmG->Table("taDph");
    dph.ConfirmUsrPost = false;
    // Empty table: empty answers.
    EXPECT_EQ(dmG->GetSazbaDPHz(D(1, 1, 2000)), 0.0);
    EXPECT_EQ(dmG->GetOznDPHz(D(1, 1, 2000)), QString());
    EXPECT_EQ(dmG->GetVatRates(D(1, 1, 2000)).SazbaDPHs, 0.0);

    AddVat(dph, QDate(2004, 5, 1), 19, 5, "B");
    AddVat(dph, QDate(1995, 1, 1), 22, 5, "A");
    struct Case { lib::TDateTime date; double z; const char* mark; };
    const Case cases[] = {
        {D(15, 6, 2000), 22, "A"},  // between the rows: the earlier row is in force
        {D(1, 5, 2004), 19, "B"},   // on a row's own day: that row
        {D(1, 1, 2010), 19, "B"},   // after every row: the last
        {D(1, 1, 1990), 22, "A"},   // before every row: the first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dmG->GetSazbaDPHz(c.date), c.z) << lib::DateTimeToQDate(c.date).toString().toStdString();
        EXPECT_EQ(dmG->GetOznDPHz(c.date), QString::fromLatin1(c.mark));
        // The table is left on the row that answered.
        EXPECT_EQ(dph.FieldByName("OznDPHz").AsString(), QString::fromLatin1(c.mark));
        // Read at once, every rate and mark comes from that same row.
        dph.First();
        const data::TdmG::TVatRates r = dmG->GetVatRates(c.date);
        EXPECT_EQ(r.SazbaDPHz, c.z);
        EXPECT_EQ(r.SazbaDPHs, 5.0);
        EXPECT_EQ(r.OznDPHz, QString::fromLatin1(c.mark));
        EXPECT_EQ(dph.FieldByName("OznDPHz").AsString(), QString::fromLatin1(c.mark));
    }
    EXPECT_EQ(dmG->GetSazbaDPHs(D(1, 1, 2010)), 5.0);
}

TEST_F(TdmGTest, AVatQuestionDuringAnEditLeavesTheEditAlone)
{
    auto& dph = dmG->Table("taDph");
    dph.ConfirmUsrPost = false;
    AddVat(dph, QDate(1995, 1, 1), 22, 5, "A");
    AddVat(dph, QDate(2004, 5, 1), 19, 5, "B");
    dph.First();
    dph.Edit();
    dph.FieldByName("SazbaDPHz").SetAsFloat(23);
    EXPECT_EQ(dmG->GetSazbaDPHz(D(1, 1, 2010)), 19.0);
    EXPECT_EQ(dmG->GetSazbaDPHz(D(1, 1, 2000)), 22.0);  // the stored value, not the edit
    EXPECT_EQ(dmG->GetVatRates(D(1, 1, 2000)).SazbaDPHz, 22.0);
    EXPECT_EQ(dph.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(dph.FieldByName("SazbaDPHz").AsFloat(), 23.0);
    dph.Cancel();
}

TEST_F(TdmGTest, FirmListFindsAndRegistersIgnoringCaseAndDeletesExactly)
{
    EXPECT_TRUE(dmG->RegisterUcFirma("", "Firma A", "", false, ""));
    EXPECT_TRUE(dmG->RegisterUcFirma("", "Beta", "BETA_DIR", true, "/net/share"));
    EXPECT_EQ(dmG->CountUcFirmy(), 2);
    EXPECT_FALSE(dmG->Table("taUcFirmy").Active());  // each operation closes it again

    QString folder, root;
    bool shared = true;
    ASSERT_TRUE(dmG->FindUcFirma("firma a", folder, root, shared));
    EXPECT_EQ(folder, "Firma A");  // an empty folder: named like the firm
    EXPECT_EQ(root, data::DataDir());
    EXPECT_FALSE(shared);
    ASSERT_TRUE(dmG->FindUcFirma("BETA", folder, root, shared));
    EXPECT_EQ(folder, "BETA_DIR");
    EXPECT_EQ(root, "/net/share");
    EXPECT_TRUE(shared);
    EXPECT_FALSE(dmG->FindUcFirma("Gama", folder, root, shared));
    EXPECT_TRUE(folder.isEmpty() && root.isEmpty() && !shared);

    EXPECT_EQ(dmG->FirmaLocalDir("Beta"), data::DataDir() + "/BETA_DIR");
    EXPECT_EQ(dmG->FirmaSharedDir("Beta"), "/net/share/BETA_DIR");
    EXPECT_EQ(dmG->FirmaSharedDir("Firma A"), data::DataDir() + "/Firma A");
    EXPECT_EQ(dmG->FirmaLocalDir("Gama"), QString());

    // A name another row holds in any case is refused: the row stays as it was.
    QString reason;
    EXPECT_FALSE(dmG->RegisterUcFirma("", "FIRMA A", "FA", false, "", &reason));
    EXPECT_EQ(reason, "Firma Firma A již existuje.\nFirma musí mít jednoznačný název.");
    ASSERT_TRUE(dmG->FindUcFirma("FIRMA A", folder, root, shared));
    EXPECT_EQ(folder, "Firma A");
    // Re-registered through its old name, the firm may take another case: no
    // two rows differ in case only.
    EXPECT_TRUE(dmG->RegisterUcFirma("Firma A", "FIRMA A", "FA", false, ""));
    EXPECT_EQ(dmG->CountUcFirmy(), 2);
    ASSERT_TRUE(dmG->FindUcFirma("Firma A", folder, root, shared));
    EXPECT_EQ(folder, "FA");

    // Renaming through OldName.
    EXPECT_TRUE(dmG->RegisterUcFirma("Beta", "Beta 2", "BETA_DIR", false, ""));
    EXPECT_FALSE(dmG->FindUcFirma("Beta", folder, root, shared));
    EXPECT_EQ(dmG->CountUcFirmy(), 2);

    // Deleting matches exactly.
    dmG->DeleteUcFirma("firma a");
    EXPECT_EQ(dmG->CountUcFirmy(), 2);
    dmG->DeleteUcFirma("FIRMA A");
    EXPECT_EQ(dmG->CountUcFirmy(), 1);
}

TEST_F(TdmGTest, AFirmFolderIsOneFolderNameAndIsNotDeletedWhileAnotherFirmUsesIt)
{
    for (const char* bad : {"../etc", "a/b", "..", "."})
        EXPECT_FALSE(dmG->RegisterUcFirma("", "X", QString::fromLatin1(bad), false, "")) << bad;
    EXPECT_FALSE(dmG->RegisterUcFirma("", "..", "", false, ""));  // the default folder is the name
    EXPECT_EQ(dmG->CountUcFirmy(), 0);

    ASSERT_TRUE(dmG->RegisterUcFirma("", "Alfa", "SPOL", false, ""));
    ASSERT_TRUE(dmG->RegisterUcFirma("", "Omega", "SPOL", false, ""));
    const QString spol = data::DataDir() + "/SPOL";
    QDir().mkpath(spol);
    EXPECT_FALSE(dmG->MayDeleteFirmFolder(spol, "Alfa"));   // Omega lives there too
    dmG->DeleteUcFirma("Omega");
    EXPECT_TRUE(dmG->MayDeleteFirmFolder(spol, "Alfa"));
    EXPECT_FALSE(dmG->MayDeleteFirmFolder(data::DataDir(), QString()));
    EXPECT_FALSE(dmG->MayDeleteFirmFolder(dataRoot, QString()));
    EXPECT_FALSE(dmG->MayDeleteFirmFolder(tmp.path(), QString()));  // holds the data root
}

TEST_F(TdmGTest, NewUserIdsSkipTakenOnesAndUserDisplayText)
{
    auto& users = dmG->Table("taUzivatele");
    users.ConfirmUsrPost = false;
    EXPECT_EQ(dmG->NewUID("Jan"), "Ja");
    users.Append();
    users.FieldByName("UserName").SetAsString("Jan");
    users.FieldByName("DisplayName").SetAsString("Jan Novák");
    users.FieldByName("UID").SetAsString("Ja");
    users.Post();
    EXPECT_EQ(dmG->NewUID("Jana"), "Jb");
    EXPECT_EQ(dmG->NewUID("J"), "J0");
    EXPECT_EQ(data::TdmG::UserDisplayText(users), QStringLiteral("Jan - Jan Novák/Ja"));
}

TEST_F(TdmGTest, MergingUsersMatchesByNameKeepsIdCollisionsAndNeverReplacesTheAdministrator)
{
    // Another shared program folder with three users.
    const QString other = tmp.file("other");
    QString error;
    ASSERT_TRUE(schema::CreateGroupTables(other + "/GDATA/S", schema::TableGroup::GS, &error)) << error.toStdString();
    {
        db::TSession s(tmp.file("other.sqlite"));
        db::TDatabase d(s, "Other", other + "/GDATA/S");
        for (auto [name, uid, disp] : {std::tuple{"Jan", "Jn", "z minula"}, std::tuple{"Petr", "Sp", "Petr"},
                                       std::tuple{"Správce", "S1", "jiný"}, std::tuple{"Eva", "Ev", "Eva"}})
            s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".\"GUziv\"(UserName, DisplayName, UID) VALUES(?, ?, ?)")
                          .arg(d.EnsureAttached()),
                      {QString::fromUtf8(name), QString::fromUtf8(disp), QString::fromUtf8(uid)});
        d.Close();
    }
    auto& users = dmG->Table("taUzivatele");
    users.ConfirmUsrPost = false;
    auto add = [&](const QString& name, const QString& uid, const QString& disp) {
        users.Append();
        users.FieldByName("UserName").SetAsString(name);
        users.FieldByName("UID").SetAsString(uid);
        users.FieldByName("DisplayName").SetAsString(disp);
        users.Post();
    };
    add("Jan", "Ja", "dnes");
    add(QStringLiteral("Správce"), "Sp", QStringLiteral("správce"));

    boxes.Expect(ui::IDNO, "Uživatel 'Jan - z minula/Jn' je již evidován");  // replace Jan
    boxes.Expect(ui::IDOK, QStringLiteral("ID Sp má již uživatel 'Správce'")); // Petr collides on the id
    dmG->MergeUzivatele(other);
    // The question names the program and its context in the caption.
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().front().caption, sys::ApplicationTitle() + QStringLiteral(" - Aktualizace tabulky uživatelů"));

    auto display = [&](const QString& name) {
        return users.Lookup("UserName", name, "DisplayName").toString();
    };
    EXPECT_EQ(display("Jan"), "z minula");
    EXPECT_EQ(users.Lookup("UserName", "Jan", "UID").toString(), "Jn");
    EXPECT_TRUE(users.Lookup("UserName", "Petr", "UID").isNull());
    EXPECT_EQ(display(QStringLiteral("Správce")), QStringLiteral("správce"));
    EXPECT_EQ(users.Lookup("UserName", "Eva", "UID").toString(), "Ev");
    EXPECT_EQ(users.RecordCount(), 3);
}

TEST_F(TdmGTest, DictionaryWithoutAFirmLabelsTablesWithTheirFileNames)
{
    auto& tables = dmG->Table("taTables");
    tables.ConfirmUsrPost = false;
    tables.Append();
    tables.FieldByName("Table").SetAsString("Gobce.DB");
    tables.FieldByName("DisplayLabelPU").SetAsString("Obce");
    tables.FieldByName("Type").SetAsString(QStringLiteral("Č"));
    tables.Post();
    auto& fields = dmG->Table("taFields");
    fields.ConfirmUsrPost = false;
    auto addField = [&](const QString& field, const QString& kind, const QString& label, bool lookup) {
        fields.Append();
        fields.FieldByName("Table").SetAsString("Gobce.DB");
        fields.FieldByName("Field").SetAsString(field);
        fields.FieldByName("ProUcto").SetAsString(kind);
        fields.FieldByName("DisplayLabel").SetAsString(label);
        fields.FieldByName("ShortHint").SetAsString(label + " - nápověda");
        fields.FieldByName("ReadOnly").SetAsBoolean(field == "PSC");
        if (lookup) {
            fields.FieldByName("LKForm").SetAsString("TfmGFinUrad");
            fields.FieldByName("LKFields").SetAsString("CisloFU");
        }
        fields.Post();
    };
    addField("Obec", "P", QStringLiteral("Obec podvojně"), false); // the general row, written later, wins
    addField("Obec", "", QStringLiteral("Název obce"), false);
    addField("CisloFU", "", QStringLiteral("Finanční úřad"), true);
    addField("PSC", "P", QStringLiteral("Poštovní číslo"), false);   // only a row for double entry
    addField("hlavniposta", "", QStringLiteral("Hlavní pošta obce"), false); // names in any case

    auto& obce = dmG->Table("taObce");
    dmG->ApplyMetadata(*dmG);
    EXPECT_EQ(obce.DisplayLabel, "Gobce.DB");
    EXPECT_EQ(obce.FieldByName("Obec").DisplayLabel(), QStringLiteral("Název obce"));
    EXPECT_EQ(obce.FieldByName("CisloFU").Tag, 1);
    EXPECT_EQ(obce.FieldByName("Obec").Tag, 0);
    // The "P" row does not count now: without a row of its own a field
    // still speaks Czech, by the program's own label of it.
    EXPECT_EQ(obce.FieldByName("PSC").DisplayLabel(), QStringLiteral("PSČ"));
    EXPECT_EQ(dmG->GetTableLabel(&dmG->Table("taBanky")), QString());

    EXPECT_EQ(dmG->GetFieldHint(obce.FieldByName("Obec")), QStringLiteral("Název obce - nápověda"));
    EXPECT_EQ(dmG->GetFieldHint(obce.FieldByName("UTO")), QStringLiteral("ÚTO"));
    EXPECT_FALSE(dmG->IsFieldReadOnly(obce.FieldByName("PSC")));
    QString form, lkFields;
    EXPECT_TRUE(dmG->GetLookupInfo(obce.FieldByName("CisloFU"), form, lkFields));
    EXPECT_EQ(form, "TfmGFinUrad");
    EXPECT_FALSE(dmG->GetLookupInfo(obce.FieldByName("Okres"), form, lkFields));
    EXPECT_TRUE(form.isEmpty() && lkFields.isEmpty());

    // With a double-entry firm the "P" row applies, and the seam answers read-only.
    data::TypOrganizaceSource = [] { return QStringLiteral("P"); };
    dmG->ApplyMetadata(*dmG);
    EXPECT_EQ(obce.DisplayLabel, "Obce");
    EXPECT_EQ(obce.FieldByName("PSC").DisplayLabel(), QStringLiteral("Poštovní číslo"));
    EXPECT_EQ(obce.FieldByName("Obec").DisplayLabel(), QStringLiteral("Název obce"));
    EXPECT_EQ(obce.FieldByName("HlavniPosta").DisplayLabel(), QStringLiteral("Hlavní pošta obce"));
    EXPECT_TRUE(data::IsFieldReadOnly(obce.FieldByName("PSC")));

    // A window applying the dictionary reads the table's rows once: the
    // answers are those of one field at a time, for either kind of firm, and
    // a row written after the batch is seen.
    auto answers = [&] {
        QStringList all;
        for (int i = 0; i < obce.FieldCount(); ++i) {
            db::TField& f = obce.Fields(i);
            bool readOnly = false;
            QString hint, lkForm, lk;
            const bool found = dmG->GetFieldInfo(f, readOnly, hint);
            dmG->GetLookupInfo(f, lkForm, lk);
            all << QStringLiteral("%1:%2%3%4 %5 %6 %7 %8")
                       .arg(f.FieldName())
                       .arg(int(found))
                       .arg(int(readOnly))
                       .arg(int(dmG->IsFieldReadOnly(f)))
                       .arg(hint, dmG->GetFieldHint(f), lkForm, lk);
        }
        return all.join(" | ").toStdString();
    };
    for (const char* typ : {"P", ""}) {
        data::TypOrganizaceSource = [typ] { return QString::fromLatin1(typ); };
        const std::string alone = answers();
        const data::TdmG::TDictionaryBatch batch(*dmG);
        EXPECT_EQ(answers(), alone) << typ;
    }
    EXPECT_FALSE(dmG->IsFieldReadOnly(obce.FieldByName("Obec")));
    {
        const data::TdmG::TDictionaryBatch batch(*dmG);
        EXPECT_FALSE(dmG->IsFieldReadOnly(obce.FieldByName("Obec")));
    }
    fields.First();
    while (!fields.Eof() && !(fields.FieldByName("Field").AsString() == "Obec"
                              && fields.FieldByName("ProUcto").AsString().isEmpty()))
        fields.Next();
    ASSERT_FALSE(fields.Eof());
    fields.Edit();
    fields.FieldByName("ReadOnly").SetAsBoolean(true);
    fields.Post();
    const data::TdmG::TDictionaryBatch batch(*dmG);
    EXPECT_TRUE(dmG->IsFieldReadOnly(obce.FieldByName("Obec")));
    data::TypOrganizaceSource = nullptr;
}

TEST_F(TdmGTest, TextCompletionFindsACaseSensitivePrefixAndKeepsTheTablesRecord)
{
    auto& texty = dmG->Table("taTexty");
    EXPECT_FALSE(texty.Active());
    QString text = "Ko";
    EXPECT_FALSE(dmG->FindTextCompletion(text));  // opens the table, finds nothing
    EXPECT_TRUE(texty.Active());
    texty.ConfirmUsrPost = false;
    for (const char* t : {"Kontrola", "Kopírování", "kopie"}) {
        texty.Append();
        texty.FieldByName("Text").SetAsString(QString::fromUtf8(t));
        texty.Post();
    }
    // New rows were numbered one above the largest key.
    EXPECT_EQ(texty.FieldByName("Klic").AsInteger(), 3);
    texty.First();
    const auto before = texty.GetBookmark();
    text = "Kop";
    ASSERT_TRUE(dmG->FindTextCompletion(text));
    EXPECT_EQ(text, QStringLiteral("Kopírování"));
    text = "kop";
    ASSERT_TRUE(dmG->FindTextCompletion(text));
    EXPECT_EQ(text, "kopie");
    text = "KOP";
    EXPECT_FALSE(dmG->FindTextCompletion(text));
    text = "50%";  // no pattern characters
    EXPECT_FALSE(dmG->FindTextCompletion(text));
    EXPECT_EQ(texty.GetBookmark(), before);
}

TEST_F(TdmGTest, CalendarDayNamesAlertsAndDateEntry)
{
    auto& kal = dmG->Table("taKalendar");
    kal.ConfirmUsrPost = false;
    kal.Append();
    kal.FieldByName("Datum").SetText("7.1.2024");  // text entry through the date handler
    kal.FieldByName("Upozornit").SetAsBoolean(true);
    kal.Post();
    EXPECT_EQ(kal.FieldByName("Datum").AsDate(), QDate(2024, 1, 7));
    EXPECT_EQ(kal.FieldByName("CaNazevDne").AsString(), QLocale().dayName(7));  // a Sunday
    EXPECT_TRUE(dmG->HasKalendarAlert(D(7, 1, 2024)));
    EXPECT_FALSE(dmG->HasKalendarAlert(D(8, 1, 2024)));
}

TEST_F(TdmGTest, DeletingASavedViewDeletesItsPartsAndColumnsAndAFilterItsItems)
{
    auto& p = dmG->Table("taPohledy");
    auto& pd = dmG->Table("taPohlData");
    auto& ps = dmG->Table("taPohlSloupce");
    for (auto* t : {&p, &pd, &ps, &dmG->Table("taFiltry"), &dmG->Table("taFiltr")}) {
        t->ConfirmUsrPost = false;
        t->ConfirmUsrDelete = false;
    }
    for (qint64 id : {1, 2}) {
        p.Append();
        p.FieldByName("PohledID").SetAsInteger(id);
        p.FieldByName("Form").SetAsString("LPokl");
        p.FieldByName("Pohled").SetAsString(QStringLiteral("Pohled %1").arg(id));
        p.Post();
        for (qint64 data : {1, 2}) {
            pd.Append();
            pd.FieldByName("DataID").SetAsInteger(data);
            pd.Post();
            for (int col = 0; col < 3; ++col) {
                ps.Append();
                ps.FieldByName("ColumnIndex").SetAsInteger(col);
                ps.FieldByName("Field").SetAsString(QStringLiteral("F%1").arg(col));
                ps.Post();
            }
        }
    }
    EXPECT_EQ(dmG->NextPohledID(), 3);
    auto count = [&](const char* table) {
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM %1").arg(dmG->Table(table).QualifiedName()));
        st.Step();
        return st.Int64(0);
    };
    ASSERT_EQ(count("taPohlSloupce"), 12);
    ASSERT_TRUE(p.Locate("PohledID", 1));
    p.Delete();
    EXPECT_EQ(count("taPohledy"), 1);
    EXPECT_EQ(count("taPohlData"), 2);
    EXPECT_EQ(count("taPohlSloupce"), 6);

    auto& f = dmG->Table("taFiltry");
    auto& fi = dmG->Table("taFiltr");
    f.Append();
    f.FieldByName("FilterNo").SetAsInteger(dmG->NextFilterNo());
    f.Post();
    EXPECT_FALSE(f.FieldByName("Zmeneno").IsNull());  // stamped before every save
    for (int i = 1; i <= 2; ++i) {
        fi.Append();
        fi.FieldByName("ItemNo").SetAsFloat(i);
        fi.Post();
    }
    EXPECT_EQ(dmG->NextFilterNo(), 2);
    f.Delete();
    EXPECT_EQ(count("taFiltr"), 0);
}

TEST_F(TdmGTest, CodeListSourcesHaveHubsAndHooksRunInTheGlobalModule)
{
    for (const char* ds : {"dsTexty", "dsKalendar", "dsObce", "dsBanky", "dsPravFrm", "dsFinUrad", "dsDph",
                           "dsParRok", "dsParSD", "dsZaldan", "dsLogStanice"})
        EXPECT_NE(dmG->Notify(QString::fromLatin1(ds)), nullptr) << ds;
    EXPECT_EQ(dmG->Notify("dsUzivatele"), nullptr);
    EXPECT_EQ(data::GlobalDataModule(), dmG.get());
    // The audit stamp of a program-wide table comes from the global module's hooks.
    data::CurrentUserUID = [] { return QStringLiteral("Ab"); };
    auto& banky = dmG->Table("taBanky");
    dmG->SetConfirmFlags(false, false);
    auto& kal = dmG->Table("taKalendar");
    kal.ConfirmUsrPost = false;
    kal.Append();
    kal.FieldByName("Datum").SetValue(QDate(2024, 3, 1));
    kal.Post();
    EXPECT_EQ(kal.FieldByName("Uzivatel").AsString(), "Ab");
    EXPECT_FALSE(banky.ConfirmUsrPost);
}

namespace {

class TCodeListWindow : public data::INotifySubscriber {
public:
    int scrolls = 0, changes = 0;
    QString SubscriberName() const override { return "fmGObce"; }
    void AfterScroll(db::TDataSet&) override { ++scrolls; }
    void DataChange(db::TDataSource&, db::TField*) override { ++changes; }
};

} // namespace

TEST_F(TdmGTest, CodeListWindowsHearScrollsOfTheModulesTableAlsoAfterItIsReopened)
{
    auto& obce = dmG->Table("taObce");
    obce.ConfirmUsrPost = false;
    for (const char* name : {"Brno", "Praha"}) {
        obce.Append();
        obce.FieldByName("PSC").SetAsString("10000");
        obce.FieldByName("Obec").SetAsString(QString::fromLatin1(name));
        obce.Post();
    }
    TCodeListWindow w;
    auto* hub = dmG->Notify("dsObce");
    ASSERT_NE(hub, nullptr);
    hub->AddHooks(&w, data::kHookAll);
    obce.First();
    EXPECT_EQ(w.scrolls, 1);
    obce.Close();
    obce.Open();   // the table takes its handlers over again: still once
    w.scrolls = 0;
    obce.Last();
    EXPECT_EQ(w.scrolls, 1);
    EXPECT_GT(w.changes, 0);
    hub->RemoveHooks(&w, data::kHookAll);
}

// A view asks the dictionary about all of a table's columns at once: each
// field by its general row, else by the row of the firm's type, the table's
// and the field's names compared without regard to case.
TEST_F(TdmGTest, TheColumnsOfATableAreAllowedByTheirDictionaryRows)
{
    auto& fields = dmG->Table("taFields");
    fields.ConfirmUsrPost = false;
    auto add = [&](const QString& table, const QString& field, const QString& kind, bool visible, bool readOnly) {
        fields.Append();
        fields.FieldByName("Table").SetAsString(table);
        fields.FieldByName("Field").SetAsString(field);
        fields.FieldByName("ProUcto").SetAsString(kind);
        fields.FieldByName("Visible").SetAsBoolean(visible);
        fields.FieldByName("ReadOnly").SetAsBoolean(readOnly);
        fields.Post();
    };
    add("Zbozi.DB", "Nazev", "", true, false);
    add("Zbozi.DB", "Pocet", "J", true, false);
    add("Zbozi.DB", "Pocet", "", false, false); // the general row decides
    add("Zbozi.DB", "Datum", "J", true, true);
    add("Zbozi.DB", QStringLiteral("Čárka"), "", true, false);
    add("zbozi.db", "Mena", "", true, false);
    add("Jine.DB", "Kurz", "", true, false);
    const QStringList asked{"NAZEV", "Pocet", "Datum", QStringLiteral("čÁRKA"), "Mena", "Kurz", "Chyba"};
    struct Case {
        const char* typ;
        const char* found; // field:allowed,readOnly of each field with a row
    };
    for (const Case c : {Case{"J", "NAZEV:1,0 Pocet:0,0 Datum:1,1 čÁRKA:1,0 Mena:1,0"},
                         Case{"P", "NAZEV:1,0 Pocet:0,0 čÁRKA:1,0 Mena:1,0"}}) {
        const auto found = dmG->FieldsVisibility("Zbozi.DB", asked, QString::fromLatin1(c.typ));
        QStringList shown;
        for (const QString& f : asked)
            if (const auto it = found.constFind(f); it != found.cend())
                shown << QStringLiteral("%1:%2,%3").arg(f).arg(int(it->Allowed)).arg(int(it->ReadOnly));
        EXPECT_EQ(shown.join(' ').toStdString(), std::string(c.found)) << c.typ;
        EXPECT_EQ(found.size(), shown.size()) << c.typ;
        // One field alone answers alike.
        bool allowed = true, readOnly = true;
        EXPECT_FALSE(dmG->GetFieldVisibility("Zbozi.DB", "Kurz", QString::fromLatin1(c.typ), allowed, readOnly));
        EXPECT_FALSE(allowed || readOnly);
        EXPECT_TRUE(dmG->GetFieldVisibility("Zbozi.DB", "nazev", QString::fromLatin1(c.typ), allowed, readOnly));
        EXPECT_TRUE(allowed && !readOnly);
    }
}

// The dictionary's rows of a table are read once while nothing writes its
// file, and read again after any commit to it: a post of this station, a
// statement of this station's own (as the installation completes the
// dictionary), another connection's commit, and the file's content replaced
// in place. While this station writes the file and has not committed, the
// rows are read afresh and not kept: a rollback leaves nothing stale.
TEST_F(TdmGTest, TheDictionaryIsReadOnceAndAgainAfterAnyChangeOfItsFile)
{
    auto& fields = dmG->Table("taFields");
    fields.ConfirmUsrPost = false;
    fields.Append();
    fields.FieldByName("Table").SetAsString("Zbozi.DB");
    fields.FieldByName("Field").SetAsString("Nazev");
    fields.FieldByName("Visible").SetAsBoolean(true);
    fields.FieldByName("DisplayLabel").SetAsString("Název");
    fields.Post();
    auto allowed = [&](const char* typ) {
        const auto found = dmG->FieldsVisibility("Zbozi.DB", {"Nazev"}, QString::fromLatin1(typ));
        return found.contains("Nazev") && found.value("Nazev").Allowed;
    };
    const int reads = dmG->DictionaryReads();
    EXPECT_TRUE(allowed("J"));
    EXPECT_TRUE(allowed("J"));
    EXPECT_TRUE(allowed("P"));
    EXPECT_EQ(dmG->DictionaryReads(), reads + 2) << "once for each kind of firm";

    // This station's post through the table.
    fields.First();
    fields.Edit();
    fields.FieldByName("Visible").SetAsBoolean(false);
    fields.Post();
    EXPECT_FALSE(allowed("J"));
    EXPECT_FALSE(allowed("J"));
    EXPECT_EQ(dmG->DictionaryReads(), reads + 3);

    // This station's own statement, in a transaction of the file's database.
    const QString table = fields.QualifiedName(); // "schema"."table"
    db::TDatabase& file = *fields.Database();
    auto run = [&](const QString& sql) {
        db::TStmt st(*session, sql.arg(table));
        st.Run();
    };
    file.StartTransaction();
    run(QStringLiteral("UPDATE %1 SET \"Visible\" = 1"));
    EXPECT_TRUE(allowed("J")) << "its own write is seen before the commit";
    file.Commit();
    EXPECT_TRUE(allowed("J"));
    EXPECT_TRUE(allowed("J"));
    const int afterCommit = dmG->DictionaryReads();

    // Read while written and rolled back: the committed rows are read again.
    file.StartTransaction();
    run(QStringLiteral("UPDATE %1 SET \"Visible\" = 0"));
    EXPECT_FALSE(allowed("J"));
    file.Rollback();
    EXPECT_TRUE(allowed("J"));
    EXPECT_TRUE(allowed("J"));
    EXPECT_EQ(dmG->DictionaryReads(), afterCommit + 2);

    // Another connection's commit to the dictionary's file.
    const QString path = file.FilePath();
    auto other = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray q = QString::fromLatin1(sql).arg(table.section('.', 1)).toUtf8();
        EXPECT_EQ(sqlite3_exec(db, q.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    other("UPDATE %1 SET \"Visible\" = 0");
    EXPECT_FALSE(allowed("J"));
    EXPECT_EQ(dmG->DictionaryReads(), afterCommit + 3);

    // The file's content replaced in place by a copy changed elsewhere.
    const QString copy = path + QStringLiteral(".copy");
    ASSERT_TRUE(QFile::copy(path, copy));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(copy.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray q = QStringLiteral("UPDATE %1 SET \"Visible\" = 1").arg(table.section('.', 1)).toUtf8();
        EXPECT_EQ(sqlite3_exec(db, q.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    {
        QFile from(copy), to(path);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
        const QByteArray bytes = from.readAll();
        ASSERT_TRUE(to.resize(0) && to.write(bytes) == bytes.size());
    }
    EXPECT_TRUE(allowed("J"));
}
