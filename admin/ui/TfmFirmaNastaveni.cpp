/*
 * Runs the firm settings window, where a tree of parameter groups selects the page shown in the
 * panel beside it. Choosing a node first posts the records of the current page, then ShowPage
 * replaces it unless the new node uses the same page class. Datasets of the pages shown gather in
 * touched_, so closing and destruction can find pending records even after their page has gone.
 * Saving also happens when the window loses activation and when it closes, with a guard against
 * re-entry. The window further routes keys, supplies the navigator's data source and directs the
 * focus after a municipality is picked.
 */
#include "admin/ui/TfmFirmaNastaveni.h"

#include "platform/ui/MessageService.h"
#include "admin/ui/FirmaPages.h"
#include "admin/ui/TfmFirmaAbsPage.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/FormClass.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TreeNames.h"
#include "shell/user/UserRights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace orbela::admin {

// A QPointer turns null when the window is destroyed, so ShowFirmaNastaveni can test it to decide
// between raising and creating.
QPointer<TfmFirmaNastaveni> fmFirmaNastaveni;

namespace {

constexpr int kPageClassRole = Qt::UserRole;
// The item's index in nodes_, from which ShowPage gets the path for the header.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int kDesignSplit = 180;

// Alt+B, the tree's accelerator: the window's own, also from inside a page.
bool IsTreeKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_B && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool IsNavigatorKey(const QKeyEvent* event)
{
    // The keypad flag is masked out, and the rest must match exactly: Shift+F7 counts, while
    // Ctrl+F12 does not.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_F12 && mods == Qt::NoModifier)
        || (event->key() == Qt::Key_F7 && mods == Qt::ShiftModifier);
}

} // namespace

TfmFirmaNastaveni::TfmFirmaNastaveni(QWidget* parent) : TfmAbsMdiData(parent)
{
    setObjectName(QStringLiteral("fmFirmaNastaveni"));
    setWindowTitle(QStringLiteral("Nastavení firmy"));
    resize(760, 520);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    paLeft = new QWidget(Splitter1);
    paLeft->setObjectName(QStringLiteral("paLeft"));
    auto* left = new QVBoxLayout(paLeft);
    left->setContentsMargins(4, 4, 0, 4);
    laObsah = new QLabel(QStringLiteral("O&bsah"), paLeft);
    laObsah->setObjectName(QStringLiteral("laObsah"));
    twObsah = new QTreeWidget(paLeft);
    twObsah->setObjectName(QStringLiteral("twObsah"));
    twObsah->setHeaderHidden(true);
    twObsah->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twObsah->setToolTip(QStringLiteral("Skupiny parametrů nastavení (Alt+B)"));
    laObsah->setBuddy(twObsah);
    left->addWidget(laObsah);
    left->addWidget(twObsah, 1);

    paMain = new QWidget(Splitter1);
    paMain->setObjectName(QStringLiteral("paMain"));
    auto* main = new QVBoxLayout(paMain);
    main->setContentsMargins(0, 4, 4, 4);
    laHeader = new QLabel(paMain);
    laHeader->setObjectName(QStringLiteral("laHeader"));
    QFont bold = laHeader->font();
    bold.setBold(true);
    laHeader->setFont(bold);
    laJenCteni = new QLabel(paMain);
    laJenCteni->setObjectName(QStringLiteral("laJenCteni"));
    laJenCteni->setWordWrap(true);
    // Stays hidden until AfterCreate has checked the right to edit and filled in the text.
    laJenCteni->hide();
    paPage = new QWidget(paMain);
    paPage->setObjectName(QStringLiteral("paPage"));
    auto* page = new QVBoxLayout(paPage);
    page->setContentsMargins(0, 0, 0, 0);
    main->addWidget(laHeader);
    main->addWidget(laJenCteni);
    main->addWidget(paPage, 1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kDesignSplit, 560});

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(StatusBar1);

    // The navigator's command: F12 and Shift+F7 (the keys come through the
    // window's key handler; the menu is not shown by a right click).
    pmEditor = new QMenu(this);
    pmEditor->setObjectName(QStringLiteral("pmEditor"));
    miNavigator = pmEditor->addAction(QStringLiteral("&Navigátor"));
    miNavigator->setObjectName(QStringLiteral("miNavigator"));
    miNavigator->setShortcuts({QKeySequence(Qt::Key_F12), QKeySequence(Qt::SHIFT | Qt::Key_F7)});
    miNavigator->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(miNavigator, &QAction::triggered, this, [this] { lib::RunGuarded([this] { NavigatorAction(); }); });

    // Saving must come before ShowPage, which frees the old page. At this point page_ is still the
    // page being left, although the tree already points at the new node.
    connect(twObsah, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        SavePage();
        lib::RunGuarded([&] { ShowPage(current); });
    });
    // The click has normally made the item current already, so ShowPage finds the page in place
    // and the gain is the move of the focus into it.
    connect(twObsah, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        lib::RunGuarded([&] { ShowPage(item); });
        FocusFirstControl();
    });
    twObsah->installEventFilter(this);
}

