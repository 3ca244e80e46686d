/*
 * Turns a parsed bank statement into one stored statement with its items. ImportVypisy chooses the
 * files, ImportVypis and ImportVypisBytes have the content parsed, and both hand the result to
 * Import. Import checks the tables' state, the period and the account before it changes anything,
 * then keeps a fixed order: look for an existing statement, append the header, insert the items by
 * SQL at the header's rate, put the header's handlers back, save through the rules.
 * TPreparedTables outlives the transaction, so handlers, confirmations and controls return after
 * the commit or rollback.
 */
#include "agendas/BankImport.h"

#include "agendas/AboStatement.h"
#include "agendas/RolledBack.h"
#include "data/global/Modules.h"
#include "data/modules/ModuleSeams.h"
#include "data/system/TdmLsys.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/TableDefs.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/BankaRules.h"
#include "ledger/rules/DenikPosting.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/NumberUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace orbela::agendas {

namespace {

using ledger::TRecordValues;

// The key fields a statement is read by; values passed with them must come in the same order,
// series before number.
const QStringList kDoklad{QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")};
constexpr int kPoznamkaLen = 30;
// The limit on series and number together, tested in Import before the header is appended.
constexpr int kDokladLen = 12;

// Leaves Ok and Skipped false and Doklad empty. It serves the refusals made before the transaction
// starts, where there is nothing to roll back.
TBankImportResult Failure(const QString& text)
{
    TBankImportResult r;
    r.Error = text;
    return r;
}

QString ExistsText(const QString& doklad)
{
    return QStringLiteral("Doklad %1 již existuje, zkontrolujte nebo jej nejprve smažte").arg(doklad);
}

// Only an engine error carries codes, hence the cast: a plain EDatabaseError, such as the ones
// thrown here with a text, gives false and is passed on by the callers.
bool IsKeyViolation(const db::EDatabaseError& e)
{
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&e);
    return engine && engine->HasCode(db::kErrKeyViol);
}

// The statement's note: the file name, cut from its end so that the account
// always fits.
QString Poznamka(const QString& fileName, const QString& account)
{
    // With account "19123" the tail takes 9 characters and leaves 21 for the file name; a full
    // sixteen-digit account leaves 10. The lower bound of 0 matters because left() with a negative
    // length returns the whole string.
    const QString tail = QStringLiteral(" úč:") + account;
    const qsizetype room = std::max<qsizetype>(0, kPoznamkaLen - tail.size());
    return (fileName.left(room) + tail).left(kPoznamkaLen);
}

// A statement of the series already stored: the same number, or the same date
// and the same three-digit statement number under another prefix. Read on the
// session's connection, inside the import's transaction.
std::optional<QString> Existing(ledger::TdmL& m, const QString& rada, const QString& cislo, const QDate& datum,
                                const QString& number)
{
    // The exact key comes first; the walk over the same day's statements is needed only when it
    // finds nothing.
    if (const auto same = ledger::ReadByKey(m.taBanka(), kDoklad, {rada, cislo}))
        return same->AsString(QStringLiteral("Doklad"));
    std::optional<QString> found;
    // Catches a statement stored before the series' prefix changed: number "012" matches a stored
    // "23012" of the same date although the new one would be "24012". The first match is kept,
    // later rows are ignored.
    ledger::ForEachRow(m.taBanka(), {QStringLiteral("DoklRada"), QStringLiteral("Datum")}, {rada, datum},
                       [&](const TRecordValues& row) {
                           if (!found && row.AsString(QStringLiteral("DoklCislo")).right(3) == number)
                               found = row.AsString(QStringLiteral("Doklad"));
                       });
    return found;
}

// Everything the import changes on the two tables, put back on every way out.
class TPreparedTables {
public:
    // The members are built before the body runs, so positions_ exists before controls,
    // confirmations or handlers are changed.
    TPreparedTables(lib::TFTable& header, lib::TFTable& items)
        : header_(header), items_(items), headerEvents_(header), itemEvents_(items), positions_(header, items)
    {
        header_.DisableControls();
        items_.DisableControls();
        headerConfirm_ = ledger::DisableConfirm(header_);
        itemConfirm_ = ledger::DisableConfirm(items_);
        // With the dataset handlers off, Append and Post in AppendHeader store the row without
        // running the statement's save rules, which could not yet find any items.
        headerEvents_.DetachTable(lib::seAllDataSetHandlers);
        itemEvents_.DetachTable(lib::seAllDataSetHandlers);
    }
    ~TPreparedTables()
    {
        // After a successful import the header's handlers are already back, after a failure they
        // may not be; AttachHeader copes with both. Controls are enabled last, when handlers and
        // confirmations are in place again.
        AttachHeader();
        if (itemEvents_.TableDetached())
            itemEvents_.AttachTable();
        ledger::RestoreConfirm(header_, headerConfirm_);
        ledger::RestoreConfirm(items_, itemConfirm_);
        db::EnableControlsQuietly(items_);
        db::EnableControlsQuietly(header_);
    }
    // The statement's own save runs through its rules.
    void AttachHeader()
    {
        // The test makes a second call harmless: Import calls this before the final save and the
        // destructor calls it again.
        if (headerEvents_.TableDetached())
            headerEvents_.AttachTable();
    }
    // After a rollback: nothing half-typed, the cursors where they were.
    void Restore() { positions_.Restore(); }

private:
    lib::TFTable& header_;
    lib::TFTable& items_;
    lib::TStoreEvents headerEvents_;
    lib::TStoreEvents itemEvents_;
    TDocumentPositions positions_;
    ledger::TConfirmFlags headerConfirm_, itemConfirm_;
};

// The new statement's header, appended raw.
void AppendHeader(ledger::TdmL& m, const ledger::TFirmValues& firm, const TAboStatement& st, const QString& rada,
                  const QString& cislo, const QString& fileName)
{
    // Expects the table in browse state, its dataset handlers detached and a transaction open. A
    // key violation from Post is left to the caller, which reads it as an existing statement.
    lib::TFTable& h = m.taBanka();
    h.Append();
    {
        // Its designation is set whole: the designation's own reactions are
        // for the user's typing.
        lib::TStoreEvents quiet(h);
        // Validation and change handlers are off for these three fields alone; quiet goes out of
        // scope before the sums and the date are set.
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        h.FieldByName(QStringLiteral("Doklad")).SetAsString(rada + cislo);
        h.FieldByName(QStringLiteral("DoklRada")).SetAsString(rada);
        h.FieldByName(QStringLiteral("DoklCislo")).SetAsString(cislo);
    }
    // The sums start at zero because no item is stored yet; SaveBankaFromItems works them out at
    // the end.
    h.FieldByName(QStringLiteral("CelkemKredit")).SetAsFloat(0);
    h.FieldByName(QStringLiteral("CelkemDebet")).SetAsFloat(0);
    h.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(0);
    h.FieldByName(QStringLiteral("ZaznamPS")).SetAsBoolean(false);
    h.FieldByName(QStringLiteral("Datum")).SetValue(st.Datum);
    h.FieldByName(QStringLiteral("Poznamka")).SetAsString(Poznamka(fileName, AboAccountText(st.Ucet)));
    // The header's account comes from the row of the series; without such a row the field is left
    // as Append made it.
    if (ledger::IsPodvojne(firm))
        if (const auto row = ledger::ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {rada}))
            ledger::SetFieldText(h.FieldByName(QStringLiteral("Ucet")), row->AsString(QStringLiteral("Ucet")));
    // Must stand before Post so that what it sets is stored with the row. TItemWriter later reads
    // "Kurz" and "KurzMn" from this same header.
    ledger::TakeKurz(m, h);
    h.Post();
}

