// The firm record holds the values every agenda reads (organisation type,
// currency, periods, defaults); the rules of the other tables read them fresh
// at the start of each save, so a saved change here counts for every station's
// next save. The firm's accounts carry the data of the bank's file interface;
// one of them is the main account, copied into the firm record.

#include "ledger/rules/FirmaRules.h"

#include "data/forms/FormRegistry.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/TrackedPeriodTotals.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/table/FTable.h"
#include "lib/utils/NumberUtils.h"
#include "platform/db/Session.h"

#include <memory>

namespace orbela::ledger {

namespace {

const QString kCaption = QStringLiteral("Nastavení firmy");
const QStringList kUcetFields{QStringLiteral("BaUcet"), QStringLiteral("KodBanky"), QStringLiteral("SpecSym")};

TRulesBinding& Binding(const TdmL& module, const lib::TFTable& table)
{
    return *module.Rules(table);
}

bool IsName(const db::TField& field, const char* name)
{
    return field.FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsEditing(const db::TDataSet& ds)
{
    return ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert;
}

} // namespace

TTableRules FirmaRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = QStringLiteral("TfmLFirma");
    for (const char* name : {"DatumZahajeni", "ZdanovaciObdobiOd", "ZdanovaciObdobiDo", "ObdobiDPHOd", "ObdobiDPHDo",
                             "ZpracovavaneObdobiOd", "ZpracovavaneObdobiDo", "SledovaneObdobiOd", "SledovaneObdobiDo"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    r.TextHandlers.emplace_back(QStringLiteral("ImplZpusobUctovani"), &TdmL::UpCaseText);
    r.Checks = {
        {TMsgKind::mkWarning, QStringLiteral("ICO"),
         [](const TCheckContext& c) {
             const QString ico = c.Field(QStringLiteral("ICO")).AsString();
             return !ico.isEmpty() && !CheckICO(ico)
                        ? QStringLiteral("Chybné IČO. Není splněna kontrola na modulo 11. Prověřte jej.")
                        : QString();
         }},
    };
    r.CalculatedFields = {
        {QStringLiteral("CaTypOrgText"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaSlovensko"), db::TFieldType::ftBoolean, 0, {}},
        {QStringLiteral("CaPSC6"), db::TFieldType::ftString, 6, {}},
        {QStringLiteral("CaNazevBanky"), db::TFieldType::ftString, 55, {}},
    };
    r.CalcFields = [&m](db::TDataSet& ds) { m.taFirmaCalcFields(ds); };
    r.DefaultValue = [](db::TField& field, QVariant& value) {
        value = field.Value();
        const db::TDataSet& ds = field.DataSet();
        const QString psc = ds.FieldByName(QStringLiteral("PSC")).AsString();
        if (IsName(field, "Misto")) {
            value = SuggestMisto(psc);
        } else if (IsName(field, "Stat")) {
            if (const auto stat = SuggestStat(psc))
                value = *stat;
        } else if (IsName(field, "DIC")) {
            if (const auto dic = SuggestDIC(psc, ds.FieldByName(QStringLiteral("ICO")).AsString()))
                value = *dic;
        } else if (IsName(field, "UTO")) {
            value = SuggestUTO(psc);
        }
    };
    // The record is unique.
    r.BeforeInsert = [&m] {
        if (ReadFirst(m.taFirma()))
            throw db::EAbort();
    };
    r.FieldChanges = {
        {QStringLiteral("PSC"),
         [](db::TField& psc) {
             const QVariant misto = SuggestMisto(psc.AsString());
             db::TField& f = psc.DataSet().FieldByName(QStringLiteral("Misto"));
             if (!misto.isValid() || misto.isNull())
                 f.Clear();
             else
                 f.SetValue(misto);
         }},
        {QStringLiteral("TypMeny"),
         [](db::TField& typ) {
             if (typ.AsString() == QLatin1String("K"))
                 typ.DataSet().FieldByName(QStringLiteral("Mena")).SetAsString(QStringLiteral("Kč"));
         }},
    };
    // A new tracked period: every total it bounds (the journal's, the
    // vehicles' and consumption types') is recomputed in this save, for the
    // period being saved (typing a date changes no total, and a cancelled
    // edit leaves them all).
    auto periodChanged = std::make_shared<bool>(false);
    r.Writes = [&m, periodChanged](db::TDataSet& ds, const TFirmValues&) {
        const TRecordValues& old = Binding(m, m.taFirma()).OldValues();
        TFirmValues now;
        now.Record = TRecordValues::Current(ds);
        *periodChanged = old.IsEmpty() ? now.SledovaneOd() > 0 || now.SledovaneDo() > 0
                                       : now.SledovaneOd() != old.AsDate(QStringLiteral("SledovaneObdobiOd"))
                                             || now.SledovaneDo() != old.AsDate(QStringLiteral("SledovaneObdobiDo"));
        if (*periodChanged)
            SumTrackedPeriodTotals(now);
    };
    r.AfterPost = [&m, periodChanged](db::TDataSet& ds) {
        // The processed period the period guard tests, from the saved record.
        const TRecordValues saved = TRecordValues::Current(ds);
        const lib::TDateTime od = saved.AsDate(QStringLiteral("ZpracovavaneObdobiOd"));
        const lib::TDateTime do_ = saved.AsDate(QStringLiteral("ZpracovavaneObdobiDo"));
        m.SetObdobi(od, do_);
        m.SetCheckObdobi(od > 0 || do_ > 0);
        // The kinds window shows the new totals once nothing can roll them back.
        if (*periodChanged && !m.Session().InTransaction()) {
            *periodChanged = false;
            data::RefreshForms(QStringLiteral("RefreshTotals"));
        }
    };
    return r;
}

TTableRules FirmaUctRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = QStringLiteral("TfmLFirma");
    r.ValidatedFields = {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")};
    r.RequiredFields = {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")};
    r.Checks = UcetChecks();
    r.CalculatedFields = {{QStringLiteral("CaNazevBanky"), db::TFieldType::ftString, 55, {}}};
    r.CalcFields = [&m](db::TDataSet& ds) { m.taFirmaUctCalcFields(ds); };
    r.NewRecord = [](db::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("SmazatVypisPoZprac")).SetAsBoolean(false);
    };
    // The main-account switch, in the account's save: the other accounts lose
    // the mark and the firm record takes the account, all committed with the
    // account or not at all. A firm record held in edit keeps its edit.
    auto firmWritten = std::make_shared<bool>(false);
    r.Writes = [&m, firmWritten](db::TDataSet& ds, const TFirmValues&) {
        *firmWritten = false;
        const bool hlavni = ds.FieldByName(QStringLiteral("Hlavni")).AsBoolean();
        const bool was = Binding(m, m.taFirmaUct()).OldValues().AsBoolean(QStringLiteral("Hlavni"));
        if (hlavni) {
            // The account itself by its bookmark: two accounts that differ in
            // any field, or in none, are two accounts.
            const qint64 self = ds.State() == db::TDataSetState::dsInsert ? 0 : ds.CurrentRid();
            SetStoredFields(m.taFirmaUct(), {QStringLiteral("Hlavni")}, {true}, {QStringLiteral("Hlavni")}, {false},
                            QStringLiteral("\"_rid\" <> ?"), {self});
            QVariantList values;
            for (const QString& f : kUcetFields)
                values << ds.FieldByName(f).Value();
            SetStoredFields(m.taFirma(), {}, {}, kUcetFields, values);
            *firmWritten = true;
        } else if (was) {
            SetStoredFields(m.taFirma(), {}, {}, kUcetFields, {QString(), QString(), QString()});
            *firmWritten = true;
        }
    };
    r.AfterPost = [&m, firmWritten](db::TDataSet&) {
        if (!*firmWritten)
            return;
        *firmWritten = false;
        // A pending edit of the firm record shows the new main account and
        // keeps its other changes.
        lib::TFTable& firma = m.taFirma();
        if (!IsEditing(firma))
            return;
        const auto stored = ReadFirst(firma);
        if (!stored)
            return;
        for (const QString& f : kUcetFields) {
            db::TField& field = firma.FieldByName(f);
            const QVariant v = stored->Value(f);
            if (!v.isValid() || v.isNull())
                field.Clear();
            else
                field.SetValue(v);
        }
    };
    return r;
}

void TdmL::taFirmaCalcFields(db::TDataSet& ds)
{
    const QString typ = ds.FieldByName(QStringLiteral("TypOrganizace")).AsString().left(1);
    ds.FieldByName(QStringLiteral("CaTypOrgText"))
        .SetAsString(typ == QLatin1String("H")   ? QStringLiteral("Domácí")
                     : typ == QLatin1String("J") ? QStringLiteral("Jednoduché")
                     : typ == QLatin1String("P") ? QStringLiteral("Podvojné")
                                                 : QString());
    ds.FieldByName(QStringLiteral("CaSlovensko"))
        .SetAsBoolean(ds.FieldByName(QStringLiteral("Stat")).AsString() == QLatin1String("SK"));
    ds.FieldByName(QStringLiteral("CaPSC6")).SetAsString(PSC6(ds.FieldByName(QStringLiteral("PSC")).AsString()));
    taFirmaUctCalcFields(ds);
}

void TdmL::taFirmaUctCalcFields(db::TDataSet& ds)
{
    const QString kod = ds.FieldByName(QStringLiteral("KodBanky")).AsString();
    const auto banka = kod.isEmpty() ? std::nullopt : Banka(kod);
    ds.FieldByName(QStringLiteral("CaNazevBanky"))
        .SetAsString(banka ? banka->AsString(QStringLiteral("Nazev")) : QString());
}

void TdmL::taFirmaDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this, taFirma()).DefaultValue(field, value);
}

bool TdmL::taFirmaCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this, taFirma()).CheckWarns(warnings, field);
}

bool TdmL::taFirmaMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taFirma()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taFirmaCalcMsgs(db::TField* field)
{
    return Binding(*this, taFirma()).CalcMsgs(field);
}

bool TdmL::taFirmaUctCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taFirmaUct()).CheckErrs(errors, field);
}

bool TdmL::taFirmaUctMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taFirmaUct()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taFirmaUctCalcMsgs(db::TField* field)
{
    return Binding(*this, taFirmaUct()).CalcMsgs(field);
}

} // namespace orbela::ledger
