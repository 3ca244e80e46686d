// The cash journal of a firm of the other program, taken over into the
// single-entry journal with, for every row, the document it would have come
// from: a cash document, a bank statement with its item, or an internal
// document.
#include "ledger/import/TableImport.h"

#include "data/global/Modules.h"
#include "data/import/BrixErrors.h"
#include "data/import/BrixPaths.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "data/system/TdmLsys.h"
#include "ledger/import/ImportTexts.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"

#include <QHash>

#include <optional>

namespace orbela::ledger {

namespace {

QString S(const char* name) { return QString::fromUtf8(name); }

// A partner missing from the address book: its values are empty.
const QStringList kNoAddress;

// The values of one journal row, computed before anything is written.
struct TDenikRow {
    // A DatumDPH of 0 means the row has no such date: TypDPH stays empty, the amounts from
    // ZaklDPHz to BezDane are not read from the source, and the writers leave the matching fields
    // unset.
    double Datum = 0, DatumDPH = 0;
    // Doklad is the document built from a known series and a number; DokladS is what is left of
    // the source's document text once the marked parts are cut out.
    QString Doklad, DoklRada, DoklCislo, DokladS, DoklSRada, DoklSCislo, VarSym, Agenda;
    QString Text, Druh, Firma, Vykon, Sloupec, SmerPlatby, TypDPH;
    double Celkem = 0;
    double ZaklDPHz = 0, DPHz = 0, ZaklDPHs = 0, DPHs = 0, BezDane = 0;
    // Written to the bank item and its journal row alike, so the two share one key. It stays 0 for
    // rows of the other agendas.
    qint64 Klic = 0;
};

// A number padded with leading zeros to four characters.
QString PadNumber4(const QString& n) { return n.size() < 4 ? n.rightJustified(4, u'0') : n; }

// The bank items are detached from their statements for the import and
// attached again however it ends.
class TDetachedItems {
public:
    // The old link is saved in the initialiser list, before the body clears it.
    TDetachedItems(lib::TFTable& items) : items_(items), master_(items.MasterSource()), fields_(items.MasterFields())
    {
        items_.SetMasterSource(nullptr);
        items_.SetMasterFields(QString());
    }
    ~TDetachedItems()
    {
        // A destructor is noexcept by default, so an exception leaving it would end the program;
        // setting the link back therefore goes through RunRestoreStep. The fields come back before
        // the source, the reverse of the constructor.
        db::RunRestoreStep([&] {
            items_.SetMasterFields(fields_);
            items_.SetMasterSource(master_);
        });
    }
    TDetachedItems(const TDetachedItems&) = delete;
    TDetachedItems& operator=(const TDetachedItems&) = delete;

private:
    // Neither the table nor the master source is owned here, and both must outlive this object.
    lib::TFTable& items_;
    db::TDataSource* master_;
    QString fields_;
};

// Targets taken for batch work, released in reverse however the routine ends.
class TBatches {
public:
    bool Take(lib::TFTable& t)
    {
        // A refusal leaves the tables taken so far in held_, and they are released when this
        // object is destroyed.
        if (!t.OpenForBatch(true))
            return false;
        held_.push_back(std::make_unique<TImportBatch>(t));
        return true;
    }
    ~TBatches()
    {
        // The language does not fix the order in which a vector destroys its elements, so popping
        // from the back is what releases the last table first.
        while (!held_.empty())
            held_.pop_back();
    }

private:
    std::vector<std::unique_ptr<TImportBatch>> held_;
};

void SetText(lib::TFTable& t, const char* field, const QString& value) { SetImportText(t, S(field), value); }
void SetFloat(lib::TFTable& t, const char* field, double value) { t.FieldByName(S(field)).SetAsFloat(value); }

// The cash document or the internal document of a row.
void WriteDocument(lib::TFTable& t, const TDenikRow& r, bool cash, const QStringList* address)
{
    t.Append();
    for (const auto& [field, value] :
         {std::pair{"Doklad", &r.Doklad}, {"DoklRada", &r.DoklRada}, {"DoklCislo", &r.DoklCislo},
          {"DokladS", &r.DokladS}, {"DoklSRada", &r.DoklSRada}, {"DoklSCislo", &r.DoklSCislo},
          {"VarSym", &r.VarSym}, {"Text", &r.Text}, {"Druh", &r.Druh}, {"Firma", &r.Firma},
          {"SmerPlatby", &r.SmerPlatby}, {"Vykon", &r.Vykon}, {"Sloupec", &r.Sloupec}})
        SetText(t, field, *value);
    SetImportDate(t, S("Datum"), r.Datum);
    SetFloat(t, "Castka", r.Celkem);
    if (cash)
        SetFloat(t, "CastkaVlastni", r.Celkem);
    SetFloat(t, "Kurz", 1);
    t.FieldByName(S("KurzMn")).SetAsInteger(1);
    // Without the date the whole group is left as Append set it up, instead of being filled with
    // zeros.
    if (r.DatumDPH != 0) {
        SetImportDate(t, S("DatumDPH"), r.DatumDPH);
        SetText(t, "TypDPH", r.TypDPH);
        SetFloat(t, "ZaklDPHz", r.ZaklDPHz);
        SetFloat(t, "DPHz", r.DPHz);
        SetFloat(t, "ZaklDPHs", r.ZaklDPHs);
        SetFloat(t, "DPHs", r.DPHs);
        SetFloat(t, "BezDane", r.BezDane);
    }
    SetText(t, "ZpusobUctovani", QStringLiteral("A"));
    SetText(t, "Uctovano", QStringLiteral("A"));
    if (cash) {
        t.FieldByName(S("SlozenyDokl")).SetAsBoolean(false);
        // A null address means the row names no partner, and the address fields are not touched.
        // An empty list means a partner that was not found, and the fields are written from empty
        // values.
        if (address) {
            // Nazev, Titul, KrestniJmeno, Prijmeni, ZaPrijmenim, Ulice, Misto, PSC, Stat, ICO, DIC
            const auto cut = [&t](const char* field, const QString& v) {
                // A value longer than the field is cut to fit: with a size of 30, a text of 35
                // characters loses its last 5. A size of 0 or less is taken as no limit.
                db::TField& f = t.FieldByName(S(field));
                f.SetAsString(f.Size() > 0 ? v.left(f.Size()) : v);
            };
            // ReadRows leaves the key column out of its lists, so index 0 is Nazev and index 10 is
            // DIC. The order must match the columns asked for in ImportDENIK. Past the end value()
            // gives an empty string, which lets kNoAddress stand in for a full row.
            const QStringList& a = *address;
            cut("FirmaNazev", a.value(0));
            cut("FirmaJmeno", QStringList{a.value(1), a.value(2), a.value(3), a.value(4)}.join(u' ').left(40));
            cut("FirmaUlice", a.value(5));
            cut("FirmaMisto", a.value(6));
            cut("FirmaPSC", a.value(7));
            cut("FirmaStat", a.value(8));
            cut("FirmaICO", a.value(9));
            cut("FirmaDIC", a.value(10));
        }
    }
    t.Post();
}

void WriteBank(lib::TFTable& statements, lib::TFTable& items, const TDenikRow& r)
{
    // Several journal rows can belong to one statement. There is no search for it beforehand: each
    // row tries to add the statement, and when that is refused only the item is added. The
    // statement thus keeps the Datum of the row that created it.
    statements.Append();
    try {
        SetText(statements, "Doklad", r.Doklad);
        SetText(statements, "DoklRada", r.DoklRada);
        SetText(statements, "DoklCislo", r.DoklCislo);
        SetImportDate(statements, S("Datum"), r.Datum);
        statements.FieldByName(S("ZaznamPS")).SetAsBoolean(false);
        SetFloat(statements, "Kurz", 1);
        statements.FieldByName(S("KurzMn")).SetAsInteger(1);
        statements.Post();
    } catch (const std::exception&) {
        // The statement is there from an earlier row of the journal.
        if (statements.State() == db::TDataSetState::dsInsert)
            statements.Cancel();
    }
    // The item carries the DoklRada and DoklCislo of its statement. They are set by hand because
    // the master link is detached during the import.
    items.Append();
    for (const auto& [field, value] :
         {std::pair{"DoklRada", &r.DoklRada}, {"DoklCislo", &r.DoklCislo}, {"DokladS", &r.DokladS},
          {"DoklSRada", &r.DoklSRada}, {"DoklSCislo", &r.DoklSCislo}, {"VarSym", &r.VarSym}, {"Text", &r.Text},
          {"Druh", &r.Druh}, {"Firma", &r.Firma}, {"SmerPlatby", &r.SmerPlatby}, {"Vykon", &r.Vykon},
          {"Sloupec", &r.Sloupec}})
        SetText(items, field, *value);
    items.FieldByName(S("Klic")).SetAsInteger(r.Klic);
    SetFloat(items, "Castka", r.Celkem);
    SetText(items, "ZpusobUctovani", QStringLiteral("A"));
    SetText(items, "Uctovano", QStringLiteral("A"));
    items.Post();
}

void WriteJournalRow(lib::TFTable& t, const TDenikRow& r)
{
    t.Append();
    for (const auto& [field, value] :
         {std::pair{"Doklad", &r.Doklad}, {"DoklRada", &r.DoklRada}, {"DoklCislo", &r.DoklCislo},
          {"DokladS", &r.DokladS}, {"DoklSRada", &r.DoklSRada}, {"DoklSCislo", &r.DoklSCislo},
          {"VarSym", &r.VarSym}, {"Agenda", &r.Agenda}, {"Text", &r.Text}, {"Druh", &r.Druh},
          {"Firma", &r.Firma}, {"Vykon", &r.Vykon}, {"Sloupec", &r.Sloupec}, {"SmerPlatby", &r.SmerPlatby}})
        SetText(t, field, *value);
    SetImportDate(t, S("Datum"), r.Datum);
    t.FieldByName(S("Klic")).SetAsInteger(r.Klic);
    SetFloat(t, "Celkem", r.Celkem);
    if (r.DatumDPH != 0) {
        SetImportDate(t, S("DatumDPH"), r.DatumDPH);
        // TypDPH is empty when Sloupec is neither an income nor an expense column; the field is
        // then left unset, not written as an empty text.
        if (!r.TypDPH.isEmpty())
            SetText(t, "TypDPH", r.TypDPH);
        SetFloat(t, "ZaklDPHz", r.ZaklDPHz);
        SetFloat(t, "DPHz", r.DPHz);
        SetFloat(t, "ZaklDPHs", r.ZaklDPHs);
        SetFloat(t, "DPHs", r.DPHs);
        SetFloat(t, "BezDane", r.BezDane);
    }
    t.Post();
}

// The marker letters of the variable and constant symbols.
std::pair<QString, QString> Prefixes()
{
    // The name is looked up without regard to case. Without the file the letters are v and k, the
    // same defaults the reads below use for a missing entry.
    const QString file = data::FindIgnoringCase(data::UtilsDir(), QStringLiteral("PREFIXES.INI"));
    if (file.isEmpty())
        return {QStringLiteral("v"), QStringLiteral("k")};
    ini::TIniFile ini(file);
    return {ini.ReadString(QStringLiteral("PREFIXES"), QStringLiteral("PrefVS"), QStringLiteral("v")),
            ini.ReadString(QStringLiteral("PREFIXES"), QStringLiteral("PrefKS"), QStringLiteral("k"))};
}

// Rows of a table by its first column, read once.
QHash<QString, QStringList> ReadRows(lib::TFTable& table, const QStringList& columns)
{
    // The first column becomes the key and the others the list, in the order asked for; Druh and
    // Sloupec give lists of one element. Of two rows with the same key the later one replaces the
    // earlier.
    QHash<QString, QStringList> out;
    const QString from = StoredTableName(table);
    // With no stored table the map is empty, so later lookups find nothing and need no check of
    // their own.
    if (from.isEmpty())
        return out;
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    db::TStmt st(table.Database()->Session(),
                 QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1Char(',')), from));
    while (st.Step()) {
        QStringList row;
        for (int i = 1; i < columns.size(); ++i)
            row << st.Text(i);
        out.insert(st.Text(0), row);
    }
    return out;
}

} // namespace

