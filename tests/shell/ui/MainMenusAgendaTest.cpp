// The main window's menus over a real agenda window: the view items, the
// tools menu with the window's context menu, the templates button and the
// navigator.
#include "AgendaFixture.h"

#include "data/utils/ui/MenuClone.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/MenuClients.h"

#include <QAction>
#include <QMenu>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::test;

namespace {

class MenusOverAgenda : public AgendaFixture {
protected:
    QAction* Action(const char* name) const { return fmMain->Menus()->Action(QString::fromLatin1(name)); }
};

TEST_F(MenusOverAgenda, AnAgendaWindowDrivesTheViewItemsToolsTemplatesAndNavigator)
{
    TfmPolozky* w = OpenWindow<TfmPolozky>(dsItems);
    fmMain->activateWindow();
    w->FDBGrid1->setFocus(); // the navigator follows the focused control's data
    QApplication::processEvents();
    fmMain->UpdateMenus();
    ASSERT_EQ(fmMain->ActiveMdiForm(), w);
    EXPECT_TRUE(Action("miNastroje")->isVisible());
    EXPECT_TRUE(Action("miKombinovany")->isChecked());
    EXPECT_EQ(fmMain->NavigatorSource(), &dsItems);

    Action("miSeznam")->trigger();
    EXPECT_EQ(w->ViewMode, vmGridMax);
    EXPECT_TRUE(Action("miSeznam")->isChecked());
    EXPECT_TRUE(Action("tbbNPohledSeznam")->isChecked());

    // The tools menu holds the window's context menu once, however often it opens.
    QMenu* tools = fmMain->Menus()->Menu("miNastroje");
    const int own = static_cast<int>(w->pmEditor->actions().size());
    ASSERT_GT(own, 0);
    emit tools->aboutToShow();
    emit tools->aboutToShow();
    EXPECT_EQ(tools->actions().size(), own);

    // The templates button carries the window's template items and is
    // enabled only when a template exists.
    auto templates = [] {
        QStringList names;
        for (QAction* a : fmMain->Menus()->TemplatesMenu()->actions())
            names << a->objectName();
        return names;
    };
    EXPECT_FALSE(Action("tbbVzory")->isEnabled());
    EXPECT_TRUE(templates().contains("miVzorNovy"));
    w->SaveTemplate(QStringLiteral("nájem"), w->GetRecordText());
    EXPECT_TRUE(Action("tbbVzory")->isEnabled());
    EXPECT_TRUE(templates().contains("miVzor1"));
    w->DeleteTemplate(QStringLiteral("nájem"));
    EXPECT_FALSE(Action("tbbVzory")->isEnabled());
}

} // namespace
