#pragma once
// Questions about the system and the start of other programs.

#include <QString>
#include <QStringList>

namespace orbela::sys {

// The operating system's name and version, for the system information window.
QString GetWindowsVersion();
// The full name of the user who owns this session (from the account data);
// empty when unknown.
QString GetRegisteredOwner();
// The computer's host name; empty on failure.
QString GetComputerNameStr();
// The login name of the user running the program; empty on failure.
QString GetUserNameStr();

// Stands in for another computer or account while it lives, so that two
// stations sharing one data folder can be played in one process (tests): each
// of the three questions above answers the given text; a null text leaves the
// answer in force. The previous stand-in comes back afterwards.
class TSystemNamesOverride {
public:
    TSystemNamesOverride(const QString& userName, const QString& computerName,
                         const QString& registeredOwner = QString());
    ~TSystemNamesOverride();
    TSystemNamesOverride(const TSystemNamesOverride&) = delete;
    TSystemNamesOverride& operator=(const TSystemNamesOverride&) = delete;

private:
    QString previous_[3];
};

struct TProcessResult {
    bool started = false;  // the program could be started
    bool finished = false; // it ended by itself within the time-out
    int exitCode = -1;
    QString error;         // why it did not start or finish
};

// Starts program with the argument list (never a command line for a shell)
// and waits until it ends, at most timeoutMs milliseconds (-1: no limit). A
// program still running at the time-out is killed and reported unfinished.
TProcessResult RunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                          const QString& workingDir = {});

// Runs the other accounting program's exporter "UBrix.exe" of folder with the
// transfer list and waits until it ends. The list is passed as the full path
// when it exists, else as an empty argument. When the exporter cannot be
// started, ErrorBox "Chyba v provedení programu %s" and false.
bool RunBrixConverter(const QString& folder, const QString& listFile);

} // namespace orbela::sys
