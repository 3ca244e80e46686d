#pragma once
// Firms on real folders of a temporary data root: the global module and the
// firm modules over a session with the lock files between processes, the
// logged user with every right, and helpers that build, register, mark and
// read firms, and hold a firm's tables as another station does.

#include "data/global/GlobalFixture.h"

#include "data/system/TdmLsys.h"
#include "data/utils/GeneralUtils.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "lib/sys/FSysFiles.h"
#include "office/modules/TdmK.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"
#include "shell/startup/ProgramData.h"
#include "shell/LoggedIn.h"
#include "shell/user/User.h"

#include "platform/db/Collation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>

namespace orbela::test {

class FirmAdminFixture : public GlobalFixture {
protected:
    void SetUp() override
    {
        GlobalFixture::SetUp();
        data::SetDiskFreeSource([](const QString&) { return qint64(1000); });
        locks = std::make_unique<db::locks::TFileLockProvider>(QStringLiteral("Tester"));
        session->SetLockProvider(locks.get());
        sys = data::CreateDataModule<data::TdmLsys>(*session);
        dmL = data::CreateDataModule<ledger::TdmL>(*session);
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        dmK = data::CreateDataModule<office::TdmK>(*session);
        user.emplace();
        shell::CurrentUser.SetVsechnyFirmy(true);
        net = tmp.file("net");
        QDir().mkpath(net);
        QDir().mkpath(data::DataDir());
    }
    void DestroyModules() override
    {
        other.clear();
        shell::CloseFirma();
        dmK.reset();
        dmC.reset();
        dmL.reset();
        sys.reset();
        GlobalFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
        data::SetDiskFreeSource({});
        user.reset();
    }

public:
    // The case tables' steps reach these.
    using GlobalFixture::dataRoot;
    using GlobalFixture::dmG;
    using GlobalFixture::tmp;

    // A firm folder under DataDir with every table and a mark in its record,
    // registered (not shared).
    QString Firm(const QString& name, const QString& folder)
    {
        QString error, root;
        EXPECT_TRUE(schema::SetupEmptyFirm(dataRoot, folder, &error, &root)) << error.toStdString();
        Mark(root, name);
        EXPECT_TRUE(dmG->RegisterUcFirma(QString(), name, folder, false, data::DataDir()));
        return root;
    }
    // The same with the shared part under a network root: the local folder
    // holds only the local tables.
    void SharedFirm(const QString& name, const QString& folder, const QString& root)
    {
        QString error, local;
        EXPECT_TRUE(schema::SetupEmptyFirm(dataRoot, folder, &error, &local)) << error.toStdString();
        for (const char* part : {"LDATA/S", "CDATA/S", "KData/S"})
            sys::DeleteDirectory(QDir(local).filePath(QLatin1String(part)));
        const QString shared = QDir(root).filePath(folder);
        EXPECT_TRUE(schema::SetupFirmRoot(shared, &error)) << error.toStdString();
        Mark(shared, name);
        EXPECT_TRUE(dmG->RegisterUcFirma(QString(), name, folder, true, root));
    }
    // A row of the firm list as an older list or a hand edit may hold it.
    void RawFirmRow(const QString& name, const QString& folder)
    {
        auto& t = dmG->Table("taUcFirmy");
        data::TNoConfirm quiet(t);
        t.Open();
        t.Append();
        t.FieldByName("Nazev").SetAsString(name);
        t.FieldByName("Adresar").SetAsString(folder);
        t.Post();
        t.Close();
    }
    // Runs SQL on the database of a folder through a session of its own.
    QVariant OnFolder(const QString& folder, const QString& sql)
    {
        db::TSession s(tmp.file("aside.sqlite"));
        db::TDatabase d(s, "Aside", folder);
        QVariant result;
        {
            db::TStmt st(s, sql.arg(QStringLiteral("\"%1\"").arg(d.EnsureAttached())));
            if (st.Step() && st.ColumnCount() > 0)
                result = st.Column(0);
        }
        d.Close();
        return result;
    }
    void Mark(const QString& firmRoot, const QString& name)
    {
        OnFolder(QDir(firmRoot).filePath("LDATA/S"),
                 QStringLiteral("INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('%2', 'P')").arg(QString("%1"), name));
    }
    // The firm record's name in the shared part of a firm folder.
    QString MarkOf(const QString& firmRoot)
    {
        if (!QFileInfo::exists(QDir(firmRoot).filePath("LDATA/S/data.sqlite")))
            return {};
        return OnFolder(QDir(firmRoot).filePath("LDATA/S"), "SELECT Nazev FROM %1.LFirma").toString();
    }
    // Another station with a table of the firm's folder open.
    void HeldByOther(const QString& moduleFolder, const QString& table, const QString& user = QStringLiteral("Karel"))
    {
        auto file = std::make_unique<db::locks::TLockFile>(QDir(moduleFolder).filePath("data.sqlite"), user);
        file->OpenTable(table);
        other.push_back(std::move(file));
    }
    // Table name -> digest of its rows in bookmark order (and its sequence).
    static std::map<std::string, std::string> Digest(const QString& folder)
    {
        std::map<std::string, std::string> result;
        const QString file = QDir(folder).filePath(QStringLiteral("data.sqlite"));
        if (!QFile::exists(file))
            return result;
        sqlite3* db = nullptr;
        // Read-write: a hot journal a killed process left is rolled back first.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            result["<unreadable>"] = "";
            return result;
        }
        db::RegisterCzechCollations(db);
        QStringList tables;
        auto each = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    row(st);
            sqlite3_finalize(st);
        };
        each(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE '\\_orbela%' ESCAPE '\\'"),
             [&](sqlite3_stmt* st) { tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
        for (const QString& t : tables) {
            QCryptographicHash h(QCryptographicHash::Sha1);
            // A sequence that never rose says no more than a missing one.
            const QString sql = t == QLatin1String("sqlite_sequence")
                                    ? QStringLiteral("SELECT name, seq FROM sqlite_sequence WHERE seq > 0 ORDER BY name")
                                    : QStringLiteral("SELECT * FROM \"%1\" ORDER BY _rid").arg(t);
            each(sql, [&](sqlite3_stmt* st) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const int n = sqlite3_column_bytes(st, c);
                    const void* p = sqlite3_column_blob(st, c);
                    h.addData(QByteArrayView(static_cast<const char*>(p), p ? n : 0));
                    h.addData("|");
                }
                h.addData("\n");
            });
            result[t.toStdString()] = h.result().toHex().left(12).toStdString();
        }
        sqlite3_close(db);
        return result;
    }

    QString Dir(const QString& folder) const { return QDir(data::DataDir()).filePath(folder); }
    bool Registered(const QString& name)
    {
        QString f, r;
        bool s = false;
        return dmG->FindUcFirma(name, f, r, s);
    }

    QString net;
    std::unique_ptr<db::locks::TFileLockProvider> locks;
    std::vector<std::unique_ptr<db::locks::TLockFile>> other;
    std::unique_ptr<data::TdmLsys> sys;
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<ledger::TdmC> dmC;
    std::unique_ptr<office::TdmK> dmK;
    // The fixture's work is a logged-on user's, with every right.
    std::optional<TUserWithEveryRight> user;
};

} // namespace orbela::test
