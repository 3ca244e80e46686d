// The data-root preparation tool, run as a real process: a demo root is ready
// after one run, and running it again changes nothing and loses nothing.

#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString kSetup = QStringLiteral(ORBELA_BINARY_DIR "/app/orbela-setup");

int RunSetup(const QStringList& args, QString* errorText = nullptr)
{
    QProcess p;
    p.start(kSetup, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (errorText)
        *errorText = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Every row of every table of a folder's database, as text, in key order.
QString DumpDatabase(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    QString out;
    for (const QString& t : tables) {
        out += QStringLiteral("[%1]\n").arg(t);
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                out += QString::fromUtf8(v ? v : "<null>") + QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

QMap<QString, QString> DumpRoot(const QString& root)
{
    QMap<QString, QString> dumps;
    QDirIterator it(root, {QStringLiteral("data.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        dumps.insert(QDir(root).relativeFilePath(f), DumpDatabase(f));
    }
    return dumps;
}

TEST(SetupTool, PreparesADemoRootWithAFirmAndASecondRunChangesNothing)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    QString err;
    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();

    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATAPRG/GDATA/S/data.sqlite")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATAPRG/GDATA/L/data.sqlite")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATA/DEMO/LDATA/S/data.sqlite")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/DATAPRG/RESOURCE/MAPA/SpravaPlocha.bmp")))
        << "the program map has its pictures";
    const QMap<QString, QString> first = DumpRoot(root);
    ASSERT_TRUE(first.contains(QStringLiteral("DATAPRG/GDATA/L/data.sqlite")));
    EXPECT_TRUE(first.value(QStringLiteral("DATAPRG/GDATA/L/data.sqlite")).contains(QStringLiteral("|DEMO|")))
        << "the demo firm is registered in the firm list";

    ASSERT_EQ(RunSetup({root}, &err), 0) << err.toStdString();
    EXPECT_EQ(DumpRoot(root), first);
}

TEST(SetupTool, RefusesBadArgumentsAndAFirmFolderOutsideTheRoot)
{
    orbela::test::TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    struct Case { QStringList args; int exitCode; };
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("--templates")}, 2},
        {{root, QStringLiteral("--empty-firm")}, 2},
        {{root, QStringLiteral("--bogus"), QStringLiteral("x")}, 2},
        {{root, QStringLiteral("--empty-firm"), QStringLiteral("../escape")}, 1},
        {{root, QStringLiteral("--empty-firm"), QStringLiteral("..")}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunSetup(c.args), c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(QDir(tmp.file(QStringLiteral("escape"))).exists());
}

} // namespace
