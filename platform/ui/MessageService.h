#pragma once
// The service through which every message box, question and busy cursor of the
// program goes. The program installs the Qt implementation (platform/ui/ui);
// tests install TScriptedMessageService. Rules never show a box themselves.

#include <QString>
#include <functional>

namespace orbela::ui {

// Windows message-box style flags and results, as the program's callers pass
// and compare them.
enum : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows a modal box and returns the identifier of the pressed button.
    virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
    // Shows (true) or takes away (false) the busy cursor. The nesting is kept
    // by the caller; this only switches.
    virtual void SetBusyCursor(bool busy) = 0;
};

// The installed service; a fallback that writes the box to stderr and answers
// the default button when nothing is installed (a tool without windows).
IMessageService& MessageService();
// Installs a service (nullptr: the fallback) and returns the previous one.
IMessageService* SetMessageService(IMessageService* service);

// Answers whether a database transaction is open; the data layer sets it. No
// box may be shown while one is open: the scripted service fails the test.
extern std::function<bool()> IsTransactionOpen;

// The button a box answers when nobody can press one: the default button of
// its button set (MB_DEFBUTTON2/3 honoured).
int DefaultButtonOf(int flags);

// Installs a service for a scope and puts the previous one back.
class TScopedMessageService {
public:
    explicit TScopedMessageService(IMessageService* s) : previous_(SetMessageService(s)) {}
    ~TScopedMessageService() { SetMessageService(previous_); }
    TScopedMessageService(const TScopedMessageService&) = delete;
    TScopedMessageService& operator=(const TScopedMessageService&) = delete;
private:
    IMessageService* previous_;
};

} // namespace orbela::ui
