/*
 * Runs an agenda window: a detail form above a grid, with a status bar and a fast search box
 * below, all bound to the datasets listed in DataSources. The constructor builds the bare widgets.
 * FormCreate then opens the data, reads the settings, wires the controls, applies the stored view
 * and returns to the remembered record, and FormDestroy lets go of all this while the settings can
 * still be written. In between, dataset notifications refresh the status bar, and keys pass
 * through FormKeyDown to the commands, a pick, the view modes or a close. The detail height ties
 * the view modes, the splitter and the saved settings together. Grids in parts built later get
 * their settings through actions queued by Later, and PartBuilt wires them.
 */
#include "shell/ui/TfmAbsDb.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/system/TdmLsys.h"
#include "data/utils/ui/MenuClone.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/BookmarkText.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/forms/FormClass.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/AgendaViews.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/LazyPart.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/views/Views.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace orbela::shell {

namespace {

// Shared by the status bar and the panel around it, so the fast search box in that panel gets the
// same height.
constexpr int kStatusPanelHeight = 19;
// On this event TfmAbsDb::event hands the current record to the window that asked for the pick,
// provided a pick is active and no dataset is in edit or insert. No other custom event sent to the
// window may use the number.
const int kEnterNotice = QEvent::User + 1;

// The data module a dataset belongs to, or nullptr.
data::TdmAbs* ModuleOf(const db::TDataSet* ds)
{
    // The casts bring the first two pointers to the common base, which the braced list needs. The
    // pointers are read anew at each call, and a module that is not created is passed over.
    for (data::TdmAbs* m : {static_cast<data::TdmAbs*>(data::dmG), static_cast<data::TdmAbs*>(data::dmLsys),
                            data::dmLModule, data::dmCModule, data::dmKModule}) {
        if (!m)
            continue;
        for (db::TDataSet* d : m->DataSets())
            if (d == ds)
                return m;
    }
    // A dataset of the window's own ends here; GridCalcCellColor then leaves out the period check
    // for it.
    return nullptr;
}

// The table name without folder ("LMsg.DB").
QString TableNameOf(const db::TDataSet& ds)
{
    // A dataset that is no TTable has an empty name, which AfterScroll takes as different from the
    // message table.
    const auto* t = dynamic_cast<const db::TTable*>(&ds);
    return t ? t->TableName() : QString();
}

// The MDI area takes Ctrl+Tab for itself in an application-wide filter, before
// any window sees the key. This filter, installed after it, lets the agenda
// window holding the focus start a pick with it first; without a pick the key
// goes on to the area.
const QEvent* g_pickKeyTried = nullptr; // the Ctrl+Tab the filter let a window try

// Two marks keep a single key press from being tried twice: handled_ stops the filter when the
// event travels on to parent widgets, and g_pickKeyTried stops FormKeyDown when the key later
// reaches the window itself. Both are compared as addresses and not dereferenced.
class TPickKeyFilter final : public QObject {
public:
    static void InstallLast()
    {
        static TPickKeyFilter filter;
        // Qt asks the application filter installed last first. Each agenda window repeats this in
        // its FormCreate, which puts the filter ahead of the one an MDI area has installed by
        // then.
        qApp->removeEventFilter(&filter);
        qApp->installEventFilter(&filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            // A press at the same address later is another key.
            handled_ = nullptr;
            g_pickKeyTried = nullptr;
        }
        // An application filter also sees the press at objects that are no widgets, such as the
        // native window. Such a press must not be marked as handled, or the try at the focused
        // widget would be lost.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, apart from the keypad flag, so Ctrl+Shift+Tab goes
        // on to the MDI area.
        if (key->key() != Qt::Key_Tab || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier
            || key == handled_)
            return false;
        handled_ = key; // the same event travels up through the parents
        // Within the receiver's own window: a popup menu or a box made with
        // the agenda window as parent is a window of its own.
        for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (auto* form = AsAgendaForm(w)) {
                // The mark is set after this call: FormKeyDown refuses a key equal to
                // g_pickKeyTried, so setting it earlier would prevent the pick here as well.
                const bool started = form->FormKeyDown(key);
                g_pickKeyTried = key;
                // True ends the key here. False lets the MDI area switch windows, and the mark
                // keeps a later FormKeyDown from starting the pick after all.
                return started;
            }
        return false;
    }

private:
    const QEvent* handled_ = nullptr;
};

} // namespace

// --- the state images ----------------------------------------------------------------------------

QPixmap StateImagePixmap(TStateImage image)
{
    // The shapes below are drawn in coordinates of this 14 by 14 square, and paintEvent centres
    // the image with the same number, so a new size means changing both.
    QPixmap pm(14, 14);
    // A new pixmap holds undefined pixels until it is filled; the transparent ground also lets the
    // status bar's colour show through.
    pm.fill(Qt::transparent);
    if (image == TStateImage::None)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0, 0, 0);
    switch (image) {
    case TStateImage::BrowseMode: { // a pointer to the current record
        const QPoint tri[] = {{4, 2}, {10, 7}, {4, 12}};
        p.setPen(ink);
        p.setBrush(ink);
        p.drawPolygon(tri, 3);
        break;
    }
    case TStateImage::EditMode: { // a pencil
        p.setPen(QPen(ink, 2));
        p.drawLine(3, 11, 11, 3);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        p.drawLine(2, 12, 3, 11);
        break;
    }
    case TStateImage::InsertMode: // a star: a new record
        p.setPen(QPen(ink, 2));
        p.drawLine(7, 2, 7, 12);
        p.drawLine(2, 7, 12, 7);
        p.setPen(QPen(ink, 1));
        p.drawLine(3, 3, 11, 11);
        p.drawLine(3, 11, 11, 3);
        break;
    case TStateImage::AppendMode: // new records one after another
        p.setPen(QPen(ink, 2));
        p.drawLine(5, 1, 5, 9);
        p.drawLine(1, 5, 9, 5);
        p.setPen(QPen(QColor(0, 0, 160), 2));
        p.drawLine(9, 10, 13, 10);
        p.drawLine(11, 8, 11, 13);
        break;
    case TStateImage::FiltrMode: { // a funnel
        const QPoint funnel[] = {{1, 2}, {13, 2}, {8, 7}, {8, 12}, {6, 12}, {6, 7}};
        p.setPen(ink);
        p.setBrush(QColor(0, 0, 160));
        p.drawPolygon(funnel, 6);
        break;
    }
    case TStateImage::None:
        break;
    }
    return pm;
}

// --- the status bar ------------------------------------------------------------------------------

TAgendaStatusBar::TAgendaStatusBar(QWidget* parent) : QFrame(parent)
{
    // Without tracking, move events come only while a mouse button is down, and event() could not
    // drop a tip when the mouse crosses into another panel.
    setMouseTracking(true);
    setFixedHeight(kStatusPanelHeight);
}

QString TAgendaStatusBar::Text(int panel) const
{
    // The index is not checked and must be 0 to 2: the record count, the state image and the field
    // hint, in this order.
    return texts_[panel];
}

void TAgendaStatusBar::SetText(int panel, const QString& text)
{
    if (texts_[panel] == text)
        return;
    texts_[panel] = text;
    // Only the changed panel is repainted, and an equal text asks for no repaint at all.
    update(PanelRect(panel));
}

QString TAgendaStatusBar::Hint(int panel) const
{
    if (panel == 2 && hints_[2].isEmpty()) {
        // The field hint is its own text, shown with the window's hints or
        // when the text does not fit its panel; a window that shows something
        // else there gives the panel a hint of its own.
        const int textWidth = fontMetrics().horizontalAdvance(texts_[2]);
        // The third panel has what the two fixed ones leave. In a bar 620 wide a text of 300
        // counts as fitting while the fixed panels together take less than 304, since 300 + 16
        // must stay below the rest.
        const bool fits = textWidth + 16 < width() - kWidths[0] - kWidths[1];
        // An empty answer means no tip: event() then hides the one that is shown.
        return ShowHints || !fits ? texts_[2] : QString();
    }
    return hints_[panel];
}

void TAgendaStatusBar::SetHint(int panel, const QString& hint)
{
    // Needs no repaint, as a hint is read when the mouse rests on the panel.
    hints_[panel] = hint;
}

void TAgendaStatusBar::SetImage(TStateImage image)
{
    if (image_ == image)
        return;
    image_ = image;
    update(PanelRect(1));
}

QRect TAgendaStatusBar::PanelRect(int panel) const
{
    // The left edge is the sum of the fixed widths before the panel. The last panel stretches to
    // the right end, and in a bar narrower than the fixed panels its width stops at 0 instead of
    // going negative.
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += kWidths[i];
    const int w = panel == 2 ? std::max(width() - left, 0) : kWidths[panel];
    return QRect(left, 0, w, height());
}

int TAgendaStatusBar::PanelAt(const QPoint& pos) const
{
    // Only the horizontal position counts, and every position gives an index from 0 to 2, so the
    // result can go straight to Hint and PanelRect.
    if (pos.x() < kWidths[0])
        return 0;
    if (pos.x() < kWidths[0] + kWidths[1])
        return 1;
    return 2;
}

void TAgendaStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    for (int i = 0; i < 3; ++i) {
        // Taking two pixels off the right leaves a gap between neighbouring panels. The dark upper
        // and left lines with the light lower and right ones make each panel look sunken.
        const QRect r = PanelRect(i).adjusted(0, 1, -2, -1);
        p.setPen(palette().dark().color());
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().light().color());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        if (i == 1) {
            if (image_ != TStateImage::None)
                p.drawPixmap(r.left() + 1, r.top() + (r.height() - 14) / 2, StateImagePixmap(image_));
            // The state panel shows its image alone; a text set for panel 1 is not drawn.
            continue;
        }
        // The text is cut to the width less 5, matching the 3 pixels kept free on the left and 2
        // on the right.
        p.setPen(palette().buttonText().color());
        p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(texts_[i], Qt::ElideRight, r.width() - 5));
    }
}

bool TAgendaStatusBar::event(QEvent* event)
{
    // One value serves the status bars of all windows and starts at -1, which equals no panel. It
    // merely decides whether a visible tip is taken away on a move.
    static int lastPanel = -1;
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int panel = PanelAt(help->pos());
        const QString hint = Hint(panel);
        // The panel's rectangle goes with the tip, so Qt hides it once the mouse leaves that
        // panel. An empty hint must hide actively, or the neighbour's tip could stay.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, PanelRect(panel));
        lastPanel = panel;
        // The event ends here, so the standard tool tip handling of the widget does not follow
        // with a tip of its own.
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        // Another panel under the mouse: a shown hint goes so that the new one shows.
        const int panel = PanelAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (panel != lastPanel && QToolTip::isVisible())
            QToolTip::hideText();
        lastPanel = panel;
    }
    return QFrame::event(event);
}

