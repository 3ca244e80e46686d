#include "ledger/rules/RulesBinding.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/modules/DataModule.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/Totals.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DBError.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "shell/common/Kumulace.h"

#include <cmath>

namespace orbela::ledger {

namespace {

std::vector<TRulesBinding*>& Bindings()
{
    static std::vector<TRulesBinding*> list;
    return list;
}

// A calculated number the rules show at hundredths ("#,##0.00") is an amount
// of money: kept at hundredths and within an amount's range as a stored one.
bool ShowsHundredths(const TCalcField& c)
{
    if (c.Type != db::TFieldType::ftFloat)
        return false;
    const qsizetype dot = c.DisplayFormat.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && c.DisplayFormat.mid(dot + 1) == QLatin1String("00");
}

// The busy cursor and the message table's controls, held while the messages
// are computed and given back however the checks end.
class TMsgsScope {
public:
    explicit TMsgsScope(bool hold) : hold_(hold)
    {
        if (!hold_)
            return;
        sys::WaitCursorOn();
        if (data::dmLsys)
            data::dmLsys->taMsg().DisableControls();
    }
    ~TMsgsScope()
    {
        if (!hold_)
            return;
        if (data::dmLsys)
            db::EnableControlsQuietly(data::dmLsys->taMsg());
        sys::WaitCursorOff();
    }
    TMsgsScope(const TMsgsScope&) = delete;
    TMsgsScope& operator=(const TMsgsScope&) = delete;

private:
    bool hold_;
};

QString Join(const data::TMsgList& a, const data::TMsgList& b)
{
    return (a.Texts() + b.Texts()).join(QLatin1Char('\n'));
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    const bool na = !a.isValid() || a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool nb = !b.isValid() || b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (na || nb)
        return na == nb;
    return a == b;
}

bool SameKey(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SameValue(a[i], b[i]))
            return false;
    return true;
}

} // namespace

bool TFirmValues::IsInSledovaneObdobi(lib::TDateTime date) const
{
    return IsInPeriod(date, SledovaneOd(), SledovaneDo());
}

TRulesBinding::TRulesBinding(data::TdmAbs& module, lib::TFTable& table, TTableRules rules)
    : module_(module), table_(table), rules_(std::move(rules))
{
    if (table_.Active() && (!rules_.Cumulations.empty() || !rules_.CalculatedFields.empty()))
        throw lib::EInternalError(
            QStringLiteral("Pravidla tabulky %1 se musí vázat, dokud je zavřená").arg(table_.Name));
    for (const TCalcField& c : rules_.CalculatedFields) {
        db::TField& f = table_.AddCalcField(c.Name, c.Type, c.Size);
        f.DisplayFormat = c.DisplayFormat;
        if (ShowsHundredths(c))
            f.Decimals = 2;
    }
    // The contribution of each running total travels to Kumuluj in a hidden
    // calculated field, in whole units of its places.
    for (size_t i = 0; i < rules_.Cumulations.size(); ++i) {
        db::TField& f = table_.AddCalcField(QStringLiteral("CaKumulace%1").arg(i + 1), db::TFieldType::ftFloat);
        f.Visible = false;
        contributionFields_.push_back(&f);
    }
    Bind();
    Bindings().push_back(this);
}

TRulesBinding::~TRulesBinding()
{
    auto& list = Bindings();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Unbind();
}

TRulesBinding* TRulesBinding::Of(const db::TDataSet& dataSet)
{
    for (TRulesBinding* b : Bindings())
        if (&b->table_ == &dataSet)
            return b;
    return nullptr;
}

QString TRulesBinding::Caption() const
{
    return rules_.Caption ? rules_.Caption() : table_.DisplayLabel;
}

TFirmValues TRulesBinding::ReadFirm()
{
    TFirmValues firm;
    // Remembered while provably unchanged: the file's data_version is looked
    // at on every call, so another station's saved change is read here.
    if (dmL)
        if (auto row = dmL->Reads().First(dmL->taFirma(), TReadCache::fsVerified))
            firm.Record = *row;
    return firm;
}

