#include "agendas/ui/DocumentLayoutApply.h"

#include "agendas/DocumentLayout.h"
#include "lib/ctrls/ui/FLabel.h"
#include "shell/ui/TfmAbsDb.h"

#include <QApplication>
#include <QLabel>

namespace orbela::agendas {

void ApplyDocumentLayout(shell::TfmAbsDb& window, const TDocumentLayout& layout)
{
    if (!layout.Caption.isEmpty())
        window.SetCaption(layout.Caption);
    QWidget* focused = QApplication::focusWidget();
    const QString focusTo = focused && window.isAncestorOf(focused) ? layout.FocusMoveFrom(focused->objectName())
                                                                     : QString();
    for (const auto& [name, shown] : layout.Shown)
        if (auto* w = window.findChild<QWidget*>(name))
            w->setVisible(shown);
    for (const auto& [name, text] : layout.Captions) {
        if (auto* l = window.findChild<lib::TFLabel*>(name))
            l->SetCaption(text);
        else if (auto* q = window.findChild<QLabel*>(name))
            q->setText(text);
    }
    if (!focusTo.isEmpty())
        if (auto* w = window.findChild<QWidget*>(focusTo); w && w->isVisibleTo(&window) && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    if (layout.SplitHeight >= 0) {
        window.SetDefaultSplit(layout.SplitHeight);
        const bool split = layout.SplitReturn == TSplitReturn::UnlessMaximized
                               ? !window.IsDetailMaximized() && !window.IsGridMaximized()
                               : layout.SplitReturn == TSplitReturn::WhenDefaultSplit && window.IsDefaultSplit();
        if (split)
            window.SetViewMode(shell::vmSplit);
    }
    if (layout.BaseWidth >= 0) {
        const bool atBase = shell::IsInBaseSize(window);
        window.SetBaseWidth(layout.BaseWidth);
        if (layout.ResizeAtBase && atBase)
            window.SetBaseSize();
    }
}

} // namespace orbela::agendas
