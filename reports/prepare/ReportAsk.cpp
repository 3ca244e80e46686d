#include "reports/prepare/ReportAsk.h"

#include "platform/db/Session.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace orbela::reports {

TReportAsk& ReportAsk()
{
    static TReportAsk ask;
    return ask;
}

bool RunBehindProgress(db::TSession& session, const QString& text, const std::function<void()>& work,
                       std::atomic<bool>& cancel)
{
    const auto& run = ReportAsk().RunProgress;
    if (!run) {
        work();
        return true;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    std::thread worker;
    // The dialog's one step: the first call starts the worker, each further
    // call waits a moment for it (the dialog paints between the calls) and
    // takes the session back once it has ended.
    const auto step = [&](int& position) {
        if (!worker.joinable()) {
            session.ReleaseOwnership();
            try {
                worker = std::thread([&] {
                    std::exception_ptr failure;
                    try {
                        session.TakeOwnership();
                        try {
                            work();
                        } catch (...) {
                            failure = std::current_exception();
                        }
                        session.ReleaseOwnership();
                    } catch (...) {
                        if (!failure)
                            failure = std::current_exception();
                    }
                    const std::lock_guard lock(mutex);
                    error = failure;
                    done = true;
                    ended.notify_all();
                });
            } catch (...) {
                session.TakeOwnership();
                error = std::current_exception();
                position = 1;
            }
            return;
        }
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
            lock.unlock();
            worker.join();
            session.TakeOwnership();
            position = 1;
        }
    };
    bool finished = false;
    std::exception_ptr dialogError;
    try {
        finished = run(text, step, 1);
    } catch (...) {
        dialogError = std::current_exception();
    }
    // Stopped (or the dialog failed) while the work runs: it is asked to
    // stop, and the session comes back once it has.
    if (worker.joinable()) {
        cancel = true;
        worker.join();
        session.TakeOwnership();
        finished = false;
    }
    if (dialogError)
        std::rethrow_exception(dialogError);
    if (!finished)
        return false;
    if (error)
        std::rethrow_exception(error);
    return done;   // a dialog that ended without its step ran nothing
}

} // namespace orbela::reports