QString TRulesBinding::Key(const QString& step, const QString& text) const
{
    return QStringLiteral("%1.%2:%3").arg(table_.Name, step, text);
}

QVariant TRulesBinding::KeyValue() const
{
    return rules_.KeyGuard ? table_.FieldByName(rules_.KeyGuard->KeyField).Value() : QVariant();
}

// --- binding -------------------------------------------------------------------------------------

void TRulesBinding::Bind()
{
    table_.BeforeInsert = [this](db::TDataSet&) {
        if (rules_.BeforeInsert)
            rules_.BeforeInsert();
        BeforeInsertOrEdit();
    };
    table_.BeforeEdit = [this](db::TDataSet&) {
        if (rules_.BeforeEdit)
            rules_.BeforeEdit();
        BeforeInsertOrEdit();
    };
    table_.OnNewRecord = [this](db::TDataSet& ds) { NewRecord(ds); };
    table_.AfterEdit = [this](db::TDataSet&) { AfterEdit(); };
    table_.BeforePost = [this](db::TDataSet&) { BeforePost(); };
    table_.AfterPost = [this](db::TDataSet&) { AfterPost(); };
    table_.AfterCancel = [this](db::TDataSet&) { AfterCancel(); };
    table_.BeforeDelete = [this](db::TDataSet&) { BeforeDelete(); };
    if (rules_.AfterDelete)
        table_.AfterDelete = rules_.AfterDelete;
    if (rules_.CalcFields)
        table_.OnCalcFields = rules_.CalcFields;
    // Fields by name. Before the table's first Open its data fields do not
    // exist yet: the field is declared (its type comes with the Open), and a
    // handler set on a field object stays over Close and Open.
    auto field = [this](const QString& name) -> db::TField& {
        if (db::TField* f = table_.FindField(name))
            return *f;
        return table_.AddDataField(name, db::TFieldType::ftUnknown);
    };
    for (const QString& name : rules_.ValidatedFields)
        field(name).OnValidate = [this](db::TField& f) { Validate(f); };
    for (const auto& [name, handler] : rules_.FieldValidations) {
        const bool checked = rules_.ValidatedFields.contains(name, Qt::CaseInsensitive);
        field(name).OnValidate = [this, handler = handler, checked](db::TField& f) {
            if (!checked) {
                handler(f);
                return;
            }
            // What the field's own validation set (a designation's series and
            // number) is put back when the pattern's checks refuse the value.
            const TRecordValues before = TRecordValues::Current(table_);
            handler(f);
            try {
                Validate(f);
            } catch (...) {
                lib::TStoreEvents quiet(table_);
                quiet.Detach(lib::seOnValidate | lib::seOnChange);
                for (int i = 0; i < table_.FieldCount(); ++i) {
                    db::TField& other = table_.Fields(i);
                    if (&other != &f && !other.Calculated() && before.Has(other.FieldName())
                        && other.Value() != before.Value(other.FieldName()))
                        other.SetValue(before.Value(other.FieldName()));
                }
                throw;
            }
        };
    }
    if (rules_.KeyGuard)
        field(rules_.KeyGuard->KeyField).OnChange = [this](db::TField& f) { KeyChanged(f); };
    for (const auto& [name, handler] : rules_.FieldChanges) {
        const bool guarded = rules_.KeyGuard && rules_.KeyGuard->KeyField.compare(name, Qt::CaseInsensitive) == 0;
        field(name).OnChange = [this, handler = handler, guarded](db::TField& f) {
            if (guarded)
                KeyChanged(f);
            handler(f);
        };
    }
    for (const auto& [name, handler] : rules_.TextHandlers)
        field(name).OnSetText = handler;
    for (const auto& [name, format] : rules_.DisplayFormats)
        field(name).DisplayFormat = format;
    HookPostError();
}

