#include "agendas/BankImport.h"

#include "agendas/AboStatement.h"
#include "data/global/Modules.h"
#include "data/system/TdmLsys.h"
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

const QStringList kDoklad{QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")};
constexpr int kPoznamkaLen = 30;
constexpr int kDokladLen = 12;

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

// The text a rule would have asked: its question's key carries it after the
// key's own parts ("table.step:", "IncPristiCislo:series:"), none of which
// holds a blank.
QString QuestionText(const db::EDeferredQuestion& q)
{
    QString text = q.Key();
    for (qsizetype colon = text.indexOf(u':'); colon >= 0 && !text.left(colon).contains(u' ');
         colon = text.indexOf(u':'))
        text = text.mid(colon + 1);
    return text.isEmpty() ? QStringLiteral("Import výpisu byl přerušen.") : text;
}

bool IsKeyViolation(const db::EDatabaseError& e)
{
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&e);
    return engine && engine->HasCode(db::kErrKeyViol);
}

// The statement's note: the file name, cut from its end so that the account
// always fits.
QString Poznamka(const QString& fileName, const QString& account)
{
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
    if (const auto same = ledger::ReadByKey(m.taBanka(), kDoklad, {rada, cislo}))
        return same->AsString(QStringLiteral("Doklad"));
    std::optional<QString> found;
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
    TPreparedTables(lib::TFTable& header, lib::TFTable& items)
        : header_(header), items_(items), headerEvents_(header), itemEvents_(items)
    {
        header_.DisableControls();
        items_.DisableControls();
        headerMark_ = header_.IsEmpty() ? db::TBookmark() : header_.GetBookmark();
        itemMark_ = items_.IsEmpty() ? db::TBookmark() : items_.GetBookmark();
        headerConfirm_ = ledger::DisableConfirm(header_);
        itemConfirm_ = ledger::DisableConfirm(items_);
        headerEvents_.DetachTable(lib::seAllDataSetHandlers);
        itemEvents_.DetachTable(lib::seAllDataSetHandlers);
    }
    ~TPreparedTables()
    {
        AttachHeader();
        if (itemEvents_.TableDetached())
            itemEvents_.AttachTable();
        ledger::RestoreConfirm(header_, headerConfirm_);
        ledger::RestoreConfirm(items_, itemConfirm_);
        items_.EnableControls();
        header_.EnableControls();
    }
    // The statement's own save runs through its rules.
    void AttachHeader()
    {
        if (headerEvents_.TableDetached())
            headerEvents_.AttachTable();
    }
    // After a rollback: nothing half-typed, the cursors where they were.
    void Restore()
    {
        for (lib::TFTable* t : {&items_, &header_})
            if (t->State() == db::TDataSetState::dsInsert || t->State() == db::TDataSetState::dsEdit)
                t->Cancel();
        header_.Refresh();
        try {
            if (!headerMark_.isEmpty() && header_.BookmarkValid(headerMark_))
                header_.GotoBookmark(headerMark_);
            items_.Refresh();
            if (!itemMark_.isEmpty() && items_.BookmarkValid(itemMark_))
                items_.GotoBookmark(itemMark_);
        } catch (const db::EDatabaseError&) {
            // The former record is gone (another station deleted it): the
            // cursor stays where the refresh left it.
        }
    }

private:
    lib::TFTable& header_;
    lib::TFTable& items_;
    lib::TStoreEvents headerEvents_;
    lib::TStoreEvents itemEvents_;
    db::TBookmark headerMark_, itemMark_;
    ledger::TConfirmFlags headerConfirm_, itemConfirm_;
};

// The new statement's header, appended raw.
void AppendHeader(ledger::TdmL& m, const ledger::TFirmValues& firm, const TAboStatement& st, const QString& rada,
                  const QString& cislo, const QString& fileName)
{
    lib::TFTable& h = m.taBanka();
    h.Append();
    {
        // Its designation is set whole: the designation's own reactions are
        // for the user's typing.
        lib::TStoreEvents quiet(h);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        h.FieldByName(QStringLiteral("Doklad")).SetAsString(rada + cislo);
        h.FieldByName(QStringLiteral("DoklRada")).SetAsString(rada);
        h.FieldByName(QStringLiteral("DoklCislo")).SetAsString(cislo);
    }
    h.FieldByName(QStringLiteral("CelkemKredit")).SetAsFloat(0);
    h.FieldByName(QStringLiteral("CelkemDebet")).SetAsFloat(0);
    h.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(0);
    h.FieldByName(QStringLiteral("ZaznamPS")).SetAsBoolean(false);
    h.FieldByName(QStringLiteral("Datum")).SetValue(st.Datum);
    h.FieldByName(QStringLiteral("Poznamka")).SetAsString(Poznamka(fileName, AboAccountText(st.Ucet)));
    if (ledger::IsPodvojne(firm))
        if (const auto row = ledger::ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {rada}))
            ledger::SetFieldText(h.FieldByName(QStringLiteral("Ucet")), row->AsString(QStringLiteral("Ucet")));
    ledger::TakeKurz(m, h);
    h.Post();
}

