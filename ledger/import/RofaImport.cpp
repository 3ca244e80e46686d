// The agenda import of a firm of the other program: the address book, the
// kinds of accounting, the document series, the performance codes and the
// receivables and payables.
#include "ledger/import/TableImport.h"

#include "data/import/QGBrixData.h"
#include "ledger/import/ImportTexts.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "platform/db/Session.h"

#include <QHash>

namespace orbela::ledger {

namespace {

// The partner number that stands for "no firm": ImportADRESY passes over such an address, and
// ImportPOHLZAV leaves the partner's fields alone for it.
const QString kNoFirm = QStringLiteral("00000");

// Lets the column lists below be written as plain literals; the order given is kept, which
// ReadRows and the lookups in ImportPOHLZAV rely on.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromUtf8(n);
    return out;
}

QString S(const char* name) { return QString::fromUtf8(name); }

// The identifying values of a target record: two of its fields.
std::function<QString(const TImportSource&)> TargetIds(lib::TFTable& t, const char* a, const char* b)
{
    // The result keeps a reference to the table and the bare pointers a and b, so the table must
    // outlive it and the names should be string literals. The source argument is ignored: the text
    // comes from what Fill has already put into the target.
    return [&t, a, b](const TImportSource&) {
        return t.FieldByName(S(a)).AsString() + QLatin1Char(' ') + t.FieldByName(S(b)).AsString();
    };
}

// A copied value cut to the target field's width (the copy's source was
// checked when it was stored; only the width may differ).
void SetCopied(lib::TFTable& t, const QString& field, const QString& value)
{
    db::TField& f = t.FieldByName(field);
    // A size of 0 means that the field states no width, and the value then goes in whole; cutting
    // to 0 would empty it.
    f.SetAsString(f.Size() > 0 ? value.left(f.Size()) : value);
}

// Rows of a target table by its key, read once.
QHash<QString, QStringList> ReadRows(lib::TFTable& table, const QString& key, const QStringList& columns)
{
    QHash<QString, QStringList> out;
    // A table without a stored name gives an empty result, so lookups by the caller find nothing
    // instead of failing on the SELECT.
    const QString from = StoredTableName(table);
    if (from.isEmpty())
        return out;
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    // The key is selected as column 0 and the wanted columns follow from 1 on. All three texts are
    // filled in by one arg call, which does not look for place markers inside the texts already
    // inserted.
    db::TStmt st(table.Database()->Session(), QStringLiteral("SELECT \"%1\", %2 FROM %3")
                                                   .arg(key, quoted.join(QLatin1Char(',')), from));
    while (st.Step()) {
        QStringList row;
        // Entry i of the row belongs to columns[i], hence the shift by one past the key.
        for (int i = 0; i < columns.size(); ++i)
            row << st.Text(i + 1);
        // insert replaces an existing entry, so with a repeated key the row read last remains.
        out.insert(st.Text(0), row);
    }
    return out;
}

} // namespace

