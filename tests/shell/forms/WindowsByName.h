#pragma once
// Windows registered by class name without widgets: each fake is a QObject and
// a root window that notes its creation and every bring-to-front, and whether
// the busy cursor was on while it was built. The registry is emptied after
// each test.

#include "lib/sys/FSysUtils.h"
#include "shell/forms/FormRegistry.h"
#include "shell/forms/RootForm.h"

#include "../FakeWindows.h"
#include "../LoggedIn.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace orbela::test {

class TNamedFakeForm : public QObject, public TFakeWindow {
public:
    TNamedFakeForm(const QString& className, QObject* owner, QStringList& log)
        : QObject(owner), TFakeWindow(className), log_(log)
    {
    }
    void RestoreOrBringToFront() override { log_ << "front " + ClassName(); }
    void RefreshList() override { log_ << "refresh " + ClassName(); }

private:
    QStringList& log_;
};

class WindowsByName : public ::testing::Test {
protected:
    void TearDown() override { shell::FormRegistry().Clear(); }

    // Registers fakes of the classes; their creation is logged as "create <class>"
    // and, when the busy cursor is on meanwhile, "create <class> busy".
    void Register(const QStringList& classes)
    {
        for (const QString& c : classes)
            shell::FormRegistry().Register(c, [this, c](QPointer<QObject>& slot) {
                log << (sys::WaitCursorLevel() > 0 ? "create " + c + " busy" : "create " + c);
                slot = new TNamedFakeForm(c, owner.get(), log);
            });
    }
    // Creates the windows of the classes (registering them first).
    void Open(const QStringList& classes)
    {
        Register(classes);
        for (const QString& c : classes)
            shell::FormRegistry().Create(c);
        log.clear();
    }
    QObject* Instance(const QString& c) const { return shell::FormRegistry().Instance(c); }

    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    QStringList log;
    // The openers ask the logged-on user's rights: one with every right.
    TUserWithEveryRight user;
};

} // namespace orbela::test
