#pragma once
// The agenda window's commands: its context menu pmEditor (shared by every
// data control, label, grid and the detail scroll box of the window) with the
// record, marking, field, search, filter, view, report, export and import
// commands, the fast search in the status bar, and the keys of the commands.
//
// Keys. The commands are actions without shortcuts (their key text is shown
// only): the window's key preview maps the keys to them and claims those keys
// before any shortcut (ShortcutOverride), so inside the window they win over
// the main window's keys of the same name (F6, Ctrl+P); outside it the main
// window's run. A key runs its command only when the prepared menu has it
// enabled; otherwise the key goes on to the control. Ins and Esc stay with the
// data controls.
//
// The commands act on the control the menu was opened over (its pop-up
// component), else on the focused control, and on what that control answers
// (lib::GetControlDataInfo): its marked-rows adapter, fields companion and
// field. A command without data does nothing.
//
// The reports come through a seam (DataWindowServices()), least behaviour
// meanwhile.

#include "shell/ui/MenuClients.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace orbela::db {
class TDataSet;
class TDataSource;
class TField;
} // namespace orbela::db

namespace orbela::lib {
class TFFieldsInfo;
class TInterfaceToMarkedRows;
} // namespace orbela::lib

namespace orbela::shell {

class TfmAbsDb;
class THledani;
struct TAgendaMenuState;

// The window's views as its commands see them: the window's saved views
// (TfmAbsDb::Views) unless replaced. Unassigned: no views, no parked filter,
// nothing to apply.
struct TAgendaViews {
    // The names of the named views, in list order.
    std::function<QStringList()> Names;
    // The active view's name, or the name of the view still to be loaded as active.
    std::function<QString()> ActiveName;
    // Fetches the view, applies it and makes it active.
    std::function<void(const QString& name)> Apply;
    // Switches the data source's filter off, or the parked one back on.
    std::function<void(db::TDataSource* source)> ToggleFilter;
    // The filter text parked for the data source (empty: none).
    std::function<QString(db::TDataSource* source)> ParkedFilter;
    // The views manager reloads its list when it is open.
    std::function<void()> ReloadManager;
};

class TAgendaCommands : public QObject {
    Q_OBJECT
public:
    // Builds the items into the window's pmEditor (around its "V&zory").
    explicit TAgendaCommands(TfmAbsDb& window);
    ~TAgendaCommands() override;

    TAgendaViews Views;

    // --- the items ---------------------------------------------------------------------------
    QAction* miNavigator;
    QAction* mixNavigator;
    QMenu* miVyberZaznamu;
    QAction* miVyberZaznamuSep1;
    QAction* miHledani;
    QAction* miFiltr;
    QAction* miVypnoutFiltr;
    QMenu* miPohledy;
    QAction* miPohledySep1;
    QAction* miUpravaPohledu;
    QAction* miSpravcePohledu;
    QMenu* miSestavy;
    QAction* miZakladniSestava;
    QAction* miOpis;
    QAction* miSpravceSestav;
    QMenu* miFunkce;
    QMenu* miZaznam;
    QAction* miNovy;
    QAction* miSmazat;
    QAction* miEditovat;
    QAction* miZrusitZmeny;
    QAction* miUlozit;
    QAction* miOznacit;
    QAction* mixOdznacitVse;
    QMenu* miUdaj;
    QAction* miVzestupne;
    QAction* miSestupne;
    QAction* miNetridit;
    QAction* miDuplikovat;
    QAction* miNaplnit;
    QAction* miTabelator;
    QAction* miDuplikace;
    QMenu* miExportAImport;
    QAction* miExportExcel;
    QAction* miExportText;
    QAction* miImportText;

    // --- the window's steps --------------------------------------------------------------------
    // At creation: the basic report's caption (the views menu follows SetCaption).
    void FormCreate();
    // At destruction: a running fast search ends without history, never raising.
    void FormDestroy();
    // A key of the commands (see above); true when it ran a command.
    bool KeyDown(QKeyEvent* event);
    // Whether the key is one of the commands' keys (claimed before shortcuts).
    static bool IsCommandKey(const QKeyEvent* event);
    // Runs an item as the menu prepared for the focused control would: only
    // when it is enabled there. Answers whether it ran.
    bool RunItem(QAction* item);
    // The save key where no data control has the focus; answers whether a
    // record was being edited.
    bool SaveEdited();

    // Prepares the menu for its pop-up component (the focused control when none).
    void Prepare();
    // The views submenu and the window's caption by the active view.
    void BuildViewsMenu(bool reloadManager = true);
    // Pops up a copy of a submenu at the window's client top-left corner;
    // answers whether it popped up.
    bool PopupFunctions(QMenu* submenu);
    bool PopupFunctions(TAgendaSubmenu submenu);

    // --- commands with a name of their own ------------------------------------------------------
    void DoNastavitPohled(const QString& name);
    void PreviewBasicReport();
    void PrintBasicReport();
    bool HasDefaultReport() const;

    // --- fast search ------------------------------------------------------------------------------
    // "&Hledání": starts the fast search, or ends a running one (keeping its
    // history) and opens the search dialog.
    void Hledani();
    bool FastSearchActive() const;
    // Ends the fast search: keeping its history, or going back to the record
    // where it started.
    void EndFastSearch(bool keepHistory);
    void OpenSearchDialog();
    const THledani* FastSearch() const { return search_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control the commands act on, and its data.
    struct TData {
        QWidget* control = nullptr;
        lib::TInterfaceToMarkedRows* rows = nullptr;
        lib::TFFieldsInfo* info = nullptr;
        db::TField* field = nullptr;
        db::TDataSet* dataSet = nullptr; // the control's dataset, when open
    };
    TData ActiveData() const;
    QWidget* CommandControl() const;
    void Apply(const TAgendaMenuState& s);
    QAction* Item(QMenu* menu, const QString& name, const QString& caption, const QString& key,
                  void (TAgendaCommands::*command)());
    void Run(void (TAgendaCommands::*command)());

    // The commands of the items.
    void Navigator();
    void Filtr();
    void VypnoutFiltr();
    void UpravaPohledu();
    void SpravcePohledu();
    void ZakladniSestava();
    void Opis();
    void SpravceSestav();
    void Novy();
    void Smazat();
    void Editovat();
    void ZrusitZmeny();
    void Ulozit();
    void Oznacit();
    void OdznacitVse();
    void Vzestupne();
    void Sestupne();
    void Netridit();
    void Duplikovat();
    void Naplnit();
    void Tabelator();
    void Duplikace();
    void ExportExcel();
    void ExportText();
    void ImportText();
    void SetOrder(int order);
    void UpperLeftClick(Qt::MouseButton button, Qt::KeyboardModifiers shift);

    void StartFastSearch();
    void LayoutFastSearch();
    void FastSearchChanged();

    TfmAbsDb& w_;
    // fast search
    std::unique_ptr<THledani> search_;
    QPointer<QWidget> searchFocus_; // the control that had the focus before
    QString searchField_;
    QByteArray searchBookmark_;
    int suppressChange_ = 0;
    bool ending_ = false;
};

} // namespace orbela::shell