// Has to run before ImportPOHLZAV, which copies the partner's name, address and bank account from
// the records stored here.
bool ImportADRESY(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                  int& notTransferred)
{
    lib::TFTable& t = dmL.taAdresy();
    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import adresáře");
    course.KeepsCounts = true;
    course.Required = Names({"Cislo", "Firma", "Oddeleni", "Jmeno", "Ulice", "PSC", "Misto", "Stat", "Tlf", "Fax",
                             "Ico10", "Dic", "PlatDPH", "Banka", "Ucet", "SpecSym", "Kod"});
    course.Fill = [&t](const TImportSource& s) {
        // The "no firm" entry is turned away before any target field is set.
        if (s.Text(S("Cislo")) == kNoFirm)
            return false;
        // The source's number goes to Firma, the key under which receivables later find the
        // partner, and the source's Firma goes to Nazev. Writing out the first std::pair gives the
        // list its element type; the bare braces after it could not be deduced.
        for (const auto& [target, source] : {std::pair{"Firma", "Cislo"}, {"Nazev", "Firma"}, {"Oddeleni", "Oddeleni"},
                                             {"Ulice", "Ulice"}, {"PSC", "PSC"}, {"Misto", "Misto"}, {"Stat", "Stat"},
                                             {"Telefon", "Tlf"}, {"Fax", "Fax"}, {"DIC", "Dic"},
                                             {"SpecSym", "SpecSym"}, {"Kod", "Kod"}})
            SetImportText(t, S(target), s.Text(S(source)));
        const TPersonName name = SplitPersonName(s.Text(S("Jmeno")));
        SetImportText(t, S("Titul"), name.Titul);
        SetImportText(t, S("KrestniJmeno"), name.KrestniJmeno);
        SetImportText(t, S("Prijmeni"), name.Prijmeni);
        SetImportText(t, S("ZaPrijmenim"), name.ZaPrijmenim);
        // The first two characters are left off: "0012345678" gives "12345678". A value of two
        // characters or fewer gives an empty text.
        SetImportText(t, S("ICO"), s.Text(S("Ico10")).mid(2));
        t.FieldByName(S("PlatDPH")).SetAsBoolean(s.Yes(S("PlatDPH")));
        const QString ucet = s.Text(S("Ucet"));
        // An account without a slash yields an empty number as well as an empty bank code.
        SetImportText(t, S("BaUcet"), AccountNumberPart(ucet));
        SetImportText(t, S("KodBanky"), AccountBankCode(ucet));
        for (const char* f : {"Dodavatel", "Odberatel", "OznamPovin"})
            t.FieldByName(S(f)).SetAsBoolean(false);
        return true;
    };
    course.Ids = TargetIds(t, "Firma", "Nazev");
    return course.Run(reader, step, records, notTransferred);
}

// Derives the direction of payment from the kind's column. The column is stored too, because
// ImportPOHLZAV reads it back to settle the direction of each receivable or payable.
bool ImportCISDRUH(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taDruhy();
    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import seznamu druhů účtování");
    course.KeepsCounts = true;
    course.Required = Names({"Druh", "NazevDruhu", "Sloupec", "DPH"});
    course.Fill = [&t](const TImportSource& s) {
        if (s.Text(S("Druh")).isEmpty())
            return false;
        SetImportText(t, S("Druh"), s.Text(S("Druh")));
        SetImportText(t, S("Nazev"), s.Text(S("NazevDruhu")));
        const QString sloupec = s.Text(S("Sloupec"));
        SetImportText(t, S("Sloupec"), sloupec);
        const bool dph = s.Yes(S("DPH"));
        // The letter P has two uses here: in SmerPlatby it marks income, in TypDPH it goes with
        // expense. Column "17" with DPH gives "P" and "U", column "12" with DPH gives "V" and "P".
        // A column in neither range, such as "05", leaves both fields unset.
        if (IsIncomeColumn(sloupec)) {
            t.FieldByName(S("SmerPlatby")).SetAsString(QStringLiteral("P"));
            if (dph)
                t.FieldByName(S("TypDPH")).SetAsString(QStringLiteral("U"));
        } else if (IsExpenseColumn(sloupec)) {
            t.FieldByName(S("SmerPlatby")).SetAsString(QStringLiteral("V"));
            if (dph)
                t.FieldByName(S("TypDPH")).SetAsString(QStringLiteral("P"));
        }
        return true;
    };
    course.Ids = TargetIds(t, "Druh", "Nazev");
    return course.Run(reader, step, records, notTransferred);
}

bool ImportCISDOKL(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taDoklRady();
    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import seznamu dokladových řad");
    course.KeepsCounts = true;
    course.Required = Names({"Doklad", "NazevDokladu", "Cislo", "Plat"});
    course.Fill = [&t](const TImportSource& s) {
        const QString doklad = s.Text(S("Doklad"));
        if (doklad.isEmpty())
            return false;
        // The series is stored with its slash, so "FA" becomes "FA/".
        SetImportText(t, S("Rada"), doklad + QLatin1Char('/'));
        SetImportText(t, S("Nazev"), s.Text(S("NazevDokladu")));
        SetImportText(t, S("PristiCislo"), s.Text(S("Cislo")));
        const QString plat = s.Text(S("Plat"));
        // The source's letters are translated, not copied: B stays B, H becomes P and C becomes
        // ID. With another letter Agenda is not set here.
        if (plat == QLatin1String("B"))
            t.FieldByName(S("Agenda")).SetAsString(QStringLiteral("B"));
        else if (plat == QLatin1String("H"))
            t.FieldByName(S("Agenda")).SetAsString(QStringLiteral("P"));
        else if (plat == QLatin1String("C"))
            t.FieldByName(S("Agenda")).SetAsString(QStringLiteral("ID"));
        t.FieldByName(S("Mena")).SetAsString(QStringLiteral("Kč"));
        // The source has no amounts among its required columns, so the three sums start at zero.
        for (const char* f : {"PS", "Prijem", "Vydej"})
            t.FieldByName(S(f)).SetAsFloat(0);
        return true;
    };
    course.Ids = TargetIds(t, "Rada", "Nazev");
    return course.Run(reader, step, records, notTransferred);
}

