/*
 * Turns the current payment order into an ABO payment file on disk. ExportKPC works on the ledger
 * module's live tables: it posts pending edits, copies order, items and account row into plain
 * structures, has WriteAboPayment build the bytes in memory, and only then asks for a target and
 * writes. Each step can end the export with false, and the disk is not touched before the last
 * one.
 */
#include "agendas/PaymentExport.h"

#include "agendas/AboPayment.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"
#include "platform/error/ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orbela::agendas {

namespace {

bool Pending(const db::TDataSet& ds)
{
    return ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert;
}

QString Text(const db::TDataSet& ds, const char* name)
{
    return ds.FieldByName(QLatin1String(name)).AsString();
}

// The items in the order the items' grid shows them, its position kept.
std::vector<TAboPaymentItem> Items(lib::TFTable& t)
{
    // Walks the grid's own cursor, so its order and any filter on it decide what goes into the
    // file; controls are disabled so that the walk does not show on screen.
    std::vector<TAboPaymentItem> items;
    t.DisableControls();
    // An empty table has no record to mark; the empty bookmark then skips the return after the
    // loop.
    const db::TBookmark mark = t.IsEmpty() ? db::TBookmark() : t.GetBookmark();
    try {
        for (t.First(); !t.Eof(); t.Next()) {
            TAboPaymentItem i;
            i.BaUcet = Text(t, "BaUcet");
            i.Castka = t.FieldByName(QStringLiteral("Castka")).AsFloat();
            i.VarSym = Text(t, "VarSym");
            i.KodBanky = Text(t, "KodBanky");
            i.KonSym = Text(t, "KonSym");
            i.SpecSym = Text(t, "SpecSym");
            items.push_back(i);
        }
        if (!mark.isEmpty())
            t.GotoBookmark(mark);
    } catch (...) {
        // Controls must be enabled again on this path too, or the grid would stay frozen after a
        // failed read; the error itself passes on to the caller.
        t.EnableControls();
        throw;
    }
    t.EnableControls();
    return items;
}

} // namespace

QString PaymentFileFilter()
{
    return QStringLiteral("Převodní příkazy ve formátu ABO (*.KPC) (*.KPC *.kpc);;Všechny soubory (*.*) (*)");
}

bool ExportKPC(const TPaymentExport& how)
{
    if (!ledger::dmL)
        return false;
    ledger::TdmL& m = *ledger::dmL;
    lib::TFTable& order = m.taPrevPrik();
    lib::TFTable& items = m.taPrevPrikP();
    if (!order.Active() || order.IsEmpty())
        return false;
    // What is being typed is saved first, the order before its item; a
    // refusal (told by the rules) ends the export.
    if (Pending(order) && !ledger::PostDataSet(order))
        return false;
    // This has to come before the items are walked, since moving the cursor would leave the record
    // being typed. The order's fields are read later still, so they hold what the posting rules
    // made of them.
    if (Pending(items) && !ledger::PostDataSet(items))
        return false;

    TAboPaymentOrder o;
    o.BaUcet = Text(order, "BaUcet");
    o.KodBanky = Text(order, "KodBanky");
    o.Celkem = order.FieldByName(QStringLiteral("Celkem")).AsFloat();
    o.DatumSpl = order.FieldByName(QStringLiteral("DatumSpl")).AsDate();
    o.Inkaso = order.FieldByName(QStringLiteral("Inkaso")).AsBoolean();
    // The account row by key, the accounts' cursor left where it is.
    std::optional<TAboPaymentAccount> account;
    // Stays empty, like the account, when no row matches both account number and bank code;
    // WriteAboPayment is still called and receives the missing account as an empty optional.
    QString folder;
    if (const auto row = ledger::ReadByKey(m.taFirmaUct(), {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")},
                                           {o.BaUcet, o.KodBanky})) {
        TAboPaymentAccount a;
        a.ZkrNazev = row->AsString(QStringLiteral("ZkrNazev"));
        a.CisloKlienta = row->AsString(QStringLiteral("CisloKlienta"));
        a.IntervalOd = row->AsString(QStringLiteral("IntervalOd"));
        a.IntervalDo = row->AsString(QStringLiteral("IntervalDo"));
        a.PevnaCastKlice = row->AsString(QStringLiteral("PevnaCastKlice"));
        a.CisloPobocky = row->AsString(QStringLiteral("CisloPobocky"));
        account = a;
        folder = row->AsString(QStringLiteral("CestaProPP"));
    }
    const QDate today = lib::DateTimeToQDate(lib::Today());
    const TAboPaymentFile file = WriteAboPayment(o, Items(items), account, today);
    // A non-empty Error means there is no file to write; Information only chooses the milder box,
    // and both cases end the export.
    if (!file.Error.isEmpty()) {
        if (file.Information)
            sys::InfoBox(how.Caption, file.Error);
        else
            sys::ErrorBox(how.Caption, file.Error);
        return false;
    }

    // The proposed name: today as "ddmm", the order's number, ".KPC" -- when
    // the typed number makes a file name at all.
    const QString name = today.toString(QStringLiteral("ddMM")) + Text(order, "DoklCislo") + QStringLiteral(".KPC");
    // On 5 March, order number 12 gives "050312.KPC" after the folder; a name refused by the check
    // leaves the folder alone as the proposal.
    QString proposed = sys::WithBackslash(folder);
    if (sys::IsValidFileName(name))
        proposed += name;
    // Without a SaveFile function the choice is empty, which counts as a cancel.
    const QString chosen = how.SaveFile ? how.SaveFile(proposed, PaymentFileFilter()) : QString();
    if (chosen.isEmpty())
        return false;
    // The question comes up only for an existing file. No is the default button, and any answer
    // but Yes leaves without writing.
    if (QFileInfo::exists(chosen)
        && sys::QuestionBox(how.Caption, QStringLiteral("Soubor %1 již existuje, přepsat?").arg(chosen),
                            sys::MB_YESNO | sys::MB_DEFBUTTON2)
               != sys::IDYES)
        return false;
    QSaveFile out(chosen);
    // The order matters: commit is reached only after a complete write, and it alone replaces the
    // chosen file. After a short write QSaveFile drops its temporary file when it goes out of
    // scope.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.Bytes) != file.Bytes.size() || !out.commit()) {
        sys::ErrorBox(how.Caption, QStringLiteral("Soubor %1 nelze uložit: %2.")
                                       .arg(QDir::toNativeSeparators(chosen), error::FileFault(out)));
        return false;
    }
    return true;
}

} // namespace orbela::agendas