void TRulesBinding::HookPostError()
{
    if (rules_.DuplicateNumber) {
        TDuplicateNumber spec = *rules_.DuplicateNumber;
        if (!spec.Caption)
            spec.Caption = [this] { return Caption(); };
        HookDuplicateNumber(module_, table_, std::move(spec));
    }
    if (!rules_.WriteFailed && !rules_.PostError)
        return;
    // Ahead of the handler in place (the module's or the duplicate number's);
    // run more than once, the hook does nothing the second time.
    for (db::TDataSetErrorEvent* slot : {&table_.OnPostError, &table_.OnDeleteError}) {
        db::TDataSetErrorEvent next = *slot;
        const db::TDataSetErrorEvent own = slot == &table_.OnPostError ? rules_.PostError : nullptr;
        *slot = [failed = rules_.WriteFailed, own, next](db::TDataSet& ds, db::EDatabaseError& e,
                                                         db::TDataAction& action) {
            if (failed)
                failed();
            if (own) {
                own(ds, e, action);
                if (action == db::TDataAction::daRetry)
                    return;
            }
            if (next)
                next(ds, e, action);
        };
    }
}

void TRulesBinding::Unbind()
{
    for (db::TDataSetNotifyEvent* slot : {&table_.BeforeInsert, &table_.BeforeEdit, &table_.OnNewRecord,
                                          &table_.AfterEdit, &table_.BeforePost, &table_.AfterPost,
                                          &table_.AfterCancel, &table_.BeforeDelete})
        *slot = nullptr;
    if (rules_.AfterDelete)
        table_.AfterDelete = nullptr;
    if (rules_.CalcFields)
        table_.OnCalcFields = nullptr;
    if (rules_.DuplicateNumber || rules_.WriteFailed || rules_.PostError)
        table_.OnPostError = nullptr;
    if (rules_.WriteFailed || rules_.PostError)
        table_.OnDeleteError = nullptr;
    for (const QString& name : rules_.ValidatedFields)
        if (db::TField* f = table_.FindField(name))
            f->OnValidate = nullptr;
    for (const auto& [name, handler] : rules_.FieldValidations)
        if (db::TField* f = table_.FindField(name))
            f->OnValidate = nullptr;
    for (const auto& [name, handler] : rules_.FieldChanges)
        if (db::TField* f = table_.FindField(name))
            f->OnChange = nullptr;
    if (rules_.KeyGuard)
        if (db::TField* f = table_.FindField(rules_.KeyGuard->KeyField))
            f->OnChange = nullptr;
    for (const auto& [name, handler] : rules_.TextHandlers)
        if (db::TField* f = table_.FindField(name))
            f->OnSetText = nullptr;
}

// --- checks --------------------------------------------------------------------------------------

bool TRulesBinding::RunChecks(TMsgKind kind, data::TMsgList& list, db::TField* field, const TFirmValues& firm)
{
    const int before = list.Count();
    if (kind == TMsgKind::mkError && !field) {
        int count = 0;
        for (const QString& name : rules_.RequiredFields)
            CheckRequired(table_.FieldByName(name), list, count);
    }
    const TCheckContext context{table_, firm};
    for (const TCheck& check : rules_.Checks) {
        if (check.Kind != kind || !check.Test)
            continue;
        const QString& gate = check.Gate.isEmpty() ? check.Field : check.Gate;
        if (field && gate.compare(field->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        const QString text = check.Test(context);
        if (!text.isEmpty())
            list.Add(text, check.Field.isEmpty() ? nullptr : &table_.FieldByName(check.Field));
    }
    return list.Count() > before;
}

bool TRulesBinding::CheckErrs(data::TMsgList& errors, db::TField* field)
{
    return RunChecks(TMsgKind::mkError, errors, field, ReadFirm());
}

bool TRulesBinding::CheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return RunChecks(TMsgKind::mkWarning, warnings, field, ReadFirm());
}

bool TRulesBinding::CheckTips(data::TMsgList& tips, db::TField* field)
{
    return RunChecks(TMsgKind::mkTip, tips, field, ReadFirm());
}

bool TRulesBinding::Msgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    const TFirmValues firm = ReadFirm();
    // Each kind runs, whatever the others found, unless the rules cascade.
    const bool e = RunChecks(TMsgKind::mkError, errors, field, firm);
    const bool w = !(rules_.MsgsCascade && e) && RunChecks(TMsgKind::mkWarning, warnings, field, firm);
    const bool t = !(rules_.MsgsCascade && (e || w)) && RunChecks(TMsgKind::mkTip, tips, field, firm);
    return e || w || t;
}

