#pragma once
// What the benchmark programs share: a fresh folder of this run for their
// generated files, and the least of the repetitions as a statistic.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>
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

// A column of a raw SQLite row as the hand-written floors read it.
inline QVariant SqliteColumnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}
