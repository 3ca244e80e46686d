#pragma once
// The report groups over definitions written into a temporary data root, a
// designer dialog that records what it was asked and can run the report, and
// the printers of the options.

#include "reports/prepare/PrepareFixture.h"

#include "platform/ini/IniFile.h"
#include "reports/groups/DefaultReport.h"
#include "reports/groups/ReportGroups.h"
#include "shell/LoggedIn.h"
#include "shell/startup/ProgramData.h"

#include <QFileInfo>

#include <optional>

namespace orbela::test {

// Records each call as "Preview|Print|Design <file> <printer> <copies>", runs
// the template for Preview and Print (its pages in Last) and lets a test act as
// the designer.
class TFakeDesignerDialog : public report::TReportDesignerDialogCore {
public:
    QStringList Calls;
    std::shared_ptr<report::TRpPreparedReport> Last;
    std::function<void(const QString& path)> OnDesign;
    // The template of the last call existed then.
    bool TemplateExisted = false;

    bool Preview(const QString& path, bool) override { return Record("Preview", path); }
    bool Print(const QString& path) override { return Record("Print", path); }
    bool Design(const QString& path) override
    {
        Calls << QStringLiteral("Design %1").arg(QFileInfo(path).fileName());
        if (OnDesign)
            OnDesign(path);
        return true;
    }

private:
    bool Record(const char* what, const QString& path)
    {
        Calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(what), PrinterName).arg(Copies);
        TemplateExisted = QFileInfo(path).isFile();
        Last = Run(path);
        return Last != nullptr;
    }
};

class GroupsFixture : public PrepareFixture {
protected:
    void SetUp() override
    {
        PrepareFixture::SetUp();
        // The report groups are shown to a user with the right to read the books.
        user.emplace();
        auto fake = std::make_unique<TFakeDesignerDialog>();
        dialog = fake.get();
        reports::SetReportDesignerDialog(std::move(fake));
        shell::MainOptions.Printers.Names = [this] { return printers; };
        shell::MainOptions.Printers.DefaultName = [this] { return printers.value(0); };
        shell::MainOptions.SetPrinterIndex(-1);
    }
    void TearDown() override
    {
        shell::SetFirma(QString());
        reports::ReportRunHooks() = {};
        shell::MainOptions.Printers = {};
        shell::MainOptions.SetPrinterIndex(-1);
        dialog = nullptr;
        reports::BuildReportGroups();   // the tree of the next test's root
        user.reset();
        PrepareFixture::TearDown();
    }
    // A definition file anywhere under Sestavy ("Ucetnictvi/Banka/01SS@x.txt").
    void Write(const QString& relativePath, const QString& text = "[Nastaveni]\n")
    {
        const QString path = data::ReportsDir() + "/" + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(text.toUtf8());
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void PrinterSetting(const QString& printer, const QString& key, const QString& value)
    {
        ini::TIniFile ini(data::SystemIniFile());
        ini.WriteString("Tiskarna " + printer, key, value);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The firm of the fixture opened as the program opens it.
    void OpenFirm() { shell::SetFirma("ALFA"); }

    std::optional<TUserWithEveryRight> user;
    TFakeDesignerDialog* dialog = nullptr;
    QStringList printers{"Laser", "Druha"};
};

} // namespace orbela::test
