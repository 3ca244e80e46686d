#pragma once
// TNotifyEvents: the hub that fans the events of one data source and its dataset
// out to every agenda window that shows them.
//
// A data source has one handler per event, but a table of a data module is shown by
// any number of windows at once (a code list in its own window and looked up from
// document windows). The hub takes over the data source's OnDataChange and
// OnStateChange and the dataset's AfterScroll, AfterInsert and AfterDelete; each
// event first reaches the subscribed windows, in the order they subscribed, unless
// the dataset's controls are disabled (batch work reaches no window), and then the
// handler that was there before, always.
//
// Misuse by program code (a second hub on one source, a window subscribed twice,
// removing one that never subscribed, freeing a hub that still has subscribers) is
// an internal consistency error (lib::EInternalError).

#include "platform/db/DataSet.h"

#include <QString>
#include <vector>

namespace orbela::data {

// What a window that watches a data module's table implements; the shell's data
// window (TfmAbsDb) is the one subscriber of the program.
class INotifySubscriber {
public:
    virtual ~INotifySubscriber() = default;
    // The window's name, for the texts of internal errors.
    virtual QString SubscriberName() const = 0;
    virtual void DataChange(db::TDataSource& sender, db::TField* field) { (void)sender; (void)field; }
    virtual void StateChange(db::TDataSource& sender) { (void)sender; }
    virtual void AfterScroll(db::TDataSet& dataSet) { (void)dataSet; }
    virtual void AfterInsert(db::TDataSet& dataSet) { (void)dataSet; }
    virtual void AfterDelete(db::TDataSet& dataSet) { (void)dataSet; }
};

// The hook types and their bits in a hook mask.
enum THookType : int {
    htDataChange = 0,
    htStateChange = 1,
    htAfterScroll = 2,
    htAfterInsert = 3,
    htAfterDelete = 4,
};
inline constexpr int kHookDataChange = 1;
inline constexpr int kHookStateChange = 2;
inline constexpr int kHookAfterScroll = 4;
inline constexpr int kHookAfterInsert = 8;
inline constexpr int kHookAfterDelete = 16;
inline constexpr int kHookAll = 31;
// Data change, state change and scroll: what most windows watch.
inline constexpr int kHookBrowse = 7;

// A list of subscribed windows that remembers the position it found last.
class TFormList {
public:
    int Count() const { return int(items_.size()); }
    INotifySubscriber* Items(int i) const { return items_.at(size_t(i)); }
    void Add(INotifySubscriber* form) { items_.push_back(form); }
    // Position of the window, or -1.
    int IndexOf(INotifySubscriber* form) const;
    void Delete(int index);
    // A copy for dispatch: a window may unsubscribe while it is being told.
    std::vector<INotifySubscriber*> Snapshot() const { return items_; }

private:
    std::vector<INotifySubscriber*> items_;
    mutable int cache_ = -1;
};

class TNotifyEvents {
public:
    // Takes over the data source's two events and, when it has a dataset now, the
    // dataset's three (a dataset assigned later is not taken over).
    explicit TNotifyEvents(db::TDataSource& dataSource);
    // Gives the handlers back. Subscribers still present are an internal error,
    // reported (it cannot be raised from here) before the handlers go back.
    virtual ~TNotifyEvents();
    TNotifyEvents(const TNotifyEvents&) = delete;
    TNotifyEvents& operator=(const TNotifyEvents&) = delete;

    db::TDataSource& DataSource() const { return dataSource_; }

    void AddHooks(INotifySubscriber* form, int hookTypes);
    void RemoveHooks(INotifySubscriber* form, int hookTypes);
    void AddHook(INotifySubscriber* form, int hookType);
    void RemoveHook(INotifySubscriber* form, int hookType);

    // Raises the internal error of the first non-empty list, as freeing the hub does.
    void CheckNoSubscribers() const;
    const TFormList& List(int hookType) const;

private:
    TFormList& ListOf(int hookType);
    bool WindowsReached() const;

    db::TDataSource& dataSource_;
    db::TDataSet* dataSet_ = nullptr;  // the dataset taken over at creation
    TFormList lists_[5];
    std::function<void(db::TDataSource&, db::TField*)> savedDataChange_;
    std::function<void(db::TDataSource&)> savedStateChange_;
    db::TDataSetNotifyEvent savedAfterScroll_, savedAfterInsert_, savedAfterDelete_;
};

} // namespace orbela::data
