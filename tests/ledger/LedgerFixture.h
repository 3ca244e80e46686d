#pragma once
// A firm "ALFA" with every firm table, the system and ledger modules connected
// to it, and a second connection ("the other station") on the firm's shared
// folder for writing behind the modules' back.

#include "data/global/GlobalFixture.h"

#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmL.h"

#include <functional>
#include <optional>

namespace orbela::test {

class LedgerFixture : public GlobalFixture {
protected:
    void SetUp() override
    {
        GlobalFixture::SetUp();
        QString error;
        ASSERT_TRUE(schema::SetupEmptyFirm(dataRoot, "ALFA", &error, &firmRoot)) << error.toStdString();
        sys = data::CreateDataModule<data::TdmLsys>(*session);
        dmL = data::CreateDataModule<ledger::TdmL>(*session);
    }
    void DestroyModules() override
    {
        other.reset();
        dmL.reset();
        sys.reset();
        GlobalFixture::DestroyModules();
    }
    // The firm record of the given organisation type, then the modules connected.
    void Connect(const QString& typOrganizace = QStringLiteral("J"), const QString& extraColumns = {},
                 const QVariantList& extraValues = {})
    {
        QString cols = QStringLiteral("Nazev, TypOrganizace"), marks = QStringLiteral("'Alfa', ?");
        for (const QString& c : extraColumns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            cols += QStringLiteral(", ") + c.trimmed();
            marks += QStringLiteral(", ?");
        }
        Other(QStringLiteral("INSERT INTO %1.LFirma(%2) VALUES(%3)").arg(QStringLiteral("%1"), cols, marks),
              QVariantList{typOrganizace} + extraValues);
        QString error;
        ASSERT_TRUE(sys->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        ASSERT_TRUE(dmL->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmL->FirmChanged();
        // The program's default: saves are not confirmed (the series still ask).
        dmL->SetConfirmFlags(false, false);
    }
    // What the operation threw: "" (nothing), "abort", "locked", "error" or
    // another exception's text.
    static QString Outcome(const std::function<void()>& op)
    {
        try {
            op();
            return {};
        } catch (const db::EAbort&) {
            return QStringLiteral("abort");
        } catch (const db::EDBEngineError& e) {
            return e.HasCode(db::kErrLocked) ? QStringLiteral("locked") : QStringLiteral("error");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    // SQL on the firm's shared file through the other station's connection;
    // %1 stands for the file's schema.
    void Other(const QString& sql, const QVariantList& params = {})
    {
        OtherDb();
        const QString schema = QStringLiteral("\"%1\"").arg(other->db->EnsureAttached());
        other->session->ExecSQL(sql.contains(QLatin1String("%1")) ? sql.arg(schema) : sql, params);
    }
    // One value read through the other station's connection.
    QVariant OtherValue(const QString& sql, const QVariantList& params = {})
    {
        OtherDb();
        db::TStmt st(*other->session, sql.arg(QStringLiteral("\"%1\"").arg(other->db->EnsureAttached())));
        st.BindAll(params);
        return st.Step() ? st.Column(0) : QVariant();
    }
    struct TOther {
        std::unique_ptr<db::TSession> session;
        std::unique_ptr<db::TDatabase> db;
        ~TOther()
        {
            db.reset();
            session.reset();
        }
    };
    TOther& OtherDb()
    {
        if (!other) {
            other = std::make_unique<TOther>();
            other->session = std::make_unique<db::TSession>(tmp.file("other.sqlite"));
            other->db = std::make_unique<db::TDatabase>(*other->session, "OtherLS", firmRoot + "/LDATA/S");
        }
        return *other;
    }

    QString firmRoot;
    std::unique_ptr<data::TdmLsys> sys;
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<TOther> other;
};

} // namespace orbela::test
