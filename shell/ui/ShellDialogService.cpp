/*
 * Answers the program's dialog requests with Qt windows. The colour chooser runs as a callback
 * inside shell::PickColor, which supplies the colour and the user's custom colours; the two list
 * requests go straight on to the dialogs of TfmMsgList.
 */
#include "shell/ui/ShellDialogService.h"
#include "lib/utils/ui/QtColors.h"
#include "shell/common/UserDefBarvy.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmMsgList.h"

#include <QApplication>
#include <QColorDialog>

namespace orbela::shell {

bool TQtShellDialogService::PickColor(quint32& color)
{
    // The user's own colours (TUserDefBarvy) are the chooser's custom colours.
    return shell::PickColor(color, [](quint32& c, TCustomColors& custom) {
        // Qt keeps custom colours for the whole application, not per dialog, so the user's set is
        // loaded before each chooser is made.
        for (int i = 0; i < int(custom.size()); ++i)
            QColorDialog::setCustomColor(i, lib::ToQColor(custom[size_t(i)]));
        // Through the modal runner as every modal window of the program.
        QColorDialog dialog(lib::ToQColor(c), QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("ColorDialog"));
        if (ui::RunModal(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
            return false; // cancelled: the colour stays
        c = lib::FromQColor(dialog.selectedColor());
        // Read back only after acceptance, so a cancelled chooser leaves both c and custom as they
        // were.
        for (int i = 0; i < int(custom.size()); ++i)
            custom[size_t(i)] = lib::FromQColor(QColorDialog::customColor(i));
        return true;
    });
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
