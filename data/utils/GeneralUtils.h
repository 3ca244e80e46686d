#pragma once
// Program-wide helpers above the component library: the check of free disk
// space with its warning, and the start-up timing object.

#include <QString>
#include <functional>

namespace orbela::data {

// Where CheckDiskSpace learns the free megabytes of a folder's file system
// (negative: unknown). sys::DiskFreeMB unless a test installs another.
using TDiskFreeSource = std::function<qint64(const QString& folder)>;
// Installs a source (an empty function: sys::DiskFreeMB) and returns the previous one.
TDiskFreeSource SetDiskFreeSource(TDiskFreeSource source);

// True when the file system of folder has at least needMB megabytes free, or
// when its free space cannot be read. Otherwise: false silently without warn;
// with warn a warning box, which with ask is a question whether to go on
// anyway (true for Yes), and without ask is shown with OK (false).
bool CheckDiskSpace(const QString& folder, int needMB, bool warn, bool ask);

// The number in the program's "%n" form: thousands separated, two decimals
// with the decimal comma ("1 234,00", the separator a no-break space).
QString FormatThousands(qint64 value);

// Marks of the start-up stages ("dmG", "Nastaveni Session"). They measure
// nothing; the calls stay where a measurement is wanted.
class TTimeMeasure {
public:
    void Start(const QString&) {}
    void Stop(const QString&) {}
};

inline TTimeMeasure TimeMeasure;

} // namespace orbela::data