TfmFirmaNastaveni::~TfmFirmaNastaveni() = default;

// --- the chain -----------------------------------------------------------------------------------

void TfmFirmaNastaveni::FormCreate()
{
    // The tree has to be filled first, because the stored page is an index into its items.
    RefreshCaptions();
    TfmAbsMdiData::FormCreate();
    const QList<QTreeWidgetItem*> items = Items();
    // The nodes depend on the organisation type, so an index stored for one firm may not fit
    // another's tree. The present count is passed for that reason, and a negative result selects
    // nothing.
    const int index = ClampSelectedPage(storedPage_, int(items.size()));
    if (index >= 0 && items[index] != twObsah->currentItem())
        twObsah->setCurrentItem(items[index]);
}

void TfmFirmaNastaveni::FormDestroy()
{
    // Only the page goes here; its datasets are still listed in touched_, which the loop below
    // needs.
    FreePage();
    // A record still pending here (the window went without its closing, as
    // with the program) is not left in its module with no window to finish it.
    for (db::TDataSet* ds : std::as_const(touched_))
        if (IsEditing(ds))
            lib::RunGuarded([ds] { ds->Cancel(); });
    touched_.clear();
    TfmAbsMdiData::FormDestroy();
}

void TfmFirmaNastaveni::AfterCreate()
{
    TfmAbsMdiData::AfterCreate();
    const bool mayEdit = shell::UserHasRight(shell::rights::EditovatParametryUcetnictvi);
    laJenCteni->setText(shell::MissingRightText(shell::rights::EditovatParametryUcetnictvi)
                        + QStringLiteral(" Nastavení firmy lze jen prohlížet."));
    laJenCteni->setVisible(!mayEdit);
    // The window's dictionary set its controls after the first page was made.
    if (page_ && !mayEdit)
        page_->SetReadOnlyPage();
    // A page made for the other user's rights is made again.
    if (page_ && (page_->ReadOnlyPage() == mayEdit
                  || page_->ReadsBooks() != shell::UserHasRight(shell::rights::CistDataUcetnictvi))) {
        // FreePage is needed between the two calls: ShowPage keeps a page whose class matches the
        // node, so without it the page with the old rights would stay.
        QTreeWidgetItem* current = twObsah->currentItem();
        SavePage();
        FreePage();
        lib::RunGuarded([&] { ShowPage(current); });
    }
}

void TfmFirmaNastaveni::RefreshCaptions()
{
    TfmAbsMdiData::RefreshCaptions();
    setWindowTitle(QStringLiteral("&Nastavení firmy").remove(QLatin1Char('&')));
    SetBaseCaption(windowTitle());
    // The tree is rebuilt rather than relabelled, since its set of nodes comes from the current
    // organisation type.
    RefreshList();
}

