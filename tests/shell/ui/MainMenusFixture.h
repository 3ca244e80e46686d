#pragma once
// The main window with its menus and toolbars, and stand-ins for the windows
// that register by class name: an agenda window (the currencies list, with
// its editor menu, view mode, templates and data source), the cash journal,
// a data window that may refuse to close, the firm settings window and the
// report manager. Each notes in calls what the main window asked of it.

#include "ShellUiFixture.h"

#include "data/utils/ui/MenuClone.h"
#include "shell/forms/FormRegistry.h"
#include "shell/menus/MainCommands.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/FormCreators.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/MenuClients.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWidget>

namespace orbela::test {

extern QStringList g_calls;

// An MDI child of the given name.
class TFakeMdi : public QWidget, public shell::TfmAbsMdi {
    Q_OBJECT
public:
    explicit TFakeMdi(const QString& name) : QWidget(nullptr), TfmAbsMdi(this)
    {
        setObjectName(name);
        resize(300, 200);
    }
    bool HasBasicReport() const override { return true; }
    void PreviewBasicReport() override { g_calls << Name() + " preview"; }
    bool BlocksRestore() const override { return blocksRestore; }
    bool blocksRestore = false;
};

class TfmCDenik : public TFakeMdi {
    Q_OBJECT
public:
    TfmCDenik() : TFakeMdi("fmCDenik") {}
};

class TfmLVydaneDokl : public TFakeMdi {
    Q_OBJECT
public:
    TfmLVydaneDokl() : TFakeMdi("fmLVydaneDokl") {}
};

// A data window: it closes only after its own question.
class TfmAbsMdiData : public TFakeMdi {
    Q_OBJECT
public:
    TfmAbsMdiData() : TFakeMdi("fmData") {}
    void closeEvent(QCloseEvent* e) override;
    bool ask = false;
};

class TFakeAgenda : public TfmAbsMdiData, public shell::IAgendaMenuClient {
    Q_OBJECT
public:
    explicit TFakeAgenda(const QString& name);
    int ViewMode() const override { return mode; }
    void SetViewMode(int m) override
    {
        g_calls << QStringLiteral("%1 view %2").arg(Name()).arg(m);
        mode = m;
    }
    bool IsBeingDestroyed() const override { return false; }
    data::TPopupMenu* EditorPopup() override { return pmEditor; }
    bool PopupFunctions(shell::TAgendaSubmenu s) override
    {
        g_calls << QStringLiteral("%1 popup %2").arg(Name()).arg(static_cast<int>(s));
        return popups;
    }
    void SwitchGridDetail() override { g_calls << Name() + " switch"; }
    bool FillTemplateMenu(QMenu* menu) override
    {
        menu->addAction(QStringLiteral("Vzor 1"));
        return true;
    }
    db::TDataSource* ActiveDataSource() override { return source; }
    QString GetReportKey() const override { return QStringLiteral("Key ") + Name(); }
    bool RunCalculator() override
    {
        g_calls << Name() + " calculator";
        return calculatorTakes;
    }

    int mode = 5;
    data::TPopupMenu* pmEditor;
    QAction* miNovy;
    db::TDataSource* source = nullptr;
    bool calculatorTakes = false;
    bool popups = true; // whether its submenus have items to pop up
};

class TfmLMeny : public TFakeAgenda {
    Q_OBJECT
public:
    TfmLMeny() : TFakeAgenda("fmLMeny") {}
};

class TfmLDruhy : public TFakeAgenda {
    Q_OBJECT
public:
    TfmLDruhy() : TFakeAgenda("fmLDruhy") {}
};

// Its construction fails.
class TfmLAdresy : public TFakeMdi {
    Q_OBJECT
public:
    TfmLAdresy() : TFakeMdi("fmLAdresy") {}
    void FormCreate() override;
};

class TfmFirmaNastaveni : public TFakeMdi, public shell::IActiveDataSource {
    Q_OBJECT
public:
    TfmFirmaNastaveni() : TFakeMdi("fmFirmaNastaveni") {}
    db::TDataSource* ActiveDataSource() override { return source; }
    db::TDataSource* source = nullptr;
};

class TfmSestavy : public TFakeMdi, public shell::IReportManager {
    Q_OBJECT
public:
    TfmSestavy() : TFakeMdi("fmSestavy") {}
    void SelectGroup(const QString& key) override { g_calls << "SelectGroup " + key; }
};

class MainMenusTest : public ShellUiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The main window, made by the factory and shown, its menus rebuilt.
    shell::TfmMain* Create();
    // An open firm of the organisation type (an empty type: no firm).
    void SetFirm(const QString& type);
    QAction* Action(const char* name) const;
    QMenu* Menu(const char* name) const;
    // The window of the class, created by its opener or registry entry.
    template <class T>
    T* Instance() const
    {
        return shell::FormInstance<T>(shell::FormClassName(&T::staticMetaObject));
    }
    static void ProcessEvents();
};

} // namespace orbela::test
