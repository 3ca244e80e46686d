#pragma once
// The users' windows on a real users table (UserFixture): the scripted modal
// runner answers the logon, properties and password windows, and MDI children
// open in an area of their own.

#include "../UserFixture.h"

#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmUzivatele.h"
#include "shell/user/HistUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

namespace orbela::test {

class UsersWindows : public UserFixture {
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
        shell::SetMdiAreaForChildren(area.get());
    }
    void TearDown() override
    {
        if (shell::fmUzivatele)
            shell::fmUzivatele->Free();
        QApplication::processEvents();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        shell::SetMdiAreaForChildren(nullptr);
        area.reset();
        UserFixture::TearDown();
    }

    // The administrator's row (as a fresh installation creates it) and the
    // administrator logged on.
    void LogOnSpravce()
    {
        ASSERT_FALSE(shell::CurrentUser.PasswordRequired());
        shell::CurrentUser.AutoLogin();
        ASSERT_TRUE(shell::CurrentUser.LoggedIn());
    }
    // The 39 rights with right 1 (managing users) on or off.
    static QString Rights(bool manageUsers)
    {
        QString r(39, '1');
        r[1] = manageUsers ? '1' : '0';
        return r;
    }
    static QStringList Lines(const QListWidget* list)
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    static bool RowExists(const QString& name)
    {
        shell::TUser u;
        return u.Load(name);
    }
    // The users manager, opened as the main window opens it.
    shell::TfmUzivatele* OpenManager()
    {
        shell::TfmUzivatele* form = shell::ShowUsers();
        QApplication::processEvents();
        return form;
    }
    // A step for the next modal window, cast to its class.
    template <class T>
    void ExpectWindow(const QString& name, std::function<void(T&)> step)
    {
        modal.Expect([step = std::move(step)](QDialog& dialog) {
            T* window = dynamic_cast<T*>(&dialog);
            ASSERT_NE(window, nullptr);
            step(*window);
        }, name);
    }

    ui::TScriptedModalRunner modal;
    std::unique_ptr<QMdiArea> area;
};

} // namespace orbela::test
