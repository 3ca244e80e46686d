#pragma once
// What the benchmark programs share: a fresh folder of this run for their
// generated files, and the least of the repetitions as a statistic.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <algorithm>
#include <vector>

// "<ORBELA_BENCH_DIR or the temp folder>/orbela-bench-<name>-<pid>", emptied
// of a dead run's files that had this pid, and created.
inline QString BenchRunFolder(const QString& name)
{
    const QString base = qEnvironmentVariable("ORBELA_BENCH_DIR", QDir::tempPath());
    const QString r = base + QStringLiteral("/orbela-bench-%1-%2").arg(name).arg(QCoreApplication::applicationPid());
    QDir(r).removeRecursively();
    QDir().mkpath(r);
    return r;
}

// The least of the repetitions: steadier than the mean on a busy machine.
inline double Least(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
