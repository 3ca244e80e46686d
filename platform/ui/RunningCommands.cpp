#include "platform/ui/RunningCommands.h"
#include "platform/ui/ErrorGuard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <utility>
#include <vector>

namespace orbela::ui {

namespace {

// One running command of an object: the object as it was given (to find the
// entry again when it has gone) and whether it still lives.
struct TRunning {
    const QObject* raw;
    QPointer<QObject> live;
    std::function<void()> stop;
};

struct TPending {
    const QObject* raw;
    QPointer<QObject> live;
    std::function<void()> end;
};

std::vector<TRunning> g_running;
std::vector<QPointer<QObject>> g_loops; // null for a box without an object
std::vector<TPending> g_pending;

// Windows live on the program's main thread; a box a worker shows is shown
// there too. Without an application nothing waits for anything.
bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::vector<TPending>::iterator PendingOf(const QObject* owner)
{
    return std::find_if(g_pending.begin(), g_pending.end(), [owner](const TPending& p) { return p.raw == owner; });
}

void RunPending(QObject* owner)
{
    if (CommandRuns(owner))
        return; // another command came first: it runs when that one returns
    auto it = PendingOf(owner);
    if (it == g_pending.end())
        return;
    std::function<void()> end = std::move(it->end);
    g_pending.erase(it);
    RunFromQt(end);
}

void Mark(QObject* owner, std::function<void()> stop = {})
{
    g_running.push_back(TRunning{owner, owner, std::move(stop)});
}

void Release(const QObject* owner)
{
    auto it = std::find_if(g_running.rbegin(), g_running.rend(), [owner](const TRunning& r) { return r.raw == owner; });
    if (it == g_running.rend())
        return;
    const QPointer<QObject> live = it->live;
    g_running.erase(std::next(it).base());
    // Dropped with their owner; the others wait for the event loop, where
    // the command that returned has ended whatever it did after its loop.
    g_pending.erase(std::remove_if(g_pending.begin(), g_pending.end(), [](const TPending& p) { return !p.live; }),
                    g_pending.end());
    if (!live || CommandRuns(live) || PendingOf(live) == g_pending.end())
        return;
    QMetaObject::invokeMethod(
        live.data(),
        [live] {
            if (live)
                RunPending(live);
        },
        Qt::QueuedConnection);
}

} // namespace

TRunningCommand::TRunningCommand(QObject* owner, std::function<void()> stop)
    : owner_(owner && OnMainThread() ? owner : nullptr)
{
    if (owner_)
        Mark(owner_, std::move(stop));
}

TRunningCommand::~TRunningCommand()
{
    if (owner_)
        Release(owner_);
}

TModalLoop::TModalLoop(QObject* modal)
{
    if (!OnMainThread())
        return;
    if (!g_loops.empty() && g_loops.back()) {
        below_ = g_loops.back();
        marked_ = true;
        Mark(below_);
    }
    g_loops.emplace_back(modal);
}

TModalLoop::~TModalLoop()
{
    if (!OnMainThread() || g_loops.empty())
        return;
    g_loops.pop_back();
    if (marked_)
        Release(below_);
}

int ModalLoops()
{
    return static_cast<int>(g_loops.size());
}

bool CommandRuns(const QObject* owner)
{
    return owner
           && std::any_of(g_running.begin(), g_running.end(),
                          [owner](const TRunning& r) { return r.live && r.live.data() == owner; });
}

bool StopCommand(const QObject* owner)
{
    if (!owner)
        return false;
    const auto it = std::find_if(g_running.rbegin(), g_running.rend(), [owner](const TRunning& r) {
        return r.live && r.live.data() == owner && r.stop;
    });
    if (it == g_running.rend())
        return false;
    // A copy: the stop may end the command, and its entry with it.
    const std::function<void()> stop = it->stop;
    stop();
    return true;
}

bool EndWaits(const QObject* owner)
{
    return owner && PendingOf(owner) != g_pending.end();
}

bool DeferWhileCommandRuns(QObject* owner, std::function<void()> end)
{
    auto it = PendingOf(owner);
    if (!CommandRuns(owner)) {
        if (it != g_pending.end())
            g_pending.erase(it);
        return false;
    }
    if (it != g_pending.end())
        it->end = std::move(end);
    else
        g_pending.push_back(TPending{owner, owner, std::move(end)});
    return true;
}

} // namespace orbela::ui
