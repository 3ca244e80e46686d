#include "lib/table/FTable.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/Rounding.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/db/locks/LockFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orbela::lib {

using db::TDataSetState;

QString TableAssertText(const QString& text)
{
    return text + QStringLiteral(" (FDBTable)");
}

void TableAssert(const QString& text)
{
    throw EInternalError(TableAssertText(text));
}

namespace {

QString MessageOf(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::EDatabaseError*>(&e))
        return d->Message();
    if (auto* u = dynamic_cast<const EUtilsError*>(&e))
        return u->Message();
    if (auto* l = dynamic_cast<const db::locks::ELockError*>(&e))
        return l->Message();
    if (auto* i = dynamic_cast<const db::EDBInternalError*>(&e))
        return i->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TFTable::TFTable(db::TSession& session) : db::TTable(session)
{
    markedRows_ = std::make_unique<TMarkedRows>(*this);
}

TFTable::~TFTable()
{
    if (storeEvents_) {
        std::fprintf(stderr, "%s\n", qPrintable(TableAssertText(QStringLiteral("FStoreEvent neni nil v Destroy"))));
        storeEvents_.reset(); // puts every handler back
    }
    // Closed while the whole table still exists, so its close handlers see it whole.
    try {
        Close();
    } catch (...) {
    }
}

// --- the table's steps around the dataset's events ------------------------------

namespace {

// A question of the table's standing rules, asked through the session: none
// waits while a transaction is open. flags: its buttons and default button.
bool AskTable(TFTable& table, db::TSession& session, const QString& key, const QString& text, int flags)
{
    // The caption carries the separator even when DisplayLabel is empty.
    const QString caption = sys::ApplicationTitle() + QStringLiteral(" - ") + table.DisplayLabel;
    auto ask = [text, caption, flags] {
        return ui::MessageService().MessageBox(text, caption, flags | ui::MB_ICONQUESTION) == ui::IDYES;
    };
    return session.Ask(key + QLatin1Char(':') + QString::number(quintptr(&table), 16), ask);
}

} // namespace

bool TFTable::Ask(const QString& key, const QString& text)
{
    return AskTable(*this, *TTable::Session(), key, text, ui::MB_YESNO);
}

TTableRightsGate& TableRightsGate()
{
    static TTableRightsGate gate;
    return gate;
}

QString TFTable::RightsGateRefusal(db::TDataChange change) const
{
    if (InBatch() || ownWrites_ > 0 || !TableRightsGate())
        return QString();
    return TableRightsGate()(*this, change);
}

void TFTable::CheckRightsGate(db::TDataChange change) const
{
    if (const QString refusal = RightsGateRefusal(change); !refusal.isEmpty())
        throw db::EDatabaseError(refusal);
}

QString TFTable::ReadOnlyText(db::TDataChange change) const
{
    const QString& own = change == db::TDataChange::Insert   ? NoInsertText
                         : change == db::TDataChange::Delete ? NoDeleteText
                                                             : NoEditText;
    return own.isEmpty() ? NoEditText : own;
}

void TFTable::DoBeforeEdit()
{
    CheckRightsGate(db::TDataChange::Edit);
    editBookmark_ = GetBookmark();
    TTable::DoBeforeEdit();
    if (OnSysBeforeEdit)
        OnSysBeforeEdit(*this);
}

bool TFTable::MayChange(db::TDataChange change, QString* refusal) const
{
    auto refuse = [refusal](const QString& text) {
        if (refusal)
            *refusal = text;
        return false;
    };
    if (change == db::TDataChange::Insert && (ExMode & emNoInsert))
        return refuse(NoInsertText);
    if (change == db::TDataChange::Delete && (ExMode & emNoDelete))
        return refuse(NoDeleteText);
    if (!CanModify()) {
        const QString text = ReadOnly() ? ReadOnlyText(change) : QString();
        // The dataset's own words when the program gave no reason.
        return refuse(text.isEmpty() ? QStringLiteral("Tabulku%1 nelze měnit.")
                                           .arg(Name.isEmpty() ? QString() : QStringLiteral(" ") + Name)
                                     : text);
    }
    if (const QString text = RightsGateRefusal(change); !text.isEmpty())
        return refuse(text);
    if (refusal)
        refusal->clear();
    return true;
}

void TFTable::CheckChange(db::TDataChange change) const
{
    QString refusal;
    if (MayChange(change, &refusal))
        return;
    if (refusal.isEmpty())
        throw db::EAbort();
    throw db::EDatabaseError(refusal);
}

bool CheckTablesChange(std::initializer_list<const TFTable*> tables, db::TDataChange change, const QString& caption)
{
    for (const TFTable* table : tables) {
        QString refusal;
        if (!table || table->MayChange(change, &refusal))
            continue;
        if (!refusal.isEmpty())
            sys::ErrorBox(caption, refusal);
        return false;
    }
    return true;
}

void TFTable::DoBeforeInsert()
{
    // The read-only table was refused by the dataset before this step.
    CheckChange(db::TDataChange::Insert);
    TTable::DoBeforeInsert();
}

void TFTable::DoOnNewRecord()
{
    TTable::DoOnNewRecord();
    if (OnSysNewRecord)
        OnSysNewRecord(*this);
}

void TFTable::InitNulls()
{
    // The calculated fields are computed once, after the last value: each
    // value set would compute them again, and their handlers may read other
    // tables (the controls then see the whole record changed).
    const bool autoCalc = AutoCalcFields;
    AutoCalcFields = false;
    bool set = false;
    try {
        // The fill is no change of the user's: no field reacts to it (an
        // empty distance that becomes 0 moves no reading), so what the record
        // showed when it was saved is what is stored.
        TStoreEvents quiet(*this);
        quiet.Detach(seOnValidate | seOnChange);
        for (int i = 0; i < FieldCount(); ++i) {
            db::TField& f = Fields(i);
            // Calculated and lookup fields get their values from their handlers, and a
            // read-only field cannot take a value: both are left alone.
            if (f.Calculated() || f.ReadOnly || !f.IsNull())
                continue;
            switch (f.DataType()) {
            case db::TFieldType::ftFloat:
            case db::TFieldType::ftInteger:
            case db::TFieldType::ftSmallint:
                f.SetAsInteger(0);
                set = true;
                break;
            case db::TFieldType::ftString:
                f.SetAsString(QString());
                set = true;
                break;
            case db::TFieldType::ftBoolean:
                f.SetAsBoolean(false);
                set = true;
                break;
            default:
                break; // dates, times, timestamps, memos and counters stay null
            }
        }
    } catch (...) {
        AutoCalcFields = autoCalc;
        throw;
    }
    AutoCalcFields = autoCalc;
    if (set && autoCalc) {
        CalculateFields(CurrentRow());
        DataEvent(db::TDataEvent::deRecordChange);
    }
}

void TFTable::DoBeforePost()
{
    // A record begun before the user changed is saved by the rights of the one logged on now.
    CheckRightsGate(State() == db::TDataSetState::dsInsert ? db::TDataChange::Insert : db::TDataChange::Edit);
    if (ConfirmUsrPost && !Ask(QStringLiteral("FDBTable.Post"), QStringLiteral("Uložit záznam?")))
        throw db::EAbort();
    if (InitNullValues)
        InitNulls();
    TTable::DoBeforePost();
    if (OnSysBeforePost)
        OnSysBeforePost(*this);
    // The write follows in the dataset, inside the post's savepoint (nothing is
    // written when a handler cancelled the record).
}

void TFTable::Flush()
{
    // The record is written durably when the post's savepoint is released
    // (synchronous=FULL): there is nothing buffered to write here.
}

void TFTable::DoAfterPost()
{
    if (flushAfterPost_)
        Flush();
    lastBookmark_ = GetBookmark();
    markedRows_->CurrentRecordSaved();
    TTable::DoAfterPost();
    if (appendMode_) {
        // The record is saved and committed by now; the abort only stops the
        // caller's code after its Post.
        Append();
        throw db::EAbort();
    }
}

void TFTable::DoAfterCancel()
{
    lastBookmark_ = GetBookmark();
    TTable::DoAfterCancel();
    if (appendMode_ && Tag != 100)
        appendMode_ = false;
}

void TFTable::DoBeforeDelete()
{
    CheckChange(db::TDataChange::Delete);
    if (ConfirmUsrDelete && !AskTable(*this, *TTable::Session(), QStringLiteral("FDBTable.Delete"),
                                         QStringLiteral("Smazat záznam?"), ui::MB_YESNO | ui::MB_DEFBUTTON2))
        throw db::EAbort();
    TTable::DoBeforeDelete();
    if (OnSysBeforeDelete)
        OnSysBeforeDelete(*this);
}

void TFTable::DoAfterScroll()
{
    editBookmark_.clear();
    lastBookmark_ = GetBookmark();
    TTable::DoAfterScroll();
}

void TFTable::DoAfterOpen()
{
    lastBookmark_ = GetBookmark();
    TTable::DoAfterOpen();
}

// --- properties -----------------------------------------------------------------------

void TFTable::SetFlushAfterPost(bool value)
{
    if (value == flushAfterPost_)
        return;
    flushAfterPost_ = value;
    if (Active())
        Flush();
}

TColor TFTable::MarkColor() const
{
    return markedRows_->MarkColor;
}

void TFTable::SetMarkColor(TColor color)
{
    markedRows_->MarkColor = color;
}

void TFTable::SetAppendMode(bool value)
{
    if (value == appendMode_)
        TableAssert(QStringLiteral("Nasobne volani AppendMode:=%1 (just for your info:)")
                        .arg(value ? QStringLiteral("True") : QStringLiteral("False")));
    const auto s = State();
    if (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert) {
        if (!value) {
            appendMode_ = false;
            if (Modified())
                Post();
            else
                Cancel();
        } else {
            if (Modified())
                Post();
            else
                Refresh(); // leaves the unchanged record first
            appendMode_ = true;
            Append();
        }
        return;
    }
    if (appendMode_)
        TableAssert(QStringLiteral("AppendMode by mel byt FALSE"));
    appendMode_ = true;
    try {
        Append();
    } catch (...) {
        appendMode_ = State() == TDataSetState::dsInsert;
    }
}

// --- exclusive use and batch mode ------------------------------------------------------

bool TFTable::OpenExclusive()
{
    if (Active() && Exclusive)
        return true;
    const bool wasOpen = Active();
    const bool wasExclusive = Exclusive;
    Close();
    for (;;) {
        Exclusive = true;
        try {
            Open();
            break;
        } catch (const db::EDatabaseError& e) {
            const int answer = sys::InfoBox(QString(), e.Message() + QStringLiteral("\nZkusit znovu ?"), ui::MB_OKCANCEL);
            if (answer == ui::IDOK)
                continue;
            Exclusive = wasExclusive;
            if (wasOpen)
                Open();
            break;
        }
    }
    return Active();
}

bool TFTable::OpenForBatch(bool exclusive)
{
    if (storeEvents_)
        TableAssert(QStringLiteral("FStoreEvents neni nil v OpenForBatch"));
    lastBatchError_.clear();
    batchActive_ = Active();
    batchExclusive_ = Exclusive;
    batchConfirmPost_ = ConfirmUsrPost;
    batchAutoCalc_ = AutoCalcFields;
    batchFlush_ = flushAfterPost_;
    bool disabled = false;
    try {
        DisableControls();
        disabled = true;
        ConfirmUsrPost = false;
        AutoCalcFields = false;
        SetFlushAfterPost(false);
        storeEvents_ = std::make_unique<TStoreEvents>(*this);
        storeEvents_->DetachAll();
        // OpenExclusive answers true when Cancel reopened a table that was open
        // before, but shared: the batch needs the table to itself.
        if (exclusive && !(OpenExclusive() && Exclusive))
            throw db::EDatabaseError(QStringLiteral("Tabulku %1 nelze otevřít pro výhradní použití.").arg(TableName()));
        return true;
    } catch (const std::exception& e) {
        lastBatchError_ = MessageOf(e);
    } catch (...) {
        lastBatchError_ = QStringLiteral("Neznámá chyba v OpenForBatch");
    }
    if (lastBatchError_.isEmpty())
        lastBatchError_ = QStringLiteral("Operace byla přerušena.");
    if (disabled)
        EnableControls();
    ConfirmUsrPost = batchConfirmPost_;
    AutoCalcFields = batchAutoCalc_;
    SetFlushAfterPost(batchFlush_);
    if (storeEvents_) {
        if (storeEvents_->FieldsDetached())
            storeEvents_->Attach();
        if (storeEvents_->TableDetached())
            storeEvents_->AttachTable();
        storeEvents_.reset();
    }
    return false;
}

void TFTable::CloseForBatch()
{
    if (!storeEvents_)
        TableAssert(QStringLiteral("FStoreEvents je nil v CloseForBatch"));
    std::exception_ptr failure;
    try {
        if (Exclusive && !batchExclusive_) {
            if (Active())
                Close();
            Exclusive = false;
        }
        SetActive(batchActive_);
    } catch (...) {
        failure = std::current_exception(); // the rest is put back all the same
    }
    ConfirmUsrPost = batchConfirmPost_;
    AutoCalcFields = batchAutoCalc_;
    SetFlushAfterPost(batchFlush_);
    storeEvents_->AttachAll();
    storeEvents_.reset();
    EnableControls();
    if (failure)
        std::rethrow_exception(failure);
}

// --- marked or all ------------------------------------------------------------------------

int TFTable::MarkedOrAllCount()
{
    const int marked = markedRows_->Count();
    return marked > 0 ? marked : int(RecordCount());
}

void TFTable::FirstMarkedOrAll()
{
    if (markedRows_->Count() > 0)
        markedRows_->FirstMarked();
    else
        First();
}

void TFTable::NextMarkedOrAll()
{
    if (markedRows_->Count() > 0)
        markedRows_->NextMarked();
    else
        Next();
}

bool TFTable::IsInDTInterval()
{
    bool isIn = true;
    if (OnIsInDTInterval)
        OnIsInDTInterval(*this, isIn);
    return isIn;
}

double TFTable::DoRoundValue(const db::TField& field, double value) const
{
    if (!std::isfinite(value))
        return value;
    if (field.Decimals == 2)
        return RoundMoney(value);
    return static_cast<double>(RoundEx(-std::min(field.Decimals, kMaxRoundOrder), value)) + 0.0;
}

} // namespace orbela::lib