// The items, appended raw to the new header by one prepared insert each
// (the items' grid is not walked for each of them): "Klic" from the key
// counter, the own-currency amount at the statement's rate as the amount's
// own reaction gives it, the audit stamp as a save writes it. A key another
// station took meanwhile gives the next key above every stored one.
class TItemWriter {
public:
    // Create it only while the new header is the current row of taBanka, since the rate is taken
    // from there. Rate, user and time are read once, so all items of a statement share them.
    TItemWriter(ledger::TdmL& m, const QString& rada, const QString& cislo, const QString& zpusob)
        : m_(m), items_(m.taBankaP()), rada_(rada), cislo_(cislo), zpusob_(zpusob),
          session_(items_.Database()->Session()), from_(ledger::StoredTableName(items_)),
          mena_(ledger::MenaRady(m, rada))
    {
        const lib::TFTable& h = m.taBanka();
        kurz_ = h.FieldByName(QStringLiteral("Kurz")).AsFloat();
        kurzMn_ = h.FieldByName(QStringLiteral("KurzMn")).AsFloat();
        // The user hook may be unset; the stamp then carries an empty user.
        uzivatel_ = data::CurrentUserUID ? data::CurrentUserUID() : QString();
        zmeneno_ = lib::DateTimeToQDateTime(lib::Now()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    void Write(const TAboItem& item)
    {
        // The amount stays a whole number until here: 150050 becomes 1500.50. A failed conversion
        // throws, which ends in the rollback of the whole statement, not in a skipped item.
        const double castka = ledger::FromHundredths(item.Castka);
        double vlastni = 0;
        QString chyba;
        if (!m_.PrepocetMeny(mena_, kurzMn_, kurz_, castka, vlastni, chyba))
            throw db::EDatabaseError(chyba);
        // A missing date becomes a null variant and is stored as NULL; a valid one is bound as
        // text such as "2024-03-05".
        auto date = [](const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); };
        // The nineteen values stand in the order of the column list below and have to be changed
        // together with it. Index 2 is "Klic", a placeholder filled in next and replaced once more
        // if the insert has to be repeated.
        QVariantList values{rada_,        cislo_,       qint64(0),    item.BaUcet, castka,
                            vlastni,      item.SmerPlatby, item.VarSym, item.KodBanky, item.KonSym,
                            item.SpecSym, item.Nazev,   item.MenaCizi, zpusob_,    QStringLiteral("N"),
                            date(item.DatumSpl), date(item.DatumOdepsani), uzivatel_, zmeneno_};
        values[2] = data::dmLsys->NextKey(QStringLiteral("LBankap.DB"));
        // The insert bypasses the table object, so the session is told of the write and of the
        // changed table by hand.
        session_.BeforeWrite();
        session_.BumpTable(db::TableKey(*items_.Database(), items_.TableName()));
        // Only the table name is put into the text. The values are bound, so an apostrophe in a
        // counter-party's name needs no escaping.
        const QString sql = QStringLiteral("INSERT INTO %1(DoklRada, DoklCislo, Klic, BaUcet, Castka, CastkaVlastni, "
                                              "SmerPlatby, VarSym, KodBanky, KonSym, SpecSym, Text, MenaCizi, "
                                              "ZpusobUctovani, Uctovano, DatumSpl, DatumOdepsani, Uzivatel, Zmeneno) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(from_);
        try {
            db::TStmt st(session_, sql);
            st.BindAll(values);
            st.Run();
        } catch (const db::EDatabaseError& e) {
            // A violation alone does not prove that "Klic" was the cause, so the row with this
            // full key is looked up too. Without it, or on another error, the exception goes on
            // and the import is rolled back.
            if (!IsKeyViolation(e)
                || !ledger::ReadByKey(items_, {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"),
                                               QStringLiteral("Klic")},
                                      {rada_, cislo_, values[2]}))
                throw;
            // There is one repeat only: if this insert fails as well, nothing here catches it and
            // the transaction ends.
            values[2] = data::dmLsys->NextKeyAbove(items_);
            db::TStmt again(session_, sql);
            again.BindAll(values);
            again.Run();
        }
    }

private:
    ledger::TdmL& m_;
    // Declared before session_ and from_, whose initialisers use it; members are initialised in
    // the order of declaration.
    lib::TFTable& items_;
    QString rada_, cislo_, zpusob_;
    db::TSession& session_;
    QString from_;
    QString mena_;
    double kurz_ = 1, kurzMn_ = 1;
    QString uzivatel_, zmeneno_;
};

} // namespace

// Shared by Import and ImportVypisy, so both refuse an empty series in the same words.
QString ImportRootRefusedText()
{
    return QStringLiteral(
        "Výpis lze importovat pouze do konkrétní řady dokladů. Vyberte řadu v obsahu (Alt+B).");
}

QString ImportDoneText()
{
    return QStringLiteral("Import proveden");
}

namespace {

// Ends in one of three ways: stored, existing, or failed with a text. Only the first leaves
// anything in the database.
TBankImportResult Import(const TAboStatement& st, const QString& fileName, const QString& rada, bool reportExisting)
{
    // ImportVypisy has tested this already, but the two import functions can also be called
    // directly.
    if (rada.isEmpty())
        return Failure(ImportRootRefusedText());
    // dmLsys is needed as well, because the items' keys come from it.
    if (!ledger::dmL || !data::dmLsys)
        return Failure(QStringLiteral("Účetní data nejsou otevřena."));
    ledger::TdmL& m = *ledger::dmL;
    lib::TFTable& h = m.taBanka();
    lib::TFTable& items = m.taBankaP();
    // The import appends to these very tables and moves their cursors, so both must be open with
    // no edit in progress. An unsaved record stops it before anything is changed.
    if (!h.Active() || !items.Active() || h.State() != db::TDataSetState::dsBrowse
        || items.State() != db::TDataSetState::dsBrowse)
        return Failure(QStringLiteral("Není uložen naposled změněný záznam, uložte jej a spusťte import znovu"));

    // The processed period, when it is in force and has its end.
    if (m.CheckObdobi() && m.ObdobiDo() != 0) {
        // Both ends belong to the period: a statement dated exactly on ObdobiOd or ObdobiDo
        // passes.
        const lib::TDateTime datum = lib::QDateToDateTime(st.Datum);
        if (datum < m.ObdobiOd() || datum > m.ObdobiDo())
            return Failure(QStringLiteral("Importovaný výpis ze dne %1 je mimo zpracovávané období (%2 - %3). "
                                          "Zpracovávané období můžete změnit v Nastavení")
                               .arg(lib::DateToStr(datum), lib::DateToStr(m.ObdobiOd()), lib::DateToStr(m.ObdobiDo())));
    }

    // The account of the series, read by key beside the firm's accounts.
    if (const auto account = ledger::ReadByKey(m.taFirmaUct(), {QStringLiteral("DoklRada")}, {rada})) {
        // A series without a row among the firm's accounts has nothing to compare with; this test
        // is then skipped and the checksum below still applies.
        const QString baUcet = account->AsString(QStringLiteral("BaUcet"));
        if (!AboAccountMatches(st.Ucet, baUcet))
            return Failure(QStringLiteral("Soubor obsahuje výpis z účtu %1, ale zpracovávané řadě dokladů odpovídá účet %2")
                               .arg(AboAccountText(st.Ucet), baUcet));
    }
    // Prefix and number carry separate checksums: "0000000000019123" is tested as "000000" and
    // "0000019123", and both must pass.
    for (const QString& part : {st.Ucet.left(6), st.Ucet.mid(6)})
        if (!lib::CheckModulo11(part))
            return Failure(QStringLiteral("Číslo účtu %1 ve výpisu nesplňuje kontrolu modulo 11.").arg(AboAccountText(st.Ucet)));

    // A missing firm row is no refusal; the import goes on with default values.
    const auto firmRow = ledger::ReadFirst(m.taFirma());
    ledger::TFirmValues firm;
    if (firmRow)
        firm.Record = *firmRow;
    const QString zpusob = firm.Record.AsString(QStringLiteral("ImplZpusobUctovani"));

    TBankImportResult result;
    const sys::TWaitCursor busy;
    // Built before the transaction starts and destroyed when the function returns, so each return
    // below gives the tables their handlers and controls back.
    TPreparedTables prepared(h, items);
    db::TDatabase& database = *h.Database();
    // These two carry the outcome out of the try block; an empty failure with existing false means
    // the commit went through.
    QString failure;
    bool existing = false;
    // Clears errors left by earlier work, so that the text taken after an EAbort speaks of this
    // import.
    ForgetRulesErrors();
    database.StartTransaction();
    try {
        // The number read fresh: the series' next number with its last three
        // characters the statement's.
        const auto series = ledger::ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {rada});
        // From here on refusals are thrown, not returned, so that they pass through a rollback.
        if (!series)
            throw db::EDatabaseError(QStringLiteral("Dokladová řada %1 neexistuje.").arg(rada));
        const QString next = series->AsString(QStringLiteral("PristiCislo"));
        // Next number "24007" and statement "012" give "24012". A next number shorter than three
        // characters leaves just the statement's own.
        const QString cislo = next.left(std::max<qsizetype>(0, next.size() - 3)) + st.Cislo;
        result.Doklad = rada + cislo;
        if (result.Doklad.size() > kDokladLen)
            throw db::EDatabaseError(
                QStringLiteral("Označení výpisu %1 je delší než %2 znaků.").arg(result.Doklad).arg(kDokladLen));
        if (const auto found = Existing(m, rada, cislo, st.Datum, st.Cislo)) {
            // The stored designation replaces the computed one, as it may have another prefix.
            result.Doklad = *found;
            existing = true;
        } else {
            try {
                AppendHeader(m, firm, st, rada, cislo, fileName);
            } catch (const db::EDatabaseError& e) {
                // Another station imported it meanwhile.
                if (!IsKeyViolation(e))
                    throw;
                // result.Doklad stays as computed, for that is the key which clashed. The items
                // are skipped and the transaction is rolled back.
                existing = true;
            }
        }
        if (!existing) {
            // Only now is the header stored and current, as the writer's constructor requires.
            TItemWriter writer(m, rada, cislo, zpusob);
            for (const TAboItem& item : st.Items)
                writer.Write(item);
            // The statement's one save through its rules: its sums from the
            // stored items, the series' totals, the series' next number.
            prepared.AttachHeader();
            // Needs the items stored and the header's handlers attached; an exception here takes
            // header and items back together.
            ledger::SaveBankaFromItems(m);
        }
        if (existing)
            database.Rollback();
        else
            database.Commit();
    } catch (const db::EDeferredQuestion& q) {
        database.Rollback();
        failure = RulesQuestionText(q);
        // The substitute text is necessary: an empty failure would be read below as success after
        // everything was rolled back.
        if (failure.isEmpty())
            failure = QStringLiteral("Import výpisu byl přerušen.");
    } catch (const db::EAbort&) {
        database.Rollback();
        // A value the rules refused as it was set: their errors.
        failure = RulesErrorsText();
        if (failure.isEmpty())
            failure = QStringLiteral("Import výpisu byl přerušen.");
    } catch (const std::exception& e) {
        database.Rollback();
        // The texts hold Czech letters, so they are decoded as UTF-8.
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty() || existing) {
        // Only these ways out return to the old position; a successful import moves to the new
        // statement instead.
        prepared.Restore();
        if (existing) {
            // With reportExisting the result is Ok false and an Error; without it Ok and Skipped
            // are both true and Error stays empty.
            result.Skipped = !reportExisting;
            if (reportExisting)
                result.Error = ExistsText(result.Doklad);
            else
                result.Ok = true;
            return result;
        }
        // Doklad may be filled even on failure, if the number had been worked out by then.
        result.Error = failure;
        return result;
    }
    // The new statement is the current one.
    h.Refresh();
    // The number is local to the try block, so it is cut from the designation again: "BV24012" in
    // series "BV" gives "24012". The items are refreshed after the header stands on the new
    // statement.
    h.Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{rada, result.Doklad.mid(rada.size())});
    items.Refresh();
    result.Ok = true;
    return result;
}

} // namespace

