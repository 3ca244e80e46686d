#include "MainMenusFixture.h"

#include "data/global/Modules.h"
#include "lib/sys/FSysUtils.h"
#include "shell/startup/ProgramData.h"

#include <QCloseEvent>
#include <stdexcept>

using namespace orbela::shell;

namespace orbela::test {

QStringList g_calls;

void TfmAbsMdiData::closeEvent(QCloseEvent* e)
{
    // With ask false the question is skipped and the window closes at once. Ignoring the event is
    // what keeps the window open.
    if (ask && sys::QuestionBox(QString(), Name() + " zavřít?") != ui::IDYES) {
        g_calls << Name() + " refuses";
        e->ignore();
        return;
    }
    g_calls << Name() + " closes";
    QWidget::closeEvent(e);
}

TFakeAgenda::TFakeAgenda(const QString& name) : pmEditor(new data::TPopupMenu(this))
{
    setObjectName(name);
    miNovy = pmEditor->addAction(QStringLiteral("&Nový záznam"));
    pmEditor->addAction(QStringLiteral("&Smazat záznam"));
    QObject::connect(miNovy, &QAction::triggered, this, [this] { g_calls << Name() + " Novy"; });
    pmEditor->OnPopup = [this](QObject*) { g_calls << Name() + " OnPopup"; };
}

void TfmLAdresy::FormCreate()
{
    TFakeMdi::FormCreate();
    throw std::runtime_error("Tabulku nelze otevřít");
}

void MainMenusTest::SetUp()
{
    ShellUiTest::SetUp();
    g_calls.clear();
    MainOptions.Printers.Names = [] { return QStringList{"Tiskárna"}; };
    MainOptions.Printers.DefaultName = [] { return QStringLiteral("Tiskárna"); };
    RegisterFormClass<TfmCDenik>();
    RegisterFormClass<TfmLVydaneDokl>();
    RegisterFormClass<TfmLMeny>();
    RegisterFormClass<TfmLDruhy>();
    RegisterFormClass<TfmLAdresy>();
    RegisterFormClass<TfmFirmaNastaveni>();
    RegisterFormClass<TfmSestavy>();
}

void MainMenusTest::TearDown()
{
    if (fmMain)
        fmMain->Free();
    ProcessEvents();
    FormRegistry().Clear();
    SetFirma(QString());
    data::TypOrganizaceSource = nullptr;
    // Hooks set by tests capture the fixture or local variables, so none may survive into the next
    // test.
    MainCommandHooks() = {};
    ShellUiTest::TearDown();
}

TfmMain* MainMenusTest::Create()
{
    CreateForm<TfmMain>(&fmMain);
    fmMain->resize(1000, 700);
    fmMain->show();
    fmMain->activateWindow();
    ProcessEvents();
    fmMain->UpdateMenus();
    return fmMain;
}

void MainMenusTest::SetFirm(const QString& type)
{
    // The type is captured by value because the source is called long after this function has
    // returned.
    data::TypOrganizaceSource = [type] { return type; };
    SetFirma(type.isEmpty() ? QString() : QStringLiteral("ABC"));
    fmMain->UpdateMenus();
}

QAction* MainMenusTest::Action(const char* name) const
{
    return fmMain->Menus()->Action(QString::fromLatin1(name));
}

QMenu* MainMenusTest::Menu(const char* name) const
{
    return fmMain->Menus()->Menu(QString::fromLatin1(name));
}

void MainMenusTest::ProcessEvents()
{
    QApplication::processEvents();
    // processEvents alone does not deliver a deferred delete posted outside a running event loop,
    // so these events are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace orbela::test
