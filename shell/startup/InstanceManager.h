#pragma once
// The single-instance guard: one running copy of the program per data root
// and user. A second start hands its argument list to the running copy, which
// comes to the front, and ends before showing any window.
//
// A lock file in the user's runtime folder is the gate (it frees itself when its
// process dies): the first copy holds it from before it looks for a running
// copy until its local server listens, so a second start that comes in between
// waits for the server (at most the time-out) and then hands over.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace orbela::shell {

class TInstanceManager : public QObject {
    Q_OBJECT
public:
    enum class TResult {
        First,      // no other copy: this one listens for hand-overs
        HandedOver, // the running copy took the argument list: end now
        TimedOut,   // the gate or the running copy did not answer in time: end now
        Failed,     // this copy could not listen: go on without a guard
    };

    explicit TInstanceManager(QObject* parent = nullptr);
    ~TInstanceManager() override;

    // The local socket for a data root and the current user: a path in the
    // user's private runtime folder, so no other user can stand in for it.
    static QString ServerName(const QString& dataRoot);
    // The lock file that gates the start for that data root.
    static QString GatePath(const QString& dataRoot);

    TResult Start(const QString& dataRoot, const QStringList& arguments, int timeoutMs = 5000);
    QString ErrorString() const { return error_; }

    // Called after a hand-over has been stored; assigned once the main window exists.
    std::function<void()> OnOtherInstance;
    QStringList LastCommandLine; // the argument list of the last hand-over
    int LastCommandData = 0;
    // Runs while Start holds the gate, before it looks for a running copy
    // (tests hold a first copy up here to see a second start wait).
    std::function<void()> WhileGateHeld;

private:
    void Accept();
    void Read(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
    QString error_;
};

} // namespace orbela::shell