// One item, appended raw to the new header (its detail); a key another
// station took meanwhile gives the next key above every stored one.
void AppendItem(ledger::TdmL& m, const TAboItem& item, const QString& rada, const QString& cislo,
                const QString& zpusob)
{
    lib::TFTable& t = m.taBankaP();
    t.Append();
    auto set = [&t](const char* name, const QString& value) {
        ledger::SetFieldText(t.FieldByName(QLatin1String(name)), value);
    };
    set("DoklRada", rada);
    set("DoklCislo", cislo);
    t.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKey(QStringLiteral("LBankap.DB")));
    set("ZpusobUctovani", zpusob);
    set("Uctovano", QStringLiteral("N"));
    set("BaUcet", item.BaUcet);
    set("SmerPlatby", item.SmerPlatby);
    set("VarSym", item.VarSym);
    set("KodBanky", item.KodBanky);
    set("KonSym", item.KonSym);
    set("SpecSym", item.SpecSym);
    set("Text", item.Nazev);
    set("MenaCizi", item.MenaCizi);
    if (item.DatumSpl.isValid())
        t.FieldByName(QStringLiteral("DatumSpl")).SetValue(item.DatumSpl);
    if (item.DatumOdepsani.isValid())
        t.FieldByName(QStringLiteral("DatumOdepsani")).SetValue(item.DatumOdepsani);
    // Last: its own-currency amount follows it at the statement's rate.
    t.FieldByName(QStringLiteral("Castka")).SetAsFloat(ledger::FromHundredths(item.Castka));
    for (int attempt = 0;; ++attempt) {
        try {
            t.Post();
            return;
        } catch (const db::EDatabaseError& e) {
            const bool taken = IsKeyViolation(e) && t.State() == db::TDataSetState::dsInsert
                               && ledger::ReadByKey(t, {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"),
                                                        QStringLiteral("Klic")},
                                                    TRecordValues::Current(t).Values({QStringLiteral("DoklRada"),
                                                                                      QStringLiteral("DoklCislo"),
                                                                                      QStringLiteral("Klic")}));
            if (!taken || attempt > 0)
                throw;
            t.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKeyAbove(t));
        }
    }
}

} // namespace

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

