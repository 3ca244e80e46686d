#include "platform/ui/ui/Application.h"

#include "platform/ui/ErrorGuard.h"
#include "platform/ui/ui/TitleIconStyle.h"

#include <QByteArray>
#include <QEvent>
#include <QtGlobal>
#include <exception>

namespace orbela::ui {

namespace {

// Qt's own event loop, not GLib's: under GLib every posted event (a widget's
// polish, a layout, a repaint: a few hundred for each window opened) wakes the
// loop by a system call of its own, while Qt's loop is woken once until it
// runs. Chosen only where nobody chose (QT_NO_GLIB set, even empty, stands),
// and only for this process: the programs it starts get the environment it
// was started with.
const char kNoGlib[] = "QT_NO_GLIB";

// Passes argc on to QApplication; chosen tells whether the variable was set here.
int& WithEventLoopChosen(int& argc, bool& chosen)
{
    chosen = !qEnvironmentVariableIsSet(kNoGlib);
    if (chosen)
        qputenv(kNoGlib, QByteArrayLiteral("1"));
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : TApplication(argc, argv, false) {}

TApplication::TApplication(int& argc, char** argv, bool chosen)
    : QApplication(WithEventLoopChosen(argc, chosen), argv)
{
    if (chosen)
        qunsetenv(kNoGlib);
    // The program's dialogs are Qt's own, never the desktop's: a platform
    // theme's native dialog (GTK's colour or font chooser) finishes its work in
    // GLib's event loop, which does not run here, and would stay drawn after it
    // closed; Qt's own dialogs speak Czech through Qt's translations as well.
    setAttribute(Qt::AA_DontUseNativeDialogs);
    // Before any window: the frames of the windows take their icons once.
    InstallTitleIconStyle();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A close that failed half way keeps its window: what it was to ask or
        // save did not end as the user chose.
        if (event->type() == QEvent::Close)
            event->ignore();
        ReportError(std::current_exception());
    }
    return false;
}

} // namespace orbela::ui