// --- the window ----------------------------------------------------------------------------------

TfmAbsDb* AsAgendaForm(QObject* object)
{
    // Answers nullptr both for a null object and for one that is no agenda window, so callers may
    // pass any parent widget or form.
    return dynamic_cast<TfmAbsDb*>(object);
}

TfmAbsDb::TfmAbsDb(QWidget* parent) : TfmAbsMdiData(parent)
{
    // Builds widgets and menus without touching data. Datasets, settings and views wait for
    // FormCreate, when a derived constructor has had its chance to fill the detail and
    // DataSources.
    resize(620, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterHeight);
    // Dragging the handle stops at a panel's minimum height and cannot make the panel vanish.
    // Hiding one is left to SetViewMode, which the view mode then reflects.
    Splitter1->setChildrenCollapsible(false);

    paTop = new QWidget;
    paTop->setObjectName(QStringLiteral("paTop"));
    // The same minimum that SplitMeasures reports and ApplyDetailHeight keeps for the grid; the
    // calculated heights rely on the panels accepting it.
    paTop->setMinimumSize(0, kSplitterMinSize);
    auto* topLayout = new QVBoxLayout(paTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from imposing the minimum size of its contents on the panel, so the
    // splitter can shrink it down to kSplitterMinSize. The grid panel below does the same.
    topLayout->setSizeConstraint(QLayout::SetNoConstraint);
    ScrollBox1 = new lib::TFScrollBox(paTop);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setMinimumSize(0, 0);
    // The detail controls belong directly in this widget: DetailControlFor looks at its immediate
    // children and does not find a control nested in a further panel.
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("ScrollBox1Contents"));
    ScrollBox1->SetContent(detail);
    topLayout->addWidget(ScrollBox1);

    paGrid = new QWidget;
    paGrid->setObjectName(QStringLiteral("paGrid"));
    paGrid->setMinimumSize(0, kSplitterMinSize);
    auto* gridLayout = new QVBoxLayout(paGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->setSizeConstraint(QLayout::SetNoConstraint);
    Bevel1 = new QFrame(paGrid);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    FDBGrid1 = new lib::TFDBGrid(paGrid);
    FDBGrid1->setObjectName(QStringLiteral("FDBGrid1"));
    FDBGrid1->setMinimumSize(0, 0);
    FDBGrid1->SetOptions(lib::dgEditing | lib::dgTitles | lib::dgIndicator | lib::dgColumnResize | lib::dgColLines
                         | lib::dgRowLines | lib::dgConfirmDelete | lib::dgCancelOnExit);
    TabSet1 = new QTabBar(paGrid);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->hide();
    gridLayout->addWidget(Bevel1);
    gridLayout->addWidget(FDBGrid1, 1);
    gridLayout->addWidget(TabSet1);

    Splitter1->addWidget(paTop);
    Splitter1->addWidget(paGrid);
    // With factors 0 and 1 a taller window gives its new height to the grid, and the detail keeps
    // the height the user or the settings gave it.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    QObject::connect(Splitter1, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });

    paStatusBar = new QWidget(this);
    paStatusBar->setObjectName(QStringLiteral("paStatusBar"));
    paStatusBar->setFixedHeight(kStatusPanelHeight);
    auto* statusLayout = new QHBoxLayout(paStatusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    StatusBar1 = new TAgendaStatusBar(paStatusBar);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusLayout->addWidget(StatusBar1);
    paFastSearch = new QFrame(paStatusBar);
    paFastSearch->setObjectName(QStringLiteral("paFastSearch"));
    paFastSearch->setAutoFillBackground(true);
    QPalette yellow = paFastSearch->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    paFastSearch->setPalette(yellow);
    auto* searchLayout = new QHBoxLayout(paFastSearch);
    searchLayout->setContentsMargins(2, 0, 2, 0);
    laSearchFieldName = new QLabel(QStringLiteral("Název údaje ="), paFastSearch);
    laSearchFieldName->setObjectName(QStringLiteral("laSearchFieldName"));
    edFastSearch = new QLineEdit(paFastSearch);
    edFastSearch->setObjectName(QStringLiteral("edFastSearch"));
    searchLayout->addWidget(laSearchFieldName);
    searchLayout->addWidget(edFastSearch, 1);
    statusLayout->addWidget(paFastSearch);
    paFastSearch->hide();

    layout->addWidget(Splitter1, 1);
    layout->addWidget(paStatusBar);

    fiMaster = new lib::TFFieldsInfo(this);
    fiMaster->setObjectName(QStringLiteral("fiMaster"));
    // One menu serves the edits, labels, check boxes, radio groups and grids. The component is set
    // before each popup from a label or grid, so its handlers know what they work on.
    pmEditor = new data::TPopupMenu(this);
    pmEditor->setObjectName(QStringLiteral("pmEditor"));
    // Stays empty until BuildTemplateMenus fills it at the end of FormCreate.
    miVzory = pmEditor->addMenu(QStringLiteral("V&zory"));
    miVzory->setObjectName(QStringLiteral("miVzory"));
    pmAuxPopupMenu = new data::TPopupMenu(this);
    pmAuxPopupMenu->setObjectName(QStringLiteral("pmAuxPopupMenu"));
    // Made last, so the widgets above exist when the commands receive the window.
    Commands = new TAgendaCommands(*this);
}

// The commands watch the status bar and the fast search box with event
// filters that read this window; they go before the widgets are destroyed, so
// no event of a child being deleted reaches them after this window's part of
// the object is gone.
TfmAbsDb::~TfmAbsDb()
{
    // The member is null before the deletion starts, so code that runs during it finds no pointer
    // to a half-destroyed object.
    delete std::exchange(Commands, nullptr);
}

// --- creation and destruction ------------------------------------------------------------------

void TfmAbsDb::FormCreate()
{
    TPickKeyFilter::InstallLast();
    // A dataset that is no TFTable is passed over here, and so is the whole step when the system
    // module is not there.
    fiMaster->OnReOrderDataSet = [this](lib::TFFieldsInfo& info) {
        // The stored check messages name records by their place in the old order.
        if (data::dmLsys)
            if (auto* t = dynamic_cast<lib::TFTable*>(info.GetDataSet()))
                data::dmLsys->DeleteAllMsgs(ClassName(), t, nullptr, false);
    };
    // A negative DefaultSplit means that no height was set, and the panel's present height takes
    // its place. This precedes the settings, which may put a stored height over it.
    SetDefaultSplit(DefaultSplit >= 0 ? DefaultSplit : paTop->height());
    // Taken before the inherited FormCreate loads the settings: ReadIni changes GridColor and uses
    // this value as the default for a window without a stored colour.
    DesignGridColor = GridColor;
    // The tables belong to the data modules and are normally open already; the
    // settings read below name their fields and records.
    for (int i = 0; i < DataSources.Count(); ++i)
        if (db::TDataSet* ds = DataSources.GetDataSource(i)->DataSet(); ds && !ds->Active())
            ds->Open();
    // The window's own tables take the dictionary's labels as the modules' do,
    // and group the thousands of their amounts as the modules' tables do.
    if (data::dmG)
        for (db::TDataSet* ds : OwnDataSets)
            if (auto* t = dynamic_cast<lib::TFTable*>(ds); t && t->Active())
                data::dmG->ApplyTableMetadata(*t);
    // The grids measured the titles when the data opened: again with the labels.
    if (data::dmG && !OwnDataSets.isEmpty())
        for (lib::TFDBGrid* grid : findChildren<lib::TFDBGrid*>())
            grid->ApplyColumnWidths();
    ApplyThousandsSeparator();
    // Loads the settings through ReadIni, so the datasets must be open by now. It also fills
    // MainBookmark, which is used further down.
    TfmAbsMdiData::FormCreate();
    // Follows the settings, because ReadIni may build a late part to focus its grid; the walk over
    // the controls then reaches that part too.
    ConnectControls();
    Commands->FormCreate();
    // The title does not change. The call is made for what SetCaption does besides, such as
    // building the views menu, which is built again once the views exist.
    SetCaption(windowTitle());
    CreateViews();
    // Counted once, under the view's filter: a count of the whole table first
    // would walk every row of a large one.
    ShowRecordCount(MainDataSet());
    Commands->BuildViewsMenu(); // the views menu and caption, now with the views
    FastSearchActive = false;
    paFastSearch->hide();
    SetInterfaceMode(MainOptions.InterfaceMode);
    // A record another window holds unsaved keeps its place: a move would cancel it.
    if (db::TDataSet* ds = MainDataSet(); ds && ds->Active() && !InEditOrInsert(ds)) {
        // The record is sought after the view has been applied, as its filter decides which
        // records can be reached at all. The bookmark is tested first, and an error in the text or
        // the move does not stop the window from opening.
        try {
            const QByteArray bookmark = lib::TextToBookmark(MainBookmark);
            if (!bookmark.isEmpty() && ds->BookmarkValid(bookmark))
                ds->GotoBookmark(bookmark);
        } catch (const std::exception&) {
            // A record gone or a bad text: the dataset stays where it is.
        }
    }
    BuildTemplateMenus();
}

void TfmAbsDb::FormDestroy()
{
    // A second call does nothing. The flag also silences DataChange and ShowFieldHint from here
    // on, and makes other closing windows leave this one out as a source of messages.
    if (destroying_)
        return;
    destroying_ = true;
    StopEditTimer();
    // The commands and the subscriptions go before the tables are worked on below, so
    // notifications caused by that work no longer come back to this window through the hubs.
    Commands->FormDestroy();
    RemoveHooks();
    if (fmMain)
        fmMain->UpdateMenus();
    // Each table is guarded on its own: a failure with one must not keep the others, the settings
    // and the views from being dealt with.
    if (data::dmLsys)
        for (int i = 0; i < DataSources.Count(); ++i)
            if (auto* t = dynamic_cast<lib::TFTable*>(DataSources.GetDataSource(i)->DataSet()))
                lib::RunGuarded([&] { data::dmLsys->DeleteAllMsgs(ClassName(), t, nullptr, false); });
    TellMsgWindowOnClose();
    TfmAbsMdiData::FormDestroy(); // the settings, with the current view
    // Both had to live through the inherited FormDestroy, where WriteIni saves the current view.
    // Views was made over the view window and therefore goes before it.
    Views.reset();
    viewWindow_.reset();
    PohledyWindowGoing(*this);
}

void TfmAbsDb::TellMsgWindowOnClose()
{
    // A message window is not a source of messages for itself, so its closing leaves the source as
    // it is.
    if (IsFormClass(this, kMsgWindowClass))
        return;
    QList<TOpenAgenda> agendas;
    for (TfmAbsMdiData* f : DataForms()) {
        auto* a = AsAgendaForm(f);
        // This window is listed although its destroying_ is already set, since MsgSourceAfterClose
        // is told which entry is leaving. Others count only when they are not being destroyed and
        // their subwindow exists and is not hidden.
        if (!a || (a != this && (a->destroying_ || !a->SubWindow() || a->SubWindow()->isHidden())))
            continue;
        agendas << TOpenAgenda{a, IsFormClass(a, kMsgWindowClass)};
    }
    // Stays null when there is no main window or when the closing window is itself the active one.
    const TRootForm* active = nullptr;
    if (fmMain)
        if (TfmAbs* f = fmMain->ActiveMdiForm(); f && f != this)
            active = f;
    TMsgSource result;
    MsgSourceAfterClose(agendas, this, active, MsgSource(), result);
    MsgSource() = result;
    // The hook may be empty. The new source is stored before the call, so a handler that reads
    // MsgSource() sees the new value.
    if (MsgWindowHooks().SourceChanged)
        MsgWindowHooks().SourceChanged();
}

void TfmAbsDb::AddHooks(data::TNotifyEvents& hub, int hookTypes)
{
    // The hub and the types are noted so that RemoveHooks can cancel exactly what was subscribed.
    // The hub is held by plain pointer and has to outlive the window's FormDestroy.
    hub.AddHooks(this, hookTypes);
    hubs_.push_back({&hub, hookTypes});
}

void TfmAbsDb::RemoveHooks()
{
    // The last subscription first, as they were made.
    while (!hubs_.empty()) {
        auto [hub, types] = hubs_.back();
        // Taken off the list before the call, so a removal that fails is not tried again and the
        // loop comes to its end.
        hubs_.pop_back();
        lib::RunGuarded([&] { hub->RemoveHooks(this, types); });
    }
}

// --- settings ----------------------------------------------------------------------------------

void TfmAbsDb::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsMdiData::ReadIni(ini);
    const QString s = GetIniSection();
    // With RootColors set, the four colours come from the main options and the window's stored
    // ones are not read. Otherwise each falls back to a default, the grid's to its colour as
    // designed.
    if (RootColors) {
        SetCalcColor(MainOptions.clRCalc);
        SetGridColor(MainOptions.clRGrid);
        SetLkpColor(MainOptions.clRLkp);
        SetMarkColor(MainOptions.clRSel);
    } else {
        SetGridColor(lib::ReadColor(ini, s, QStringLiteral("clGrid"), DesignGridColor));
        SetCalcColor(lib::ReadColor(ini, s, QStringLiteral("clCalc"), lib::clNavy));
        SetLkpColor(lib::ReadColor(ini, s, QStringLiteral("clLkp"), lib::clBlue));
        SetMarkColor(lib::ReadColor(ini, s, QStringLiteral("clSel"), lib::clYellow));
    }
    // -1 stands for no stored height. The copy in iniSplit_ lets the stored height win over a
    // SetDefaultSplit made before the window is first shown.
    SavedSplit = ini.ReadInteger(s, QStringLiteral("SplA"), -1);
    iniSplit_ = SavedSplit;
    // With neither SplA nor H stored there is no earlier size to keep, and the first Show fits the
    // window to its contents.
    fitOnShow_ = SavedSplit < 0 && !ini.ValueExists(s, QStringLiteral("H"));
    iniWholeForm_ = ini.ReadInteger(s, QStringLiteral("SplF"), -1);
    // The key is the grid's object name with MLH after it, FDBGrid1MLH for the main grid, so
    // renaming a grid loses its stored setting.
    for (lib::TFDBGrid* g : Grids())
        g->SetMultiLineHeader(ini.ReadBool(s, g->objectName() + QStringLiteral("MLH"), true));
    for (TLateGrid& l : lateGrids_)
        if (!l.Part->IsBuilt()) {
            const bool multiLine = ini.ReadBool(s, l.Name + QStringLiteral("MLH"), true);
            // Kept beside the queued action, because WriteIni needs the value when the grid is
            // still not built at the close.
            l.MultiLineHeader = multiLine;
            Later(l.Name + QStringLiteral("MLH"), l.Name, [multiLine](QWidget& w) {
                if (auto* g = qobject_cast<lib::TFDBGrid*>(&w))
                    g->SetMultiLineHeader(multiLine);
            });
        }
    // Must follow the reading of SplA: SetViewMode works out the detail height from SavedSplit.
    SetViewMode(ViewModeFromIni(ini.ReadInteger(s, QStringLiteral("VM"), DefaultViewMode())));
    const QString actCtrl = ini.ReadString(s, QStringLiteral("ActCtrl"));
    // The grid last focused is built to take the focus again.
    for (const TLateGrid& l : lateGrids_)
        if (!actCtrl.isEmpty() && l.Name == actCtrl)
            l.Part->Build();
    // A control that was removed, is disabled or takes no focus is ignored, and the focus stays
    // where it is.
    if (!actCtrl.isEmpty())
        if (auto* w = findChild<QWidget*>(actCtrl); w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            if (auto* grid = qobject_cast<lib::TFDBGrid*>(w)) {
                const QString actFld = ini.ReadString(s, QStringLiteral("ActFld"));
                db::TDataSet* ds = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
                if (db::TField* f = ds && !actFld.isEmpty() ? ds->FindField(actFld) : nullptr)
                    for (int i = 0; i < FDBGrid1->ColumnCount(); ++i)
                        if (FDBGrid1->ColumnField(i) == f)
                            FDBGrid1->SetSelectedIndex(i);
            }
        }
    // Only remembered here. The move waits until FormCreate has applied the view.
    MainBookmark = ini.ReadString(s, QStringLiteral("MBmk"), QStringLiteral("NullBookmark"));
}

void TfmAbsDb::WriteIni(ini::TIniFile& ini)
{
    TfmAbsMdiData::WriteIni(ini);
    const QString s = GetIniSection();
    lib::WriteColor(ini, s, QStringLiteral("clCalc"), CalcColor);
    lib::WriteColor(ini, s, QStringLiteral("clGrid"), GridColor);
    lib::WriteColor(ini, s, QStringLiteral("clLkp"), LkpColor);
    lib::WriteColor(ini, s, QStringLiteral("clSel"), MarkColor);
    // Built grids are asked directly. Those still waiting have no widget to ask, so the value
    // ReadIni kept for them is written back below.
    for (lib::TFDBGrid* g : Grids())
        ini.WriteBool(s, g->objectName() + QStringLiteral("MLH"), g->MultiLineHeader());
    for (const TLateGrid& l : lateGrids_)
        if (!l.Part->IsBuilt())
            ini.WriteBool(s, l.Name + QStringLiteral("MLH"), l.MultiLineHeader);
    // 0 is written when the detail is hidden, and SplF gets -1 when the form does not show whole.
    // ReadIni tells both from a missing SplA, which it reads as -1.
    ini.WriteInteger(s, QStringLiteral("SplA"), DetailHeight());
    ini.WriteInteger(s, QStringLiteral("SplF"), WholeFormHeight());
    ini.WriteInteger(s, QStringLiteral("VM"), ViewMode);
    if (QWidget* focused = focusWidget()) {
        // The focus may sit in an inner widget, such as a grid's in-place editor. Going up to the
        // nearest data control saves a name that the next ReadIni can find; without such a parent
        // the focused widget's own name is saved.
        QWidget* control = focused;
        for (QWidget* w = focused; w && w != this; w = w->parentWidget())
            if (dynamic_cast<lib::IDataControl*>(w)) {
                control = w;
                break;
            }
        ini.WriteString(s, QStringLiteral("ActCtrl"), control->objectName());
        if (auto* grid = qobject_cast<lib::TFDBGrid*>(control); grid && grid->SelectedField())
            ini.WriteString(s, QStringLiteral("ActFld"), grid->SelectedField()->FieldName());
        else if (auto* c = dynamic_cast<lib::IDataControl*>(control); c && c->Field())
            ini.WriteString(s, QStringLiteral("ActFld"), c->Field()->FieldName());
    }
    db::TDataSet* ds = MainDataSet();
    QByteArray bookmark;
    // Only a record at rest in an open, non-empty table is remembered. In edit or insert an empty
    // bookmark is written instead.
    if (ds && ds->Active() && !ds->IsEmpty() && ds->State() == db::TDataSetState::dsBrowse)
        bookmark = ds->GetBookmark();
    ini.WriteString(s, QStringLiteral("MBmk"), lib::BookmarkToText(bookmark));
    if (Views)
        Views->SaveAktualniPohled();
}

// --- views -------------------------------------------------------------------------------------

bool TfmAbsDb::CreateViews()
{
    // Without the global module or a form key the window has no views. Views stays null then,
    // which the methods below test before using it.
    if (!data::dmG || GetFormKey().isEmpty())
        return false;
    // The adapter comes first, as TFormPohledy is constructed over it and works on the window
    // through it.
    viewWindow_ = std::make_unique<TAgendaViewWindow>(*this);
    Views = std::make_unique<TFormPohledy>(*viewWindow_);
    // A stored view that cannot be shown is reported; the window opens as designed.
    lib::RunGuarded([&] {
        Views->Load();
        Views->ApplyAktualniPohled();
    });
    // Records the state of the columns right after the view was applied, so the first FirmChanged
    // can tell whether anything has happened since.
    viewsAppliedTo_ = ViewColumnsState();
    return true;
}

TfmAbsDb::TViewColumnsState TfmAbsDb::ViewColumnsState() const
{
    // Collects what decides the shown columns into one comparable value: the organisation type,
    // the view stamp and the read-only flags. For a source with three fields, the second
    // read-only, and a grid of two writable columns, the flags add 010|00| to the text. The bars
    // keep sources apart, so equal digits at another place do not compare equal.
    TViewColumnsState state;
    state.TypOrganizace = data::CurrentTypOrganizace();
    if (viewWindow_)
        viewWindow_->GetViewStamp(state.Stamp);
    for (int i = 0; i < DataSources.Count(); ++i) {
        db::TDataSource* source = DataSources.GetDataSource(i);
        if (const db::TDataSet* ds = source ? source->DataSet() : nullptr)
            for (int f = 0; f < ds->FieldCount(); ++f)
                state.ReadOnly += ds->Fields(f).ReadOnly ? '1' : '0';
        state.ReadOnly += '|';
        if (const lib::TFDBGrid* g = GridOfDataSource(const_cast<TfmAbsDb*>(this), source))
            for (const lib::TColumn& col : g->Columns())
                state.ReadOnly += col.ReadOnly ? '1' : '0';
        state.ReadOnly += '|';
    }
    return state;
}

IViewWindow* TfmAbsDb::ViewWindow() const
{
    // Null until CreateViews has succeeded, and again after FormDestroy.
    return viewWindow_.get();
}

QString TfmAbsDb::DataSourceName(const db::TDataSource* source) const
{
    // A dataset named taAdresy gives dsAdresy. One with no name, or named just ta, is called by
    // its position in DataSources, such as ds0, so inserting a source earlier changes such names.
    const int i = DataSources.IndexOfDataSource(source);
    const db::TDataSet* ds = source ? source->DataSet() : nullptr;
    QString name = ds ? ds->Name : QString();
    if (name.startsWith(QLatin1String("ta")))
        name = name.mid(2);
    if (name.isEmpty())
        name = QString::number(i);
    return QStringLiteral("ds") + name;
}

bool TfmAbsDb::ApplyNamedView(const QString& name)
{
    if (!Views)
        return false;
    std::unique_ptr<TFormPohled> view = Views->GetPohled(name);
    if (!view)
        return false;
    // Applied before it becomes the active view: if this raises, the view that was active before
    // stays so. Views takes over the ownership afterwards.
    view->Apply();
    Views->SetActive(std::move(view));
    return true;
}

QString TfmAbsDb::ActiveViewName()
{
    return Views ? Views->ActiveName() : QString();
}

void TfmAbsDb::FirmChanged()
{
    // The inherited part runs first, so the comparison and the capture below see the columns as it
    // leaves them.
    TfmAbsMdiData::FirmChanged();
    if (!Views)
        return;
    // The firm change told while the window is created finds the views just
    // applied for this firm: unless something changed the columns since,
    // capturing and applying them again would change nothing.
    const std::optional<TViewColumnsState> appliedTo = std::exchange(viewsAppliedTo_, std::nullopt);
    // The exchange above empties the stored state, so at most one firm change is skipped; each
    // later one captures the columns again.
    if (appliedTo && *appliedTo == ViewColumnsState())
        return;
    ++viewColumnsAdapted_;
    // Captured anew, so that the new firm's organisation type decides which
    // of the shown columns stay.
    lib::RunGuarded([&] {
        // A temporary view that is not stored among the window's views; it lives just long enough
        // to take the shown columns and apply them again.
        TFormPohled current(*viewWindow_);
        current.Pohledy = Views.get();
        current.Capture(0);
        current.ApplyColumns();
    });
}

// --- view modes --------------------------------------------------------------------------------

TSplitMeasures TfmAbsDb::SplitMeasures() const
{
    TSplitMeasures m;
    m.ClientHeight = height();
    // isHidden tells whether the bar was hidden on purpose. isVisible would also be false for
    // everything in a window not yet shown, and the measures are needed at that time too.
    m.StatusHeight = paStatusBar->isHidden() ? 0 : paStatusBar->height();
    m.SplitterMin = kSplitterMinSize;
    m.SplitterHeight = Splitter1->handleWidth();
    return m;
}

int TfmAbsDb::DetailHeight() const
{
    // A hidden detail counts as 0, whatever size the splitter may still remember for it.
    if (paTop->isHidden())
        return 0;
    const QList<int> sizes = Splitter1->sizes();
    return sizes.isEmpty() ? 0 : sizes[0];
}

bool TfmAbsDb::IsDetailMaximized() const
{
    // The qualified name is needed here and in the two methods below: a plain call would find the
    // member itself and not the function that does the calculation.
    return shell::IsDetailMaximized(DetailHeight(), SplitMeasures());
}

bool TfmAbsDb::IsGridMaximized() const
{
    return shell::IsGridMaximized(DetailHeight(), SplitMeasures());
}

bool TfmAbsDb::IsDefaultSplit() const
{
    return shell::IsDefaultSplit(DetailHeight(), DefaultSplit, SplitMeasures());
}

void TfmAbsDb::SetDefaultSplit(int height)
{
    DefaultSplit = height;
    // With a stored height of 180 and a default of 240, DefaultSplit becomes 240 and SavedSplit
    // stays 180. With nothing stored, or after the first Show, both become 240.
    SavedSplit = iniSplit_ >= 0 ? iniSplit_ : height;
}

void TfmAbsDb::ApplyDetailHeight(int height)
{
    // The splitter is laid out now, also while the window is not shown yet.
    if (QLayout* l = layout())
        l->activate();
    int total = Splitter1->height() - Splitter1->handleWidth();
    // A splitter not laid out yet may have no usable height. The window's own height less the
    // status bar and the handle then serves as the estimate.
    if (total <= 0)
        total = SplitMeasures().ClientHeight - SplitMeasures().StatusHeight - Splitter1->handleWidth();
    // The flag marks the sizes as set by the program, so SplitterMoved does not refresh the menus.
    // With 400 to share and a height of 150 the panels get 150 and 250; the grid's share is not
    // asked for below its minimum.
    layingOut_ = true;
    Splitter1->setSizes({height, std::max(total - height, kSplitterMinSize)});
    layingOut_ = false;
}

void TfmAbsDb::SetViewMode(int mode)
{
    auto updateMain = [] {
        if (fmMain)
            fmMain->UpdateMenus();
    };
    // Only the two single-panel modes can be skipped when already set. Choosing a split mode again
    // is meaningful, as it puts back a height the user has since dragged away.
    if (mode == ViewMode && (mode == vmDetail || mode == vmGrid)) {
        updateMain();
        return;
    }
    // One panel alone needs no height. The splitter gives it the whole room, and SavedSplit is
    // left untouched for a return to a split mode.
    if (mode == vmDetail || mode == vmGrid) {
        paTop->setVisible(mode == vmDetail);
        paGrid->setVisible(mode == vmGrid);
        ViewMode = mode;
        updateMain();
        return;
    }
    // Whether the grid has the focus is found out before panels are shown and resized, and the old
    // ViewMode is still needed for the decision on moving it.
    QWidget* focused = focusWidget();
    const bool gridFocused = focused && (qobject_cast<lib::TFDBGrid*>(focused) || FDBGrid1->isAncestorOf(focused));
    const TFocusMove move = FocusMoveFor(ViewMode, mode, gridFocused);
    // Coming from a single-panel mode both panels must be there again before the heights are set.
    if (ViewMode == vmDetail || ViewMode == vmGrid || paTop->isHidden() || paGrid->isHidden()) {
        paTop->show();
        paGrid->show();
    }
    if (QLayout* l = layout())
        l->activate();
    const int height = DetailHeightFor(mode, SplitMeasures(), SavedSplit, DefaultSplit);
    ApplyDetailHeight(height);
    // Moves the focus after both panels are visible and sized, since FocusDetailField and
    // FocusGridColumn refuse a hidden target.
    if (move != TFocusMove::None)
        SwitchGridDetail();
    ViewMode = mode;
    updateMain();
}

void TfmAbsDb::FitFirstSize()
{
    // A maximized, minimized or full-screen window keeps its size; the steps below then only
    // divide the room it has between detail and list.
    const bool normal =
        !(Frame()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    if (normal)
        FitIntoPlacingArea();
    QWidget* content = MeasuredForm();
    if (!content) {
        // A list alone: its columns whole across and its rows.
        if (normal && FDBGrid1->isVisible()) {
            if (QLayout* l = layout())
                l->activate();
            // At least 1, so a row height of 0 cannot make the wanted height of the list vanish.
            const int rowHeight = std::max(1, FDBGrid1->verticalHeader()->defaultSectionSize());
            // Grows by the difference between the wanted and the present inside of the grid:
            // columns 700 wide in a viewport of 580 ask for 120 more.
            GrowBy(QSize(FDBGrid1->horizontalHeader()->length() - FDBGrid1->viewport()->width(),
                         kFirstSizeListRows * rowHeight - FDBGrid1->viewport()->height()));
        }
        return;
    }
    const bool split = ViewMode == vmSplit && FDBGrid1->isVisible();
    // A list whose columns fit the area shows them whole across.
    if (normal && split) {
        if (QLayout* l = layout())
            l->activate();
        const int lack = FDBGrid1->horizontalHeader()->length() - FDBGrid1->viewport()->width();
        // Widened only if all the columns then fit into the placing area. A partial gain would
        // still leave a scroll bar, so the width is left alone.
        if (lack > 0 && FormGeometry().width() + lack <= PlacingSize().width())
            GrowBy(QSize(lack, 0));
    }
    // What the detail's form lacks of its preferred size and what the list
    // lacks of its rows, laid out as the window stands now (negative: room
    // to spare).
    const auto layOut = [this] {
        if (QLayout* l = layout())
            l->activate();
    };
    const auto formLack = [&] {
        layOut();
        // A form that prefers 500 by 300 in a viewport of 480 by 320 gives 20 and -20: it lacks
        // width and has height to spare.
        return content->sizeHint() - ScrollBox1->viewport()->size();
    };
    const int rowHeight = std::max(1, FDBGrid1->verticalHeader()->defaultSectionSize());
    const auto listLack = [&] {
        layOut();
        return kFirstSizeListRows * rowHeight - FDBGrid1->viewport()->height();
    };
    // The window grows by what both lack, as far as the main window's area
    // has room; the form's width first, as a scroll bar across it takes
    // height. The form whole first: the detail takes what its form lacks,
    // the list the rest; then the list takes what it lacks of its rows from
    // what the detail has beyond its form. The list may share the grid part
    // with another grid and take only its part of a change: a few rounds.
    for (int round = 0; round < 4; ++round) {
        // The window's place and the detail height together show whether a round changed anything;
        // if not, further rounds would not either.
        const auto state = [this] { return std::pair(FormGeometry(), DetailHeight()); };
        const auto before = state();
        if (normal) {
            GrowBy(QSize(formLack().width(), 0));
            // Each lack is cut off at 0 before the sum. If the form lacks 40 and the list has 60
            // to spare, the window still asks for 40 and does not shrink by 20.
            GrowBy(QSize(0, std::max(0, formLack().height()) + (split ? std::max(0, listLack()) : 0)));
        }
        // Without a split there is nothing to divide: one round is enough, and DefaultSplit keeps
        // its value.
        if (!split)
            return;
        if (const int lack = formLack().height(); lack > 0)
            ApplyDetailHeight(DetailHeight() + lack);
        // The detail gives no more than it has beyond its form: with a list lacking 60 and 25 to
        // spare it gives 25. When the form itself lacks height the value is negative and nothing
        // moves.
        if (const int give = std::min(listLack(), -formLack().height()); give > 0)
            ApplyDetailHeight(std::max(kSplitterMinSize, DetailHeight() - give));
        if (state() == before)
            break;
    }
    // The fitted height becomes the default, so IsDefaultSplit compares against it from now on.
    DefaultSplit = DetailHeight();
}

void TfmAbsDb::SplitterMoved()
{
    // Only a drag by the user counts here. The program's own layout sets layingOut_, and
    // SetViewMode refreshes the menus itself.
    if (!layingOut_ && fmMain)
        fmMain->UpdateMenus();
}

void TfmAbsDb::resizeEvent(QResizeEvent* event)
{
    TfmAbsMdiData::resizeEvent(event);
    // The same detail height can mean another state in a window of another size, for instance a
    // maximized grid or detail, so the menus are brought up to date.
    if (fmMain)
        fmMain->UpdateMenus();
}

// --- focus -------------------------------------------------------------------------------------

QWidget* TfmAbsDb::DetailControlFor(db::TField* field) const
{
    QWidget* content = ScrollBox1->widget();
    if (!content)
        return nullptr;
    // The controls placed directly in the scroll box, in tab order.
    QList<QWidget*> controls;
    for (QObject* o : content->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Grids are left out although they are data controls: the method is for moving from the
        // list to a single field.
        if (w && dynamic_cast<lib::IDataControl*>(w) && !qobject_cast<lib::TFDBGrid*>(w))
            controls << w;
    }
    if (controls.isEmpty())
        return nullptr;
    // Tab order: the chain of nextInFocusChain from the first, as the form has it.
    QList<QWidget*> ordered;
    // The focus chain is a ring through all widgets of the window. The walk starts after the
    // contents widget, collects the wanted controls in the order met and ends when it comes round
    // again.
    for (QWidget* w = content->nextInFocusChain(); w && w != content && ordered.size() < 10000;
         w = w->nextInFocusChain())
        if (controls.contains(w) && !ordered.contains(w))
            ordered << w;
    // A control the walk did not meet goes to the end in child order, so the list is complete and
    // not empty.
    for (QWidget* w : controls)
        if (!ordered.contains(w))
            ordered << w;
    // The cast needs no test, as the list was filled with data controls alone. If no control shows
    // the field, or none was given, the first in tab order is the answer.
    if (field)
        for (QWidget* w : ordered)
            if (dynamic_cast<lib::IDataControl*>(w)->Field() == field)
                return w;
    return ordered.first();
}

QWidget* TfmAbsDb::FirstTabControl() const
{
    QWidget* first = sys::NextDataControl(const_cast<TfmAbsDb*>(this), sys::fdFirst);
    // The search may answer the window it was given, which here means that no data control was
    // found.
    return first == this ? nullptr : first;
}

void TfmAbsDb::FocusFirstField()
{
    // In a grid the first field is its first column, so the focus stays there. Elsewhere the first
    // control of the detail takes it, unless that is disabled or hidden.
    QWidget* focused = focusWidget();
    if (auto* grid = focused ? qobject_cast<lib::TFDBGrid*>(focused) : nullptr) {
        grid->GoToColumn(0);
        return;
    }
    if (QWidget* w = DetailControlFor(nullptr); w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

void TfmAbsDb::FocusGridColumn(db::TField* field)
{
    // A missing field leaves the focus alone. A field without a column still brings the focus to
    // the grid, whose selected column then does not change.
    if (!field || !FDBGrid1->isEnabled() || !FDBGrid1->isVisibleTo(this))
        return;
    FDBGrid1->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < FDBGrid1->ColumnCount(); ++i)
        if (FDBGrid1->ColumnField(i) == field) {
            FDBGrid1->SetSelectedIndex(i);
            break;
        }
}

void TfmAbsDb::FocusDetailField(db::TField* field)
{
    if (QWidget* w = DetailControlFor(field); w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

void TfmAbsDb::SwitchGridDetail()
{
    QWidget* focused = focusWidget();
    // From the grid the way leads to the control of the selected column's field, or to the first
    // control when the detail has none for it.
    if (focused && (focused == FDBGrid1 || FDBGrid1->isAncestorOf(focused))) {
        FocusDetailField(FDBGrid1->SelectedField());
        return;
    }
    // From the detail, the nearest data control at or above the focus names the field. If there is
    // none the field stays null and FocusGridColumn does nothing.
    db::TField* field = nullptr;
    for (QWidget* w = focused; w && w != this; w = w->parentWidget())
        if (auto* c = dynamic_cast<lib::IDataControl*>(w)) {
            field = c->Field();
            break;
        }
    FocusGridColumn(field);
}

void TfmAbsDb::SetInterfaceMode(int mode)
{
    if (mode == InterfaceMode)
        return;
    InterfaceMode = mode;
    // Any mode other than imOld counts as the new one. PartBuilt makes the same choice for edits
    // built later.
    const auto m = mode == imOld ? lib::TInterfaceMode::imOld : lib::TInterfaceMode::imNew;
    for (lib::TFDBGrid* g : Grids())
        g->SetInterfaceMode(m);
    // Grids still to be built get the mode through a queued action. Edits in such parts need none,
    // because PartBuilt gives them InterfaceMode.
    LaterGrids(QStringLiteral("interface mode"), [m](lib::TFDBGrid& g) { g.SetInterfaceMode(m); });
    for (lib::TFDBEdit* e : findChildren<lib::TFDBEdit*>())
        e->SetInterfaceMode(m);
}

// --- status bar --------------------------------------------------------------------------------

void TfmAbsDb::FocusShownGrid(lib::TFDBGrid& grid)
{
    grid.setFocus(Qt::OtherFocusReason);
    db::TDataSource* source = grid.DataSource();
    ShowRecordCount(source ? source->DataSet() : nullptr);
}

void TfmAbsDb::ShowRecordCount(db::TDataSet* dataSet)
{
    // A window that goes shows no count again: its tables' last moves (a
    // series window's main table released to show every row) would count a
    // large table for nothing.
    if (Closing())
        return;
    // The count is read only for the screen: a database that cannot answer
    // now (another station holds it) leaves the last count shown.
    TTableStatus s = StatusOf(dataSet, false);
    // The status is taken without a count first. If counting fails, s still describes the table
    // for the hints, and the first panel keeps its old text.
    if (lib::RunIgnoringErrors([&] { s = StatusOf(dataSet, true); }))
        StatusBar1->SetText(0, RecordCountText(s));
    const TTableStatus active = StatusOf(ActiveTable(), false);
    StatusBar1->SetHint(0, RecordCountHint(s.Exists ? s : active));
    // Image and state hint belong to the active table, or the main one if there is none, even when
    // the count shown is that of another dataset.
    StatusBar1->SetImage(StateImageOf(StatusOf(ActiveTable() ? ActiveTable() : MainDataSet(), false)));
    StatusBar1->SetHint(1, StateHint(StatusOf(ActiveTable() ? ActiveTable() : MainDataSet(), false)));
    StatusBar1->update();
}

namespace {

// The caption of the detail label that leads to the control, without its
// accelerator mark; empty when no label leads there.
QString LabelCaptionOf(const QWidget& window, const QWidget* control)
{
    for (const lib::TFLabel* label : window.findChildren<lib::TFLabel*>()) {
        if (label->FocusControl() != control)
            continue;
        QString caption = label->Caption();
        // A doubled mark stands for a real ampersand and is set aside before the single ones are
        // removed: "&Cena && DPH" becomes "Cena & DPH".
        caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        caption.remove(QLatin1Char('&'));
        caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        return caption.simplified();
    }
    return {};
}

} // namespace

void TfmAbsDb::ShowFieldHint()
{
    if (destroying_)
        return;
    db::TField* f = ActiveField();
    // The dictionary's hint is used when the global module is there, otherwise the field's own
    // label. Without an active field the text is empty and clears the panel.
    QString hint = f && data::dmG ? data::dmG->GetFieldHint(*f) : (f ? f->DisplayLabel() : QString());
    // A field the dictionary gives no label (a calculated one) is named by
    // the caption of the detail label of its control, not by its own name.
    if (f && hint.compare(f->FieldName(), Qt::CaseInsensitive) == 0)
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            if (const QString caption = LabelCaptionOf(*this, focused); !caption.isEmpty())
                hint = caption;
    StatusBar1->SetText(2, hint);
    // Passed on each time, because Hint(2) decides by it whether a text that fits its panel gets a
    // tip.
    StatusBar1->ShowHints = ShowHint();
}

void TfmAbsDb::RefreshStatus()
{
    ShowRecordCount(ActiveTable());
    ShowFieldHint();
}

void TfmAbsDb::ActiveControlChanged()
{
    TfmAbsMdiData::ActiveControlChanged();
    ShowFieldHint();
    ShowRecordCount(ActiveTable() ? ActiveTable() : MainDataSet());
}

void TfmAbsDb::SetCaption(const QString& text)
{
    TfmAbsMdiData::SetCaption(text);
    // The views menu depends on the window's caption, so it is built again with each change of it.
    Commands->BuildViewsMenu();
}

void TfmAbsDb::PreviewBasicReport()
{
    Commands->PreviewBasicReport();
}

void TfmAbsDb::PrintBasicReport()
{
    Commands->PrintBasicReport();
}

// --- notifications ---------------------------------------------------------------------------

void TfmAbsDb::DataChange(db::TDataSource&, db::TField* field)
{
    // The data as a whole changed (read again, as after a restore that
    // reopened every table): the count follows.
    if (!field && !destroying_)
        ShowRecordCount(ActiveTable() ? ActiveTable() : MainDataSet());
}

void TfmAbsDb::StateChange(db::TDataSource& sender)
{
    db::TDataSet* ds = ActiveTable() ? ActiveTable() : MainDataSet();
    const TTableStatus s = StatusOf(ds, false);
    StatusBar1->SetImage(StateImageOf(s));
    StatusBar1->SetHint(1, StateHint(s));
    // The timer belongs to a record in edit; any other state of the sender, insert included, stops
    // it.
    if (sender.State() != db::TDataSetState::dsEdit)
        StopEditTimer();
    // A save or a cancel may have added a record: the count follows it.
    if (sender.State() == db::TDataSetState::dsBrowse)
        ShowRecordCount(ds);
}

void TfmAbsDb::AfterScroll(db::TDataSet& dataSet)
{
    ShowRecordCount(&dataSet);
    // GridCalcCellColor paints the last picked record in its own colours, so a move must repaint
    // it. With the focus in the grid the current rows are enough, otherwise the whole viewport is
    // painted.
    if (PickMode) {
        if (QApplication::focusWidget() == FDBGrid1)
            FDBGrid1->InvalidateCurrentRows();
        else
            FDBGrid1->viewport()->update();
    }
    // Moves in the message table itself are not passed on as a change of the record; only those in
    // other tables are, and only while the message window is open.
    if (MsgWindowOpen() && MsgWindowHooks().RecordChanged
        && TableNameOf(dataSet).compare(QStringLiteral("LMsg.DB"), Qt::CaseInsensitive) != 0)
        MsgWindowHooks().RecordChanged();
}

void TfmAbsDb::AfterInsert(db::TDataSet&) {}

void TfmAbsDb::AfterDelete(db::TDataSet&) {}

bool TfmAbsDb::AnyDataSetInState(std::initializer_list<db::TDataSetState> states) const
{
    // Sources without a dataset are passed over, so a window with no data answers false.
    for (int i = 0; i < DataSources.Count(); ++i)
        if (db::TDataSet* ds = DataSources.GetDataSource(i)->DataSet())
            for (db::TDataSetState st : states)
                if (ds->State() == st)
                    return true;
    return false;
}

// --- grid colours ------------------------------------------------------------------------------

void TfmAbsDb::GridCalcCellColor(lib::TFDBGrid& grid, int, int, lib::TCellPaintState& state)
{
    db::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    if (!ds)
        return;
    // A marked row keeps its marking colour, and a dataset that belongs to no module is not
    // checked against the period.
    if (data::TdmAbs* m = ModuleOf(ds); m && !state.Marked && !m->IsRecordInObdobi(*ds)) {
        state.Brush = lib::ToQColor(OutOfPeriodColor, grid.palette());
        state.FontColor = lib::ToQColor(OutOfPeriodFontColor, grid.palette());
    }
    // Comes last, so the picked record's colours win over both the period's and the marking. An
    // empty LastBookmark means nothing was picked yet and must not match.
    if (PickMode)
        if (auto* t = dynamic_cast<lib::TFTable*>(ds); t && !t->LastBookmark().isEmpty()
                                                       && ds->GetBookmark() == t->LastBookmark()) {
            state.Brush = lib::ToQColor(PickedColor, grid.palette());
            state.FontColor = lib::ToQColor(PickedFontColor, grid.palette());
        }
}

// --- wiring ------------------------------------------------------------------------------------

namespace {

lib::TFFieldsInfo* InfoOf(const QList<lib::TFFieldsInfo*>& infos, db::TDataSource* source)
{
    // A null source is refused, because it would otherwise match a companion that has no source
    // either.
    if (source)
        for (lib::TFFieldsInfo* info : infos)
            if (info->DataSource() == source)
                return info;
    return nullptr;
}

} // namespace

void TfmAbsDb::ConnectDataControls(const QWidget& root, const QList<lib::TFFieldsInfo*>& infos)
{
    // Runs over the whole window from ConnectControls and over a single part from PartBuilt. A
    // root must not be passed twice, as the labels' menu would then be connected twice.
    auto infoOf = [&infos](db::TDataSource* source) { return InfoOf(infos, source); };
    for (lib::TFDBEdit* e : root.findChildren<lib::TFDBEdit*>()) {
        e->SetPopupMenu(pmEditor);
        e->SetFieldsInfo(infoOf(e->DataSource()));
        // Takes the handler set on FDBGrid1 at this moment, so a window that needs one must assign
        // it before its controls are wired.
        e->OnDuplicateQuery = FDBGrid1->OnDuplicateQuery;
    }
    // A label shares its edit's context menu and shows the flags of the
    // edit's fields companion.
    for (lib::TFLabel* l : root.findChildren<lib::TFLabel*>()) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint& pos) {
            // The component is set before OnPopup runs, so the handler can prepare the menu for
            // this label.
            pmEditor->SetPopupComponent(l);
            if (pmEditor->OnPopup)
                pmEditor->OnPopup(pmEditor);
            pmEditor->popup(l->mapToGlobal(pos));
        });
        // Only a label that leads to a TFDBEdit gets a companion; any other has it cleared.
        auto* edit = qobject_cast<lib::TFDBEdit*>(l->FocusControl());
        l->SetFieldsInfo(edit ? infoOf(edit->DataSource()) : nullptr);
    }
    for (lib::TFDBCheckBox* c : root.findChildren<lib::TFDBCheckBox*>())
        c->SetPopupMenu(pmEditor);
    for (lib::TFDBRadioGroup* r : root.findChildren<lib::TFDBRadioGroup*>())
        r->SetPopupMenu(pmEditor);
}

TLazyPart* TfmAbsDb::AddLazyPart(QWidget* parent, const char* name, std::function<void(QWidget&)> build)
{
    auto* part = new TLazyPart(parent, name, std::move(build));
    // Set at once, so that a part built at any later time is wired by PartBuilt. The list of parts
    // lets Later find the one that holds a given control.
    part->OnBuilt = [this](QWidget& built) { PartBuilt(built); };
    lazyParts_ << part;
    return part;
}

bool TfmAbsDb::Later(const QString& key, const QString& name, const std::function<void(QWidget&)>& apply)
{
    return TLazyPart::Later(lazyParts_, key, name, apply);
}

void TfmAbsDb::PartBuilt(QWidget& part)
{
    // Before the window's creation its own walks reach the part.
    if (!controlsConnected_)
        return;
    // The list keeps the order of DataSources and may hold nulls for sources without a dataset.
    QList<db::TDataSet*> dataSets;
    for (int i = 0; i < DataSources.Count(); ++i)
        dataSets << DataSources.GetDataSource(i)->DataSet();
    ApplyDictionary(part, dataSets);
    // The labels receive the lookup colour here, because SetLkpColor queues its change for grids
    // only.
    for (lib::TFLabel* l : part.findChildren<lib::TFLabel*>())
        l->SetLkpColor(LkpColor);
    const QList<lib::TFFieldsInfo*> infos = findChildren<lib::TFFieldsInfo*>();
    ConnectDataControls(part, infos);
    for (lib::TFDBGrid* g : part.findChildren<lib::TFDBGrid*>())
        ConnectGrid(*g, infos);
    const auto mode = InterfaceMode == imOld ? lib::TInterfaceMode::imOld : lib::TInterfaceMode::imNew;
    for (lib::TFDBEdit* e : part.findChildren<lib::TFDBEdit*>())
        e->SetInterfaceMode(mode);
}

void TfmAbsDb::AddLateGrid(TLazyPart& part, const QString& gridName, const db::TDataSource* source)
{
    for (TLateGrid& l : lateGrids_)
        if (l.Part == &part && l.Name == gridName) {
            l.Source = source;
            return;
        }
    lateGrids_.push_back({&part, gridName, source});
}

const TfmAbsDb::TLateGrid* TfmAbsDb::WaitingGrid(const db::TDataSource* source) const
{
    // The null test keeps an entry without a source from being taken for any missing one. A part
    // already built no longer waits, even though its entry stays in the list.
    for (const TLateGrid& l : lateGrids_)
        if (source && l.Source == source && !l.Part->IsBuilt())
            return &l;
    return nullptr;
}

bool TfmAbsDb::GridWaits(const db::TDataSource* source) const
{
    // A source may be shown by a grid that exists already as well as by a late one. It counts as
    // waiting only when no built grid shows it.
    return WaitingGrid(source) && !GridOfDataSource(const_cast<TfmAbsDb*>(this), const_cast<db::TDataSource*>(source));
}

lib::TFDBGrid* TfmAbsDb::GridFor(const db::TDataSource* source, bool build)
{
    auto* s = const_cast<db::TDataSource*>(source);
    lib::TFDBGrid* grid = GridOfDataSource(this, s);
    // With build false the method only looks and may answer nullptr. Otherwise the part is built
    // and the search repeated, as the new grid was not there the first time.
    if (!grid && build)
        if (const TLateGrid* l = WaitingGrid(source)) {
            l->Part->Build();
            grid = GridOfDataSource(this, s);
        }
    return grid;
}

void TfmAbsDb::WhenGridBuilt(const db::TDataSource* source, std::function<void()> apply)
{
    // Runs the action at once unless the source's grid is still to come. A source with no grid at
    // all also gets it at once, so the action must cope with a missing grid.
    const TLateGrid* l = GridWaits(source) ? WaitingGrid(source) : nullptr;
    if (!l) {
        apply();
        return;
    }
    const QString name = l->Name;
    Later(QStringLiteral("view columns ") + name, name, [apply = std::move(apply)](QWidget&) { apply(); });
}

void TfmAbsDb::LaterGrids(const QString& key, const std::function<void(lib::TFDBGrid&)>& apply)
{
    // Queues one action for each grid not built yet, under a key made of the setting and the
    // grid's name, such as "clGrid FDBGrid2", so different settings and grids keep separate
    // entries.
    for (const TLateGrid& l : lateGrids_)
        if (!l.Part->IsBuilt())
            Later(key + QLatin1Char(' ') + l.Name, l.Name, [apply](QWidget& w) {
                if (auto* g = qobject_cast<lib::TFDBGrid*>(&w))
                    apply(*g);
            });
}

void TfmAbsDb::ConnectGrid(lib::TFDBGrid& grid, const QList<lib::TFFieldsInfo*>& infos)
{
    // The grid must have its model by now: the last connection below is made to its selection
    // model, and Qt creates a new one when another model is set.
    lib::TFDBGrid* g = &grid;
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
        pmEditor->SetPopupComponent(g);
        if (pmEditor->OnPopup)
            pmEditor->OnPopup(pmEditor);
        // In a scrolling view Qt gives the position relative to the viewport, so mapping it from
        // the grid would put the menu off by the titles and the indicator.
        pmEditor->popup(g->viewport()->mapToGlobal(pos));
    });
    // A companion the window assigned itself is kept; only a grid without one gets that of its
    // data source.
    if (!g->FieldsInfo())
        if (lib::TFFieldsInfo* info = InfoOf(infos, g->DataSource()))
            g->SetFieldsInfo(info);
    g->OnCalcCellColor = [this](lib::TFDBGrid& sender, int col, int row, lib::TCellPaintState& st) {
        GridCalcCellColor(sender, col, row, st);
    };
    // Entering another column shows its field's hint.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
                     [this] { ShowFieldHint(); });
}