TBankImportResult Import(const TAboStatement& st, const QString& fileName, const QString& rada, bool reportExisting)
{
    if (rada.isEmpty())
        return Failure(ImportRootRefusedText());
    if (!ledger::dmL || !data::dmLsys)
        return Failure(QStringLiteral("Účetní data nejsou otevřena."));
    ledger::TdmL& m = *ledger::dmL;
    lib::TFTable& h = m.taBanka();
    lib::TFTable& items = m.taBankaP();
    if (!h.Active() || !items.Active() || h.State() != db::TDataSetState::dsBrowse
        || items.State() != db::TDataSetState::dsBrowse)
        return Failure(QStringLiteral("Není uložen naposled změněný záznam, uložte jej a spusťte import znovu"));

    // The processed period, when it is in force and has its end.
    if (m.CheckObdobi() && m.ObdobiDo() != 0) {
        const lib::TDateTime datum = lib::QDateToDateTime(st.Datum);
        if (datum < m.ObdobiOd() || datum > m.ObdobiDo())
            return Failure(QStringLiteral("Iportovaný výpis ze dne %1 je mimo zpracovávanmé období (%2 - %3). "
                                          "Zpracovávané období můžete změnit v Nastavení")
                               .arg(lib::DateToStr(datum), lib::DateToStr(m.ObdobiOd()), lib::DateToStr(m.ObdobiDo())));
    }

    // The account of the series, read by key beside the firm's accounts.
    if (const auto account = ledger::ReadByKey(m.taFirmaUct(), {QStringLiteral("DoklRada")}, {rada})) {
        const QString baUcet = account->AsString(QStringLiteral("BaUcet"));
        if (!AboAccountMatches(st.Ucet, baUcet))
            return Failure(QStringLiteral("Soubor obsahuje výpis z účtu %1, ale zpracovávané řadě dokladů odpovídá účet %2")
                               .arg(AboAccountText(st.Ucet), baUcet));
    }
    for (const QString& part : {st.Ucet.left(6), st.Ucet.mid(6)})
        if (!lib::CheckModulo11(part))
            return Failure(QStringLiteral("Číslo účtu %1 ve výpisu nesplňuje kontrolu modulo 11.").arg(AboAccountText(st.Ucet)));

    const auto firmRow = ledger::ReadFirst(m.taFirma());
    ledger::TFirmValues firm;
    if (firmRow)
        firm.Record = *firmRow;
    const QString zpusob = firm.Record.AsString(QStringLiteral("ImplZpusobUctovani"));

    TBankImportResult result;
    const sys::TWaitCursor busy;
    TPreparedTables prepared(h, items);
    db::TDatabase& database = *h.Database();
    QString failure;
    bool existing = false;
    database.StartTransaction();
    try {
        // The number read fresh: the series' next number with its last three
        // characters the statement's.
        const auto series = ledger::ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {rada});
        if (!series)
            throw db::EDatabaseError(QStringLiteral("Dokladová řada %1 neexistuje.").arg(rada));
        const QString next = series->AsString(QStringLiteral("PristiCislo"));
        const QString cislo = next.left(std::max<qsizetype>(0, next.size() - 3)) + st.Cislo;
        result.Doklad = rada + cislo;
        if (result.Doklad.size() > kDokladLen)
            throw db::EDatabaseError(
                QStringLiteral("Označení výpisu %1 je delší než %2 znaků.").arg(result.Doklad).arg(kDokladLen));
        if (const auto found = Existing(m, rada, cislo, st.Datum, st.Cislo)) {
            result.Doklad = *found;
            existing = true;
        } else {
            try {
                AppendHeader(m, firm, st, rada, cislo, fileName);
            } catch (const db::EDatabaseError& e) {
                // Another station imported it meanwhile.
                if (!IsKeyViolation(e))
                    throw;
                existing = true;
            }
        }
        if (!existing) {
            for (const TAboItem& item : st.Items)
                AppendItem(m, item, rada, cislo, zpusob);
            // The statement's one save through its rules: its sums from the
            // stored items, the series' totals, the series' next number.
            prepared.AttachHeader();
            ledger::SaveBankaFromItems(m);
        }
        if (existing)
            database.Rollback();
        else
            database.Commit();
    } catch (const db::EDeferredQuestion& q) {
        database.Rollback();
        failure = QuestionText(q);
    } catch (const db::EAbort&) {
        database.Rollback();
        failure = QStringLiteral("Import výpisu byl přerušen.");
    } catch (const std::exception& e) {
        database.Rollback();
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty() || existing) {
        prepared.Restore();
        if (existing) {
            result.Skipped = !reportExisting;
            if (reportExisting)
                result.Error = ExistsText(result.Doklad);
            else
                result.Ok = true;
            return result;
        }
        result.Error = failure;
        return result;
    }
    // The new statement is the current one.
    h.Refresh();
    h.Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{rada, result.Doklad.mid(rada.size())});
    items.Refresh();
    result.Ok = true;
    return result;
}

} // namespace

TBankImportResult ImportVypis(const QString& path, const QString& rada, bool reportExisting)
{
    const TAboReadResult read = ReadAboStatementFile(path);
    if (!read.Statement)
        return Failure(read.Error);
    return Import(*read.Statement, QFileInfo(path).fileName(), rada, reportExisting);
}

TBankImportResult ImportVypisBytes(const QByteArray& bytes, const QString& fileName, const QString& rada,
                                   bool reportExisting)
{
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
    const QFileInfo info(path);
    const QDir folder(info.path());
    const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(
                                      info.fileName(), QRegularExpression::UnanchoredWildcardConversion),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(mask.pattern()), mask.patternOptions());
    QStringList names;
    // Files only: no folder, pipe, socket or device (those are "system" entries).
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        if (f.isFile() && anchored.match(f.fileName()).hasMatch())
            names << f.fileName();
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& n : names)
        paths << folder.filePath(n);
    return paths;
}

QString CestaKVypisu(const QString& rada)
{
    if (!ledger::dmL || rada.isEmpty())
        return {};
    const auto row = ledger::ReadByKey(ledger::dmL->taFirmaUct(), {QStringLiteral("DoklRada")}, {rada});
    return row ? row->AsString(QStringLiteral("CestaKVypisu")) : QString();
}

bool ImportVypisy(TImportVypisy& c)
{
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
    const QString start = path.isEmpty() ? c.ImportDir : path;
    const QString file = c.OpenFile ? c.OpenFile(start) : QString();
    bool done = false;
    if (!file.isEmpty()) {
        const TBankImportResult r = ImportVypis(file, c.Rada, true);
        if (r.Ok)
            sys::InfoBox(c.Caption, ImportDoneText());
        else
            sys::ErrorBox(c.Caption, r.Error);
        done = r.Ok;
        c.ImportDir = QFileInfo(file).path();
    }
    return done;
}

} // namespace orbela::agendas
