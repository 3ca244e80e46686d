#include "ledger/ui/EditEnabled.h"

#include "lib/utils/Colors.h"
#include "lib/utils/ui/QtColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace orbela::ledger {

void SetEditEnabled(QLineEdit* edit, bool enabled)
{
    if (!edit)
        return;
    edit->setReadOnly(!enabled);
    // A read-only edit can still be clicked into (to copy its text), but the
    // tab key passes it by.
    edit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::ClickFocus);
    if (edit->hasFocus())
        return;
    // The system colours as the desktop gives them, not as this edit's own
    // palette holds them after an earlier switch.
    const QPalette system = QApplication::palette(edit);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, lib::ToQColor(lib::clWindowText, system));
    palette.setColor(QPalette::Base, system.color(QPalette::Active, QPalette::Base));
    edit->setPalette(palette);
}

} // namespace orbela::ledger