bool TRulesBinding::CalcMsgs(db::TField* field)
{
    return CalcMsgs(field, ReadFirm());
}

bool TRulesBinding::CalcMsgs(db::TField* field, const TFirmValues& firm)
{
    TMsgsScope scope(rules_.BusyCursor);
    data::MsgErrors.Clear();
    data::MsgWarns.Clear();
    data::MsgTips.Clear();
    const bool e = RunChecks(TMsgKind::mkError, data::MsgErrors, field, firm);
    const bool w = !(rules_.MsgsCascade && e) && RunChecks(TMsgKind::mkWarning, data::MsgWarns, field, firm);
    const bool t = !(rules_.MsgsCascade && (e || w)) && RunChecks(TMsgKind::mkTip, data::MsgTips, field, firm);
    return e || w || t;
}

void TRulesBinding::DefaultValue(db::TField& field, QVariant& value)
{
    if (rules_.DefaultValue)
        rules_.DefaultValue(field, value);
}

// --- insert and edit -----------------------------------------------------------------------------

void TRulesBinding::BeforeInsertOrEdit()
{
    if (rules_.BeforeChange)
        rules_.BeforeChange();
    if (rules_.PostCodeLists && !rules_.PostCodeLists())
        throw db::EAbort();
}

void TRulesBinding::NewRecord(db::TDataSet& dataSet)
{
    old_ = TRecordValues();
    guardKey_ = QVariant();
    if (rules_.NewRecord)
        rules_.NewRecord(dataSet);
}

void TRulesBinding::AfterEdit()
{
    // The layer has locked the record and read it again: the stored values
    // the edit began with, however often the save runs (the running totals
    // read the stored row again inside the save).
    old_ = TRecordValues::Current(table_);
    guardKey_ = KeyValue();
}

bool TRulesBinding::WrittenByRules() const
{
    return rules_.WrittenByRules && rules_.WrittenByRules();
}

void TRulesBinding::Validate(db::TField& field)
{
    if (field.AsString().isEmpty() || WrittenByRules() || (rules_.ValidatesNow && !rules_.ValidatesNow()))
        return;
    // A field's checks as the user types read the firm as fresh as the
    // window shows it; the save's checks read it afresh.
    TFirmValues firm;
    if (dmL)
        if (auto row = dmL->Reads().First(dmL->taFirma()))
            firm.Record = *row;
    CalcMsgs(&field, firm);
    if (rules_.StoresMessages && data::dmLsys) {
        const QString caption = data::FormCaption(rules_.FormClass);
        data::dmLsys->DeleteMsgs(1, rules_.FormClass, &table_, &field, true);
        data::dmLsys->AppendMsgs(1, rules_.FormClass, caption, &table_, data::MsgWarns);
        const bool hasTips = std::any_of(rules_.Checks.begin(), rules_.Checks.end(),
                                         [](const TCheck& c) { return c.Kind == TMsgKind::mkTip; });
        if (hasTips) {
            data::dmLsys->DeleteMsgs(2, rules_.FormClass, &table_, &field, true);
            data::dmLsys->AppendMsgs(2, rules_.FormClass, caption, &table_, data::MsgTips);
        }
    }
    if (data::MsgErrors.IsEmpty())
        return;
    const data::TMsgList errors = data::MsgErrors;
    const QString caption = Caption();
    module_.AskOutsideTransaction(Key(QStringLiteral("Validate"), errors.Texts().join(QLatin1Char('\n'))),
                                  [caption, errors] {
                                      ShowChyby(caption, errors);
                                      return false;
                                  });
    throw db::EAbort();
}