void TfmFirmaNastaveni::RefreshList()
{
    // With page_ cleared, selecting the node again at the end builds a new page even if its class
    // is the same as before.
    FreePage();
    // The caption is remembered, not the index, because another organisation type may shift the
    // positions. It must be read before clear() deletes the items.
    const QString selected = twObsah->currentItem() ? twObsah->currentItem()->text(0) : QString();
    {
        // Without the blocker, clearing and filling would fire currentItemChanged and run SavePage
        // and ShowPage on a half-built tree. It ends with this scope so that the final selection
        // does fire.
        const QSignalBlocker block(twObsah);
        twObsah->setUpdatesEnabled(false);
        twObsah->clear();
        nodes_ = SettingsNodes(data::CurrentTypOrganizace());
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < nodes_.size(); ++i) {
            const TSettingsNode& node = nodes_[i];
            // The parent is looked up in the list still being filled, so nodes_ must name a parent
            // before its children. A negative Parent makes a top-level item; Parent 1 hangs the
            // item under items[1].
            auto* item = node.Parent < 0 ? new QTreeWidgetItem(twObsah) : new QTreeWidgetItem(items[node.Parent]);
            item->setText(0, node.Caption);
            item->setData(0, kPageClassRole, node.PageClass);
            item->setData(0, kNodeRole, i);
            items << item;
        }
        // A second pass, so that each item already has its children when it is expanded.
        for (int i = 0; i < nodes_.size(); ++i)
            items[i]->setExpanded(nodes_[i].Expanded);
        twObsah->setUpdatesEnabled(true);
    }
    const int index = NodeOfCaption(nodes_, selected);
    // Items walks the tree depth-first, while index counts positions in nodes_. The two agree only
    // if nodes_ lists a parent directly followed by its whole subtree: A, A1, B matches, but A, B,
    // A1 would select the wrong item.
    const QList<QTreeWidgetItem*> items = Items();
    // Signals are live again, so this selection runs the connected handler, which shows the page.
    if (index >= 0)
        twObsah->setCurrentItem(items[index]);
}

void TfmFirmaNastaveni::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsMdiData::ReadIni(ini);
    const QString s = GetIniSection();
    // Only kept here; FormCreate applies it once the tree has its items.
    storedPage_ = ini.ReadInteger(s, QStringLiteral("SelectedPage"), 0);
    // Whether a value exists is noted apart from the value, since a stored 180 looks just like the
    // default. showEvent fits the tree width only when none was stored.
    splitStored_ = ini.ValueExists(s, QStringLiteral("SplitbarPos"));
    const int split = ini.ReadInteger(s, QStringLiteral("SplitbarPos"), kDesignSplit);
    // The right part gets at least 200: a width of 760 and a split of 180 leave 580, but a width
    // of 300 gives 200 instead of 120.
    Splitter1->setSizes({split, std::max(width() - split, 200)});
}

void TfmFirmaNastaveni::WriteIni(ini::TIniFile& ini)
{
    TfmAbsMdiData::WriteIni(ini);
    const QString s = GetIniSection();
    // SelectedIndex is -1 when no item is current; 0 is stored then.
    ini.WriteInteger(s, QStringLiteral("SelectedPage"), std::max(SelectedIndex(), 0));
    ini.WriteInteger(s, QStringLiteral("SplitbarPos"), Splitter1->sizes().value(0, kDesignSplit));
}

void TfmFirmaNastaveni::ShowFieldHint()
{
    db::TField* field = ActiveField();
    // Without a field or a dictionary module the message is empty, which clears the hint of the
    // previous control.
    StatusBar1->showMessage(field && data::dmG ? data::dmG->GetFieldHint(*field) : QString());
}

void TfmFirmaNastaveni::ActiveControlChanged()
{
    // The focus may already be in another window, whose control must not change this window's
    // hint.
    if (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()))
        ShowFieldHint();
    // Only the active MDI window binds the navigator, so a focus change reported to a background
    // window does not rebind it.
    if (shell::fmMain && shell::fmMain->ActiveMdiForm() == this)
        shell::fmMain->BindNavigator();
}

// Esc may close only when it has nothing to cancel first. With no data source or with the focus
// outside the window there is nothing to protect; a dataset in edit or insert keeps Esc for the
// record. The search for a grid starts at the parent, so focus on the grid itself still allows
// closing, while focus in its cell editor does not.
bool TfmFirmaNastaveni::CanCloseByEsc() const
{
    QWidget* focus = QApplication::focusWidget();
    db::TDataSource* source = ActiveDataSource();
    if (!source || !focus || !isAncestorOf(focus))
        return true;
    db::TDataSet* ds = source->DataSet();
    if (ds && ds->State() != db::TDataSetState::dsBrowse)
        return false;
    // A grid's cell editor is a widget inside the grid.
    for (QWidget* w = focus->parentWidget(); w && w != this; w = w->parentWidget())
        if (qobject_cast<lib::TFDBGrid*>(w))
            return false;
    return true;
}

