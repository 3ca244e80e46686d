#pragma once
// The program's application: every event Qt delivers (a click, a key, a
// close, a timer, a queued call) passes through its notify, which lets no
// exception go on into Qt (see platform/ui/ErrorGuard.h). Its style keeps
// the title bars' icons (TitleIconStyle.h); its event loop is Qt's own, woken
// once for any number of posted events, and its dialogs are Qt's own as well.

#include <QApplication>

namespace orbela::ui {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    TApplication(int& argc, char** argv, bool chosen);
};

} // namespace orbela::ui