void TfmAbsDb::ConnectControls()
{
    // The window's fields companions, found once for all its controls.
    const QList<lib::TFFieldsInfo*> infos = findChildren<lib::TFFieldsInfo*>();
    ConnectDataControls(*this, infos);
    // From now on PartBuilt wires each new part by itself. Parts built earlier returned from it at
    // once and were reached by the walk above.
    controlsConnected_ = true;
    for (lib::TFDBGrid* g : Grids())
        ConnectGrid(*g, infos);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ScrollBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmEditor->SetPopupComponent(ScrollBox1);
        pmEditor->popup(ScrollBox1->mapToGlobal(pos));
    });
}

// --- keys and events ---------------------------------------------------------------------------

bool TfmAbsDb::CanCloseByEsc() const
{
    // While the fast search is open, Esc is left to it.
    if (FastSearchActive)
        return false;
    db::TDataSource* source = ActiveDataSource();
    QWidget* focused = QApplication::focusWidget();
    // With no data source, or with the focus outside the window, there is no input Esc could
    // belong to, and the window may close.
    if (!source || !focused || !isAncestorOf(focused))
        return true;
    const bool browse = source->DataSet() && source->DataSet()->State() == db::TDataSetState::dsBrowse;
    // The grid's in-place editor sits inside the grid's viewport.
    const bool inPlaceEditor = FDBGrid1->OpenEditor() && FDBGrid1->OpenEditor()->isAncestorOf(focused);
    // An in-place editor can be open while the dataset is still in browse, so its state alone is
    // not enough. Any grid of the window counts, not just the main one.
    const bool editorOfAnyGrid = [&] {
        for (lib::TFDBGrid* g : Grids())
            if (g->OpenEditor() && (g->OpenEditor() == focused || g->OpenEditor()->isAncestorOf(focused)))
                return true;
        return false;
    }();
    return browse && !inPlaceEditor && !editorOfAnyGrid;
}