TBankImportResult ImportVypis(const QString& path, const QString& rada, bool reportExisting)
{
    // A file that cannot be read returns here, before the data modules are looked at.
    const TAboReadResult read = ReadAboStatementFile(path);
    if (!read.Statement)
        return Failure(read.Error);
    return Import(*read.Statement, QFileInfo(path).fileName(), rada, reportExisting);
}

TBankImportResult ImportVypisBytes(const QByteArray& bytes, const QString& fileName, const QString& rada,
                                   bool reportExisting)
{
    // Unlike ImportVypis, the name is used as given, with no folder cut off.
    const TAboReadResult read = ReadAboStatement(bytes, fileName);
    if (!read.Statement)
        return Failure(read.Error);
    return Import(*read.Statement, fileName, rada, reportExisting);
}

bool IsVypisMask(const QString& path)
{
    return path.contains(u'*') || path.contains(u'?');
}

QStringList VypisyByMask(const QString& path)
{
    // Only the last part of the path is a pattern; the folder part is taken literally.
    const QFileInfo info(path);
    const QDir folder(info.path());
    const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(
                                      info.fileName(), QRegularExpression::UnanchoredWildcardConversion),
                                  QRegularExpression::CaseInsensitiveOption);
    // The unanchored conversion would also find the mask inside a longer name. Anchoring makes
    // "*.gpc" refuse "a.gpc.bak", and passing the options on keeps "A.GPC" accepted.
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(mask.pattern()), mask.patternOptions());
    QStringList names;
    // Files only: no folder, pipe, socket or device (those are "system" entries).
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        if (f.isFile() && anchored.match(f.fileName()).hasMatch())
            names << f.fileName();
    // The order is by character code and is also the order of import: "10.gpc" comes before
    // "2.gpc", and capitals before small letters.
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& n : names)
        paths << folder.filePath(n);
    return paths;
}

