/*
 * Builds the pop-up menu of a data window and carries out its commands, whether chosen in the menu
 * or by key. Prepare collects the state of the focused control, its field and its data set,
 * PrepareAgendaMenu decides, and Apply writes the answer into the actions; a key goes through the
 * same preparation in RunItem before its action is triggered. Menu actions run through Run, and
 * the record and field commands look up their target anew with ActiveData. The fast search keeps
 * its state in the window's FastSearchActive flag, search_, searchBookmark_ and searchFocus_, from
 * StartFastSearch to EndFastSearch.
 */
#include "shell/ui/AgendaCommands.h"
#include "data/utils/ui/MenuClone.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/ControlDataInfo.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "shell/forms/AgendaMenuRules.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/ExportGridToExcel.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmHledani.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TfmVyberZaznamu.h"
#include "shell/views/Hledani.h"
#include "shell/ui/TfmPohEditor.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/views/Views.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace orbela::shell {

namespace {

// Shared by the export and the import dialog; Qt expects the double semicolon between the entries.
const QString kTextFilter =
    QStringLiteral("Textové soubory (*.txt *.TXT);;Definiční soubory (*.sch *.SCH);;Všechny soubory (*)");

// The key's text as the platform writes it ("Shift+F3", "Ins", "Esc").
QString KeyText(const QString& key)
{
    return QKeySequence::fromString(key, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QString WithKey(const QString& caption, const QString& key)
{
    // Qt's menus show what follows the tab in the key column. It is display only: no shortcut is
    // set on the action, so the key itself has to arrive through KeyDown.
    return key.isEmpty() ? caption : caption + QLatin1Char('\t') + KeyText(key);
}

// The key of each command (display text and the window's key map alike).
struct TCommandKey {
    const char* key;
    // A pointer to member, because the table is shared by all windows: KeyDown resolves it on its
    // own object with this->*.
    QAction* TAgendaCommands::*item;
};
// Only keys listed here are taken by KeyDown. Ins and Esc stand in the menu texts of miEditovat
// and miZrusitZmeny but have no row, so KeyDown answers false for them and leaves them to others.
// Keep the keys distinct: KeyDown does not stop at the first match, so the last of two equal rows
// would win.
const TCommandKey kCommandKeys[] = {
    {"Shift+F7", &TAgendaCommands::mixNavigator},
    {"F3", &TAgendaCommands::miHledani},
    {"Alt+F3", &TAgendaCommands::miFiltr},
    {"Ctrl+F3", &TAgendaCommands::miVypnoutFiltr},
    {"F5", &TAgendaCommands::miUpravaPohledu},
    {"Ctrl+Shift+F5", &TAgendaCommands::miSpravcePohledu},
    {"F6", &TAgendaCommands::miZakladniSestava},
    {"Alt+Shift+F6", &TAgendaCommands::miOpis},
    {"Ctrl+P", &TAgendaCommands::miSpravceSestav},
    {"Ctrl+N", &TAgendaCommands::miNovy},
    {"Ctrl+Y", &TAgendaCommands::miSmazat},
    {"F9", &TAgendaCommands::miUlozit},
    {"F8", &TAgendaCommands::miOznacit},
    {"Shift+F8", &TAgendaCommands::mixOdznacitVse},
    {"F4", &TAgendaCommands::miDuplikovat},
    {"Shift+F4", &TAgendaCommands::miNaplnit},
};
// F12 is the window's own key (NavigatorAction); Ctrl+Alt+C makes a template.
const char* const kNavigatorKey = "F12";
const char* const kNewTemplateKey = "Ctrl+Alt+C";

QKeySequence SequenceOf(const QKeyEvent* event)
{
    // The keypad bit is dropped, since with it a key of the numeric pad would not compare equal to
    // the sequences of the table.
    return QKeySequence(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
}

bool Matches(const QKeyEvent* event, const char* key)
{
    // The whole combination must be equal, so Shift+F8 does not count as F8.
    return SequenceOf(event) == QKeySequence::fromString(QLatin1String(key), QKeySequence::PortableText);
}

void SetState(QAction* a, const TMenuItemState& s)
{
    a->setVisible(s.Visible);
    a->setEnabled(s.Enabled);
    // setChecked does not emit triggered, so writing the state back does not run the command
    // connected to the action.
    if (a->isCheckable())
        a->setChecked(s.Checked);
}

// The data control a widget belongs to (the widget itself, or a parent).
lib::IDataControl* DataControlOf(QWidget* w)
{
    // The nearest data control wins: a widget that is one itself hides a data control around it.
    // Null when the chain of parents ends without one.
    for (; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<lib::IDataControl*>(w))
            return c;
    return nullptr;
}

} // namespace

// --- creation ------------------------------------------------------------------------------------

QAction* TAgendaCommands::Item(QMenu* menu, const QString& name, const QString& caption, const QString& key,
                               void (TAgendaCommands::*command)())
{
    auto* a = new QAction(WithKey(caption, key), menu);
    // The name serves the lookups with findChild. The menu is the action's parent, which RunItem
    // reads back to see whether the submenu around the action is enabled.
    a->setObjectName(name);
    a->setProperty("keyText", key);
    menu->addAction(a);
    if (command)
        connect(a, &QAction::triggered, this, [this, command] { Run(command); });
    return a;
}

TAgendaCommands::TAgendaCommands(TfmAbsDb& window) : QObject(&window), w_(window)
{
    // The menus, the grid, the status bar and the fast search's controls of the window are used
    // from here on, so they must exist before this object is created. As a child of the window it
    // is deleted with it.
    data::TPopupMenu* pm = w_.pmEditor;
    QAction* vzory = w_.miVzory->menuAction();
    // The templates menu is already in the pop-up; it is taken out here and added again at the
    // end, so that it comes last.
    pm->removeAction(vzory);
    const auto sub = [pm](const QString& name, const QString& caption) {
        QMenu* m = pm->addMenu(caption);
        m->setObjectName(name);
        // The menu and its action carry the same name, so a search for either type finds its
        // object.
        m->menuAction()->setObjectName(name);
        return m;
    };
    const auto separator = [](QMenu* menu, const QString& name) {
        QAction* s = menu->addSeparator();
        s->setObjectName(name);
        return s;
    };

    miNavigator = Item(pm, QStringLiteral("miNavigator"), QStringLiteral("&Navigátor"), QLatin1String(kNavigatorKey),
                       &TAgendaCommands::Navigator);
    mixNavigator = Item(pm, QStringLiteral("mixNavigator"), QString(), QString(), &TAgendaCommands::Navigator);
    mixNavigator->setVisible(false);
    separator(pm, QStringLiteral("miSepVyber"));

    miVyberZaznamu = sub(QStringLiteral("miVyberZaznamu"), WithKey(QStringLiteral("&Výběr záznamů"), "Shift+F3"));
    miVyberZaznamuSep1 = separator(miVyberZaznamu, QStringLiteral("miVyberZaznamuSep1"));
    miHledani = Item(miVyberZaznamu, QStringLiteral("miHledani"), QStringLiteral("&Hledání"), "F3",
                     &TAgendaCommands::Hledani);
    miFiltr = Item(miVyberZaznamu, QStringLiteral("miFiltr"), QStringLiteral("&Filtr ..."), "Alt+F3",
                   &TAgendaCommands::Filtr);
    miVypnoutFiltr = Item(miVyberZaznamu, QStringLiteral("miVypnoutFiltr"), QStringLiteral("&Vypnout filtr"),
                          "Ctrl+F3", &TAgendaCommands::VypnoutFiltr);

    miPohledy = sub(QStringLiteral("miPohledy"), WithKey(QStringLiteral("&Pohledy"), "Shift+F5"));
    miPohledySep1 = separator(miPohledy, QStringLiteral("miPohledySep1"));
    // Hidden until BuildViewsMenu puts saved views above it.
    miPohledySep1->setVisible(false);
    miUpravaPohledu = Item(miPohledy, QStringLiteral("miUpravaPohledu"), QStringLiteral("&Úprava pohledu"), "F5",
                           &TAgendaCommands::UpravaPohledu);
    miSpravcePohledu = Item(miPohledy, QStringLiteral("miSpravcePohledu"), QStringLiteral("&Správce pohledů"),
                            "Ctrl+Shift+F5", &TAgendaCommands::SpravcePohledu);

    miSestavy = sub(QStringLiteral("miSestavy"), WithKey(QStringLiteral("&Sestavy"), "Shift+F6"));
    miZakladniSestava = Item(miSestavy, QStringLiteral("miZakladniSestava"), QStringLiteral("&Základní sestava"),
                             "F6", &TAgendaCommands::ZakladniSestava);
    miOpis = Item(miSestavy, QStringLiteral("miOpis"), QStringLiteral("&Opis"), "Alt+Shift+F6",
                  &TAgendaCommands::Opis);
    miSpravceSestav = Item(miSestavy, QStringLiteral("miSpravceSestav"), QStringLiteral("&Správce sestav ..."),
                           "Ctrl+P", &TAgendaCommands::SpravceSestav);

    miFunkce = sub(QStringLiteral("miFunkce"), WithKey(QStringLiteral("&Funkce"), "F10"));
    // Starts hidden; later Apply sets its visibility from PrepareAgendaMenu, which is told how
    // many items the submenu holds.
    miFunkce->menuAction()->setVisible(false);
    separator(pm, QStringLiteral("miSepZaznam"));

    miZaznam = sub(QStringLiteral("miZaznam"), QStringLiteral("&Záznam"));
    miNovy = Item(miZaznam, QStringLiteral("miNovy"), QStringLiteral("&Nový"), "Ctrl+N", &TAgendaCommands::Novy);
    miSmazat = Item(miZaznam, QStringLiteral("miSmazat"), QStringLiteral("&Smazat"), "Ctrl+Y",
                    &TAgendaCommands::Smazat);
    miEditovat = Item(miZaznam, QStringLiteral("miEditovat"), QStringLiteral("&Editovat"), "Ins",
                      &TAgendaCommands::Editovat);
    miZrusitZmeny = Item(miZaznam, QStringLiteral("miZrusitZmeny"), QStringLiteral("&Zrušit změny"), "Esc",
                         &TAgendaCommands::ZrusitZmeny);
    miUlozit = Item(miZaznam, QStringLiteral("miUlozit"), QStringLiteral("&Uložit a aktualizovat"), "F9",
                    &TAgendaCommands::Ulozit);
    separator(miZaznam, QStringLiteral("miZaznamSep1"));
    miOznacit = Item(miZaznam, QStringLiteral("miOznacit"), QStringLiteral("&Označit"), "F8",
                     &TAgendaCommands::Oznacit);
    mixOdznacitVse = Item(miZaznam, QStringLiteral("mixOdznacitVse"), QString(), QString(),
                          &TAgendaCommands::OdznacitVse);
    mixOdznacitVse->setVisible(false);

    miUdaj = sub(QStringLiteral("miUdaj"), QStringLiteral("&Údaj"));
    miVzestupne = Item(miUdaj, QStringLiteral("miVzestupne"), QStringLiteral("Třídit &vzestupně"), QString(),
                       &TAgendaCommands::Vzestupne);
    miSestupne = Item(miUdaj, QStringLiteral("miSestupne"), QStringLiteral("Třídit &sestupně"), QString(),
                      &TAgendaCommands::Sestupne);
    miNetridit = Item(miUdaj, QStringLiteral("miNetridit"), QStringLiteral("&Netřídit"), QString(),
                      &TAgendaCommands::Netridit);
    // An action group is exclusive by default, so checking one of the three orders unchecks the
    // others.
    auto* order = new QActionGroup(this);
    for (QAction* a : {miVzestupne, miSestupne, miNetridit}) {
        a->setCheckable(true);
        order->addAction(a);
    }
    miNetridit->setChecked(true);
    separator(miUdaj, QStringLiteral("miUdajSep1"));
    miDuplikovat = Item(miUdaj, QStringLiteral("miDuplikovat"), QStringLiteral("D&uplikovat"), "F4",
                        &TAgendaCommands::Duplikovat);
    miNaplnit = Item(miUdaj, QStringLiteral("miNaplnit"), QStringLiteral("N&aplnit implicitně"), "Shift+F4",
                     &TAgendaCommands::Naplnit);
    separator(miUdaj, QStringLiteral("miUdajSep2"));
    miTabelator = Item(miUdaj, QStringLiteral("miTabelator"), QStringLiteral("&Tabelátor"), QString(),
                       &TAgendaCommands::Tabelator);
    miTabelator->setCheckable(true);
    miDuplikace = Item(miUdaj, QStringLiteral("miDuplikace"), QStringLiteral("&Duplikace"), QString(),
                       &TAgendaCommands::Duplikace);
    miDuplikace->setCheckable(true);

    miExportAImport = sub(QStringLiteral("miExportAImport"), QStringLiteral("&Export a import"));
    miExportExcel = Item(miExportAImport, QStringLiteral("miExportExcel"), QStringLiteral("Export do &Excelu"),
                         QString(), &TAgendaCommands::ExportExcel);
    miExportText = Item(miExportAImport, QStringLiteral("miExportText"), QStringLiteral("Export do &textu"),
                        QString(), &TAgendaCommands::ExportText);
    miImportText = Item(miExportAImport, QStringLiteral("miImportText"), QStringLiteral("&Import z textu"),
                        QString(), &TAgendaCommands::ImportText);
    separator(pm, QStringLiteral("miSepVzory"));
    pm->addAction(vzory);
    vzory->setText(WithKey(QStringLiteral("V&zory"), "Ctrl+Alt+V"));

    // The window's saved views.
    Views.Names = [this] {
        QStringList names;
        // Views is this object's set of hooks, w_.Views the window's own list. The list may be
        // null, so the hooks test it at each call and not when they are assigned.
        if (w_.Views)
            for (int i = 0; i < w_.Views->Count(); ++i)
                names << w_.Views->Names(i);
        return names;
    };
    Views.ActiveName = [this] {
        if (!w_.Views)
            return QString();
        if (const TFormPohled* active = w_.Views->Active())
            return active->Name;
        return w_.Views->PendingActive; // still to be loaded as active
    };
    Views.Apply = [this](const QString& name) { w_.ApplyNamedView(name); };
    Views.ToggleFilter = [this](db::TDataSource*) {
        // The data source handed in is not used: the window's list of views switches its own
        // filter.
        if (w_.Views)
            w_.Views->ToggleFilter();
    };
    Views.ParkedFilter = [this](db::TDataSource* source) {
        return w_.Views ? w_.Views->GetParkedFilter(source) : QString();
    };
    Views.ReloadManager = [] { PohledyReload(); };

    // Opening the menu by mouse goes through the same preparation as a key in RunItem and a
    // submenu in PopupFunctions.
    pm->OnPopup = [this](QObject*) { Prepare(); };
    // A component the menu was opened over counts for the command chosen in
    // it (which runs after the menu hid), then no longer.
    connect(pm, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] { w_.pmEditor->SetPopupComponent(nullptr); });
    });

