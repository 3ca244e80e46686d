/*
 * Turns an exception caught at the border to Qt into a message box or a log line. RunFromQt
 * catches and passes the error to ReportError, which drops silent aborts, logs what was told
 * already or arrives while a box is open, and shows the rest. The state is shared and has no lock.
 */
#include "platform/ui/ErrorGuard.h"

#include "platform/db/DBError.h"
#include "platform/ui/MessageService.h"

#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace orbela::ui {

namespace {

QString g_caption = QStringLiteral("Orbela");
int g_boxesOpen = 0;
// The last errors told already: a few, since one is raised again through a
// handful of frames at most before it is reported.
std::exception_ptr g_reported[4];
// The slots are used in a ring: the fifth marked error overwrites the first. A slot keeps its
// exception object alive until then.
int g_nextReported = 0;

void Log(const QString& text) noexcept
{
    try {
        QTextStream(stderr) << "Chyba: " << text << Qt::endl;
    } catch (...) {
    }
}

} // namespace

QString ErrorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::EDatabaseError*>(&e))
        return d->Message();
    if (auto* i = dynamic_cast<const db::EDBInternalError*>(&e))
        return i->Message();
    // The program's other errors carry their Czech message as UTF-8.
    return QString::fromUtf8(e.what());
}

bool IsSilentAbort(std::exception_ptr error) noexcept
{
    if (!error)
        return false;
    // The type behind an exception_ptr can be tested only by throwing it again.
    try {
        std::rethrow_exception(error);
    } catch (const db::EAbort&) {
        return true;
    } catch (...) {
    }
    return false;
}

void MarkReported(std::exception_ptr error) noexcept
{
    if (!error || WasReported(error))
        return;
    g_reported[g_nextReported] = error;
    g_nextReported = (g_nextReported + 1) % int(std::size(g_reported));
}

bool WasReported(std::exception_ptr error) noexcept
{
    // Pointers compare equal only for the same exception object, so a new error with the same text
    // is not taken as told.
    return error && std::find(std::begin(g_reported), std::end(g_reported), error) != std::end(g_reported);
}

void ReportError(std::exception_ptr error) noexcept
{
    if (!error || IsSilentAbort(error))
        return;
    QString text;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = ErrorText(e);
        } catch (...) {
            text = QStringLiteral("Nastala neznámá chyba programu.");
        }
        if (g_boxesOpen > 0 || WasReported(error)) {
            Log(text);
            return;
        }
        // Counted before the call, because a modal box can run an event loop in which another
        // event fails.
        ++g_boxesOpen;
        try {
            MessageService().MessageBox(text, g_caption, MB_OK | MB_ICONHAND);
        } catch (...) {
            Log(text); // a box that could not be shown must not leave either
        }
        // Reached also when the box throws, as the inner catch swallows that; otherwise later
        // errors would only be logged.
        --g_boxesOpen;
    } catch (...) {
        Log(text);
    }
}

bool RunFromQt(const std::function<void()>& f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        ReportError(std::current_exception());
    }
    return false;
}

void SetErrorCaption(const QString& caption)
{
    g_caption = caption;
}

bool ErrorBoxOpen()
{
    return g_boxesOpen > 0;
}

} // namespace orbela::ui
