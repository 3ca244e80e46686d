#pragma once
// Work run as the data maintenance runs it: on a worker thread that owns the
// session's connection meanwhile, the connection given back to the calling
// thread afterwards.

#include "platform/db/Session.h"

#include <QString>
#include <exception>
#include <functional>
#include <thread>

namespace orbela::test {

// The text of what the work threw; empty when it went through.
inline QString OnWorker(db::TSession& session, const std::function<void()>& work)
{
    QString failure;
    session.ReleaseOwnership();
    std::thread worker([&] {
        session.TakeOwnership();
        try {
            work();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        session.ReleaseOwnership();
    });
    worker.join();
    session.TakeOwnership();
    return failure;
}

} // namespace orbela::test
