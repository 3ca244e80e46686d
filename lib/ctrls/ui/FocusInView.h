#pragma once
// A control that takes the focus is brought into view in every scroll area
// that holds it. Qt's scroll area follows only its own Tab moves; the focus
// here moves by many other roads (the key map's Home/End/arrows and the Enter
// walk, a label's Alt letter, the discrepancy list's "Opravit", the control a
// window restores when it opens), and typing into a field the user cannot see
// changes a record unseen.

#include <QWidget>

namespace orbela::lib {

// Scrolls every scroll area that holds the control, the innermost first, so
// that the whole control is shown (its top left part when it is larger than
// the area). Nothing moves when it is shown already.
void ScrollIntoView(QWidget* control);

// From now on every control that takes the focus in the application is
// brought into view, at once and again once the layouts the move caused
// have settled. A focus given by a mouse press is left alone: the control
// was clicked where it is seen. Installing it more than once does nothing.
void KeepFocusInView();

} // namespace orbela::lib
