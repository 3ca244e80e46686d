/*
 * Puts a layout value onto a live window: caption, visibility, label texts, focus, split and base
 * width, in that order. Controls are looked up by object name; what cannot be applied at once is
 * handed to the window's Later under a key made of its kind and name. An empty caption, a negative
 * split height or a negative base width leaves that property as it is.
 */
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
    // Read before anything is hidden: Qt moves the focus off a widget being hidden, and the name
    // FocusMoveFrom needs would be lost.
    QWidget* focused = QApplication::focusWidget();
    const QString focusTo = focused && window.isAncestorOf(focused) ? layout.FocusMoveFrom(focused->objectName())
                                                                     : QString();
    // A control of a part not built yet takes its visibility and caption when built.
    for (const auto& [name, shown] : layout.Shown) {
        auto show = [shown](QWidget& w) { w.setVisible(shown); };
        if (auto* w = window.findChild<QWidget*>(name))
            show(*w);
        else
            window.Later(QStringLiteral("shown ") + name, name, show);
    }
    for (const auto& [name, text] : layout.Captions) {
        auto caption = [text](QWidget& w) {
            if (auto* l = qobject_cast<lib::TFLabel*>(&w))
                l->SetCaption(text);
            else if (auto* q = qobject_cast<QLabel*>(&w))
                q->setText(text);
        };
        if (auto* w = window.findChild<QWidget*>(name); w && (qobject_cast<lib::TFLabel*>(w) || qobject_cast<QLabel*>(w)))
            caption(*w);
        else
            window.Later(QStringLiteral("caption ") + name, name, caption);
    }
    // Tested after the visibility loop, so a target this layout has just hidden does not get the
    // focus.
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
        // Asked before SetBaseWidth, so the answer concerns the old base size, not the one about
        // to be set.
        const bool atBase = shell::IsInBaseSize(window);
        window.SetBaseWidth(layout.BaseWidth);
        if (layout.ResizeAtBase && atBase)
            window.SetBaseSize();
    }
}

} // namespace orbela::agendas
