#include "shell/ui/LazyPart.h"

#include <QEvent>
#include <QList>
#include <QVBoxLayout>

#include <utility>

namespace orbela::shell {

TLazyPart::TLazyPart(QWidget* parent, const char* name, std::function<void(QWidget&)> build)
    : QWidget(parent), build_(std::move(build))
{
    setObjectName(QLatin1String(name));
    hide();
}

void TLazyPart::Build()
{
    if (!build_)
        return;
    const std::function<void(QWidget&)> build = std::move(build_);
    build_ = nullptr;
    build(*this);
    // New widgets join the end of the window's focus chain: those that take
    // the focus move to where the part stands, in the order they were made
    // (after the last one before the part that takes the focus; the tab
    // order knows no other widgets).
    QList<QWidget*> made;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            made << w;
    QWidget* previous = previousInFocusChain();
    while (previous && previous != this && previous != window() && previous->focusPolicy() == Qt::NoFocus)
        previous = previous->previousInFocusChain();
    if (previous && previous != this && previous != window())
        for (QWidget* w : made) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
    if (OnBuilt)
        OnBuilt(*this);
    const QList<TLater> later = std::exchange(later_, {});
    for (const TLater& l : later)
        if (QWidget* w = findChild<QWidget*>(l.Name))
            l.Apply(*w);
}

bool TLazyPart::Later(const QList<TLazyPart*>& parts, const QString& key, const QString& name,
                      const std::function<void(QWidget&)>& apply)
{
    bool kept = false;
    for (TLazyPart* part : parts) {
        if (part->IsBuilt())
            continue;
        part->later_.removeIf([&key](const TLater& l) { return l.Key == key; });
        part->later_.append({key, name, apply});
        kept = true;
    }
    return kept;
}

void TLazyPart::BuildAll(const QWidget& root)
{
    for (TLazyPart* part : root.findChildren<TLazyPart*>())
        part->Build();
}

void TLazyPart::FillFrame()
{
    QWidget* frame = parentWidget();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    // (Shown to its parent: also while the window itself is not shown yet.)
    frame->installEventFilter(this);
    if (!frame->isHidden())
        show();
}

bool TLazyPart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::ShowToParent && isHidden())
        show();
    return QWidget::eventFilter(watched, event);
}

void TLazyPart::setVisible(bool visible)
{
    if (visible)
        Build();
    QWidget::setVisible(visible);
}

} // namespace orbela::shell
