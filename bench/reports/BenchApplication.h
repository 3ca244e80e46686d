#pragma once
// The window benchmarks of this program share one offscreen application.

#include <QApplication>

namespace orbela::bench {

inline void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orbela_bench_reports";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

} // namespace orbela::bench
