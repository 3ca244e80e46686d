#include "lib/ctrls/ui/FocusInView.h"

#include "platform/ui/ErrorGuard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace orbela::lib {

namespace {

// The room left around the control, so that its neighbours' edges show too.
constexpr int kMargin = 4;

// Scrolls one bar so that [from, to) of the content (of the given length)
// lies inside the view of the given length at the bar's value, with the
// margin around it where that fits too; the start wins when the control
// itself does not fit.
void Reveal(QScrollBar* bar, int from, int to, int content, int view)
{
    if (!bar)
        return;
    if (to - from + 2 * kMargin <= view) {
        from = std::max(0, from - kMargin);
        to = std::min(content, to + kMargin);
    }
    int value = bar->value();
    if (to - value > view)
        value = to - view;
    if (from < value)
        value = from;
    bar->setValue(value);
}

void RevealIn(QScrollArea& area, QWidget& control)
{
    QWidget* content = area.widget();
    if (!content || !content->isAncestorOf(&control))
        return;
    // The content's own coordinates: the bars' values are its offset.
    const QRect r = QRect(control.mapTo(content, QPoint(0, 0)), control.size());
    const QSize view = area.viewport()->size();
    Reveal(area.horizontalScrollBar(), r.left(), r.right() + 1, content->width(), view.width());
    Reveal(area.verticalScrollBar(), r.top(), r.bottom() + 1, content->height(), view.height());
}

class TFocusFollower : public QObject {
public:
    explicit TFocusFollower(QApplication& app) : QObject(&app)
    {
        connect(&app, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { ui::RunFromQt([&] { Follow(now); }); });
    }

private:
    void Follow(QWidget* now)
    {
        if (!now || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        ScrollIntoView(now);
        // A move may show or hide parts of the form (a page, a panel the
        // firm's type shows): the areas are laid out again before the next
        // event, and the control is brought into view in the new layout.
        QPointer<QWidget> control(now);
        QMetaObject::invokeMethod(
            this,
            [control] {
                if (control && control->hasFocus())
                    ScrollIntoView(control);
            },
            Qt::QueuedConnection);
    }
};

} // namespace

void ScrollIntoView(QWidget* control)
{
    if (!control)
        return;
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            RevealIn(*area, *control);
        if (w->isWindow())
            break;
    }
}

void KeepFocusInView()
{
    // One follower per application object, gone with it.
    static QPointer<QObject> follower;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && !follower)
        follower = new TFocusFollower(*app);
}

} // namespace orbela::lib
