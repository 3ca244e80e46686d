/*
 * Holds the installed message service and a console fallback that needs no user. The fallback and
 * other callers get their unattended answer from DefaultButtonOf, which reads the button set and
 * the default position from the flags.
 */
#include "platform/ui/MessageService.h"

#include <QTextStream>
#include <vector>

namespace orbela::ui {

// Empty until it is set, and calling an empty std::function throws, so test it first.
std::function<bool()> IsTransactionOpen;

namespace {

std::vector<int> ButtonsOf(int flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

class TConsoleMessageService final : public IMessageService {
public:
    int MessageBox(const QString& text, const QString& caption, int flags) override
    {
        QTextStream err(stderr);
        err << caption << ": " << text << Qt::endl;
        return DefaultButtonOf(flags);
    }
    void SetBusyCursor(bool) override {}
};

TConsoleMessageService g_console;
IMessageService* g_service = nullptr;

} // namespace

int DefaultButtonOf(int flags)
{
    const std::vector<int> buttons = ButtonsOf(flags);
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: index 1, so IDNO. MB_OK with MB_DEFBUTTON3 gives index 2,
    // past the end, and falls back to IDOK.
    const size_t index = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

IMessageService& MessageService()
{
    return g_service ? *g_service : g_console;
}

IMessageService* SetMessageService(IMessageService* service)
{
    IMessageService* previous = g_service;
    g_service = service;
    return previous;
}

} // namespace orbela::ui
