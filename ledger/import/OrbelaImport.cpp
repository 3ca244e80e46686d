// The agenda import of a firm of the older DOS versions: the firm record, the
// account classes, the chart of accounts and the address book with the
// addresses' bank accounts.
#include "ledger/import/TableImport.h"

#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "ledger/import/ImportTexts.h"
#include "ledger/modules/TdmL.h"
#include "lib/table/FTable.h"
#include "platform/db/QuietRestore.h"

namespace orbela::ledger {

namespace {

// Copies source columns to target fields; each pair names the target first and the source second.
// Both names are read as UTF-8 because the source columns carry Czech letters.
void SetTexts(lib::TFTable& t, const TImportSource& s, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    for (const auto& [target, source] : pairs)
        SetImportText(t, QString::fromUtf8(target), s.Text(QString::fromUtf8(source)));
}

} // namespace

// Works on a single record and so does without TTableImport: only the first source record is read.
// Answers false when the table cannot be opened or the progress callback stops the import. A
// record that fails is counted in notTransferred instead and does not change the answer.
bool ImportGSHRPAR(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taFirma();
    if (!t.OpenForBatch(true))
        return false;
    TImportBatch batch(t);
    data::AddImportLog(QStringLiteral("Import parametrů firmy"));
    static const char* const kRequired[] = {"Firma",   "Oddělení", "Ulice",  "PSČ",       "Místo",     "Telefon",
                                            "Fax",     "IČO",      "DIČ",    "Účet",      "SpecSym",   "PlátceDPH",
                                            "TypOrg",  "S",        "V",      "Z",         "Měna",      "ZaokDPH",
                                            "PrefVarSym", "PrefKonSym"};
    // The columns have to be bound before the texts are read through s. One missing required
    // column ends the import of this table with an exception, before the target record is touched.
    TImportSource s;
    for (const char* name : kRequired)
        if (!s.Bind(reader, QString::fromUtf8(name)))
            throw data::EBrixDataError(QStringLiteral("Nebyly nalezeny definice údajů pro %1").arg(reader.FileName()));
    // This column is optional, so the result of Bind is not looked at here; s.Has asks for it
    // before the value is used.
    s.Bind(reader, QStringLiteral("ČísOrgOSSZ"));
    // A filter left on the table could hide the firm's record, and the IsEmpty test below would
    // then lead to a second one.
    t.SetFiltered(false);
    reader.First();
    if (!reader.Eof()) {
        // The firm's record from its creation is updated, never emptied: a
        // failed record leaves it as it was, and the firm keeps its type.
        t.First();
        if (t.IsEmpty())
            t.Append();
        else
            t.Edit();
        try {
            SetTexts(t, s, {{"Nazev", "Firma"}, {"Oddeleni", "Oddělení"}, {"Ulice", "Ulice"}, {"PSC", "PSČ"},
                            {"Misto", "Místo"}, {"Telefon", "Telefon"}, {"Fax", "Fax"}, {"ICO", "IČO"},
                            {"DIC", "DIČ"}, {"BaUcet", "Účet"}, {"SpecSym", "SpecSym"}, {"Mena", "Měna"}});
            t.FieldByName(QStringLiteral("PlatDPH")).SetAsBoolean(s.Yes(QStringLiteral("PlátceDPH")));
            t.FieldByName(QStringLiteral("Strediska")).SetAsBoolean(s.Yes(QStringLiteral("S")));
            t.FieldByName(QStringLiteral("Vykony")).SetAsBoolean(s.Yes(QStringLiteral("V")));
            t.FieldByName(QStringLiteral("Zakazky")).SetAsBoolean(s.Yes(QStringLiteral("Z")));
            t.FieldByName(QStringLiteral("DPHNahoru")).SetAsBoolean(s.Yes(QStringLiteral("ZaokDPH")));
            if (s.Has(QStringLiteral("ČísOrgOSSZ")))
                SetImportText(t, QStringLiteral("TskpOsszVS"), s.Field(QStringLiteral("ČísOrgOSSZ"))->AsTrimmedString());
            t.Post();
        } catch (const data::EInOutError&) {
            // Input/output errors go on to the caller, while other exceptions are logged as a
            // failure of this record. This handler has to stand before the general one, since
            // handlers are tried in order.
            throw;
        } catch (const std::exception& e) {
            // Drops the pending edit or append, so that none of the fields set before the
            // exception are stored.
            t.Cancel();
            ++notTransferred;
            data::AddImportLog(QStringLiteral("  chyba: ") + QString::fromUtf8(e.what()));
        }
        // The source's organisation type is written to the log only; no target field receives it.
        data::AddImportLog(QStringLiteral("Typ organizace ve zdroji: %1").arg(s.Text(QStringLiteral("TypOrg"))));
        // With one record the remainder is 0 only for a step of 1, so larger steps report nothing
        // here. Step must not be 0. The record is already posted at this point, so stopping does
        // not take it back.
        if (records && 1 % step == 0 && !records(1, static_cast<int>(reader.RecordCount()), reader.FileName()))
            return false;
    }
    data::AddImportLog(QStringLiteral("OK"));
    return true;
}

// Describes the copy of one address and leaves the walk through the source to TTableImport::Run.
// Fill refers to the table by reference, which holds because Run is called before this function
// returns.
bool ImportGADRESY(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taAdresy();
    TTableImport course;
    course.Target = &t;
    for (const char* name : {"ZkrFy", "Firma", "Oddělení", "Jméno", "Ulice", "PSČ", "Místo", "Stát", "Telefon", "Fax",
                             "IČO", "DIČ", "Plát_DPH", "Účet", "Spec_Sym", "Kód", "TypSlevy", "Splatnost", "Poznámka"})
        course.Required << QString::fromUtf8(name);
    course.Fill = [&t](const TImportSource& s) {
        // The names shift: the source's short code ZkrFy becomes the target's Firma, and the
        // source's Firma becomes Nazev. ImportGADRUCT fills its Firma from ZkrFy as well, so the
        // accounts carry the same key as their address.
        SetTexts(t, s, {{"Firma", "ZkrFy"}, {"Nazev", "Firma"}, {"Oddeleni", "Oddělení"}, {"Ulice", "Ulice"},
                        {"PSC", "PSČ"}, {"Misto", "Místo"}, {"Stat", "Stát"}, {"Telefon", "Telefon"}, {"Fax", "Fax"},
                        {"ICO", "IČO"}, {"DIC", "DIČ"}, {"SpecSym", "Spec_Sym"}, {"Kod", "Kód"}, {"TypCeny", "TypSlevy"}});
        const TPersonName name = SplitPersonName(s.Text(QStringLiteral("Jméno")));
        SetImportText(t, QStringLiteral("Titul"), name.Titul);
        SetImportText(t, QStringLiteral("KrestniJmeno"), name.KrestniJmeno);
        SetImportText(t, QStringLiteral("Prijmeni"), name.Prijmeni);
        SetImportText(t, QStringLiteral("ZaPrijmenim"), name.ZaPrijmenim);
        t.FieldByName(QStringLiteral("PlatDPH")).SetAsBoolean(s.Yes(QStringLiteral("Plát_DPH")));
        const QString ucet = s.Text(QStringLiteral("Účet"));
        // "123456789/0800" is stored as "123456789" and "0800". Without a slash both helpers
        // answer an empty text, so neither field gets a value from the account.
        SetImportText(t, QStringLiteral("BaUcet"), AccountNumberPart(ucet));
        SetImportText(t, QStringLiteral("KodBanky"), AccountBankCode(ucet));
        // The field is used without a test for presence; Splatnost therefore has to stay in the
        // Required list above.
        t.FieldByName(QStringLiteral("Splatnost")).SetAsInteger(s.Field(QStringLiteral("Splatnost"))->AsInteger());
        // Only the first 30 characters of the note are taken over.
        SetImportText(t, QStringLiteral("Poznamka"), s.Text(QStringLiteral("Poznámka")).left(30));
        for (const char* f : {"Dodavatel", "Odberatel", "OznamPovin"})
            t.FieldByName(QString::fromLatin1(f)).SetAsBoolean(false);
        return true;
    };
    return course.Run(reader, step, records, notTransferred);
}

bool ImportGADRUCT(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taAdrUct();
    // Every address's accounts are written, not only the current address's.
    db::TDataSource* master = t.MasterSource();
    // The old master source is fetched before this line, because the restoring object below needs
    // it.
    t.SetMasterSource(nullptr);
    // The destructor puts the master source back on every way out, including an exception from
    // Run. The object is created before course, so it is destroyed after it, when the import has
    // ended.
    struct TRelink {
        lib::TFTable& t;
        db::TDataSource* m;
        ~TRelink() { db::RunRestoreStep([&] { t.SetMasterSource(m); }); }
    } relink{t, master};
    TTableImport course;
    course.Target = &t;
    for (const char* name : {"ZkrFy", "Název", "Účet", "Spec_Sym"})
        course.Required << QString::fromUtf8(name);
    course.Fill = [&t](const TImportSource& s) {
        // Unlike in the address book, the account is stored here as one text, with its bank code
        // still in it.
        SetTexts(t, s, {{"Firma", "ZkrFy"}, {"Nazev", "Název"}, {"BaUcet", "Účet"}, {"SpecSym", "Spec_Sym"}});
        return true;
    };
    return course.Run(reader, step, records, notTransferred);
}

// Runs the tables one after another through ImportOrbela5xTable, with the progress callbacks
// passed along. If the first call of tables answers false, the catalog is not even opened.
void ImportOrbelaAgenda(TdmL& dmL, const QString& catalogFolder, int version, const QString& installationFolder,
                        const QString& firmFolder, const QString& serverFirmFolder, quint8 flag,
                        const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    if (tables && !tables(0, 9, QString()))
        return;
    data::TOrbela5xCatalog catalog(catalogFolder);
    catalog.Open();
    using TRoutine = bool (*)(TdmL&, data::TBrixData&, int, const data::TProgressCallback&, int&);
    // The order is the order of import, with the addresses before their accounts. The 9 in both
    // progress calls is the length of this list and has to change with it.
    const std::pair<const char*, TRoutine> kTables[] = {
        {"GSHRPAR", ImportGSHRPAR}, {"GUCTTR", ImportGUCTTR}, {"GROZVRH", ImportGROZVRH}, {"UVYKR", nullptr},
        {"UVYKV", nullptr},         {"UVYKC", nullptr},       {"UVYKD", nullptr},         {"GADRESY", ImportGADRESY},
        {"GADRUCT", ImportGADRUCT}};
    int no = 0;
    for (const auto& [table, routine] : kTables) {
        // Entries without a routine are counted too, so GADRESY is number 8 of 9 whatever the four
        // before it do.
        ++no;
        data::TImportTableRoutine run;
        // The routine pointer is copied into r, so the stored function does not depend on the
        // loop's binding. The adapter also drops the quint8 argument, which the routines do not
        // take.
        if (routine)
            run = [&dmL, r = routine](data::TBrixData& reader, quint8, int step, const data::TProgressCallback& rec,
                                      int& failed) { return r(dmL, reader, step, rec, failed); };
        else
            run = [](data::TBrixData&, quint8, int, const data::TProgressCallback&, int&) { return false; };
        data::ImportOrbela5xTable(catalog, version, installationFolder, firmFolder, serverFirmFolder,
                                  QString::fromLatin1(table), run, flag, tables, records, no, 9);
    }
}

void TdmL::ImportOrbela(const QString& catalog, int version, const QString& installationFolder,
                        const QString& firmFolder, const QString& serverFirmFolder, quint8 flag,
                        const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    ImportOrbelaAgenda(*this, catalog, version, installationFolder, firmFolder, serverFirmFolder, flag, tables,
                       records);
}

} // namespace orbela::ledger