bool ImportCISVYKON(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                    int& notTransferred)
{
    lib::TFTable& t = dmL.taVykony();
    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import seznamu výkonů");
    course.KeepsCounts = true;
    course.Required = Names({"Vykon", "NazevVykonu"});
    course.Fill = [&t](const TImportSource& s) {
        // A record without a code is turned away, since the code is what identifies a performance.
        if (s.Text(S("Vykon")).isEmpty())
            return false;
        SetImportText(t, S("Vykon"), s.Text(S("Vykon")));
        SetImportText(t, S("Nazev"), s.Text(S("NazevVykonu")));
        return true;
    };
    course.Ids = TargetIds(t, "Vykon", "Nazev");
    return course.Run(reader, step, records, notTransferred);
}

// Joins each source record with the kinds and addresses already in the target, so both have to be
// imported first. The lambda below refers to the lookups by reference; they are locals of this
// function and live until Run has returned.
bool ImportPOHLZAV(TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                   int& notTransferred)
{
    lib::TFTable& t = dmL.taPZ();
    // Read once: the kinds' columns, the partners' values and the firm's way
    // of accounting (the target's own lookups would locate per record).
    const QHash<QString, QStringList> columns = ReadRows(dmL.taDruhy(), S("Druh"), {S("Sloupec")});
    // This list is both the set of columns read and the index into each row, so a name used with
    // at() below has to stand in it.
    static const QStringList kAddress = Names({"BaUcet", "KodBanky", "SpecSym", "Nazev", "Titul", "KrestniJmeno",
                                               "Prijmeni", "ZaPrijmenim", "Ulice", "Misto", "PSC", "Stat", "ICO", "DIC"});
    const QHash<QString, QStringList> addresses = ReadRows(dmL.taAdresy(), S("Firma"), kAddress);
    QString zpusob;
    {
        // Takes the value from the first row of the firm table. With no stored table or no row
        // zpusob stays empty, and that empty text is then written to each record.
        lib::TFTable& firma = dmL.taFirma();
        if (const QString from = StoredTableName(firma); !from.isEmpty()) {
            db::TStmt st(firma.Database()->Session(),
                         QStringLiteral("SELECT \"ImplZpusobUctovani\" FROM %1 LIMIT 1").arg(from));
            if (st.Step())
                zpusob = st.Text(0);
        }
    }

    TTableImport course;
    course.Target = &t;
    course.Headline = QStringLiteral("Import pohledávek a závazků");
    course.KeepsCounts = true;
    course.Required = Names({"DatumVyst", "DatumSpl", "Datum", "Doklad", "Text", "Druh", "Firma", "Vykon", "Celkem",
                             "DatumDPH", "BezDaneZ", "DphZ", "BezDaneS", "DphS", "BezDane0"});
    course.Fill = [&](const TImportSource& s) {
        SetImportDate(t, S("Datum"), s.Date(S("DatumVyst")));
        SetImportDate(t, S("DatumSpl"), s.Date(S("DatumSpl")));

        // The markers are cut out first, so that only the document number remains.
        // "FA123,v/456,k/0308" gives varSym "456" and leaves "FA123,k/0308"; the second cut gives
        // konSym "0308" and leaves "FA123".
        QString doklad = s.Text(S("Doklad"));
        QString varSym = CutMarkedValue(QStringLiteral("v/"), doklad);
        const QString konSym = CutMarkedValue(QStringLiteral("k/"), doklad);
        // Drops whatever else follows the number after a comma: "FA123,x" is stored as "FA123".
        if (const qsizetype comma = doklad.indexOf(u','); comma >= 0)
            doklad.truncate(comma);
        SetImportText(t, S("KonSym"), konSym);
        SetImportText(t, S("DokladS"), doklad);
        SetImportText(t, S("ParovaciZnak"), doklad);
        QString rada, cislo;
        // Needs the bare number, so it comes after the cuts above; cislo also serves as the
        // fallback for the variable symbol.
        dmL.SplitDoklad(doklad, rada, cislo);
        SetImportText(t, S("DoklSRada"), rada);
        SetImportText(t, S("DoklSCislo"), cislo);
        // A document without a "v/" value takes the number part of the document as its variable
        // symbol.
        if (varSym.isEmpty())
            varSym = cislo;
        SetImportText(t, S("VarSym"), varSym);

        SetImportText(t, S("Text"), s.Text(S("Text")));
        const QString druh = s.Text(S("Druh"));
        SetImportText(t, S("Druh"), druh);
        const QString firma = s.Text(S("Firma"));
        // Both the "no firm" number and an empty text mean a record without a partner; Firma and
        // the copied partner fields are then not set.
        if (firma != kNoFirm && !firma.isEmpty()) {
            SetImportText(t, S("Firma"), firma);
            // For a partner missing from the address book the default is a row of 14 empty texts.
            // The record keeps the partner's number, and the copied fields become empty.
            const QStringList a = addresses.value(firma, QStringList(kAddress.size(), QString()));
            // Finds a value by its column name: the position in kAddress is also the position in
            // the row, because ReadRows keeps the order of the columns.
            const auto at = [&](const char* name) { return a.value(kAddress.indexOf(S(name))); };
            SetCopied(t, S("BaUcet"), at("BaUcet"));
            SetCopied(t, S("KodBanky"), at("KodBanky"));
            SetCopied(t, S("SpecSym"), at("SpecSym"));
            SetCopied(t, S("FirmaNazev"), at("Nazev"));
            // The four parts of the name are joined by blanks and cut to 40 characters, and
            // SetCopied then cuts further if the field is narrower.
            SetCopied(t, S("FirmaJmeno"),
                      QStringList{at("Titul"), at("KrestniJmeno"), at("Prijmeni"), at("ZaPrijmenim")}
                          .join(QLatin1Char(' '))
                          .left(40));
            for (const auto& [target, source] : {std::pair{"FirmaUlice", "Ulice"}, {"FirmaMisto", "Misto"},
                                                 {"FirmaPSC", "PSC"}, {"FirmaStat", "Stat"}, {"FirmaICO", "ICO"},
                                                 {"FirmaDIC", "DIC"}})
                SetCopied(t, S(target), at(source));
        }
        SetImportText(t, S("Vykon"), s.Text(S("Vykon")));
        const double celkem = s.Float(S("Celkem"));
        t.FieldByName(S("Celkem")).SetAsFloat(celkem);
        // The same amount goes into both fields, which agrees with the rate of 1 for a quantity of
        // 1 set below.
        t.FieldByName(S("CelkemVlastni")).SetAsFloat(celkem);

        // A value of 0 stands for no tax date. The same test decides below whether the tax type
        // and the tax amounts are filled, so these fields are set together or not at all.
        const double datumDph = s.Date(S("DatumDPH"));
        if (datumDph != 0)
            SetImportDate(t, S("DatumDPH"), datumDph);
        // An unknown kind gives an empty row and then an empty column. That is neither income nor
        // expense, so SmerPlatby and TypDPH stay unset.
        const QString sloupec = columns.value(druh).value(0);
        if (IsIncomeColumn(sloupec)) {
            t.FieldByName(S("SmerPlatby")).SetAsString(QStringLiteral("P"));
            // Here the tax type depends on the record's tax date, whereas in ImportCISDRUH it
            // depends on the kind's DPH flag.
            if (datumDph != 0)
                t.FieldByName(S("TypDPH")).SetAsString(QStringLiteral("U"));
        } else if (IsExpenseColumn(sloupec)) {
            t.FieldByName(S("SmerPlatby")).SetAsString(QStringLiteral("V"));
            if (datumDph != 0)
                t.FieldByName(S("TypDPH")).SetAsString(QStringLiteral("P"));
        }
        if (datumDph != 0) {
            // The bases and taxes of both rates and the untaxed amount are copied as they stand in
            // the source; nothing is recomputed from Celkem.
            for (const auto& [target, source] : {std::pair{"ZaklDPHz", "BezDaneZ"}, {"DPHz", "DphZ"},
                                                 {"ZaklDPHs", "BezDaneS"}, {"DPHs", "DphS"}, {"BezDane", "BezDane0"}})
                t.FieldByName(S(target)).SetAsFloat(s.Float(S(source)));
        }
        t.FieldByName(S("ZpusobUctovani")).SetAsString(zpusob);
        t.FieldByName(S("Mena")).SetAsString(QStringLiteral("Kč"));
        // Every imported record is in Kč, so the rate is fixed at 1 for a quantity of 1.
        t.FieldByName(S("Kurz")).SetAsFloat(1);
        t.FieldByName(S("KurzMn")).SetAsInteger(1);
        t.FieldByName(S("PocetPolozek")).SetAsInteger(0);
        t.FieldByName(S("Agenda")).SetAsString(QStringLiteral("PZ"));
        for (const char* f : {"Stornovano", "DovozVyvoz", "CenySDPH"})
            t.FieldByName(S(f)).SetAsBoolean(false);
        // Advances and payments start at zero, since the columns read here hold none.
        for (const char* f : {"Zalohy", "Uhrazeno", "ZalohyVlastni", "UhrazVlastni"})
            t.FieldByName(S(f)).SetAsFloat(0);
        return true;
    };
    // Takes the identifying text from the source, unlike the other tables: the source's Doklad
    // still has its marked values, which the target's number has lost.
    course.Ids = [](const TImportSource& s) { return s.Text(S("Doklad")) + QLatin1Char(' ') + s.Text(S("Text")); };
    return course.Run(reader, step, records, notTransferred);
}

