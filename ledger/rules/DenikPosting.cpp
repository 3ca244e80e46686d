#include "ledger/rules/DenikPosting.h"

#include "data/modules/DataModule.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/Rounding.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

namespace orbela::ledger {

namespace {

// Runs the journal's write; a failure of the write itself shows the error
// box (after the rollback) and answers false.
template <class F>
bool Posting(data::TdmAbs& module, const QString& caption, F&& write)
{
    try {
        if (!dmC)
            throw db::EDatabaseError(QStringLiteral("Peněžní deník není otevřen."));
        if (write())
            return true;
    } catch (const db::EAbort&) {
        throw;
    } catch (const db::EDeferredQuestion&) {
        throw;
    } catch (const db::EDBEngineError& e) {
        // A failure of the file (locked, busy, full, read-only, damaged) is
        // the save's own, told once with its cause: a locked file's retry
        // saves again, the journal row with it.
        if (db::IsFileError(e))
            throw;
    } catch (const std::exception&) {
    }
    const QString text = PostingErrorText();
    module.AskOutsideTransaction(QStringLiteral("DenikPosting:%1:%2").arg(caption, text), [caption, text] {
        sys::ErrorBox(caption, text, sys::MB_OK);
        return false;
    });
    return false;
}

} // namespace

QString PostingErrorText()
{
    return QStringLiteral(
        "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete také v "
        "prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");
}

bool IsPodvojne(const TFirmValues& firm)
{
    return firm.TypOrganizace() == QLatin1String("P");
}

bool PostDenik(data::TdmAbs& module, const TDenikPosting& p, const TFirmValues& firm)
{
    if (IsPodvojne(firm))
        return true;
    const QString a = QStringLiteral("A");
    if (p.ZpusobUctovani != a) {
        if (p.IsNew || p.OldZpusobUctovani != a)
            return true;
        return Posting(module, p.Caption, [&] { return dmC->DeleteDenikRadek(p.OldRada, p.OldCislo, p.Klic); });
    }
    // A changed designation finds the row at the remembered one and re-keys it.
    const bool changed = !p.IsNew && (p.Rada != p.OldRada || p.Cislo != p.OldCislo);
    const QString rada = changed ? p.OldRada : p.Rada;
    const QString cislo = changed ? p.OldCislo : p.Cislo;
    return Posting(module, p.Caption, [&] { return dmC->WriteDenikRadek(rada, cislo, p.Klic, p.Row); });
}

bool UnpostDenik(data::TdmAbs& module, const QString& caption, const QString& rada, const QString& cislo, qint64 klic,
                 const TFirmValues& firm)
{
    if (IsPodvojne(firm))
        return true;
    return Posting(module, caption, [&] { return dmC->DeleteDenikRadek(rada, cislo, klic); });
}

TDenikRadek DocumentRow(const TRecordValues& d)
{
    TDenikRadek r;
    auto s = [&d](const char* name) { return d.AsString(QLatin1String(name)); };
    r.DoklRada = s("DoklRada");
    r.DoklCislo = s("DoklCislo");
    r.DokladS = s("DokladS");
    r.DoklSRada = s("DoklSRada");
    r.DoklSCislo = s("DoklSCislo");
    r.VarSym = s("VarSym");
    r.Text = s("Text");
    r.Druh = s("Druh");
    r.SmerPlatby = s("SmerPlatby");
    r.Sloupec = s("Sloupec");
    r.Firma = s("Firma");
    r.Stredisko = s("Stredisko");
    r.Vykon = s("Vykon");
    r.Zakazka = s("Zakazka");
    r.Poznamka = s("Poznamka");
    // The journal is kept in the firm's own currency.
    r.Celkem = lib::RoundMoney(d.AsFloat(QStringLiteral("CastkaVlastni")));
    return r;
}

double OwnCurrencyPart(const TRecordValues& d, const QString& part)
{
    const long double value = d.AsFloat(part);
    const qint64 castka = ToHundredths(d.AsFloat(QStringLiteral("Castka")));
    const qint64 vlastni = ToHundredths(d.AsFloat(QStringLiteral("CastkaVlastni")));
    if (castka == 0 || castka == vlastni)
        return lib::RoundMoney(value);
    return lib::RoundMoney(value * static_cast<long double>(vlastni) / static_cast<long double>(castka));
}

} // namespace orbela::ledger
