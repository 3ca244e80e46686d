#pragma once
// Moving the focus between the data controls of a window.

#include <QWidget>
#include <functional>

namespace orbela::sys {

enum TFocusDirection : int {
    fdFirst = 0,    // first control of the window
    fdLast = 1,     // last control of the window
    fdNext = 2,     // next after the control in tab order (no wrap)
    fdPrevious = 3, // previous before the control in tab order (no wrap)
    fdAbove = 4,    // nearest control above, overlapping horizontally
    fdBelow = 5,    // nearest control below, overlapping horizontally
};

// The data controls tell the navigation about their tab-stop flags (the
// fields marked as tab stops in a window's fields information):
//  - HasTabFlags(origin): origin is a data edit whose fields information has
//    at least one field with its tab-stop flag;
//  - DataTabFlag(candidate, origin): -1 when candidate is not a data control
//    (edit, check box, radio group), else 1 when its field has the tab-stop
//    flag in origin's fields information, 0 when not.
// Unassigned: there are no tab flags and the controls' own tab stops count.
struct TTabFlagHooks {
    std::function<bool(QWidget* origin)> HasTabFlags;
    std::function<int(QWidget* candidate, QWidget* origin)> DataTabFlag;
};
TTabFlagHooks& TabFlagHooks();

// The form a control belongs to: the widget held by a QMdiSubWindow for a
// control of an MDI child, else the control's window. (window() of a control
// in an MDI child is the main window, which holds every open agenda.)
QWidget* ParentForm(QWidget* control);

// The control of control's form (ParentForm) that should get the focus from
// control in direction; control itself when there is no candidate. The caller focuses the result.
QWidget* NextDataControl(QWidget* control, int direction);

// Whether other comes after control in the tab order of control's form.
bool FollowsInTabOrder(QWidget* control, QWidget* other);

} // namespace orbela::sys