void TRulesBinding::KeyChanged(db::TField& field)
{
    if (restoringKey_ || table_.State() != db::TDataSetState::dsEdit || SameValue(field.Value(), guardKey_))
        return;
    const QString caption = Caption();
    const QString text = QStringLiteral(
        "Změna klíčového údaje může způsobit problémy při výpočtech součtovaných údajů. Doporučujeme jej neměnit. "
        "Chcete ponechat klíčový údaj beze změny?");
    const bool keepOld = module_.AskOutsideTransaction(Key(QStringLiteral("KeyGuard"), text), [caption, text] {
        return sys::WarningBox(caption, text, sys::MB_YESNO) == sys::IDYES;
    });
    if (keepOld) {
        restoringKey_ = true;
        try {
            field.SetValue(guardKey_);
        } catch (...) {
            restoringKey_ = false;
            throw;
        }
        restoringKey_ = false;
        return;
    }
    // The totals of the documents booked under the old key are not this
    // key's; the save sums what carries the new key.
    for (const QString& name : rules_.KeyGuard->ZeroFields)
        table_.FieldByName(name).SetAsFloat(0);
}

// --- save ----------------------------------------------------------------------------------------

bool TRulesBinding::ShowDiscrepancies(const QString& step)
{
    if (data::MsgErrors.IsEmpty() && data::MsgWarns.IsEmpty())
        return false;
    const data::TMsgList errors = data::MsgErrors, warnings = data::MsgWarns;
    const QString caption = Caption();
    const TDialogVariant variant = rules_.Dialog;
    const QString formClass = rules_.FormClass;
    return module_.AskOutsideTransaction(Key(step, Join(errors, warnings)), [=] {
        if (variant == TDialogVariant::dvNesrovnalostiForm)
            return ShowNesrovnalostiForm(data::FindForm(formClass), caption, errors, warnings);
        return ShowNesrovnalosti(caption, errors, warnings);
    });
}

void TRulesBinding::BeforePost()
{
    if (!rules_.SaveFailed) {
        PostRules();
        return;
    }
    try {
        PostRules();
    } catch (...) {
        rules_.SaveFailed();
        throw;
    }
}

void TRulesBinding::PostRules()
{
    // A 0 typed where 0 means "not set" is stored as not set, before the checks see it.
    for (const QString& name : rules_.EmptyWhenZero) {
        db::TField& f = table_.FieldByName(name);
        if (!f.IsNull() && f.AsFloat() == 0)
            f.Clear();
    }
    if (rules_.SkipOutsidePeriod && !module_.IsRecordInObdobi(table_))
        return;
    // One reading of the firm for the checks and for the old and new
    // contributions of this save.
    const TFirmValues firm = ReadFirm();
    if (!WrittenByRules() && rules_.CheckOnSave && !(rules_.SkipChecksOnSave && rules_.SkipChecksOnSave())) {
        CalcMsgs(nullptr, firm);
        // The dialog is shown while nothing is open; a cumulation's own save of
        // a master never shows it. Errors refuse the save whatever the dialog says.
        if (shell::NotInKumulace()
            && (ShowDiscrepancies(QStringLiteral("BeforePost")) || !data::MsgErrors.IsEmpty()))
            throw db::EAbort();
    }
    if (rules_.Writes)
        rules_.Writes(table_, firm);
    const bool itemSums = SetItemSums(firm);
    SetNewMasterTotals(firm);
    RunCumulations(false, firm);
    if (itemSums)
        WriteItemSums();
    if (rules_.WritesAfterTotals)
        rules_.WritesAfterTotals(table_, firm);
    if (rules_.Numbering && dmL)
        dmL->IncPristiCislo(table_.FieldByName(rules_.Numbering->first).AsString(),
                            table_.FieldByName(rules_.Numbering->second).AsString());
}

