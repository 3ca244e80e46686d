#include "platform/ui/DialogService.h"

namespace orbela::ui {

namespace {

class TCancellingDialogService final : public IDialogService {
public:
    bool SelectFolder(const QString&, QString& folder, bool) override
    {
        folder.clear();
        return false;
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

TCancellingDialogService g_cancelling;
IDialogService* g_dialogs = nullptr;

} // namespace

IDialogService& DialogService()
{
    return g_dialogs ? *g_dialogs : g_cancelling;
}

IDialogService* SetDialogService(IDialogService* service)
{
    IDialogService* previous = g_dialogs;
    g_dialogs = service;
    return previous;
}

} // namespace orbela::ui