// True means the key is used up. False for Esc leaves it to the focused control, which can then
// cancel its edit.
bool TfmFirmaNastaveni::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (IsNavigatorKey(event)) {
        lib::RunGuarded([this] { NavigatorAction(); });
        return true;
    }
    if (IsTreeKey(event)) {
        twObsah->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        if (!CanCloseByEsc())
            return false;
        // While a pick is under way, Esc leads back to the window that asked for it instead of
        // closing this one.
        if (shell::MainOptions.PickActive && PickCaller)
            lib::RunGuarded([this] { ReturnToCaller(false); });
        else
            Close();
        return true;
    }
    return false;
}

// --- the pick of a municipality ------------------------------------------------------------------

shell::TfmAbsMdiData* TfmFirmaNastaveni::OpenLookupForm()
{
    // Reset on each lookup, so that a pick given up earlier cannot affect the focus after the next
    // one.
    pickedPsc_ = false;
    shell::TfmAbsMdiData* list = TfmAbsMdiData::OpenLookupForm();
    if (list && ledger::dmL && PickTargetDataSet == &ledger::dmL->taFirma()
        && PickFieldName.compare(QLatin1String("PSC"), Qt::CaseInsensitive) == 0
        && shell::IsFormClass(list, QStringLiteral("TfmGObce"))) {
        // The two lists pair by position, so Obec goes into Misto and the others into fields of
        // their own name. They must keep the same length and order. This widens the pick from the
        // postal code alone to the whole address part, and only for the firm table's PSC picked
        // from TfmGObce.
        PickSourceFields = QStringLiteral("PSC;Obec;Okres;UTO");
        PickTargetFields = QStringLiteral("PSC;Misto;Okres;UTO");
        pickedPsc_ = true;
    }
    return list;
}

void TfmFirmaNastaveni::CopyPickedValues()
{
    TfmAbsMdiData::CopyPickedValues();
    // The mark passes on only after the values were copied. FocusControlField then uses it once,
    // so a pick of another field focuses as usual.
    focusAfterPsc_ = pickedPsc_;
    pickedPsc_ = false;
}