bool TfmAbsDb::FormClaimsKey(const QKeyEvent* event) const
{
    // Claimed keys come to FormKeyDown before a menu shortcut with the same keys can take them.
    return TAgendaCommands::IsCommandKey(event);
}

bool TfmAbsDb::FormKeyDown(QKeyEvent* event)
{
    // The order matters: a pick is tried first, then the commands, and only a key they leave
    // reaches F12, Esc and F11. True consumes the key, false lets the focused control have it.
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && (key == Qt::Key_Tab || key == Qt::Key_Up)) {
        if (event == g_pickKeyTried)
            return false; // tried before the MDI area saw it
        // Stays false when starting the pick fails with an error, and the key then goes on as if
        // no pick had been possible.
        bool started = false;
        lib::RunGuarded([&] { started = StartPick(); });
        return started;
    }
    if (Commands->KeyDown(event))
        return true;
    if (key == Qt::Key_F12 && mods == Qt::NoModifier) {
        lib::RunGuarded([&] { NavigatorAction(); });
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // The key is passed on, so the control or editor in use can cancel its own input with it.
        if (!CanCloseByEsc())
            return false;
        // During a pick Esc goes back to the calling window without a record, where it would
        // otherwise close this one.
        if (MainOptions.PickActive)
            lib::RunGuarded([&] { ReturnToCaller(false); });
        else
            Close();
        return true;
    }
    if (key == Qt::Key_F11 && mods == Qt::NoModifier) {
        // Switches between the split and the maximized grid; other modes stay as they are. The key
        // is answered as not consumed in either case.
        if (ViewMode == vmGridMax || ViewMode == vmSplit)
            SetViewMode(ToggledViewMode(ViewMode));
        if (fmMain)
            fmMain->UpdateMenus();
        return false;
    }
    return false;
}