// Returns false when a target cannot be taken or the records callback asks to stop, and throws
// when a source field is missing or an input/output error occurs. Other errors cost just the row
// they arise in, which is logged and added to notTransferred. With a records callback given, step
// must not be 0.
bool ImportDENIK(TdmC& dmC, TdmL& dmL, data::TBrixData& reader, int step, const data::TProgressCallback& records,
                 int& notTransferred)
{
    // The series in their order, the kinds' columns and the partners, once.
    std::vector<std::pair<QString, QString>> series; // agenda, code
    if (const QString from = StoredTableName(dmL.taDoklRady()); !from.isEmpty()) {
        db::TStmt st(dmL.Session(), QStringLiteral("SELECT \"Agenda\", \"Rada\" FROM %1 ORDER BY \"Rada\"").arg(from));
        while (st.Step())
            series.emplace_back(st.Text(0), st.Text(1));
    }
    const QHash<QString, QStringList> columns = ReadRows(dmL.taDruhy(), {S("Druh"), S("Sloupec")});
    const QHash<QString, QStringList> addresses =
        ReadRows(dmL.taAdresy(), {S("Firma"), S("Nazev"), S("Titul"), S("KrestniJmeno"), S("Prijmeni"),
                                  S("ZaPrijmenim"), S("Ulice"), S("Misto"), S("PSC"), S("Stat"), S("ICO"), S("DIC")});

    lib::TFTable& denik = dmC.taDenik();
    lib::TFTable& pokladna = dmL.taPokladna();
    lib::TFTable& intDokl = dmL.taIntDokl();
    lib::TFTable& banka = dmL.taBanka();
    lib::TFTable& bankaP = dmL.taBankaP();
    TBatches batches;
    // All five targets are taken before the first is emptied, so a table that cannot be opened
    // ends the import with the old rows still in place.
    for (lib::TFTable* t : {&denik, &pokladna, &intDokl, &banka, &bankaP})
        if (!batches.Take(*t))
            return false;
    data::AddImportLog(QStringLiteral("Import peněžního deníku"));
    // Declared after batches and so destroyed before it: the items get their link back while the
    // tables are still held for batch work.
    TDetachedItems detached(bankaP);
    // The internal documents are not in this list: those already there stay, and the imported ones
    // are added to them.
    for (lib::TFTable* t : {&denik, &pokladna, &banka, &bankaP}) {
        t->SetFiltered(false);
        t->EmptyTable();
    }
    // Each field the row loop reads through s is bound here, so a new read in the loop needs its
    // name in this list too.
    TImportSource s;
    for (const char* name : {"Datum", "Doklad", "Text", "Druh", "Firma", "Vykon", "Plat", "Celkem", "DatumDPH",
                             "BezDaneZ", "DphZ", "BezDaneS", "DphS", "BezDane0"})
        if (!s.Bind(reader, S(name)))
            throw data::EBrixDataError(QStringLiteral("Nebyly nalezeny definice údajů pro %1").arg(reader.FileName()));
    const auto [prefVS, prefKS] = Prefixes();
    data::TdmLsys* sys = data::dmLsys;
    // The import run closes every dataset; the bank items' key counter is
    // open while the journal is read.
    std::optional<data::TOpenFor> counter;
    // The optional keeps the counter open until the function ends. Without dmLsys nothing is
    // opened, and bank rows get the key 0.
    if (sys)
        counter.emplace(*sys, sys->TableByName(QStringLiteral("taKlice")));

    db::TSession& session = dmL.Session();
    // The callback takes an int, so a larger record count is capped at the highest int.
    const int total = static_cast<int>(std::min<qint64>(reader.RecordCount(), std::numeric_limits<int>::max()));
    int n = 0, posted = 0, lost = 0;
    for (reader.First(); !reader.Eof(); reader.Next()) {
        ++n;
        TDenikRow r;
        r.Datum = s.Date(S("Datum"));
        // The document text is taken apart in steps: the marked symbols are cut out, then the
        // series with its number, and what remains up to a comma becomes DokladS. With the default
        // letters the markers are v/ and k/.
        QString t = s.Text(S("Doklad"));
        r.VarSym = CutMarkedValue(prefVS + QLatin1Char('/'), t);
        // Called for its effect on t alone; the value itself has no field in the row and is
        // dropped.
        CutMarkedValue(prefKS + QLatin1Char('/'), t);
        const QString plat = s.Text(S("Plat")).left(1);
        // Another letter, or none, leaves the agenda empty until the series have been searched.
        QString agenda = plat == QLatin1String("B")   ? QStringLiteral("B")
                         : plat == QLatin1String("C") ? QStringLiteral("ID")
                         : plat == QLatin1String("H") ? QStringLiteral("P")
                                                      : QString();
        // The series are sorted by code and the first match ends the search, so when two codes of
        // the agenda both occur in the text, the one that sorts first is used.
        for (const auto& [a, rada] : series) {
            if (a == agenda && !rada.isEmpty() && t.contains(rada)) {
                const QString number = CutMarkedValue(rada, t);
                // A series ID with the number 7 gives ID0007, while 12345 is already long enough
                // and gives ID12345.
                r.Doklad = rada + PadNumber4(number);
                break;
            }
        }
        // Filled in only after the search, so that a row with an unknown Plat becomes an internal
        // document without being given a number from an ID series.
        if (agenda.isEmpty())
            agenda = QStringLiteral("ID");
        r.Agenda = agenda;
        dmL.SplitDoklad(r.Doklad, r.DoklRada, r.DoklCislo);
        // Only the part before the first comma is kept: "F12, paid" becomes "F12".
        if (const qsizetype comma = t.indexOf(u','); comma >= 0)
            t.truncate(comma);
        r.DokladS = t;
        dmL.SplitDoklad(t, r.DoklSRada, r.DoklSCislo);
        r.Text = s.Text(S("Text"));
        r.Druh = s.Text(S("Druh"));
        const QString firma = s.Text(S("Firma"));
        // The code 00000 counts as no partner: Firma stays empty and a cash document gets no
        // address.
        if (firma != QLatin1String("00000"))
            r.Firma = firma;
        r.Vykon = s.Text(S("Vykon"));
        r.Celkem = s.Float(S("Celkem"));
        r.DatumDPH = s.Date(S("DatumDPH"));
        // An unknown Druh gives an empty list and from it an empty column name.
        r.Sloupec = columns.value(r.Druh).value(0);
        // The letter P occurs in both branches with different meanings: as SmerPlatby it marks
        // income, as TypDPH it goes with an expense. When neither test holds, both fields stay
        // empty.
        if (IsIncomeColumn(r.Sloupec)) {
            r.SmerPlatby = QStringLiteral("P");
            if (r.DatumDPH != 0)
                r.TypDPH = QStringLiteral("U");
        } else if (IsExpenseColumn(r.Sloupec)) {
            r.SmerPlatby = QStringLiteral("V");
            if (r.DatumDPH != 0)
                r.TypDPH = QStringLiteral("P");
        }
        if (r.DatumDPH != 0) {
            r.ZaklDPHz = s.Float(S("BezDaneZ"));
            r.DPHz = s.Float(S("DphZ"));
            r.ZaklDPHs = s.Float(S("BezDaneS"));
            r.DPHs = s.Float(S("DphS"));
            r.BezDane = s.Float(S("BezDane0"));
        }

        // The row's writes commit together or not at all: a journal row
        // refused on its key leaves no document behind.
        const int savepoint = session.ArmLazySavepoint();
        try {
            if (r.Agenda == QLatin1String("B")) {
                // Items of one statement: each its own key, as a saved item gets.
                r.Klic = sys ? sys->NextKey(QStringLiteral("LBankap.DB")) : 0;
                WriteBank(banka, bankaP, r);
            } else if (r.Agenda == QLatin1String("P")) {
                // Three cases are told apart: no partner gives null, a partner missing from the
                // map gives the empty list, and a known one gives its values. The pointer leads
                // into the map, which is const and outlives the call.
                const auto a = addresses.constFind(r.Firma);
                WriteDocument(pokladna, r, true,
                              r.Firma.isEmpty() ? nullptr : (a == addresses.constEnd() ? &kNoAddress : &a.value()));
            } else if (r.Agenda == QLatin1String("ID")) {
                WriteDocument(intDokl, r, false, nullptr);
            }
            // The journal row comes last, within the same savepoint, so a refusal here also takes
            // back the document written just before.
            WriteJournalRow(denik, r);
            session.ReleaseSavepoint(savepoint);
            ++posted;
        } catch (const data::EInOutError&) {
            // An input/output error is not the matter of a single row: the row is undone and the
            // whole import ends. This handler stands before the general one so that such an error
            // is not counted as a lost row.
            session.RollbackSavepoint(savepoint, true);
            throw;
        } catch (const std::exception& e) {
            session.RollbackSavepoint(savepoint, true);
            // The rollback takes back what was posted, but a record appended and not yet posted is
            // still pending in its table. Which table failed is not known here, so all five are
            // checked.
            for (lib::TFTable* table : {&denik, &pokladna, &intDokl, &banka, &bankaP})
                if (table->State() == db::TDataSetState::dsInsert)
                    table->Cancel();
            // lost feeds the closing log line of this import; notTransferred belongs to the caller
            // and is only added to.
            ++lost;
            ++notTransferred;
            const auto* brix = dynamic_cast<const data::EBrixError*>(&e);
            // The document text is read from the source again because t has been cut down by now,
            // and the log should show it whole.
            data::AddImportLog(s.Text(S("Doklad")) + QLatin1Char(' ') + r.Text + QStringLiteral("\n  chyba: ")
                               + (brix ? brix->Message() : data::ErrorMessageOf(e)));
        }
        // Lost rows count in n as well. With a step of 100 the callback is asked at rows 100, 200
        // and so on. A stop skips the closing log lines, and nothing here takes back the rows
        // already written.
        if (records && n % step == 0 && !records(n, total, reader.FileName()))
            return false;
    }
    data::AddImportLog(QStringLiteral("přeneseno záznamů: %1").arg(posted));
    if (lost > 0)
        data::AddImportLog(QStringLiteral("nepřeneseno: %1").arg(lost));
    data::AddImportLog(QString());
    return true;
}

// Opens the catalog and lets ImportRofaTable run ImportDENIK over the DENIK table.
void TdmC::ImportRofa(const QString& catalog, int version, const QString& installationFolder,
                      const QString& adr01Folder, const QString& firmSubfolder, quint8 flag,
                      const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    // Asked before anything is opened, so a refusal at this point leaves the data untouched.
    if (tables && !tables(0, 1, QString()))
        return;
    // The lambda below dereferences dmL, so without that module there is nothing to import into
    // and the call ends quietly.
    if (!dmL)
        return;
    data::TRofaCatalog source(catalog, version);
    source.Open();
    data::ImportRofaTable(source, version, installationFolder, adr01Folder, firmSubfolder, QStringLiteral("DENIK"),
                          [this](data::TBrixData& reader, quint8, int step, const data::TProgressCallback& rec,
                                 int& failed) { return ImportDENIK(*this, *dmL, reader, step, rec, failed); },
                          flag, tables, records, 1, 1);
}

} // namespace orbela::ledger
