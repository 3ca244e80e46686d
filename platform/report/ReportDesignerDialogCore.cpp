#include "platform/report/ReportDesignerDialogCore.h"

#include "platform/report/RpMeasurer.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace orbela::report {

namespace {

// The message of any error a template, a hook or a dataset may raise (each
// error of the program carries its text as UTF-8).
QString MessageOf(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const ERpError*>(&e))
        return r->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

void TReportDesignerDialogCore::ShowError(const QString& text)
{
    ui::MessageService().MessageBox(text, QStringLiteral("Sestava"), ui::MB_OK | ui::MB_ICONERROR);
}

bool TReportDesignerDialogCore::TemplateExists(const QString& path)
{
    if (QFileInfo(path).isFile())
        return true;
    ShowError(QStringLiteral("Soubor předlohy sestavy %1 nelze otevřít.").arg(QDir::toNativeSeparators(path)));
    return false;
}

std::unique_ptr<TRpReport> TReportDesignerDialogCore::Load(const QString& path)
{
    if (!TemplateExists(path))
        return nullptr;
    std::unique_ptr<TRpReport> report;
    try {
        report = TRpTemplateIO::Read(path);
        // The after-load hook may read the database: none of its errors may
        // leave the event handler that loads the template.
        if (OnAfterLoad)
            OnAfterLoad(*report);
    } catch (const std::exception& e) {
        ShowError(MessageOf(e));
        return nullptr;
    }
    return report;
}

std::shared_ptr<TRpPreparedReport> TReportDesignerDialogCore::Run(const QString& path)
{
    const auto report = Load(path);
    if (!report)
        return nullptr;
    TRpDatasetResolver none;
    auto prepared = std::make_shared<TRpPreparedReport>();
    try {
        prepared->Prepare(*report, resolver_ ? *resolver_ : none, RpTextMeasurer());
        prepared->RunToEnd();
    } catch (const std::exception& e) {
        ShowError(MessageOf(e));
        return nullptr;
    }
    prepared_ = prepared;
    return prepared;
}

std::unique_ptr<TRpReport> TReportDesignerDialogCore::NewReport() const
{
    auto report = std::make_unique<TRpReport>();
    if (OnNewReport)
        OnNewReport(*report);
    return report;
}

bool TReportDesignerDialogCore::Preview(const QString& path, bool modal)
{
    (void)modal;
    return Run(path) != nullptr;
}

bool TReportDesignerDialogCore::Print(const QString& path)
{
    return Run(path) != nullptr;
}

bool TReportDesignerDialogCore::Design(const QString& path)
{
    (void)path;
    return false;
}

} // namespace orbela::report