QWidget* TfmAbsDb::MeasuredForm() const
{
    // Null when the detail is hidden or empty. FitFirstSize then treats the window as a list
    // alone, and WholeFormHeight has nothing to measure.
    QWidget* content = paTop->isHidden() ? nullptr : ScrollBox1->widget();
    if (!content)
        return nullptr;
    // The layouts nested in a panel's layout, and the measures each layout
    // keeps of a panel in it, are otherwise renewed only as the window lays
    // itself out shown.
    for (QLayout* l : content->findChildren<QLayout*>())
        l->invalidate();
    for (QWidget* w : content->findChildren<QWidget*>())
        if (w->layout())
            w->updateGeometry();
    return content;
}

int TfmAbsDb::WholeFormHeight() const
{
    const QWidget* content = MeasuredForm();
    if (!content)
        return -1;
    const int room = ScrollBox1->viewport()->height();
    // A form that prefers 300 in a viewport of 320 gives 320, in one of 280 it gives -1. At the
    // next first Show, 320 lets a form grown to 340 be recognised as no longer fitting.
    return room >= content->sizeHint().height() ? room : -1;
}

bool TfmAbsDb::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Ends the precedence of the stored height: after the window is shown, SetDefaultSplit
        // sets SavedSplit as well.
        iniSplit_ = -1;
        // Closed last with its form whole, the window shows its form whole
        // again, also when the form has grown since beyond the room it had
        // (another kind of firm).
        const QWidget* content = iniWholeForm_ >= 0 ? MeasuredForm() : nullptr;
        if (content && content->sizeHint().height() > iniWholeForm_)
            fitOnShow_ = true;
        // Compared at the first Show only, so hiding and showing the window again does not undo a
        // size the user chose.
        iniWholeForm_ = -1;
    }
    if (event->type() == QEvent::Show && fitOnShow_) {
        // Cleared before the event is handled, so a further Show arising from it does not fit the
        // window again. The inherited handling comes first, since FitFirstSize measures widgets
        // that must be visible.
        fitOnShow_ = false;
        const bool r = TfmAbsMdiData::event(event);
        FitFirstSize();
        return r;
    }
    if (event->type() == kEnterNotice) {
        // A record still in edit or insert is not handed over. The event goes on to the inherited
        // handler either way.
        if (!AnyDataSetInState({db::TDataSetState::dsEdit, db::TDataSetState::dsInsert}) && MainOptions.PickActive)
            lib::RunGuarded([this] { ReturnToCaller(true); });
    }
    return TfmAbsMdiData::event(event);
}

