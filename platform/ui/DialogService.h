#pragma once
// Choosers and the small choice dialogs that rules call: folder and file
// choosers, the colour chooser, the list of messages to choose from and the
// check messages of a record. The program installs the Qt implementation
// (platform/ui/ui, completed by shell/ui with the program's own list dialog);
// tests install TScriptedDialogService.
//
// Entries answer the program's old result numbers (IDOK, IDCANCEL, IDIGNORE
// of MessageService.h).

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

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
    // A file name to save under, with a choice among the filters (";;"
    // between them): selectedFilter comes in as the one preselected and goes
    // out as the one chosen. confirmOverwrite false leaves out the dialog's own
    // question over an existing file (for callers that ask their own). Without
    // the choice: the plain chooser above, selectedFilter unchanged.
    virtual QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter,
                                 QString& selectedFilter, bool confirmOverwrite);

    // The platform's colour chooser, starting at color (a Windows colour value,
    // lib/utils/Colors.h). True with the chosen colour in color; Cancel keeps
    // color as it was. Without a chooser: cancelled.
    virtual bool PickColor(quint32& color);
    // The lines in a list to choose one from ("&OK", "&Storno"). Answers the
    // dialog's result; index is the chosen line on IDOK, else -1. Without a
    // dialog: IDCANCEL.
    virtual int ShowMsgList(const QString& caption, const QStringList& lines, int& index);
    // The check messages of a record: the errors (bold) first, then the
    // warnings; "&Opravit" (IDOK) picks a line, "&Ignorovat" (IDIGNORE) is
    // offered only when there is no error. On IDOK isWarning tells which list
    // the line is from and index is its place in that list; on any other end
    // index is -1 and isWarning false. Without a dialog: IDCANCEL.
    virtual int ShowCheckMessages(const QString& caption, const QStringList& errors, const QStringList& warnings,
                                  int& index, bool& isWarning);
    // Opens a document or a link with the desktop's default program (a file
    // URL for a document, "mailto:" or "https:" for links). False when no
    // program takes it. Without a desktop: false.
    virtual bool OpenUrl(const QUrl& url);
};

// The installed service; without one every chooser answers "cancelled".
IDialogService& DialogService();
IDialogService* SetDialogService(IDialogService* service);

// The installed service's entries, for the callers.
inline bool PickColor(quint32& color)
{
    return DialogService().PickColor(color);
}
inline int ShowMsgList(const QString& caption, const QStringList& lines, int& index)
{
    return DialogService().ShowMsgList(caption, lines, index);
}
inline int ShowCheckMessages(const QString& caption, const QStringList& errors, const QStringList& warnings,
                             int& index, bool& isWarning)
{
    return DialogService().ShowCheckMessages(caption, errors, warnings, index, isWarning);
}

inline bool OpenUrl(const QUrl& url)
{
    return DialogService().OpenUrl(url);
}

} // namespace orbela::ui