void TfmFirmaNastaveni::FocusControlField(QWidget* control, db::TField* field)
{
    if (focusAfterPsc_ && ledger::dmL) {
        // Cleared before the search, so it is spent even if the next field has no usable control
        // and the base class chooses the focus.
        focusAfterPsc_ = false;
        // The identification number comes next; a household has none.
        const QString next = ledger::dmL->IsDomaci() ? QStringLiteral("Telefon") : QStringLiteral("ICO");
        if (db::TField* f = ledger::dmL->taFirma().FindField(next))
            if (QWidget* w = ControlForField(f); w && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
    }
    TfmAbsMdiData::FocusControlField(control, field);
}

// Finds the page's control bound to exactly this field object. The three casts are the control
// kinds considered, so a field shown only in a grid gives nullptr. The first match in child order
// wins.
QWidget* TfmFirmaNastaveni::ControlForField(db::TField* field) const
{
    if (!field || !page_)
        return nullptr;
    for (QWidget* w : page_->findChildren<QWidget*>()) {
        lib::IDataControl* c = nullptr;
        if (auto* e = qobject_cast<lib::TFDBEdit*>(w))
            c = e;
        else if (auto* b = qobject_cast<lib::TFDBCheckBox*>(w))
            c = b;
        else if (auto* r = qobject_cast<lib::TFDBRadioGroup*>(w))
            c = r;
        if (c && c->Field() == field)
            return w;
    }
    return nullptr;
}

db::TDataSource* TfmFirmaNastaveni::ActiveDataSource() const
{
    return page_ ? page_->PageDataSource() : nullptr;
}

// --- pages ---------------------------------------------------------------------------------------

QList<QTreeWidgetItem*> TfmFirmaNastaveni::Items() const
{
    QList<QTreeWidgetItem*> items;
    // The iterator goes depth-first through collapsed branches too, so positions do not depend on
    // what the user has expanded.
    for (QTreeWidgetItemIterator it(twObsah); *it; ++it)
        items << *it;
    return items;
}

int TfmFirmaNastaveni::SelectedIndex() const
{
    return int(Items().indexOf(twObsah->currentItem()));
}

// Puts the node's page into the panel, or only renews the header when the page shown has the same
// class. Callers save first, because replacing a page frees it without posting.
void TfmFirmaNastaveni::ShowPage(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString pageClass = item->data(0, kPageClassRole).toString();
    const QString path = NodePath(nodes_, item->data(0, kNodeRole).toInt());
    if (!page_ || pageClass_ != pageClass) {
        // The new page is made before the old one is freed. If the class yields no page, the old
        // page and its header stay as they were.
        TfmFirmaAbsPage* page = CreateFirmaPage(pageClass, paPage);
        if (!page)
            return;
        FreePage();
        page_ = page;
        pageClass_ = pageClass;
        // The host is set before the set-up and show(), so that keys and focus changes arising
        // there already have a window to go to.
        page_->SetHost(this);
        paPage->layout()->addWidget(page_);
        page_->SetupControls(*this);
        page_->setWindowTitle(path);
        // Entries stay after the page is replaced. A record left in edit on an earlier page is
        // thus still found by closeEvent and FormDestroy.
        for (db::TDataSet* ds : page_->PageDataSets())
            touched_.insert(ds);
        page_->show();
        // Before the first show the sizes are not final; showEvent does the fitting then.
        if (isVisible())
            FitPageWidth();
    }
    laHeader->setText(path);
}

void TfmFirmaNastaveni::FitPageWidth()
{
    // A maximized, minimized or full-screen frame keeps its size, and without a frame there is
    // nothing to widen.
    if (!page_ || !Frame() || Frame()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    QWidget* content = page_->sbAllPage->widget();
    if (!content)
        return;
    // Activating the layout applies pending changes, so the viewport width measured next already
    // reflects the new page.
    if (QLayout* l = layout())
        l->activate();
    // The wanted growth is the content's minimum width less the visible width: 620 against 560
    // asks for 60. The height is left alone.
    GrowBy(QSize(content->minimumSizeHint().width() - page_->sbAllPage->viewport()->width(), 0));
}

void TfmFirmaNastaveni::FreePage()
{
    if (!page_)
        return;
    TfmFirmaAbsPage* page = page_;
    // page_ is cleared before hide(), because hiding can move the focus and call back into this
    // window. ActiveDataSource then answers nullptr instead of asking a page that is going away.
    page_ = nullptr;
    pageClass_.clear();
    page->hide();
    page->Free();
}

void TfmFirmaNastaveni::SavePage()
{
    const TSaveGuard::TScope scope(saving_);
    // A nested call ends here: a message shown during the post can deactivate the window, which
    // asks for another save.
    if (!scope.Entered() || !page_)
        return;
    QString error;
    // Starts as true, so if PostPage ends in an exception this function adds no error box of its
    // own. A check that refuses a record also counts as posted, its message having been shown by
    // then.
    bool posted = true;
    lib::RunGuarded([&] { posted = page_->PostPage(error); });
    if (!posted)
        sys::ErrorBox(windowTitle(), QStringLiteral("Chyba při ukládání změn v nastavení firmy:\n%s")
                                         .replace(QLatin1String("%s"), error));
}

void TfmFirmaNastaveni::FocusFirstControl()
{
    if (!page_)
        return;
    // If the first control is disabled or hidden, the focus stays where it is and no other control
    // is tried.
    if (QWidget* first = page_->FirstControl(); first && first->isEnabled() && first->isVisible())
        first->setFocus(Qt::OtherFocusReason);
}

// --- events --------------------------------------------------------------------------------------

void TfmFirmaNastaveni::AttachFrame()
{
    TfmAbsMdiData::AttachFrame();
    // Another window activated: the page saves itself. A box shown while the
    // page saves deactivates the window too; the save guard ignores that,
    // and so does the closing, which has saved already.
    if (QMdiSubWindow* sub = SubWindow())
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only the change from active to inactive counts; minimizing a window that was
                    // already inactive saves nothing. The series trees are refreshed after the
                    // save so that they read the new records.
                    if ((before & Qt::WindowActive) && !(now & Qt::WindowActive) && !closing_) {
                        SavePage();
                        RefreshSeriesTrees();
                    }
                });
}