bool TfmAbsDb::CanClose()
{
    return EndEdit();
}

bool TfmAbsDb::EndEdit()
{
    const std::initializer_list<db::TDataSetState> typing{db::TDataSetState::dsEdit, db::TDataSetState::dsInsert};
    // The question is asked only when some dataset of the window is in edit or insert. The second
    // button is the default, so a quick Enter keeps the window and the input.
    if (!AnyDataSetInState(typing))
        return true;
    const int answer = ui::MessageService().MessageBox(
        QStringLiteral("Máte rozpracovaný záznam. Opravdu skončit?\nZměny nebudou uloženy."), windowTitle(),
        ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
    if (answer != ui::IDYES)
        return false;
    // All open datasets are handed over, not just those in edit. CancelDetailsFirst settles the
    // order, so a master is not cancelled before its details.
    std::vector<db::TDataSet*> sets;
    for (int i = DataSources.Count() - 1; i >= 0; --i)
        if (db::TDataSet* ds = DataSources.GetDataSource(i)->DataSet(); ds && ds->Active())
            sets.push_back(ds);
    lib::RunGuarded([&sets] { CancelDetailsFirst(std::move(sets)); });
    // A cancel that failed leaves its record in edit: the window keeps it.
    return !AnyDataSetInState(typing);
}

void TfmAbsDb::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        // An ignored close event leaves the window open with the record as it was.
        event->ignore();
        return;
    }
    TfmAbsMdiData::closeEvent(event);
}

