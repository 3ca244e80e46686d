#pragma once
// The program's message boxes and choosers on Qt widgets.

#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

namespace orbela::ui {

class TQtMessageService final : public IMessageService {
public:
    // A box asked for on another thread is shown on the GUI thread; the asking
    // thread waits for the answer.
    int MessageBox(const QString& text, const QString& caption, int flags) override;
    void SetBusyCursor(bool busy) override;
};

class TQtDialogService : public IDialogService {
public:
    bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork) override;
    QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter,
                         QString& selectedFilter, bool confirmOverwrite) override;
    bool OpenUrl(const QUrl& url) override;
};

} // namespace orbela::ui
