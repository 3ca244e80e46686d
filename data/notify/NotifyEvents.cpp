/*
 * Puts its own lambdas into a data source's and its dataset's event slots, keeps the former
 * handlers in members, and passes each event to the subscriber list of its type before calling the
 * kept handler. AddHook and RemoveHook change these lists and the lambdas read them. The lambdas
 * point into the hub, so the source and the dataset must outlive it: its destructor writes the
 * kept handlers back into both.
 */
#include "data/notify/NotifyEvents.h"

#include "lib/utils/UtilsErrors.h"

#include <QDebug>

namespace orbela::data {

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw lib::EInternalError(text + QStringLiteral(" (QGNotify)"));
}

} // namespace

int TFormList::IndexOf(INotifySubscriber* form) const
{
    // The remembered position is trusted only after its entry is compared again, so a stale one
    // costs a search and never gives a wrong answer.
    if (cache_ >= 0 && cache_ < Count() && items_[size_t(cache_)] == form)
        return cache_;
    cache_ = -1;
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)] == form) {
            cache_ = i;
            break;
        }
    return cache_;
}

void TFormList::Delete(int index)
{
    // Later windows move down by one, so the remembered position may now belong to another window.
    // The index must be valid; RemoveHook checks it first.
    items_.erase(items_.begin() + index);
    cache_ = -1;
}

TNotifyEvents::TNotifyEvents(db::TDataSource& dataSource)
    : dataSource_(dataSource)
{
    if (dataSource_.OnDataChange)
        Fail(QStringLiteral("FDataSource.OnDataChange<>nil"));

    savedDataChange_ = std::move(dataSource_.OnDataChange);
    savedStateChange_ = std::move(dataSource_.OnStateChange);
    dataSource_.OnDataChange = [this](db::TDataSource& sender, db::TField* field) {
        if (!sender.DataSet())
            Fail(QStringLiteral("FDataSource.DataSet je nil v NotifyEvents"));
        // The loop runs over a copy of the list, so a window that changes its hooks while being
        // told cannot break the iteration.
        if (WindowsReached())
            for (auto* f : lists_[htDataChange].Snapshot())
                f->DataChange(sender, field);
        if (savedDataChange_)
            savedDataChange_(sender, field);
    };
    dataSource_.OnStateChange = [this](db::TDataSource& sender) {
        if (!sender.DataSet())
            Fail(QStringLiteral("FDataSource.DataSet je nil v NotifyEvents"));
        if (WindowsReached())
            for (auto* f : lists_[htStateChange].Snapshot())
                f->StateChange(sender);
        if (savedStateChange_)
            savedStateChange_(sender);
    };

    dataSet_ = dataSource_.DataSet();
    // Without a dataset only the two source events are taken over, and dataSet_ stays null so that
    // the destructor skips the other three.
    if (!dataSet_)
        return;
    auto hook = [this](db::TDataSetNotifyEvent& slot, db::TDataSetNotifyEvent& saved, int type,
                       void (INotifySubscriber::*call)(db::TDataSet&)) {
        saved = std::move(slot);
        // saved is captured by reference and names a member of the hub, so it stays valid after
        // this constructor returns.
        slot = [this, &saved, type, call](db::TDataSet& ds) {
            if (!ds.ControlsDisabled())
                for (auto* f : lists_[type].Snapshot())
                    (f->*call)(ds);
            if (saved)
                saved(ds);
        };
    };
    hook(dataSet_->AfterScroll, savedAfterScroll_, htAfterScroll, &INotifySubscriber::AfterScroll);
    hook(dataSet_->AfterInsert, savedAfterInsert_, htAfterInsert, &INotifySubscriber::AfterInsert);
    hook(dataSet_->AfterDelete, savedAfterDelete_, htAfterDelete, &INotifySubscriber::AfterDelete);
}

TNotifyEvents::~TNotifyEvents()
{
    // An exception leaving a destructor would end the program, so the error is logged and the
    // handlers are still given back.
    try {
        CheckNoSubscribers();
    } catch (const lib::EInternalError& e) {
        qCritical().noquote() << e.Message();
    }
    dataSource_.OnDataChange = std::move(savedDataChange_);
    dataSource_.OnStateChange = std::move(savedStateChange_);
    if (dataSet_) {
        dataSet_->AfterScroll = std::move(savedAfterScroll_);
        dataSet_->AfterInsert = std::move(savedAfterInsert_);
        dataSet_->AfterDelete = std::move(savedAfterDelete_);
    }
}

bool TNotifyEvents::WindowsReached() const
{
    auto* ds = dataSource_.DataSet();
    return ds && !ds->ControlsDisabled();
}

void TNotifyEvents::CheckNoSubscribers() const
{
    // The order must match the THookType values, which index lists_.
    static const char* const names[5] = {"FliDataChange", "FliStateChange", "FliAfterScroll",
                                         "FliAfterInsert", "FliAfterDelete"};
    for (int i = 0; i < 5; ++i)
        if (lists_[i].Count() != 0)
            Fail(QString::fromLatin1(names[i]) + QStringLiteral(".Count<>0"));
}

const TFormList& TNotifyEvents::List(int hookType) const
{
    if (hookType < 0 || hookType > 4)
        Fail(QStringLiteral("Neznama hodnota AHookType"));
    return lists_[hookType];
}

TFormList& TNotifyEvents::ListOf(int hookType)
{
    if (hookType < 0 || hookType > 4)
        Fail(QStringLiteral("Neznama hodnota AHookType"));
    return lists_[hookType];
}

void TNotifyEvents::AddHook(INotifySubscriber* form, int hookType)
{
    auto& list = ListOf(hookType);
    if (list.IndexOf(form) >= 0)
        Fail(QStringLiteral("AddHook: duplicitni Hook pro ") + (form ? form->SubscriberName() : QString()));
    list.Add(form);
}

void TNotifyEvents::RemoveHook(INotifySubscriber* form, int hookType)
{
    auto& list = ListOf(hookType);
    const int i = list.IndexOf(form);
    if (i < 0)
        Fail(QStringLiteral("RemoveHooks: Hook pro ") + (form ? form->SubscriberName() : QString())
             + QStringLiteral(" nenalezen"));
    list.Delete(i);
}

void TNotifyEvents::AddHooks(INotifySubscriber* form, int hookTypes)
{
    // Bit t stands for hook type t: mask 7 reaches types 0, 1 and 2. An error in one type leaves
    // the types before it subscribed.
    for (int t = 0; t < 5; ++t)
        if (hookTypes & (1 << t))
            AddHook(form, t);
}

void TNotifyEvents::RemoveHooks(INotifySubscriber* form, int hookTypes)
{
    for (int t = 0; t < 5; ++t)
        if (hookTypes & (1 << t))
            RemoveHook(form, t);
}

} // namespace orbela::data