void TfmAbsDb::FormActivate()
{
    TfmAbsMdiData::FormActivate();
    // The message window does not become its own source when activated and goes on showing the
    // messages of the window before it.
    if (!IsFormClass(this, kMsgWindowClass)) {
        MsgSource() = TMsgSource{this, MainDataSet()};
        if (MsgWindowHooks().SourceChanged)
            MsgWindowHooks().SourceChanged();
    }
    SelectReportGroup();
    Commands->BuildViewsMenu();
    // The frame gives the focus to a control of its own choice once its
    // activation has ended: the choice is made after it.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TfmAbsDb>(this)] {
            if (self)
                self->FocusAfterActivation();
        },
        Qt::QueuedConnection);
}

void TfmAbsDb::FocusAfterActivation()
{
    // The call was queued, and another window may have become active in the meantime; taking the
    // focus now would pull the user back.
    QMdiSubWindow* sub = SubWindow();
    if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() != sub)
        return;
    QWidget* focused = QApplication::focusWidget();
    const bool ownControl = focused && focused != this && isAncestorOf(focused);
    // An open pick list is the exception to keeping the focus: the user chooses in its grid, so
    // the grid takes the focus even from another control of the window.
    const bool pickList = PickMode && PickCaller && MainOptions.PickActive;
    if (ownControl && !pickList)
        return;
    // Setting the focus again would take it from an editor open inside the grid.
    if (pickList && focused && (focused == FDBGrid1 || FDBGrid1->isAncestorOf(focused)))
        return;
    if (FDBGrid1->isVisibleTo(this) && FDBGrid1->isEnabled())
        FDBGrid1->setFocus(Qt::OtherFocusReason);
    else if (!ownControl)
        FocusFirstField();
}

// --- pick --------------------------------------------------------------------------------------

