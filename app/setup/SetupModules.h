#pragma once
// The program's session and data modules over a data root, opened as the
// program opens them, for the setup's own writes into firms: the global
// module and the firm modules (connected to no firm yet). A setup has nobody
// to answer a question, so the tables' confirmation of each save and delete
// is off.

#include <QString>

#include <functional>

namespace orbela::data {
class TdmG;
}

namespace orbela::setup {

// Runs work with the modules open over root, programDir being the program
// folder; an error of the data layer ends it with its message in error.
// Everything is closed and the paths finalised afterwards.
bool WithDataModules(const QString& programDir, const QString& root, QString* error,
                     const std::function<bool(data::TdmG&)>& work);

} // namespace orbela::setup