QString CestaKVypisu(const QString& rada)
{
    // Closed data, the root and a series without an account all give the same empty path, which
    // ImportVypisy treats as no path set.
    if (!ledger::dmL || rada.isEmpty())
        return {};
    const auto row = ledger::ReadByKey(ledger::dmL->taFirmaUct(), {QStringLiteral("DoklRada")}, {rada});
    return row ? row->AsString(QStringLiteral("CestaKVypisu")) : QString();
}

bool ImportVypisy(TImportVypisy& c)
{
    // A user who may not add statements is refused before a file is sought.
    if (ledger::dmL
        && !lib::CheckTablesChange({&ledger::dmL->taBanka(), &ledger::dmL->taBankaP()}, db::TDataChange::Insert,
                                   c.Caption))
        return false;
    if (c.Rada.isEmpty()) {
        sys::WarningBox(c.Caption, ImportRootRefusedText());
        return false;
    }
    const QString path = CestaKVypisu(c.Rada);
    if (IsVypisMask(path)) {
        const QStringList files = VypisyByMask(path);
        if (files.isEmpty()) {
            sys::InfoBox(c.Caption,
                         QStringLiteral("V adresáři %1 nebyl nalezen žádný odpovídající soubor").arg(path));
            return false;
        }
        int taken = 0;
        for (const QString& file : files) {
            // Existing statements are passed over quietly, so a folder can be run again after new
            // files arrive. Each file has its own transaction: a failed one is reported and the
            // loop goes on.
            const TBankImportResult r = ImportVypis(file, c.Rada, false);
            if (r.Ok)
                ++taken;
            else
                sys::ErrorBox(c.Caption, r.Error + QStringLiteral(" (soubor: ") + QFileInfo(file).fileName()
                                             + QStringLiteral(")"));
        }
        sys::InfoBox(c.Caption, QStringLiteral("Import ukončen, nalezeno %1 souborů, převzato %2 souborů")
                                    .arg(files.size())
                                    .arg(taken));
        return taken > 0;
    }
    // Without a mask the stored path is just where the dialog starts; if it is empty, the
    // remembered folder serves.
    const QString start = path.isEmpty() ? c.ImportDir : path;
    // An unset OpenFile counts as a cancelled dialog.
    const QString file = c.OpenFile ? c.OpenFile(start) : QString();
    bool done = false;
    if (!file.isEmpty()) {
        // The user picked this one file, so an existing statement is reported.
        const TBankImportResult r = ImportVypis(file, c.Rada, true);
        if (r.Ok)
            sys::InfoBox(c.Caption, ImportDoneText());
        else
            sys::ErrorBox(c.Caption, r.Error);
        done = r.Ok;
        // The folder is remembered even if the import failed; a cancelled dialog leaves it as it
        // was.
        c.ImportDir = QFileInfo(file).path();
    }
    return done;
}

} // namespace orbela::agendas
