#pragma once
// A temporary data root with its reports folder, and helpers to write and read
// definition files byte for byte.

#include "data/paths/Paths.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orbela::reports::test {

class DefsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::InitPaths(tmp_.path() + "/prg", tmp_.path() + "/root");
        QDir().mkpath(data::ReportsDir());
    }
    void TearDown() override { data::FinalizePaths(); }

    // A file under the reports folder (folders made as needed).
    QString Put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = data::ReportsDir() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    orbela::test::TempDir tmp_;
};

} // namespace orbela::reports::test