void TRulesBinding::AfterPost()
{
    old_ = TRecordValues::Current(table_);
    guardKey_ = KeyValue();
    // A record saved on its own has committed by now: a locked file met by
    // the store of its messages does not turn the save into a failure (the
    // user would enter the document again); they are stored with its next
    // check. Inside another record's save the failure rolls that save back
    // and goes on to it.
    const bool nested = table_.Database()->Session().InTransaction();
    try {
        StoreMsgs();
    } catch (const db::EDBEngineError& e) {
        if (nested || !(e.HasCode(db::kErrLocked) || e.HasCode(db::kErrBusy)))
            throw;
    }
    if (rules_.AfterPost)
        rules_.AfterPost(table_);
}

void TRulesBinding::StoreMsgs()
{
    if (!rules_.StoresMessages || !data::dmLsys)
        return;
    CalcMsgs(nullptr);
    data::dmLsys->StoreMsgs(rules_.FormClass, data::FormCaption(rules_.FormClass), &table_, nullptr,
                            data::MsgErrors, data::MsgWarns, data::MsgTips);
}

void TRulesBinding::AfterCancel()
{
    if (rules_.StoresMessages && data::dmLsys) {
        if (!table_.EditBookmark().isEmpty())
            StoreMsgs();
        else
            data::dmLsys->DeleteAllMsgs(rules_.FormClass, &table_, nullptr, true);
    }
    if (rules_.AfterCancel)
        rules_.AfterCancel(table_);
}

// --- delete --------------------------------------------------------------------------------------

void TRulesBinding::BeforeDelete()
{
    if (rules_.BeforeDelete)
        rules_.BeforeDelete();
    if (rules_.BeforeChange)
        rules_.BeforeChange();
    if (rules_.AskBeforeDelete) {
        const QString caption = Caption();
        const QString text = QStringLiteral(
            "Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů. Doporučujeme nemazat záznamy, "
            "jejichž klíč byl jinde použit. Chcete záznam ponechat?");
        const bool keep = module_.AskOutsideTransaction(Key(QStringLiteral("BeforeDelete"), text), [caption, text] {
            return sys::WarningBox(caption, text, sys::MB_YESNO) == sys::IDYES;
        });
        if (keep)
            throw db::EAbort();
    }
    if (rules_.SkipOutsidePeriod && !module_.IsRecordInObdobi(table_))
        return;
    if (rules_.StoresMessages && data::dmLsys)
        data::dmLsys->DeleteCurrentMsgs(rules_.FormClass, &table_);
    if (rules_.Deletes)
        rules_.Deletes(table_, ReadFirm());
    if (!rules_.Cumulations.empty())
        RunCumulations(true, ReadFirm());
    if (rules_.DeletesAfterTotals)
        rules_.DeletesAfterTotals(table_, ReadFirm());
}

// --- running totals ------------------------------------------------------------------------------

void TRulesBinding::SaveWithoutTotals()
{
    // Asked after the rollback (the session defers it when anything is open);
    // No is the silent abort, Yes saves the record without its totals.
    shell::ConfirmSaveWithoutKumulace(table_.Database()->Session(), Caption());
}

void TRulesBinding::Aditivni(bool remove)
{
    RunCumulations(remove, ReadFirm());
}

std::vector<TRulesBinding::TFeed> TRulesBinding::FeedsInto(const lib::TFTable& master)
{
    std::vector<TFeed> feeds;
    for (TRulesBinding* b : Bindings())
        for (const TCumulation& c : b->rules_.Cumulations)
            if (c.Master == &master)
                feeds.push_back({b, &c});
    return feeds;
}

