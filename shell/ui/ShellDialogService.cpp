#include "shell/ui/ShellDialogService.h"
#include "lib/utils/ui/QtColors.h"
#include "shell/ui/TfmMsgList.h"

#include <QApplication>
#include <QColorDialog>

namespace orbela::shell {

bool TQtShellDialogService::PickColor(quint32& color)
{
    const QColor chosen = QColorDialog::getColor(lib::ToQColor(color), QApplication::activeWindow());
    if (!chosen.isValid())
        return false; // cancelled: the colour stays
    color = lib::FromQColor(chosen);
    return true;
}

int TQtShellDialogService::ShowMsgList(const QString& caption, const QStringList& lines, int& index)
{
    return ShowMsgListDialog(caption, lines, index);
}

int TQtShellDialogService::ShowCheckMessages(const QString& caption, const QStringList& errors,
                                             const QStringList& warnings, int& index, bool& isWarning)
{
    return ShowCheckMessagesDialog(caption, errors, warnings, index, isWarning);
}

} // namespace orbela::shell