void TfmAbsDb::LinkAsLookup(TfmAbsMdiData* caller)
{
    TfmAbsMdiData::LinkAsLookup(caller);
    SetPickMode(true);
    // The user moves and picks in the list's grid: the window brought to the
    // front leaves the focus on its first panel, or on its frame when it was
    // open already, where PgDn, the arrows, Enter and Esc reach no control.
    if (FDBGrid1->isEnabled() && FDBGrid1->isVisibleTo(this))
        FDBGrid1->setFocus(Qt::OtherFocusReason);
}

void TfmAbsDb::ResetPick()
{
    // Clears the link to the caller together with the field lists and the target dataset, so a
    // later pick cannot write into the dataset of an earlier one.
    TfmAbsMdiData::ResetPick();
    PickSourceFields.clear();
    PickTargetFields.clear();
    PickTargetDataSet = nullptr;
    SetPickMode(false);
}

void TfmAbsDb::SetPickMode(bool value)
{
    TfmAbsMdiData::SetPickMode(value);
}

void TfmAbsDb::SetPickedColor(TColor color)
{
    if (color == PickedColor)
        return;
    TRootForm::SetPickedColor(color);
    // Only a pick paints this colour, so outside it nothing has to be drawn again.
    if (PickMode)
        FDBGrid1->viewport()->update();
}

void TfmAbsDb::SetGridColor(TColor color)
{
    // Compared before the inherited call, which stores the new colour. Grids to be built later get
    // the action queued here. An unchanged colour needs none, as the earlier action still holds
    // it.
    if (color != GridColor)
        LaterGrids(QStringLiteral("clGrid"), [color](lib::TFDBGrid& g) { GiveGridColor(g, color); });
    TfmAbsMdiData::SetGridColor(color);
}

void TfmAbsDb::SetCalcColor(TColor color)
{
    if (color != CalcColor)
        LaterGrids(QStringLiteral("clCalc"), [color](lib::TFDBGrid& g) { GiveCalcColor(g, color); });
    TfmAbsMdiData::SetCalcColor(color);
}

void TfmAbsDb::SetLkpColor(TColor color)
{
    // Covers late grids only; PartBuilt gives LkpColor to the labels of a late part.
    if (color != LkpColor)
        LaterGrids(QStringLiteral("clLkp"), [color](lib::TFDBGrid& g) { g.SetLkpColor(color); });
    TfmAbsMdiData::SetLkpColor(color);
}

// --- calculator and thousands separator ----------------------------------------------------------

bool TfmAbsDb::RunCalculator()
{
    // False means that the active field is no number and the key is free for others. True means
    // the request was dealt with, even if the value was refused or the calculator was cancelled.
    db::TField* field = ActiveField();
    if (!field)
        return false;
    const auto t = field->DataType();
    if (t != db::TFieldType::ftFloat && t != db::TFieldType::ftInteger && t != db::TFieldType::ftSmallint)
        return false;
    // A number still being typed is the value the calculator starts from; one
    // the field refuses stops it with the field's message.
    if (auto* edit = dynamic_cast<lib::TFDBEdit*>(QApplication::focusWidget()); edit && edit->Field() == field) {
        // Becomes true only if UpdateData returns. After an error it stays false and the
        // calculator does not open over an input that was not accepted.
        bool taken = false;
        lib::RunGuarded([&] {
            edit->UpdateData();
            taken = true;
        });
        if (!taken)
            return true;
    }
    if (CalculateField(field)) {
        QWidget* control = nullptr;
        db::TField* next = nullptr;
        GetActiveField(control, next);
        FocusControlField(control, next);
    }
    return true;
}

bool TfmAbsDb::CalculateField(db::TField* field)
{
    if (!field || !DataWindowServices().ShowKalkulacka)
        return false;
    // An empty field starts the calculation from 0. The same variable brings back the result.
    double value = field->IsNull() ? 0.0 : field->AsFloat();
    if (!DataWindowServices().ShowKalkulacka(value))
        return false;
    // Tested after the calculator has closed, so it can be used on a read-only field just to
    // reckon; only the result is refused, with a message.
    const bool readOnly = data::dmG && data::dmG->IsFieldReadOnly(*field);
    if (!field->CanModify() || readOnly) {
        sys::ErrorBox(QString(), QStringLiteral("Údaj %1 nelze změnit").arg(field->DisplayLabel()));
        return false;
    }
    db::TDataSet& ds = field->DataSet();
    // A record already in edit or insert goes on as it is; only one at rest is put into edit.
    if (!InEditOrInsert(&ds))
        ds.Edit();
    // Whole-number fields get the rounded result, so 12.6 is stored as 13.
    if (field->DataType() == db::TFieldType::ftFloat)
        field->SetAsFloat(value);
    else
        field->SetAsInteger(qRound64(value));
    return true;
}

void TfmAbsDb::ApplyThousandsSeparator()
{
    // Touches only the window's own datasets; entries may be null.
    for (db::TDataSet* ds : OwnDataSets)
        if (ds)
            data::ApplySepThousandTo(*ds, MainOptions.SepThousand);
}

// --- templates ---------------------------------------------------------------------------------

QString TfmAbsDb::GetRecordText()
{
    // Without an open main table the text is empty.
    db::TDataSet* ds = MainDataSet();
    return ds && ds->Active() ? RecordTemplateText(*ds) : QString();
}

void TfmAbsDb::InsertFromText(const QString& text)
{
    db::TDataSet* ds = MainDataSet();
    if (!ds || !ds->Active())
        return;
    // Stays empty for a dataset that is no TTable or has no primary index; otherwise the names of
    // the primary index's fields go along with the text.
    QString keyFields;
    if (auto* t = dynamic_cast<db::TTable*>(ds))
        if (const db::TIndexDef* primary = t->IndexDefs().Primary())
            keyFields = primary->Fields;
    InsertTemplateText(*ds, text, keyFields);
}

QString TfmAbsDb::AskTemplateName()
{
    db::TDataSet* ds = MainDataSet();
    if (!ds)
        return {};
    // The suggested name is Nazev when it is filled, else Text, else nothing. An empty Nazev thus
    // does not hide a usable Text.
    if (db::TField* f = ds->FindField(QStringLiteral("Nazev")); f && !f->IsNull())
        return f->AsString();
    if (db::TField* f = ds->FindField(QStringLiteral("Text")))
        return f->AsString();
    return {};
}

void TfmAbsDb::SaveTemplate(const QString& name, const QString& text)
{
    TfmAbsMdiData::SaveTemplate(name, text);
    // Follows the inherited save, so the menu lists the new template. If the save raises, the menu
    // stays as it was and the error goes to the caller.
    BuildTemplateMenus();
}

void TfmAbsDb::DeleteTemplate(const QString& name)
{
    TfmAbsMdiData::DeleteTemplate(name);
    BuildTemplateMenus();
}

void TfmAbsDb::FillTemplateMenu(QMenu* menu)
{
    // The menu is filled from scratch every time, so it can be called after any change without
    // doubling entries.
    menu->clear();
    const QStringList names = Templates();
    for (int i = 0; i < names.size(); ++i) {
        QAction* a = menu->addAction(TemplateMenuCaption(i, names[i]));
        a->setObjectName(QStringLiteral("miVzor%1").arg(i + 1));
        // The action remembers the name and not the position, so it inserts the template it shows
        // even if the list has changed since.
        const QString name = names[i];
        QObject::connect(a, &QAction::triggered, this, [this, name] { InsertTemplate(name); });
    }
    QAction* sep = menu->addSeparator();
    sep->setObjectName(QStringLiteral("miVzorySep"));
    // The separator and the delete command are created even with no templates, and merely hidden,
    // so the menu has the same named entries in both cases.
    sep->setVisible(!names.isEmpty());
    QAction* create = menu->addAction(QStringLiteral("&Vytvořit nový vzor ..."));
    create->setObjectName(QStringLiteral("miVzorNovy"));
    create->setStatusTip(QStringLiteral("Vytvořit nový vzor podle aktuálního záznamu"));
    create->setToolTip(create->statusTip());
    create->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    create->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(create, &QAction::triggered, this, [this] { CreateTemplateFromRecord(); });
    QAction* remove = menu->addAction(QStringLiteral("&Smazat ..."));
    remove->setObjectName(QStringLiteral("miVzorSmazat"));
    remove->setVisible(!names.isEmpty());
    QObject::connect(remove, &QAction::triggered, this, [this] { AskDeleteTemplate(); });
}

void TfmAbsDb::BuildTemplateMenus()
{
    FillTemplateMenu(miVzory);
    // The main window's menus are refreshed too, so they follow a changed list of templates.
    if (fmMain)
        fmMain->UpdateMenus();
}

void TfmAbsDb::InsertTemplate(const QString& name)
{
    lib::RunGuarded([&] {
        TRecordTemplates* store = TemplateStore();
        if (!store)
            return;
        // A table the user may not add to is refused before the template is read.
        if (!lib::CheckTablesChange({dynamic_cast<const lib::TFTable*>(MainDataSet())}, db::TDataChange::Insert))
            return;
        // An unusable template is told in a plain error box. Any other error leaves the inner
        // block and is left to RunGuarded.
        try {
            InsertFromText(store->Text(name));
        } catch (const ETemplateError& e) {
            sys::ErrorBox(QString(), e.Message());
        }
    });
}

void TfmAbsDb::CreateTemplateFromRecord()
{
    lib::RunGuarded([&] {
        // The name from the record is only a suggestion for the dialog, which also gets the
        // existing names. A missing service or a cancelled dialog ends the command with nothing
        // saved.
        QString name = AskTemplateName();
        if (!DataWindowServices().SaveVzorAs || !DataWindowServices().SaveVzorAs(name, Templates()))
            return;
        try {
            SaveTemplate(name, GetRecordText());
        } catch (const ETemplateError& e) {
            sys::ErrorBox(QString(), e.Message());
        }
    });
}

void TfmAbsDb::AskDeleteTemplate()
{
    lib::RunGuarded([&] {
        int index = 0;
        if (!DataWindowServices().ChooseFromList
            || !DataWindowServices().ChooseFromList(QStringLiteral("Smazat vzor"), Templates(), index))
            return;
        // The names are read again after the dialog, and the chosen position is checked against
        // the new list, which may be shorter than the one the user saw.
        const QStringList names = Templates();
        if (index < 0 || index >= names.size())
            return;
        try {
            DeleteTemplate(names[index]);
        } catch (const ETemplateError& e) {
            sys::ErrorBox(QString(), e.Message());
        }
    });
}

} // namespace orbela::shell