    // The grid's duplicate question (the data edits take it over).
    w_.FDBGrid1->OnDuplicateQuery = [this](db::TField& field, const QVariant& value, bool& mayOverwrite) {
        // With the question switched off mayOverwrite keeps the value the caller gave it;
        // otherwise only a Yes allows the overwrite.
        if (!MainOptions.AskDupl)
            return;
        mayOverwrite = sys::QuestionBox(w_.windowTitle(),
                                        QStringLiteral("Chcete přepsat údaj %1?\nNový: %2\nPůvodní: %3")
                                            .arg(field.DisplayLabel(), value.toString(), field.AsString()),
                                        ui::MB_YESNO)
                       == ui::IDYES;
    };
    w_.FDBGrid1->OnUpperLeftClick = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift) {
        UpperLeftClick(button, shift);
    };

    // The fast search lies over the status bar's last panel, outside its layout.
    if (QLayout* l = w_.paStatusBar->layout())
        l->removeWidget(w_.paFastSearch);
    w_.paFastSearch->hide();
    connect(w_.edFastSearch, &QLineEdit::textChanged, this, [this] { FastSearchChanged(); });
    // eventFilter watches the edit for the keys and the loss of focus that end a search, and the
    // status bar for the resizing that moves the panel.
    w_.edFastSearch->installEventFilter(this);
    w_.StatusBar1->installEventFilter(this);
}

