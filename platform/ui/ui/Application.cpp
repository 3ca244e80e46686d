#include "platform/ui/ui/Application.h"

#include "platform/ui/ErrorGuard.h"
#include "platform/ui/ui/TitleIconStyle.h"

#include <QEvent>
#include <exception>

namespace orbela::ui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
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