void TfmFirmaNastaveni::showEvent(QShowEvent* event)
{
    TfmAbsMdiData::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring, and are not
    // the first show. The tree is fitted before the page because the split decides how wide the
    // page's viewport is.
    if (!splitStored_ && !event->spontaneous())
        FitTreeWidth();
    FitPageWidth();
}

void TfmFirmaNastaveni::FitTreeWidth()
{
    // Once, at the first show without a split of the user's: the tree widens
    // to its names (up to a third of the area), the window by as much.
    splitStored_ = true;
    if (Frame()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QList<int> sizes = Splitter1->sizes();
    // The names' width plus what the left panel needs around the tree, such as its margins.
    int need = shell::TreeNamesWidth(*twObsah) + (paLeft->width() - twObsah->width());
    if (PlacingSize().isValid())
        need = std::min(need, PlacingSize().width() / 3);
    // The tree is only ever widened; names that already fit leave the split alone.
    if (sizes.size() != 2 || need <= sizes[0])
        return;
    GrowBy(QSize(need - sizes[0], 0));
    if (QLayout* l = layout())
        l->activate();
    // The total is measured again because the frame may not have grown as asked. From {180, 560}
    // with need 240, a growth of 60 gives 800 and a split of {240, 560}; with no growth the total
    // stays 740 and the right part gets 500.
    const int total = Splitter1->sizes().value(0) + Splitter1->sizes().value(1);
    Splitter1->setSizes({need, std::max(total - need, 200)});
}

void TfmFirmaNastaveni::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        SavePage();
        // A record the save could not write (a check refused it, or the file
        // did) stays the user's: the window asks as the other windows do,
        // and stays open with the record in edit unless told to drop it.
        QList<db::TDataSet*> pending;
        // The scan covers touched_ and not just the current page, since records from pages shown
        // earlier may still be in edit.
        for (db::TDataSet* ds : std::as_const(touched_))
            if (IsEditing(ds))
                pending << ds;
        if (!pending.isEmpty()) {
            // The second button is the default, so pressing Enter at once answers No and keeps the
            // record.
            const int answer = ui::MessageService().MessageBox(
                QStringLiteral("Máte rozpracovaný záznam. Opravdu skončit?\nZměny nebudou uloženy."), windowTitle(),
                ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
            if (answer != ui::IDYES) {
                event->ignore();
                return;
            }
            for (db::TDataSet* ds : pending)
                lib::RunGuarded([ds] { ds->Cancel(); });
        }
        // Set before the base class closes the window: the deactivation that follows must not save
        // again, and a repeated close event skips the save and the question.
        closing_ = true;
        RefreshSeriesTrees();
    }
    TfmAbsMdiData::closeEvent(event);
}

void TfmFirmaNastaveni::RefreshSeriesTrees()
{
    // The document windows' series trees show what the series page saved.
    lib::RunGuarded([] { data::RefreshForms(QStringLiteral("RefreshNavigator")); });
}

bool TfmFirmaNastaveni::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == twObsah && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both Enter keys move from the tree into the page. The event is consumed even with no
        // current item, so the tree never handles Enter itself.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (twObsah->currentItem())
                FocusFirstControl();
            return true;
        }
    }
    return TfmAbsMdiData::eventFilter(watched, event);
}

bool TfmFirmaNastaveni::FormClaimsKey(const QKeyEvent* event) const
{
    // Uses the same tests as FormKeyDown, so a key added in one place belongs in the other too.
    // Esc is left out, as its handling depends on CanCloseByEsc.
    return IsNavigatorKey(event) || IsTreeKey(event);
}

// --- opening -------------------------------------------------------------------------------------

TfmFirmaNastaveni* ShowFirmaNastaveni()
{
    if (fmFirmaNastaveni) {
        fmFirmaNastaveni->RestoreOrBringToFront();
        return fmFirmaNastaveni;
    }
    // The global pointer's address is handed over so that the next call finds this window instead
    // of making a second one.
    TfmFirmaNastaveni* form = shell::CreateForm(&fmFirmaNastaveni);
    form->Frame()->show();
    return form;
}

} // namespace orbela::admin