TAgendaCommands::~TAgendaCommands() = default;

void TAgendaCommands::FormCreate()
{
    // The caption tells in advance what F6 will do: ZakladniSestava asks the same question and
    // falls back to the transcript. The answer depends on the virtual GetReportKey, so this has to
    // run once the window's derived class is constructed.
    miZakladniSestava->setText(WithKey(HasDefaultReport() ? QStringLiteral("&Základní sestava")
                                                          : QStringLiteral("&Základní sestava (opis)"),
                                       "F6"));
}

void TAgendaCommands::FormDestroy()
{
    // The window goes: the search ends without history and without a word.
    try {
        EndFastSearch(false);
    } catch (...) {
    }
    // EndFastSearch resets these near its end, so an exception on the way there would leave them
    // set; here they are reset whatever happened.
    search_.reset();
    w_.FastSearchActive = false;
}

// --- running and preparing -------------------------------------------------------------------------

namespace {

// After a command's boxes the control that had the focus gets it back (a
// box's closing may leave it with the window's frame or the grid under the
// editor): unless the command closed the window, activated another one,
// chose another control of the window, or the control went.
void GiveFocusBack(QWidget& window, QWidget& control)
{
    if (!control.isVisible() || !control.isEnabled() || !window.isVisible() || !window.isActiveWindow()
        || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // isActiveWindow speaks for the whole top-level window, so inside an MDI area an inactive
    // child passes the test above as well. The subwindow around the window, if there is one, is
    // therefore compared with the area's active one.
    for (QWidget* w = &window; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
                return;
            break;
        }
    QWidget* now = QApplication::focusWidget();
    // Focus on another control of the window is the command's choice and stays. Focus on a parent
    // of the control, such as the grid around its editor, or outside the window does not count as
    // a choice, and the control gets it back.
    if (now == &control || (now && window.isAncestorOf(now) && !now->isAncestorOf(&control)))
        return;
    control.setFocus(Qt::OtherFocusReason);
}

} // namespace

void TAgendaCommands::Run(void (TAgendaCommands::*command)())
{
    // Both are guarded pointers because the command may delete what they point to. After the
    // command only these locals may be used, not w_ or another member.
    QPointer<QWidget> window(&w_);
    QPointer<QWidget> focused(QApplication::focusWidget());
    // Focus that lay outside this window is not restored from here.
    if (focused && !w_.isAncestorOf(focused))
        focused = nullptr;
    lib::RunGuarded([&] { (this->*command)(); });
    // The command may have freed the window and these commands with it.
    if (window && focused)
        GiveFocusBack(*window, *focused);
}

QWidget* TAgendaCommands::CommandControl() const
{
    // The component the menu was opened over goes before the focus, but only if it belongs to this
    // window. Null means that neither lies in the window, and ActiveData then answers an empty
    // result.
    auto* component = qobject_cast<QWidget*>(w_.pmEditor->PopupComponent());
    if (component && (component == &w_ || w_.isAncestorOf(component)))
        return component;
    QWidget* focus = QApplication::focusWidget();
    return focus && w_.isAncestorOf(focus) ? focus : nullptr;
}

TAgendaCommands::TData TAgendaCommands::ActiveData() const
{
    TData d;
    d.control = CommandControl();
    if (!d.control)
        return d;
    // The data set is taken from the field when there is one, else from the data source of the
    // nearest data control, so a control without a current field can still name its data set.
    lib::GetControlDataInfo(d.control, d.rows, d.info, d.field);
    db::TDataSet* ds = d.field ? &d.field->DataSet() : nullptr;
    if (!ds)
        if (lib::IDataControl* c = DataControlOf(d.control); c && c->DataSource())
            ds = c->DataSource()->DataSet();
    // A closed data set is answered as null, so a non-null dataSet is an open one. The field may
    // be set even then, which is why commands that need both test both.
    d.dataSet = ds && ds->Active() ? ds : nullptr;
    return d;
}

void TAgendaCommands::Prepare()
{
    // Without a pop-up component the focused control counts (CommandControl);
    // it is not kept as the component, which would outlive the menu.
    const TData d = ActiveData();
    TAgendaMenuInput in;
    in.HasField = d.field != nullptr;
    in.HasFieldsInfo = d.info != nullptr;
    // Browse describes the focused control's data set alone, while RecordInEdit below covers the
    // data sets of the whole window.
    in.Browse = d.dataSet && d.dataSet->State() == db::TDataSetState::dsBrowse;
    in.RecordInEdit = w_.AnyDataSetInState({db::TDataSetState::dsEdit, db::TDataSetState::dsInsert});
    // Order, tab stop and duplication are kept by field name in the fields' info, so without a
    // field or its info these inputs stay at their defaults.
    if (d.field && d.info) {
        const QString name = d.field->FieldName();
        in.CanSort = sys::CanSortField(d.field);
        in.Order = d.info->GetOrder(name);
        in.Tabelator = d.info->GetTabelator(name);
        in.Duplikace = d.info->GetDuplikace(name);
        in.CanDuplicate = sys::CanDuplicateField(d.field);
    }
    in.MarkedRowsConnected = d.rows && d.rows->IsConnected();
    in.CurrentMarked = in.MarkedRowsConnected && d.dataSet && d.rows->IsCurrentMarked();
    // The filter belongs to the window's active data source, which need not be the one of the
    // focused control.
    if (db::TDataSource* source = w_.ActiveDataSource()) {
        if (db::TDataSet* ds = source->DataSet())
            in.FilterText = ds->Filter();
        if (Views.ParkedFilter)
            in.ParkedFilter = Views.ParkedFilter(source);
    }
    // Separators count as items. The selection submenu leaves the constructor with four entries (a
    // separator, search, filter, filter off), so a count of 4 means that the window added none of
    // its own.
    in.FunctionItems = int(miFunkce->actions().size());
    in.SelectionItems = int(miVyberZaznamu->actions().size());
    Apply(PrepareAgendaMenu(in));
}

void TAgendaCommands::Apply(const TAgendaMenuState& s)
{
    // The search also goes down into submenus. The names must be those given in the constructor,
    // because SetState uses the action found without testing it.
    const auto byName = [this](const char* name) { return w_.pmEditor->findChild<QAction*>(QLatin1String(name)); };
    // Separators are found by name; a menu is set through its action.
    SetState(byName("miSepVyber"), s.SepVyber);
    SetState(miVyberZaznamu->menuAction(), s.VyberZaznamu);
    SetState(miPohledy->menuAction(), s.Pohledy);
    SetState(byName("miSepZaznam"), s.SepZaznam);
    SetState(miZaznam->menuAction(), s.Zaznam);
    SetState(miUdaj->menuAction(), s.Udaj);
    SetState(miExportAImport->menuAction(), s.ExportAImport);
    SetState(byName("miSepVzory"), s.SepVzory);
    SetState(w_.miVzory->menuAction(), s.Vzory);
    SetState(miFunkce->menuAction(), s.Funkce);
    SetState(miVzestupne, s.Vzestupne);
    SetState(miSestupne, s.Sestupne);
    SetState(miNetridit, s.Netridit);
    SetState(miTabelator, s.Tabelator);
    SetState(miDuplikace, s.Duplikace);
    miOznacit->setEnabled(s.Oznacit.Enabled);
    miOznacit->setText(WithKey(s.Oznacit.Caption, "F8"));
    mixOdznacitVse->setEnabled(s.OdznacitVse.Enabled);
    // The Filtr state, enabled flag and caption alike, goes to miVypnoutFiltr; miFiltr, which
    // opens the selection dialog, is not changed here.
    miVypnoutFiltr->setEnabled(s.Filtr.Enabled);
    miHledani->setEnabled(s.Hledani.Enabled);
    miVypnoutFiltr->setText(WithKey(s.Filtr.Caption, "Ctrl+F3"));
    miVyberZaznamuSep1->setVisible(s.VyberZaznamuSep1.Visible);
}

// --- keys ----------------------------------------------------------------------------------------

bool TAgendaCommands::IsCommandKey(const QKeyEvent* event)
{
    // F12 counts as a command key here, yet KeyDown has no item for it and answers false.
    if (Matches(event, kNavigatorKey) || Matches(event, kNewTemplateKey))
        return true;
    for (const TCommandKey& k : kCommandKeys)
        if (Matches(event, k.key))
            return true;
    return false;
}

bool TAgendaCommands::KeyDown(QKeyEvent* event)
{
    QAction* item = nullptr;
    for (const TCommandKey& k : kCommandKeys)
        if (Matches(event, k.key))
            item = this->*(k.item);
    // Looked up at each press, since the item belongs to the templates menu and not to this
    // object. If it is not there the key is answered as not used.
    if (!item && Matches(event, kNewTemplateKey))
        item = w_.miVzory->findChild<QAction*>(QStringLiteral("miVzorNovy"));
    // Without an open data set under the focus F9 would have nothing to save, so it turns to the
    // window's edited records.
    if (item == miUlozit && !ActiveData().dataSet)
        return SaveEdited();
    return item && RunItem(item);
}

bool TAgendaCommands::SaveEdited()
{
    // The focus is on a control that shows no data (a tab bar, a tree, a
    // button): the save key saves the window's records being edited, the
    // last bound (a document's items) before the first (its header).
    bool saved = false;
    // Counts down: with the header bound as source 0 and the items as source 1, the items are
    // saved first.
    for (int i = w_.DataSources.Count() - 1; i >= 0; --i) {
        db::TDataSet* ds = w_.DataSources.GetDataSource(i)->DataSet();
        if (!ds || !ds->Active())
            continue;
        const db::TDataSetState state = ds->State();
        if (state != db::TDataSetState::dsEdit && state != db::TDataSetState::dsInsert)
            continue;
        // Set before the attempt, so the key counts as used even when the saving fails.
        saved = true;
        // A false answer ends the loop, so a header is not saved after its items were refused.
        if (!lib::RunKeyAction([ds] { lib::FlushDataSet(*ds); }))
            break;
    }
    return saved;
}

bool TAgendaCommands::RunItem(QAction* item)
{
    // F3 in the fast search's own edit ends it and opens the dialog.
    if (item == miHledani && FastSearchActive()) {
        Run(&TAgendaCommands::Hledani);
        return true;
    }
    // As the item would act in the menu prepared for the focused control.
    w_.pmEditor->SetPopupComponent(nullptr);
    // The enabled flags may date from an earlier focus or record; preparing first makes the test
    // below speak for the present state.
    Prepare();
    auto* parent = qobject_cast<QMenu*>(item->parent());
    // A hidden action is disabled as well; the hidden item that clears the
    // marks is reachable where "&Označit" is (the menu enables both alike).
    const QAction* state = item == mixOdznacitVse ? miOznacit : item;
    // A disabled submenu does not change the flags of the actions in it, so the submenu has to be
    // asked as well.
    const bool reachable = state->isEnabled() && (!parent || parent->menuAction()->isEnabled());
    if (reachable)
        item->trigger();
    w_.pmEditor->SetPopupComponent(nullptr);
    return reachable;
}

// --- pop-up of a submenu -----------------------------------------------------------------------------

bool TAgendaCommands::PopupFunctions(TAgendaSubmenu submenu)
{
    switch (submenu) {
    case TAgendaSubmenu::VyberZaznamu: return PopupFunctions(miVyberZaznamu);
    case TAgendaSubmenu::Pohledy: return PopupFunctions(miPohledy);
    case TAgendaSubmenu::Sestavy: return PopupFunctions(miSestavy);
    case TAgendaSubmenu::Vzory: return PopupFunctions(w_.miVzory);
    case TAgendaSubmenu::Funkce: return PopupFunctions(miFunkce);
    }
    // Reached only for a value outside the listed submenus; nothing is opened.
    return false;
}

bool TAgendaCommands::PopupFunctions(QMenu* submenu)
{
    // Cleared so that Prepare judges by the focused control and not by a component left from an
    // earlier pop-up.
    w_.pmEditor->SetPopupComponent(nullptr);
    Prepare();
    w_.pmEditor->SetPopupComponent(nullptr);
    if (!submenu || !submenu->menuAction()->isEnabled())
        return false;
    data::TPopupMenu* aux = w_.pmAuxPopupMenu;
    // The auxiliary menu is reused, so the copies of the last call go first; otherwise the
    // submenus would pile up in it.
    data::RemoveClonedItems(aux);
    data::CopyMenuItems(submenu, aux);
    QAction* first = nullptr;
    for (QAction* a : aux->actions()) {
        // The copies work whatever the state of their originals.
        a->setEnabled(true);
        a->setIcon(QIcon());
        // The first visible item that is not a separator is made active below, so the user can go
        // on with the keyboard.
        if (!first && !a->isSeparator() && a->isVisible())
            first = a;
    }
    if (aux->actions().isEmpty())
        return false;
    aux->SetPopupComponent(nullptr);
    // popup returns at once without waiting for a choice, so the copies must stay in the menu
    // after this method ends; the next call removes them. The menu opens at the window's top left
    // corner.
    aux->popup(w_.mapToGlobal(QPoint(0, 0)));
    if (first)
        aux->setActiveAction(first);
    return true;
}

// --- record commands ---------------------------------------------------------------------------------

void TAgendaCommands::Navigator()
{
    w_.NavigatorAction();
}

void TAgendaCommands::Novy()
{
    const TData d = ActiveData();
    if (d.dataSet)
        lib::TKeyActions::InsertFor(d.control, *d.dataSet);
}

void TAgendaCommands::Smazat()
{
    const TData d = ActiveData();
    if (!d.dataSet)
        return;
    // Marked rows go first: with one or more marked, the marked set is deleted and Delete is not
    // called for the current record.
    if (d.rows && d.rows->Count() > 0)
        d.rows->DeleteMarked();
    else
        d.dataSet->Delete();
}

void TAgendaCommands::Editovat()
{
    if (db::TDataSet* ds = ActiveData().dataSet)
        ds->Edit();
}

void TAgendaCommands::ZrusitZmeny()
{
    if (db::TDataSet* ds = ActiveData().dataSet)
        ds->Cancel();
}

void TAgendaCommands::Ulozit()
{
    if (db::TDataSet* ds = ActiveData().dataSet)
        lib::FlushDataSet(*ds);
}

void TAgendaCommands::Oznacit()
{
    const TData d = ActiveData();
    if (!d.rows || !d.dataSet)
        return;
    d.rows->ToggleCurrent();
    // Moving on lets a repeated F8 mark one record after another.
    d.dataSet->Next();
}

void TAgendaCommands::OdznacitVse()
{
    if (lib::TInterfaceToMarkedRows* rows = ActiveData().rows)
        rows->UnmarkAll();
}

// --- field commands ------------------------------------------------------------------------------------

void TAgendaCommands::SetOrder(int order)
{
    const TData d = ActiveData();
    if (!d.info || !d.field)
        return;
    // The order is stored under the field's name first; ReOrderDataSet is given no order of its
    // own, so it has to come second. The codes are 1 ascending, 2 descending and 0 unsorted, as
    // the three commands below pass them.
    d.info->SetOrder(d.field->FieldName(), quint8(order), false);
    d.info->ReOrderDataSet();
}

void TAgendaCommands::Vzestupne() { SetOrder(1); }
void TAgendaCommands::Sestupne() { SetOrder(2); }
void TAgendaCommands::Netridit() { SetOrder(0); }

void TAgendaCommands::Duplikovat()
{
    const TData d = ActiveData();
    if (!d.field || !d.dataSet)
        return;
    auto* keys = dynamic_cast<lib::IKeyMapControl*>(DataControlOf(d.control));
    // A control with its own key handling brings its own question before overwriting; for others
    // the grid's question from the constructor stands in.
    const lib::TDuplicateQueryEvent query = keys ? keys->KeyDuplicateQuery() : w_.FDBGrid1->OnDuplicateQuery;
    // When nothing was copied the input stays where it is, so the user can see and correct the
    // field.
    if (!lib::DuplicateFromPrevious(*d.dataSet, d.field, query))
        return;
    // The input moves on.
    QWidget* focus = QApplication::focusWidget();
    // The check box is tested first because it may hold the focus as the editor inside a grid. A
    // grid goes one column on, from column 2 to 3 for example, and another control moves in its
    // own way.
    if (auto* box = qobject_cast<lib::TFInplaceCkBox*>(focus))
        box->ReloadValue(true);
    else if (auto* grid = dynamic_cast<lib::TFDBGrid*>(keys))
        grid->GoToColumn(grid->SelectedIndex() + 1);
    else if (keys)
        keys->KeyAfterDuplicate();
}

void TAgendaCommands::Naplnit()
{
    const TData d = ActiveData();
    if (!d.field || !d.info || !d.control)
        return;
    // The control that fills defaults: a radio group for its button, a grid
    // for its in-place editor, else the control itself.
    auto* keys = dynamic_cast<lib::IKeyMapControl*>(DataControlOf(d.control));
    if (!keys)
        return;
    // Kinds not listed here are left alone, so the command does nothing on them.
    switch (keys->KeyControlKind()) {
    case lib::TKeyControlKind::Grid:
    case lib::TKeyControlKind::Edit:
    case lib::TKeyControlKind::CheckBox:
    case lib::TKeyControlKind::RadioGroup:
        keys->DoDefaultValue(d.field);
        break;
    default:
        break;
    }
}

void TAgendaCommands::Tabelator()
{
    const TData d = ActiveData();
    // A checkable action changes its mark before it emits triggered, so isChecked is already the
    // new setting. Duplikace relies on the same order.
    if (d.info && d.field)
        d.info->SetTabelator(d.field->FieldName(), miTabelator->isChecked());
}

void TAgendaCommands::Duplikace()
{
    const TData d = ActiveData();
    if (d.info && d.field)
        d.info->SetDuplikace(d.field->FieldName(), miDuplikace->isChecked());
}

void TAgendaCommands::UpperLeftClick(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    // Shift is tested before the button, so a Shift click with whichever button switches the
    // header between one and more lines, and only a plain left click edits the view. That goes
    // through Run because no menu action stands behind the click.
    if (shift & Qt::ShiftModifier)
        w_.FDBGrid1->SetMultiLineHeader(!w_.FDBGrid1->MultiLineHeader());
    else if (button == Qt::LeftButton)
        Run(&TAgendaCommands::UpravaPohledu);
}

// --- filters and views -----------------------------------------------------------------------------------

void TAgendaCommands::Filtr()
{
    db::TDataSource* source = w_.ActiveDataSource();
    if (!source)
        return;
    SelectRecords(w_, source);
    w_.ShowRecordCount(source->DataSet());
}

void TAgendaCommands::VypnoutFiltr()
{
    db::TDataSource* source = w_.ActiveDataSource();
    // One command switches the filter off and on again: a filter that is off is kept as the parked
    // one, which Prepare reads for the caption of this item. The status is refreshed even without
    // a source.
    if (source && Views.ToggleFilter)
        Views.ToggleFilter(source);
    w_.RefreshStatus();
}

void TAgendaCommands::BuildViewsMenu(bool reloadManager)
{
    // Only items added at run time are removed; the separator and the fixed commands stay. The
    // rest of the method rebuilds the items from the present names, so it can be called again
    // after each change of the views.
    data::RemoveClonedSubItems(miPohledy->menuAction());
    const QStringList names = Views.Names ? Views.Names() : QStringList();
    const QStringList captions = ViewMenuCaptions(names);
    int checked = -1;
    // ViewCaption answers the window's title and is handed checked for the position of the active
    // view; -1 matches no item, so none gets the mark.
    const QString caption =
        ViewCaption(w_.BaseCaption, names, Views.ActiveName ? Views.ActiveName() : QString(), checked);
    for (int i = 0; i < captions.size(); ++i) {
        // Items made at run time are the menu's clones, removed as such.
        auto* item = new data::TMyMenuItem(miPohledy);
        item->setText(captions[i]);
        item->setObjectName(QStringLiteral("miPohled%1").arg(i));
        item->setCheckable(true);
        item->setChecked(i == checked);
        // Captions and names run in parallel. The name is copied for the click because the caption
        // is made for display and need not equal it.
        const QString name = names[i];
        connect(item, &QAction::triggered, this, [this, name] { lib::RunGuarded([&] { DoNastavitPohled(name); }); });
        // Each item goes directly before the separator, hence after those already inserted, so the
        // views keep the order of their names.
        miPohledy->insertAction(miPohledySep1, item);
    }
    miPohledySep1->setVisible(!captions.isEmpty());
    w_.setWindowTitle(caption);
    // The flag lets a caller rebuild the menu without refreshing the manager's window.
    if (reloadManager && Views.ReloadManager)
        Views.ReloadManager();
}

void TAgendaCommands::DoNastavitPohled(const QString& name)
{
    if (Views.Apply)
        Views.Apply(name);
    // Rebuilt after the view was applied, so that the check mark and the window's title follow the
    // new active view.
    BuildViewsMenu();
}

void TAgendaCommands::UpravaPohledu()
{
    EditWindowView(w_, w_.ActiveDataSource());
}

void TAgendaCommands::SpravcePohledu()
{
    ShowPohledy();
}

// --- reports ---------------------------------------------------------------------------------------------

bool TAgendaCommands::HasDefaultReport() const
{
    const auto& services = DataWindowServices();
    // A service that is not assigned counts as no default report, so F6 then gives the transcript.
    return services.HasDefaultReport && services.HasDefaultReport(w_.GetReportKey());
}

void TAgendaCommands::PreviewBasicReport()
{
    // The flag tells the preview (true) from direct printing (false), the only difference from
    // PrintBasicReport.
    if (DataWindowServices().PrintDefaultReport)
        DataWindowServices().PrintDefaultReport(w_.GetReportKey(), true);
}

void TAgendaCommands::PrintBasicReport()
{
    if (DataWindowServices().PrintDefaultReport)
        DataWindowServices().PrintDefaultReport(w_.GetReportKey(), false);
}

void TAgendaCommands::ZakladniSestava()
{
    if (HasDefaultReport())
        PreviewBasicReport();
    else
        Opis();
}

void TAgendaCommands::Opis()
{
    if (DataWindowServices().PrintGridTranscript)
        DataWindowServices().PrintGridTranscript(*w_.FDBGrid1, w_.windowTitle(), true);
}

void TAgendaCommands::SpravceSestav()
{
    if (fmMain)
        if (QAction* command = fmMain->Menus()->Action(QStringLiteral("miSestavy")))
            command->trigger();
}

// --- export and import -------------------------------------------------------------------------------------

void TAgendaCommands::ExportExcel()
{
    if (w_.ActiveDataSource())
        ExportGridToExcel(*w_.FDBGrid1);
}

void TAgendaCommands::ExportText()
{
    // Only a table can be exported as text; an active data set of another class ends the command
    // silently, as it does in ImportText.
    auto* table = dynamic_cast<db::TTable*>(w_.ActiveTable());
    if (!table)
        return;
    // As the Excel export: the record being typed is saved before the file is asked for.
    lib::SaveTypedRecord(*table);
    // A base name of GUziv, for example, is proposed as GUziv.TXT in the folder last used.
    const QString proposed = QDir(MainOptions.DirIE).filePath(db::TableBaseName(table->TableName()) + ".TXT");
    const QString file = ui::DialogService().SaveFileName(QStringLiteral("Export do textu"), proposed, kTextFilter);
    if (file.isEmpty())
        return;
    // A file that cannot be written is refused before anything is written.
    const QFileInfo info(file);
    // An existing file must be writable itself, and its folder must be in either case; for a new
    // file the folder is all there is to test.
    if ((info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable()) {
        sys::ErrorBox(QString(), QStringLiteral("Do souboru %1 nelze zapisovat.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    lib::ExportTableToText(*table, file, true);
    // Stored last, so a cancelled dialog or an export that throws keeps the old folder. The import
    // shares the setting.
    MainOptions.DirIE = info.absolutePath();
}

void TAgendaCommands::ImportText()
{
    auto* table = dynamic_cast<db::TTable*>(w_.ActiveTable());
    if (!table)
        return;
    // A table the user may not add to is refused before the file is asked for.
    if (!lib::CheckTablesChange({dynamic_cast<const lib::TFTable*>(table)}, db::TDataChange::Insert))
        return;
    const QString file = ui::DialogService().OpenFileName(QStringLiteral("Import z textu"), MainOptions.DirIE,
                                                          kTextFilter);
    if (file.isEmpty())
        return;
    lib::ImportTableFromText(*table, file);
    MainOptions.DirIE = QFileInfo(file).absolutePath();
    // The import may have added records, so the status bar is brought up to date.
    w_.RefreshStatus();
}

// --- fast search -----------------------------------------------------------------------------------------

bool TAgendaCommands::FastSearchActive() const
{
    return w_.FastSearchActive;
}

void TAgendaCommands::Hledani()
{
    // The first F3 starts the fast search, the second ends it and opens the full dialog. The
    // search must end first, because OpenSearchDialog returns at once while it is active.
    if (!FastSearchActive()) {
        StartFastSearch();
        return;
    }
    EndFastSearch(true);
    OpenSearchDialog();
}

void TAgendaCommands::StartFastSearch()
{
    const TData d = ActiveData();
    db::TDataSource* source = w_.ActiveDataSource();
    // The fast search needs an open data set and a field that can be searched; in other cases the
    // dialog takes over, which can also work without a field.
    if (!d.field || !source || !source->DataSet() || !source->DataSet()->Active() || !sys::CanSearchField(d.field)) {
        OpenSearchDialog();
        return;
    }
    // Raised before the rest, since EndFastSearch does nothing without it, and the way out at the
    // end of this method depends on that call.
    w_.FastSearchActive = true;
    search_ = std::make_unique<THledani>(source, w_.DataSourceName(source));
    // The record the search starts from; Esc returns to it.
    searchBookmark_ = source->DataSet()->GetBookmark();
    searchField_ = d.field->FieldName();
    const QString value = d.field->AsString();
    search_->SetSingle(searchField_, value);
    w_.laSearchFieldName->setText(d.field->DisplayLabel() + QStringLiteral(" =  "));
    LayoutFastSearch();
    w_.paFastSearch->show();
    w_.paFastSearch->raise();
    // setText emits textChanged, which would start a search for the value already under the
    // cursor. FastSearchChanged ignores the signal while the counter is above zero.
    ++suppressChange_;
    w_.edFastSearch->setText(value);
    --suppressChange_;
    // The label has just changed its width; the layout is worked out now so that the edit's
    // position in the next test is the new one.
    if (QLayout* l = w_.paFastSearch->layout())
        l->activate();
    QLineEdit* edit = w_.edFastSearch;
    // Some of the edit must fit in the window. With the panel at 300 and the edit at 60 in it the
    // sum is 390, which fits a width of 400; with the edit at 70 it is 400 and no longer does, and
    // the dialog opens instead.
    if (edit->isVisible() && edit->x() + w_.paFastSearch->x() + 30 < w_.width()) {
        // Remembered before the edit takes the focus, so that EndFastSearch can give it back.
        searchFocus_ = QApplication::focusWidget();
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    EndFastSearch(true);
    OpenSearchDialog();
}

void TAgendaCommands::LayoutFastSearch()
{
    const QRect bar = w_.StatusBar1->geometry();
    // The panel covers the bar behind its first two panels. If these take 200 together and the bar
    // starts at 0, is 600 wide and 22 high, left is 203 and right 588, which gives a panel 385
    // wide and 18 high. In a very narrow window the sizes stop at 0 instead of turning negative.
    const int left = bar.x() + TAgendaStatusBar::kWidths[0] + TAgendaStatusBar::kWidths[1] + 3;
    const int right = bar.x() + bar.width() - 12;
    w_.paFastSearch->setGeometry(left, bar.y() + 3, std::max(right - left, 0), std::max(bar.height() - 4, 0));
    QPalette p = w_.paFastSearch->palette();
    p.setColor(QPalette::Window, w_.StatusBar1->palette().color(QPalette::Button));
    w_.paFastSearch->setPalette(p);
}

void TAgendaCommands::FastSearchChanged()
{
    if (suppressChange_ > 0 || !search_ || !FastSearchActive())
        return;
    // Each change of the text searches anew, so the data set's cursor follows the typing.
    search_->SetValue(searchField_, w_.edFastSearch->text());
    search_->Locate();
}

void TAgendaCommands::EndFastSearch(bool keepHistory)
{
    if (!FastSearchActive() || ending_)
        return;
    // Giving the focus back makes the edit lose it, and eventFilter answers a loss of focus by
    // ending the search. The flag stops that second entry, and TReset lowers it on every way out,
    // an exception included.
    ending_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{ending_};
    // True leaves the cursor on the record found and adds the search to the history; false goes
    // back to the starting record and records nothing.
    if (keepHistory) {
        if (search_)
            lib::RunGuarded([this] {
                THledaniHist history(TFilterSource{search_->DataSource, search_->DataName});
                history.Load();
                history.Add(*search_);
            });
    } else if (search_ && search_->DataSource) {
        // Back to the record of the start, while it still exists (another
        // station may have deleted it meanwhile).
        db::TDataSet* ds = search_->DataSource->DataSet();
        // No move is made when the cursor is still on the starting record.
        if (ds && ds->Active() && !searchBookmark_.isEmpty() && ds->GetBookmark() != searchBookmark_
            && ds->BookmarkValid(searchBookmark_))
            ds->GotoBookmark(searchBookmark_);
    }
    searchBookmark_.clear();
    searchField_.clear();
    search_.reset();
    const QPointer<QWidget> back = searchFocus_;
    searchFocus_ = nullptr;
    // The focus moves before the panel is hidden; hiding a widget that holds the focus would let
    // Qt pick the next control itself.
    if (back && back->isVisible())
        back->setFocus(Qt::OtherFocusReason);
    w_.FastSearchActive = false;
    w_.paFastSearch->hide();
}

void TAgendaCommands::OpenSearchDialog()
{
    if (FastSearchActive())
        return;
    db::TDataSource* source = w_.ActiveDataSource();
    if (!source)
        return;
    THledani search(source, w_.DataSourceName(source));
    const TData d = ActiveData();
    // A searchable field starts the dialog with its name and current value. A field that cannot be
    // searched is named in a message and the dialog starts empty; with no field at all it starts
    // empty without a message.
    if (d.field && sys::CanSearchField(d.field)) {
        search.SetSingle(d.field->FieldName(), d.field->AsString());
    } else {
        if (d.field)
            sys::InfoBox(QString(),
                         QStringLiteral("Údaj %1 nelze použít pro hledání.").arg(d.field->DisplayLabel()));
        search.SetSingle(QString(), QString());
    }
    ShowSearchDialog(search, w_, source);
}

bool TAgendaCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The panel was taken out of the status bar's layout, so it has to be placed again by hand
    // when the bar changes its size.
    if (watched == w_.StatusBar1 && event->type() == QEvent::Resize && FastSearchActive())
        LayoutFastSearch();
    if (watched != w_.edFastSearch || !FastSearchActive())
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl, Alt or Meta are not the search's keys and pass on. The keypad
        // bit is allowed because the Enter key of the numeric pad carries it.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // These keys accept the record found. Answering true uses the key up, so an arrow ends
            // the search without also moving the cursor in the data.
            lib::RunGuarded([this] { EndFastSearch(true); });
            return true;
        case Qt::Key_Escape:
            // Esc gives the search up and returns to the record it started from.
            lib::RunGuarded([this] { EndFastSearch(false); });
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A pop-up such as the edit's own context menu, or a change to another window, takes the
        // focus only for a while, so the search goes on. While ending_ is set the loss comes from
        // EndFastSearch itself.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !ending_) {
            // Another control took the focus: it keeps it.
            searchFocus_ = nullptr;
            lib::RunGuarded([this] { EndFastSearch(true); });
        }
    }
    return false;
}

} // namespace orbela::shell
