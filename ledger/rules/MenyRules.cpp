// The currencies ("Lmeny.DB") with their exchange rates, and the conversion of
// an amount in a currency into the firm's own currency.
//
// Currency codes keep the case they were typed in ("Kč"): "KČ" is another code.

#include "ledger/modules/TdmL.h"
#include "ledger/rules/MenyRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"

#include "lib/table/FTable.h"
#include "platform/db/DBError.h"

#include <cmath>

namespace orbela::ledger {

namespace {

TRulesBinding& Binding(const TdmL& module)
{
    return *module.Rules(module.taMeny());
}

bool IsEmu(const TCheckContext& c)
{
    return c.Field(QStringLiteral("EMU")).AsBoolean();
}

long double PrepKoef(const TCheckContext& c)
{
    return c.Field(QStringLiteral("PrepKoef")).AsFloat();
}

} // namespace

TTableRules MenyRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return QStringLiteral("Měny"); };
    r.FormClass = QStringLiteral("TfmLMeny");
    r.StoresMessages = true;
    r.AskBeforeDelete = true;
    r.KeyGuard = TKeyGuard{QStringLiteral("Mena"), {}};
    r.RequiredFields = {QStringLiteral("Mena")};
    // Checked with the whole record only: the list has no field validation.
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("PrepKoef"),
         [](const TCheckContext& c) {
             return IsEmu(c) && PrepKoef(c) == 0
                        ? QStringLiteral("U měny %1 státu EMU (evropské měnové unie) chybí přepočítací koeficient. "
                                         "Doplňte přepočítací koeficient u měny státu EMU.")
                              .arg(c.Field(QStringLiteral("Mena")).AsString())
                        : QString();
         }},
        {TMsgKind::mkError, QStringLiteral("PrepKoef"),
         [](const TCheckContext& c) {
             return !IsEmu(c) && PrepKoef(c) != 0
                        ? QStringLiteral("Zadaný koeficient u měny %1 státu který není v EMU (evropské měnové unii). "
                                         "U měny státu EMU nezadávejte přepočítací koeficient.")
                              .arg(c.Field(QStringLiteral("Mena")).AsString())
                        : QString();
         }},
    };
    r.CalculatedFields = {{QStringLiteral("CaKurz1"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.0000")}};
    r.CalcFields = [&m](db::TDataSet& ds) { m.taMenyCalcFields(ds); };
    r.DefaultValue = [](db::TField& field, QVariant& value) {
        value = field.FieldName().compare(QLatin1String("Mnozstvi"), Qt::CaseInsensitive) == 0 ? QVariant(1.0)
                                                                                                 : field.Value();
    };
    return r;
}

void TdmL::taMenyCalcFields(db::TDataSet& ds)
{
    // The rate of one unit.
    const db::TField& kurz = ds.FieldByName(QStringLiteral("Kurz"));
    const long double mnozstvi = ds.FieldByName(QStringLiteral("Mnozstvi")).AsFloat();
    db::TField& kurz1 = ds.FieldByName(QStringLiteral("CaKurz1"));
    if (kurz.IsNull())
        kurz1.Clear();
    else
        kurz1.SetAsFloat(mnozstvi != 0 ? double(kurz.AsFloat() / mnozstvi) : kurz.AsFloat());
}

void TdmL::taMenyDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this).DefaultValue(field, value);
}

bool TdmL::taMenyCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this).CheckErrs(errors, field);
}

bool TdmL::taMenyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this).Msgs(errors, warnings, tips, field);
}

bool TdmL::taMenyCalcMsgs(db::TField* field)
{
    return Binding(*this).CalcMsgs(field);
}

// --- conversion ----------------------------------------------------------------------------------

bool TdmL::PrepocetMeny(const QString& mena, double mnozstvi, double kurz, double castka, double& prepocteno,
                        QString& chyba) const
{
    prepocteno = 0;
    chyba.clear();
    const QString failed =
        QStringLiteral("Nelze provést přepočet měny %1, došlo k chybě při přepočtu, zkontrolujte seznam měn.").arg(mena);
    try {
        const TFirmValues firm = TRulesBinding::ReadFirm();
        long double result = castka;
        if (firm.PouzitCiziMeny()) {
            const long double units = mnozstvi == 0 ? 1.0L : static_cast<long double>(mnozstvi);
            const long double plain = static_cast<long double>(castka) * kurz / units;
            result = plain;
            if (!firm.Record.AsBoolean(QStringLiteral("PrepMenyPomerem"))) {
                // Read by key beside the currencies' cursor: a currency being
                // edited in the currencies window is neither saved nor lost
                // while a document converts its amount.
                const QStringList key{QStringLiteral("Mena")};
                const auto currency = ReadByKey(taMeny(), key, {mena});
                if (!currency) {
                    chyba = QStringLiteral("Nelze provést přepočet měny %1, zadaná měna chybí v seznamu měn. Opravte "
                                           "označení měny nebo doplňte seznam měn.")
                                .arg(mena);
                    return false;
                }
                if (currency->AsBoolean(QStringLiteral("EMU"))) {
                    // Division by a zero coefficient raises nothing in C++: it
                    // would give an infinite or empty amount reported as done.
                    const long double k = currency->AsFloat(QStringLiteral("PrepKoef"));
                    if (k == 0) {
                        chyba = failed;
                        return false;
                    }
                    const QString typMeny = firm.Record.AsString(QStringLiteral("TypMeny"));
                    if (typMeny.startsWith(QLatin1Char('D'))) {
                        const QString own = firm.Record.AsString(QStringLiteral("Mena"));
                        const auto ownCurrency = ReadByKey(taMeny(), key, {own});
                        if (!ownCurrency) {
                            chyba = QStringLiteral("Nelze provést přepočet měny %1, v seznamu měn chybí vlastní měna "
                                                   "(%2). Doplňte do seznamu měn vlastní (tuzemskou) měnu.")
                                        .arg(mena, own);
                            return false;
                        }
                        // An own coefficient of 0 would turn every amount into 0.
                        const long double ownK = ownCurrency->AsFloat(QStringLiteral("PrepKoef"));
                        if (ownK == 0) {
                            chyba = failed;
                            return false;
                        }
                        result = castka / k * ownK;
                    } else if (typMeny.startsWith(QLatin1Char('K'))) {
                        // Into euros by the fixed coefficient, then at the given rate of the euro.
                        result = kurz * (castka / k);
                    }
                }
            }
        }
        const double converted = static_cast<double>(result);
        if (!std::isfinite(converted)) {
            chyba = failed;
            return false;
        }
        prepocteno = converted;
        return true;
    } catch (const db::EDBEngineError& e) {
        // A file held by another station, or one that cannot be read, is no
        // fault of the currency list: the caller's box says so.
        if (db::IsFileError(e))
            throw;
        chyba = failed;
        return false;
    } catch (...) {
        chyba = failed;
        return false;
    }
}

} // namespace orbela::ledger
