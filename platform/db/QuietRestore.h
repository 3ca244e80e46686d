#pragma once
// The restore steps of destructors and scope guards: a dataset's controls
// enabled again, its filter, position or handlers put back. No exception may
// leave a destructor (the program would end there), yet these steps notify the
// controls, and a control's handler may refuse (a detail's save, a value typed
// into a grid's editor that its field refused). A restore step's error
// therefore ends with the step: the silent abort has said why already, any
// other error is logged. Code that can still report an error (the normal end
// of an operation) runs its own steps before the guard's destructor does.

#include "platform/db/DBError.h"
#include "platform/db/DataSet.h"

#include <QDebug>
#include <exception>

namespace orbela::db {

// Runs one restore step; never raises.
template <class F>
void RunRestoreStep(F&& step) noexcept
{
    try {
        step();
    } catch (const EAbort&) {
        // a refusal that has shown its message
    } catch (const EDatabaseError& e) {
        qWarning("A restore step failed: %s", qPrintable(e.Message()));
    } catch (const std::exception& e) {
        qWarning("A restore step failed: %s", e.what());
    } catch (...) {
        qWarning("A restore step failed");
    }
}

// EnableControls for destructors and scope guards: the count goes down
// whatever the controls' notification raises.
inline void EnableControlsQuietly(TDataSet& dataSet) noexcept
{
    RunRestoreStep([&] { dataSet.EnableControls(); });
}

// Disables a dataset's controls for a scope and enables them again however
// the scope ends, never raising from its destructor.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TDataSet& dataSet) : dataSet_(&dataSet) { dataSet_->DisableControls(); }
    explicit TControlsDisabled(TDataSet* dataSet) : dataSet_(dataSet)
    {
        if (dataSet_)
            dataSet_->DisableControls();
    }
    ~TControlsDisabled()
    {
        if (dataSet_)
            EnableControlsQuietly(*dataSet_);
    }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet* dataSet_;
};

} // namespace orbela::db
