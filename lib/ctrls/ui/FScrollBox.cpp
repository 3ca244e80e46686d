#include "lib/ctrls/ui/FScrollBox.h"

#include "lib/ctrls/ui/FocusInView.h"

#include <QApplication>
#include <QResizeEvent>

namespace orbela::lib {

TFScrollBox::TFScrollBox(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    // A box of controls, never a stop of its own: a window's frame gives the
    // focus to the first control that takes it, which must be a data control
    // or the grid, not the box (where Ctrl+N and the other keys reach nothing).
    setFocusPolicy(Qt::NoFocus);
    Apply();
    KeepFocusInView();
}

void TFScrollBox::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    // The control holding the focus stays in view as the box is laid out
    // anew: the window's first show sizes it after the focus was restored.
    if (QWidget* focus = QApplication::focusWidget(); focus && widget() && widget()->isAncestorOf(focus))
        ScrollIntoView(focus);
}

void TFScrollBox::SetFullRepaint(bool on)
{
    fullRepaint_ = on;
    Apply();
}

void TFScrollBox::SetContent(QWidget* content)
{
    setWidget(content);
    Apply();
}

void TFScrollBox::Apply()
{
    // The box, its viewport and the content keep what they show when resized.
    setAttribute(Qt::WA_StaticContents, !fullRepaint_);
    viewport()->setAttribute(Qt::WA_StaticContents, !fullRepaint_);
    if (QWidget* w = widget())
        w->setAttribute(Qt::WA_StaticContents, !fullRepaint_);
    update();
}

} // namespace orbela::lib
