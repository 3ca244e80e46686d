#include "shell/ui/ShellDialogService.h"
#include "lib/utils/ui/QtColors.h"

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

} // namespace orbela::shell