qint64 TRulesBinding::SumOfDetails(const TFeed& feed, const QVariantList& masterKey, const TFirmValues& firm)
{
    const TCumulation& c = *feed.Cumulation;
    qint64 sum = 0;
    ForEachRow(feed.Detail->table_, c.DetailKey, masterKey,
               [&](const TRecordValues& row) { sum += ToUnits(c.Contribution(row, firm), c.Decimals); });
    return sum;
}

qint64 TRulesBinding::SumOfDetails(const TFeed& feed, const TRecordValues& master, const TFirmValues& firm)
{
    const TCumulation& c = *feed.Cumulation;
    if (!c.ContributionTo)
        return SumOfDetails(feed, master.Values(c.MasterKey), firm);
    qint64 sum = 0;
    ForEachRow(feed.Detail->table_, c.DetailKey, master.Values(c.MasterKey),
               [&](const TRecordValues& row) { sum += ToUnits(c.ContributionTo(row, master, firm), c.Decimals); });
    return sum;
}

bool TRulesBinding::SetItemSums(const TFirmValues& firm)
{
    if (!rules_.ItemSums)
        return false;
    // Read inside the save's transaction, which stays open after this
    // savepoint: no item is saved elsewhere between the sums and their write.
    db::TDatabase& database = *table_.Database();
    database.StartTransaction();
    bool set = false;
    try {
        lib::TStoreEvents quiet(table_);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        set = rules_.ItemSums->Set(table_, firm);
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return set;
}

void TRulesBinding::WriteItemSums()
{
    // The layer writes only the fields the edit changed: sums equal to those
    // the edit began with would leave the stored ones as they are.
    if (table_.State() != db::TDataSetState::dsEdit)
        return;
    QVariantList values;
    for (const QString& name : rules_.ItemSums->Fields)
        values << table_.FieldByName(name).Value();
    SetStoredFields(table_, {}, {}, rules_.ItemSums->Fields, values, QStringLiteral("\"_rid\" = ?"),
                    {table_.CurrentRid()});
}

void TRulesBinding::SetNewMasterTotals(const TFirmValues& firm)
{
    const std::vector<TFeed> feeds = FeedsInto(rules_.TotalsOf ? *rules_.TotalsOf : table_);
    if (feeds.empty())
        return;
    const bool inserting = table_.State() == db::TDataSetState::dsInsert;
    const TRecordValues now = TRecordValues::Current(table_);
    // Read inside the save's transaction: no detail can be saved elsewhere
    // between the sums and the master's write.
    db::TDatabase& database = *table_.Database();
    database.StartTransaction();
    try {
        // Per total field the sum over every detail that adds into it, in the
        // units of its places.
        struct TSum {
            QString Field;
            qint64 Units;
            int Decimals;
        };
        std::vector<TSum> sums;
        for (const TFeed& feed : feeds) {
            const TCumulation& c = *feed.Cumulation;
            const QVariantList key = now.Values(c.MasterKey);
            // A master keeps its total unless it is new, has another key now,
            // or changed a value the details' amounts depend on.
            if (!inserting && SameKey(key, old_.Values(c.MasterKey))
                && SameKey(now.Values(c.MasterFields), old_.Values(c.MasterFields)))
                continue;
            const qint64 sum = SumOfDetails(feed, now, firm);
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& p) {
                return p.Field.compare(c.MasterField, Qt::CaseInsensitive) == 0;
            });
            if (it == sums.end())
                sums.push_back({c.MasterField, sum, c.Decimals});
            else
                it->Units += sum;
        }
        // An edited master's stored row gets them too: the layer writes only
        // the fields the edit changed, and a sum equal to the value the edit
        // began with would leave whatever payments moved the row to since.
        if (!inserting && !sums.empty()) {
            QStringList names;
            QVariantList values;
            for (const TSum& sum : sums) {
                names << sum.Field;
                values << FromUnits(sum.Units, sum.Decimals);
            }
            SetStoredFields(table_, {}, {}, names, values, QStringLiteral("\"_rid\" = ?"), {table_.CurrentRid()});
        }
        database.Commit();
        // The sums as they are: no change reaction of the total fields
        // recomputes one from another.
        lib::TStoreEvents quiet(table_);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        for (const TSum& sum : sums)
            table_.FieldByName(sum.Field).SetAsFloat(FromUnits(sum.Units, sum.Decimals));
    } catch (...) {
        database.Rollback();
        throw;
    }
}

