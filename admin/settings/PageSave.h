#pragma once
// Saving a settings page when the user leaves it. The page's pending records
// are posted through their tables, so the tables' own checks and totals run
// unchanged; a check that refuses the record (the silent abort, its message
// already shown) keeps the record in edit and counts as done.
//
// Saving is entered from the page change, the closing and the deactivation
// of the window. A box shown while saving deactivates the window itself, so
// the guard keeps a save from being entered again meanwhile.

#include <QList>
#include <QString>

namespace orbela::db {
class TDataSet;
}

namespace orbela::admin {

// Whether the dataset holds a record being edited or inserted.
bool IsEditing(const db::TDataSet* dataSet);

// Posts every dataset that is out of browse state. True with an empty error
// when all went through or a check refused a record; false with the error's
// message on any other failure.
bool PostPending(const QList<db::TDataSet*>& dataSets, QString& error);
// Cancels every dataset that is out of browse state: what was typed on a page
// that only shows is dropped, never kept for a later post.
void CancelPending(const QList<db::TDataSet*>& dataSets);

// One save at a time.
class TSaveGuard {
public:
    // True when no save runs; the save then runs until the guard's scope ends.
    class TScope {
    public:
        explicit TScope(TSaveGuard& guard) : guard_(guard), entered_(!guard.busy_) { guard.busy_ = true; }
        ~TScope()
        {
            if (entered_)
                guard_.busy_ = false;
        }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;
        bool Entered() const { return entered_; }

    private:
        TSaveGuard& guard_;
        bool entered_;
    };
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

// The firm options follow a post only when the page's firm records were
// being edited before it and the post took them all back to browse state.
class TOptionsWatch {
public:
    explicit TOptionsWatch(const QList<db::TDataSet*>& watched);
    // After the post: whether the other windows must apply the firm options.
    bool ShouldBroadcast(bool posted) const;

private:
    QList<db::TDataSet*> watched_;
    bool wasEditing_ = false;
};

} // namespace orbela::admin
