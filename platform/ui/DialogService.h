#pragma once
// Folder and file choosers. The program installs the Qt implementation
// (platform/ui/ui); tests install TScriptedDialogService.

#include <QString>
#include <QStringList>

namespace orbela::ui {

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // Lets the user choose a folder, starting at folder. True with the chosen
    // folder in folder; false (cancelled) leaves folder empty.
    virtual bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork) = 0;
    // An existing file to open / a file name to save under; empty when cancelled.
    // filter is a Qt name filter such as "Výpisy (*.gpc *.GPC)".
    virtual QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter) = 0;
};

// The installed service; without one every chooser answers "cancelled".
IDialogService& DialogService();
IDialogService* SetDialogService(IDialogService* service);

} // namespace orbela::ui