void TRulesBinding::RunCumulations(bool remove, const TFirmValues& firm)
{
    if (rules_.Cumulations.empty())
        return;
    db::TDatabase& database = *table_.Database();
    database.StartTransaction();
    try {
        // An edit or a delete takes the record as stored now, inside the
        // transaction that moves the totals: the amounts that leave the
        // masters are those the masters hold. What the edit began with may be
        // older: a header saved inside another station's item save is free
        // again before that save commits, so its edit can begin on sums the
        // commit then changes.
        TRecordValues old = old_;
        if (remove || table_.State() == db::TDataSetState::dsEdit) {
            auto stored = ReadByRid(table_, table_.CurrentRid());
            old = stored ? *stored : TRecordValues();
        }
        if (!(remove && old.IsEmpty())) {
            const TRecordValues now = TRecordValues::Current(table_);
            // Kumuluj reads the record's fields and the old values by field
            // number: the contributions stand in the hidden fields.
            QVariantList oldArray;
            if (!old.IsEmpty()) {
                for (int i = 0; i < table_.FieldCount(); ++i)
                    oldArray << old.Value(table_.Fields(i).FieldName());
            }
            for (size_t i = 0; i < rules_.Cumulations.size(); ++i) {
                const TCumulation& c = rules_.Cumulations[i];
                db::TField& contribution = *contributionFields_[i];
                if (!old.IsEmpty())
                    oldArray[contribution.Index()] = double(ToUnits(c.Contribution(old, firm), c.Decimals));
                if (!remove)
                    contribution.SetValue(double(ToUnits(c.Contribution(now, firm), c.Decimals)));
                std::vector<int> link;
                for (const QString& f : c.DetailKey)
                    link.push_back(table_.FieldByName(f).Index());
                db::TField& masterField = c.Master->FieldByName(c.MasterField);
                shell::Kumuluj(c.MasterKey.join(QLatin1Char(';')), link, contribution, masterField,
                               old.IsEmpty() ? QVariant() : QVariant(oldArray), remove, c.Required,
                               [&c](lib::TFTable& master, const QVariant& keyValues, db::TField& field,
                                    double difference) {
                                   const QVariantList key = keyValues.typeId() == QMetaType::QVariantList
                                                                ? keyValues.toList()
                                                                : QVariantList{keyValues};
                                   return AddToTotal(master, c.MasterKey, key, field.FieldName(),
                                                     qint64(std::llround(difference)), c.Decimals);
                               });
            }
        }
        database.Commit();
        if (rules_.TotalsMoved)
            rules_.TotalsMoved();
    } catch (const db::EDeferredQuestion&) {
        database.Rollback();
        throw;
    } catch (const db::EAbort&) {
        database.Rollback();
        throw;
    } catch (const db::EDBEngineError& e) {
        // A failure of the file (locked, busy, full, read-only, damaged) is
        // the save's own failure: told once, by the save, with its cause; a
        // locked file's retry saves it again, totals and all.
        database.Rollback();
        if (db::IsFileError(e))
            throw;
        SaveWithoutTotals();
    } catch (const std::exception&) {
        database.Rollback();
        SaveWithoutTotals();
    }
}

} // namespace orbela::ledger
