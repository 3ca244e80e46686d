#pragma once
// TFEdPopMenu: a ready context menu for the data controls (records, marks,
// sorting, tab stops and duplication of the focused control's field). Its
// actions act on the data of the focused control (GetActiveDataInfo).
// The shortcut texts stand on the items only: the actions belong to the menu
// and never become window shortcuts that would take keys from the controls.
//
// Items that lead to the program's windows (view setup, reports, functions,
// navigator, find next, export and import) call OnItemClick.

#include "lib/ctrls/ui/FDBControls.h"

#include <QMenu>
#include <functional>

class QActionGroup;

namespace orbela::lib {

class TFEdPopMenu : public QMenu {
    Q_OBJECT
public:
    explicit TFEdPopMenu(QWidget* parent = nullptr);

    // Called by the items that have no action of the menu's own.
    std::function<void(QAction* item)> OnItemClick;

    // The items (named as the program names them).
    QAction* miUpravaPohledu;
    QAction* miPohledy;
    QAction* miSestavy;
    QAction* miFunkce;
    QAction* miNavigator;
    QMenu* miZaznam;
    QAction* miNovy;
    QAction* miSmazat;
    QAction* miEditovat;
    QAction* miZrusitZmeny;
    QAction* miUlozitAAktualizovat;
    QAction* miOznacZaznam;
    QAction* miOznacVse;
    QAction* miNajitDalsi;
    QMenu* miUdaj;
    QAction* miAZorder;
    QAction* miZAorder;
    QAction* miNOorder;
    QAction* miDuplikovat;
    QAction* miDefaultValue;
    QAction* miTabelator;
    QAction* miDuplikace;
    QMenu* miExport;
    QAction* miExportDoExcelu;
    QAction* miExportDoTextu;
    QAction* miImportZTetxu;

    // The handler of every item: sender must be one of the menu's actions
    // (else an internal error, "Sender neni TMenuItem").
    void ItemClicked(QObject* sender);

private:
    QAction* Item(QMenu* menu, const QString& caption, const QString& shortcut = {});
    void Act(QAction* item);
    QActionGroup* orderGroup_;
};

// Sets the items of menu for the focused control: order, tab-stop and
// duplication items by its field, the marking items by its marks.
void PrepareEdPopMenu(TFEdPopMenu& menu);

} // namespace orbela::lib
