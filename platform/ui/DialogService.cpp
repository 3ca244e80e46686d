/*
 * Holds the installed dialog service and the answers given when there is none. DialogService never
 * fails to return an object: it falls back to a service that cancels each chooser. The optional
 * entries have cancelling defaults in the base class, so an implementation overrides just those it
 * supports.
 */
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

namespace orbela::ui {

bool IDialogService::PickColor(quint32&)
{
    return false;
}

int IDialogService::ShowMsgList(const QString&, const QStringList&, int& index)
{
    index = -1;
    return IDCANCEL;
}

int IDialogService::ShowCheckMessages(const QString&, const QStringList&, const QStringList&, int& index,
                                      bool& isWarning)
{
    index = -1;
    isWarning = false;
    return IDCANCEL;
}

bool IDialogService::OpenUrl(const QUrl&)
{
    return false;
}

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

// Forwards to the three-argument chooser, which is virtual, so an implementation that overrides
// only that one still gets its own dialog here.
QString IDialogService::SaveFileName(const QString& caption, const QString& fileName, const QString& filter,
                                     QString& selectedFilter, bool confirmOverwrite)
{
    (void)selectedFilter;
    (void)confirmOverwrite;
    return SaveFileName(caption, fileName, filter);
}

IDialogService& DialogService()
{
    return g_dialogs ? *g_dialogs : g_cancelling;
}

// Ownership stays with the caller: nothing is deleted, and the service must outlive its
// installation. nullptr brings the cancelling fallback back.
IDialogService* SetDialogService(IDialogService* service)
{
    IDialogService* previous = g_dialogs;
    g_dialogs = service;
    return previous;
}

} // namespace orbela::ui