// Asks the tables callback once before the catalog is opened; an answer of false ends the import
// with nothing done. The folder parameters are all of type QString, so the compiler does not
// notice two of them exchanged.
void ImportRofaAgenda(TdmL& dmL, const QString& catalogFolder, int version, const QString& installationFolder,
                      const QString& adr01Folder, const QString& firmSubfolder, quint8 flag,
                      const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    if (tables && !tables(0, 5, QString()))
        return;
    data::TRofaCatalog catalog(catalogFolder, version);
    catalog.Open();
    using TRoutine = bool (*)(TdmL&, data::TBrixData&, int, const data::TProgressCallback&, int&);
    // The order matters: POHLZAV reads back what ADRESY and CISDRUH have stored. The 5 in both
    // progress calls is the number of entries and has to follow a change of this list.
    const std::pair<const char*, TRoutine> kTables[] = {{"ADRESY", ImportADRESY},
                                                         {"CISDRUH", ImportCISDRUH},
                                                         {"CISDOKL", ImportCISDOKL},
                                                         {"CISVYKON", ImportCISVYKON},
                                                         {"POHLZAV", ImportPOHLZAV}};
    int no = 0;
    for (const auto& [table, routine] : kTables) {
        ++no;
        // The lambda copies the routine pointer into r and leaves out the quint8 argument, which
        // the import routines do not take.
        data::ImportRofaTable(catalog, version, installationFolder, adr01Folder, firmSubfolder,
                              QString::fromLatin1(table),
                              [&dmL, r = routine](data::TBrixData& reader, quint8, int step,
                                                  const data::TProgressCallback& rec,
                                                  int& failed) { return r(dmL, reader, step, rec, failed); },
                              flag, tables, records, no, 5);
    }
}

void TdmL::ImportRofa(const QString& catalog, int version, const QString& installationFolder,
                      const QString& adr01Folder, const QString& firmSubfolder, quint8 flag,
                      const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    ImportRofaAgenda(*this, catalog, version, installationFolder, adr01Folder, firmSubfolder, flag, tables, records);
}

} // namespace orbela::ledger
