/*
 * Finds the control that should receive the focus from a given one, without moving the focus
 * itself. NextDataControl collects the form's controls from Qt's focus chain, builds a
 * TEligibility that fixes the rule for this one search, and then either walks the list or compares
 * screen positions. The data controls take part through the shared TabFlagHooks, which must be
 * filled before the tab-stop flags count.
 */
#include "lib/sys/ui/FSysFocus.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableView>
#include <QTreeView>
#include <limits>

namespace orbela::sys {

TTabFlagHooks& TabFlagHooks()
{
    static TTabFlagHooks hooks;
    return hooks;
}

namespace {

// The form's controls in tab order (its focus chain), nested ones included.
QList<QWidget*> TabOrder(QWidget* form)
{
    QList<QWidget*> list;
    // The chain runs through the entire top-level window, so in an MDI main window it also passes
    // controls of other children; the ParentForm test drops them.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (ParentForm(w) == form && !list.contains(w))
            list << w;
    return list;
}

bool CanFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

bool IsButton(const QWidget* w)
{
    // Check boxes and radio buttons derive from QAbstractButton too but hold data, so they are not
    // counted as buttons.
    return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w)
           && !qobject_cast<const QRadioButton*>(w);
}

bool HasTabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

class TEligibility {
public:
    TEligibility(QWidget* origin, const QList<QWidget*>& all) : origin_(origin)
    {
        const TTabFlagHooks& h = TabFlagHooks();
        // Both hooks are needed. With either missing, tabFlagMode_ stays false and the widgets'
        // own focus policy decides.
        if (!h.HasTabFlags || !h.DataTabFlag || !h.HasTabFlags(origin))
            return;
        // The flags take over only when some control on this form really carries one; otherwise a
        // flagged field shown nowhere here would leave no candidates.
        for (QWidget* w : all)
            if (h.DataTabFlag(w, origin) == 1) {
                tabFlagMode_ = true;
                return;
            }
    }

    bool operator()(QWidget* w) const
    {
        if (!CanFocus(w) || IsButton(w) || qobject_cast<QTableView*>(w) || qobject_cast<QTreeView*>(w))
            return false;
        if (tabFlagMode_) {
            // A negative answer means no data control, which then falls through to its own tab
            // stop; 0 excludes a data control even if it has one.
            const int flag = TabFlagHooks().DataTabFlag(w, origin_);
            if (flag >= 0)
                return flag == 1;
        }
        return HasTabStop(w);
    }

private:
    QWidget* origin_;
    bool tabFlagMode_ = false;
};

QWidget* WalkTabOrder(QWidget* control, int direction, const QList<QWidget*>& list, const TEligibility& eligible)
{
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return control;
    const int index = static_cast<int>(list.indexOf(control));
    const bool forward = direction == fdFirst || direction == fdNext;
    const bool fromControl = (direction == fdNext || direction == fdPrevious) && index >= 0;
    // First and last start one step outside the list: with n = 3, fdFirst starts at 2, steps to 3
    // and wraps to 0. A control missing from the list makes fdNext act like fdFirst and fdPrevious
    // like fdLast.
    const int start = fromControl ? index : (forward ? n - 1 : 0);
    int i = start;
    for (int k = 0; k < n; ++k) {
        i += forward ? 1 : -1;
        if (i >= n || i < 0) {
            if (fromControl)
                break; // next and previous never wrap around
            i = forward ? 0 : n - 1;
        }
        if (fromControl && i == start)
            break;
        if (eligible(list.at(i)))
            return list.at(i);
    }
    return control;
}

QRect ScreenRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QWidget* NearestVertically(QWidget* control, int direction, const QList<QWidget*>& list,
                           const TEligibility& eligible)
{
    const QRect c = ScreenRect(control);
    QWidget* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    int bestLeft = std::numeric_limits<int>::max();
    for (QWidget* w : list) {
        if (w == control || !eligible(w))
            continue;
        const QRect r = ScreenRect(w);
        // The distance runs from one edge to the other control's middle. For a control at top 100
        // with height 20, a candidate below at top 130 gives 130 - 110 = 20, while one at top 105
        // gives -5 and is skipped as lying in the same row.
        const int distance = direction == fdAbove ? c.top() - (r.top() + r.height() / 2)
                                                  : r.top() - (c.top() + c.height() / 2);
        const int overlap = std::min(c.left() + c.width(), r.left() + r.width()) - std::max(c.left(), r.left());
        if (overlap <= 0 || distance <= 0)
            continue;
        // At equal distance the control further left wins, whatever the tab order.
        if (distance < bestDistance || (distance == bestDistance && r.left() < bestLeft)) {
            best = w;
            bestDistance = distance;
            bestLeft = r.left();
        }
    }
    return best ? best : control;
}

} // namespace

QWidget* ParentForm(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
        // The form inside an MDI child is not a window itself, so it is recognised by being the
        // widget its QMdiSubWindow holds.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && sub->widget() == w)
            return w;
    }
    return nullptr;
}

QWidget* NextDataControl(QWidget* control, int direction)
{
    if (!control)
        return nullptr;
    QWidget* form = ParentForm(control);
    const QList<QWidget*> list = TabOrder(form);
    const TEligibility eligible(control, list);
    if (direction == fdAbove || direction == fdBelow)
        return NearestVertically(control, direction, list, eligible);
    return WalkTabOrder(control, direction, list, eligible);
}

bool FollowsInTabOrder(QWidget* control, QWidget* other)
{
    if (!control || !other)
        return false;
    const QList<QWidget*> list = TabOrder(ParentForm(control));
    const qsizetype from = list.indexOf(control);
    // A control absent from the list has nothing after it, and an absent other has index -1, which
    // is never greater than from.
    return from >= 0 && list.indexOf(other) > from;
}

} // namespace orbela::sys
