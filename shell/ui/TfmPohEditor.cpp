/*
 * Edits a form's saved or current view in a modal dialog, working on a clone so that the caller's
 * view changes only on OK. Init clones the view into work_ and records the window's present state
 * in original_; ShowPart then points part_ at one part of the clone and fills the check lists from
 * it. StoreLists carries the column, duplicate and tab stop lists back into part_, so it has to
 * run before the part changes or the clone is compared or copied. The page buttons push single
 * aspects of part_ to the open window at once. End finishes through Ok, which copies the clone
 * into the view, or through Cancel, which puts original_ back on the window.
 */
#include "shell/ui/TfmPohEditor.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/ui/TfmVyberZaznamu.h"
#include "shell/user/User.h"
#include "shell/views/Filters.h"
#include "shell/views/Views.h"

#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

// The field name of a list item.
constexpr int kFieldRole = Qt::UserRole;

// Items are tied to columns by field name, not by row: rows move when the user reorders them, and
// each list holds a different subset of the columns.
QString FieldOf(const QListWidgetItem* item)
{
    return item->data(kFieldRole).toString();
}

// A partially checked item counts as unchecked, so the grey entries of the sort list are never
// numbered as sort keys.
bool IsChecked(const QListWidgetItem* item)
{
    return item->checkState() == Qt::Checked;
}

QPushButton* Button(QWidget* parent, QBoxLayout* layout, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in the
    // width field could then click one of them.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// A page with a check list on the left and a column of buttons on the right.
struct TListPage {
    QWidget* page;
    TCheckList* list;
    QVBoxLayout* buttons;
};

// The returned pointers are plain references into the widget tree. The page belongs to the tab
// widget, the list to the page and the button column to the row layout, so the caller frees
// nothing.
TListPage AddListPage(QTabWidget* tabs, const char* name, const QString& caption, const char* listName)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(page);
    auto* list = new TCheckList(page);
    list->setObjectName(QLatin1String(listName));
    row->addWidget(list, 1);
    auto* buttons = new QVBoxLayout;
    row->addLayout(buttons);
    tabs->addTab(page, caption);
    return {page, list, buttons};
}

// A null dataset gives false, so a data source with nothing attached can be passed straight in.
bool InEditOrInsert(const db::TDataSet* ds)
{
    return ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert);
}

// The table's label for the user, or the dataset's component name.
QString DataSetLabel(const db::TDataSet& ds)
{
    if (auto* t = dynamic_cast<const lib::TFTable*>(&ds))
        return t->DisplayLabel;
    return ds.Name;
}

// Enables the dataset's controls on every way out.
class TControlsOff {
public:
    // Accepts null, in which case both the constructor and the destructor do nothing. Otherwise
    // each DisableControls is paired with one enabling call, even when the code in between throws.
    explicit TControlsOff(db::TDataSet* ds) : ds_(ds)
    {
        if (ds_)
            ds_->DisableControls();
    }
    ~TControlsOff()
    {
        if (ds_)
            db::EnableControlsQuietly(*ds_);
    }
    // A copy would enable the controls a second time for a single disable, so copying is
    // forbidden.
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

private:
    db::TDataSet* ds_;
};

// 2 when the column's field may not be a sort key, else 1 for a sort key, else 0.
Qt::CheckState SortState(const TSloupec& c)
{
    // Tested before SortDir, so a column that cannot be sorted shows grey even if it carries a
    // direction.
    if (!sys::CanSortField(c.Field()))
        return Qt::PartiallyChecked;
    return c.SortDir != 0 ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// --- the check lists ---------------------------------------------------------------------------------

TCheckList::TCheckList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove takes drags from this list only, so an item of one page's list cannot land in
    // another's, where the dropped row would have no dragItem_ to match.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

// The target is the row the item has after the move, since it is taken out first. With A B C D,
// moving 0 to 2 leaves B C D and then inserts at 2, giving B C A D. Rows out of range and a move
// onto itself are ignored, so callers may pass an unchecked row.
void TCheckList::MoveItem(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    QListWidgetItem* item = nullptr;
    {
        // Taking out and reinserting the current item would report passing rows, and the slots
        // would refresh for a neighbour. Signals stay blocked until the item is current again; the
        // one emit below then reports the final row.
        const QSignalBlocker quiet(this);
        item = takeItem(from);
        insertItem(to, item);
        setCurrentItem(item);
        item->setSelected(true);
    }
    emit currentRowChanged(to);
}

void TCheckList::mousePressEvent(QMouseEvent* event)
{
    // Remembered at the press, because by the time of the drop the mouse is over the target. A
    // press on empty space stores null, and a drop after it is ignored.
    dragItem_ = itemAt(event->position().toPoint());
    QListWidget::mousePressEvent(event);
}

void TCheckList::dropEvent(QDropEvent* event)
{
    // The dragged item moves onto the item under the mouse (past the last
    // item: to the end) as one item, not as a copy of its data.
    const int from = dragItem_ ? row(dragItem_) : -1;
    if (from < 0) {
        event->ignore();
        return;
    }
    QListWidgetItem* target = itemAt(event->position().toPoint());
    const int to = target ? row(target) : count() - 1;
    MoveItem(from, to);
    dragItem_ = nullptr;
    // Not a move for the drag's source: it must not remove anything.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// --- the editor --------------------------------------------------------------------------------------

TfmPohEditor::TfmPohEditor(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmPohEditor"));
    setWindowTitle(QStringLiteral("Vlastnosti pohledu"));
    auto* layout = new QVBoxLayout(this);

    paCast = new QWidget(this);
    paCast->setObjectName(QStringLiteral("paCast"));
    auto* castRow = new QHBoxLayout(paCast);
    castRow->setContentsMargins(0, 0, 0, 0);
    auto* laCast = new QLabel(QStringLiteral("&Část pohledu"), paCast);
    cbCast = new QComboBox(paCast);
    cbCast->setObjectName(QStringLiteral("cbCast"));
    laCast->setBuddy(cbCast);
    castRow->addWidget(laCast);
    castRow->addWidget(cbCast, 1);
    layout->addWidget(paCast);

    // The order in which the pages are added must match the pg constants: Init picks the focus by
    // the current index, Ok jumps to pgSloupce, and the ini file keeps the index itself. A page
    // inserted in the middle would shift what a stored index means.
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain, 1);

    // "Sloup&ce"
    TListPage p = AddListPage(pcMain, "tsSloupce", QStringLiteral("Sloup&ce"), "cklbSloupce");
    cklbSloupce = p.list;
    btSloupceNahoru = Button(p.page, p.buttons, "btSloupceNahoru", QStringLiteral("▲"));
    btSloupceDolu = Button(p.page, p.buttons, "btSloupceDolu", QStringLiteral("▼"));
    btSloupceVse = Button(p.page, p.buttons, "btSloupceVse", QStringLiteral("N&astavit vše"));
    btSloupceZrusit = Button(p.page, p.buttons, "btSloupceZrusit", QStringLiteral("&Zrušit vše"));
    btSloupcePouzit = Button(p.page, p.buttons, "btSloupcePouzit", QStringLiteral("&Použít"));
    p.buttons->addStretch();
    laSirka = new QLabel(QStringLiteral("Šířka sloupc&e"), p.page);
    edSirka = new QLineEdit(p.page);
    edSirka->setObjectName(QStringLiteral("edSirka"));
    laSirka->setBuddy(edSirka);
    p.buttons->addWidget(laSirka);
    p.buttons->addWidget(edSirka);

    // "&Duplikace"
    p = AddListPage(pcMain, "tsDuplikace", QStringLiteral("&Duplikace"), "cklbDuplikace");
    cklbDuplikace = p.list;
    btDuplikaceVse = Button(p.page, p.buttons, "btDuplikaceVse", QStringLiteral("N&astavit vše"));
    btDuplikaceZrusit = Button(p.page, p.buttons, "btDuplikaceZrusit", QStringLiteral("&Zrušit vše"));
    btDuplikacePouzit = Button(p.page, p.buttons, "btDuplikacePouzit", QStringLiteral("&Použít"));
    p.buttons->addStretch();

    // "&Tabelátory"
    p = AddListPage(pcMain, "tsTabelatory", QStringLiteral("&Tabelátory"), "cklbTabelatory");
    cklbTabelatory = p.list;
    btTabelatoryVse = Button(p.page, p.buttons, "btTabelatoryVse", QStringLiteral("N&astavit vše"));
    btTabelatoryZrusit = Button(p.page, p.buttons, "btTabelatoryZrusit", QStringLiteral("&Zrušit vše"));
    btTabelatoryPouzit = Button(p.page, p.buttons, "btTabelatoryPouzit", QStringLiteral("&Použít"));
    p.buttons->addStretch();

    // "T&řídění"
    p = AddListPage(pcMain, "tsTrideni", QStringLiteral("T&řídění"), "cklbTrideni");
    cklbTrideni = p.list;
    btTrideniNahoru = Button(p.page, p.buttons, "btTrideniNahoru", QStringLiteral("▲"));
    btTrideniDolu = Button(p.page, p.buttons, "btTrideniDolu", QStringLiteral("▼"));
    rbRostouci = new QRadioButton(QStringLiteral("&rostoucí"), p.page);
    rbRostouci->setObjectName(QStringLiteral("rbRostouci"));
    rbKlesajici = new QRadioButton(QStringLiteral("&klesající"), p.page);
    rbKlesajici->setObjectName(QStringLiteral("rbKlesajici"));
    p.buttons->addWidget(rbRostouci);
    p.buttons->addWidget(rbKlesajici);
    btTrideniPouzit = Button(p.page, p.buttons, "btTrideniPouzit", QStringLiteral("&Použít"));
    p.buttons->addStretch();

    // "Výběr &záznamů"
    auto* vyber = new QWidget(pcMain);
    vyber->setObjectName(QStringLiteral("tsVyber"));
    auto* grid = new QGridLayout(vyber);
    grid->addWidget(new QLabel(QStringLiteral("Podmínka pro výběr záznamů"), vyber), 0, 0);
    meFiltr = new QPlainTextEdit(vyber);
    meFiltr->setObjectName(QStringLiteral("meFiltr"));
    // The text is a display form of the part's filter and is never parsed back. The filter changes
    // through the history, the selection dialog or the delete button.
    meFiltr->setReadOnly(true);
    grid->addWidget(meFiltr, 1, 0);
    auto* laHistorie = new QLabel(QStringLiteral("H&istorie"), vyber);
    cbHistorie = new QComboBox(vyber);
    cbHistorie->setObjectName(QStringLiteral("cbHistorie"));
    // Filter texts can be long; without this policy the combo would ask for the width of its
    // longest entry and stretch the dialog.
    cbHistorie->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    laHistorie->setBuddy(cbHistorie);
    grid->addWidget(laHistorie, 2, 0);
    // The history reaches the right edge of the page.
    grid->addWidget(cbHistorie, 3, 0, 1, 2);
    auto* filterButtons = new QVBoxLayout;
    btNovyVyber = Button(vyber, filterButtons, "btNovyVyber", QStringLiteral("&Nový výběr"));
    btVlastnosti = Button(vyber, filterButtons, "btVlastnosti", QStringLiteral("&Vlastnosti"));
    btSmazat = Button(vyber, filterButtons, "btSmazat", QStringLiteral("S&mazat"));
    btFiltrPouzit = Button(vyber, filterButtons, "btFiltrPouzit", QStringLiteral("&Použít"));
    filterButtons->addStretch();
    grid->addLayout(filterButtons, 1, 1);
    grid->setColumnStretch(0, 1);
    pcMain->addTab(vyber, QStringLiteral("Výběr &záznamů"));

    AddOkCancelRow(*this, *this, *layout, btOK, btStorno);

    // Wraps a slot so that a standard exception ends in an error box, because exceptions must not
    // travel through Qt's signal delivery. The wrapper takes no arguments, so slots that need the
    // index build it anew in each call and run it at once.
    auto guarded = [](auto f) {
        return [f] {
            try {
                f();
            } catch (const std::exception& e) {
                sys::ErrorBoxOf(e);
            }
        };
    };
    connect(cbCast, &QComboBox::activated, this, [this, guarded](int i) { guarded([this, i] { ShowPart(i); })(); });
    // Columns
    connect(btSloupceVse, &QPushButton::clicked, this, [this] { SetAll(cklbSloupce, true); });
    connect(btSloupceZrusit, &QPushButton::clicked, this, [this] { SetAll(cklbSloupce, false); });
    connect(btSloupceNahoru, &QPushButton::clicked, this, [this] { MoveSelected(cklbSloupce, -1); });
    connect(btSloupceDolu, &QPushButton::clicked, this, [this] { MoveSelected(cklbSloupce, 1); });
    connect(btSloupcePouzit, &QPushButton::clicked, this, guarded([this] { ApplyColumnsPage(); }));
    connect(cklbSloupce, &QListWidget::currentRowChanged, this, [this] {
        UpdateColumnButtons();
        ShowWidth();
    });
    // A tick changes no row, so it needs its own connection: the apply button depends on at least
    // one column being ticked.
    connect(cklbSloupce, &QListWidget::itemChanged, this, [this] { UpdateColumnButtons(); });
    connect(edSirka, &QLineEdit::editingFinished, this, [this] { TakeWidth(); });
    // Duplicates and tab stops
    connect(btDuplikaceVse, &QPushButton::clicked, this, [this] { SetAll(cklbDuplikace, true); });
    connect(btDuplikaceZrusit, &QPushButton::clicked, this, [this] { SetAll(cklbDuplikace, false); });
    connect(btDuplikacePouzit, &QPushButton::clicked, this, guarded([this] { ApplyDuplikacePage(); }));
    connect(btTabelatoryVse, &QPushButton::clicked, this, [this] { SetAll(cklbTabelatory, true); });
    connect(btTabelatoryZrusit, &QPushButton::clicked, this, [this] { SetAll(cklbTabelatory, false); });
    connect(btTabelatoryPouzit, &QPushButton::clicked, this, guarded([this] { ApplyTabelatoryPage(); }));
    // Sort keys
    connect(btTrideniNahoru, &QPushButton::clicked, this, [this] { MoveSelected(cklbTrideni, -1); });
    connect(btTrideniDolu, &QPushButton::clicked, this, [this] { MoveSelected(cklbTrideni, 1); });
    connect(cklbTrideni, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { SortItemChanged(item); });
    connect(cklbTrideni, &QListWidget::currentRowChanged, this, [this] { UpdateSortButtons(); });
    // However the user checks one (mouse, arrow keys, its accelerator).
    connect(rbRostouci, &QRadioButton::toggled, this, [this](bool on) {
        // Choosing one radio button also toggles the other one off, so only the button that went
        // on sets a direction: 1 ascending, 2 descending.
        if (on)
            SetSortDir(1);
    });
    connect(rbKlesajici, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetSortDir(2);
    });
    connect(btTrideniPouzit, &QPushButton::clicked, this, guarded([this] { ApplyTrideniPage(); }));
    // Record filter
    connect(cbHistorie, &QComboBox::activated, this,
            [this, guarded](int i) { guarded([this, i] { ChooseHistory(i); })(); });
    connect(btFiltrPouzit, &QPushButton::clicked, this, guarded([this] { ApplyFiltrPage(); }));
    connect(btSmazat, &QPushButton::clicked, this, guarded([this] { ClearFilter(); }));
    connect(btNovyVyber, &QPushButton::clicked, this, guarded([this] { SelectRecords(true); }));
    connect(btVlastnosti, &QPushButton::clicked, this, guarded([this] { SelectRecords(false); }));

    resize(460, 400);
}

TfmPohEditor::~TfmPohEditor() = default;

void TfmPohEditor::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    // Only remembered here; Init turns it into the current page once the lists are filled, and
    // replaces an index outside the tabs by 0.
    active_ = ini.ReadInteger(GetIniSection(), QStringLiteral("Active"), 0);
}

void TfmPohEditor::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("Active"), pcMain->currentIndex());
}

QString TfmPohEditor::PartCaption(int index) const
{
    // Combo rows and the parts of work_ share the same index, because Init adds exactly one row
    // per part, in order.
    return cbCast->itemText(index);
}

// Returns false when the editor must not be shown. The order inside matters: view_ has to be set
// before WindowNow reads it, and part_ has to be cleared before ShowPart, which would otherwise
// store the lists into a part of an earlier clone.
bool TfmPohEditor::Init(TfmAbsDb& window, TFormPohled& view, db::TDataSource* source, TfmPohledy* manager)
{
    // 1. An unsaved record keeps the editor closed; the user opens it again.
    for (int i = 0; i < window.DataSources.Count(); ++i) {
        // The first dataset found in edit or insert state ends the attempt, even when the user
        // agrees and the save succeeds.
        db::TDataSet* ds = window.DataSources.GetDataSource(i)->DataSet();
        if (!InEditOrInsert(ds))
            continue;
        if (sys::InfoBox(QString(),
                         QStringLiteral("Před použitím Editoru pohledů je třeba nejprve uložit změny \nv %1. "
                                        "Chcete uložit změny?")
                             .arg(DataSetLabel(*ds)),
                         sys::MB_YESNO)
            == sys::IDYES) {
            try {
                ds->Post();
            } catch (const std::exception&) {
                // Not saved: the record stays in edit and the editor closed.
            }
        }
        return false;
    }

    window_ = &window;
    view_ = &view;
    manager_ = manager;
    // 2. The working copy of the view with the pending active view realised.
    if (view.Pohledy)
        view.Pohledy->RealizeActive();
    work_ = view.Clone();
    // What the window shows now: Storno puts it back.
    original_ = WindowNow();
    work_->Name = view.Name;
    work_->Kind = view.Kind;
    history_.reset();
    part_ = nullptr;

    // 3. One line per part.
    cbCast->clear();
    int selected = 0;
    for (int i = 0; i < work_->Count(); ++i) {
        const TDataPohled& part = work_->DataPohled(i);
        const db::TDataSet* ds = part.DataSet();
        QString label;
        // The label is looked up only for a table and only while the global module exists. With no
        // label the dataset name stands in angle brackets, and a part without a dataset shows as
        // "<>".
        if (auto* table = dynamic_cast<const db::TTable*>(ds); table && data::dmG)
            label = data::dmG->GetTableLabel(table);
        if (label.isEmpty())
            label = QStringLiteral("<%1>").arg(ds ? ds->Name : QString());
        cbCast->addItem(label);
        // Opens on the part that belongs to the caller's data source. Without a source or a match
        // the first part stays selected.
        if (source && part.DataSource == source)
            selected = i;
    }
    paCast->setVisible(work_->Count() >= 2);

    // 4. The caption.
    QString name = view.Name;
    if (view.IsCurrent())
        name = manager ? QStringLiteral("<nový pohled>") : QStringLiteral("současné nastavení");
    setWindowTitle(QStringLiteral("Vlastnosti pohledu - %1").arg(name));

    // 5. The part, the page and the focus.
    if (work_->Count() > 0)
        ShowPart(selected);
    pcMain->setCurrentIndex(active_ >= 0 && active_ < pcMain->count() ? active_ : 0);
    // Comes after the part is shown, since the button states it computes depend on the filled
    // lists and their current rows.
    EnableRights();
    switch (pcMain->currentIndex()) {
    case pgSloupce: cklbSloupce->setFocus(); break;
    case pgDuplikace: cklbDuplikace->setFocus(); break;
    case pgTabelatory: cklbTabelatory->setFocus(); break;
    case pgTrideni: cklbTrideni->setFocus(); break;
    default: btVlastnosti->setFocus(); break;
    }
    return true;
}

// An index out of range is ignored, as is a call without a working copy. May be called for the
// part already shown: its lists are stored and then filled again.
void TfmPohEditor::ShowPart(int index)
{
    if (!work_ || index < 0 || index >= work_->Count())
        return;
    // The lists still show the old part here, so they must be saved before part_ moves on;
    // afterwards the ticks would go into the wrong part.
    if (part_)
        StoreLists();
    part_ = &work_->DataPohled(index);
    {
        const QSignalBlocker quiet(cbCast);
        cbCast->setCurrentIndex(index);
    }
    // The history belongs to a data source, so it is loaded again only when the new part uses a
    // different one.
    if (!history_ || history_->DataSource().DataSource != part_->DataSource) {
        history_ = std::make_unique<TFilterHist>(TFilterSource{part_->DataSource, part_->DataName()});
        history_->Load();
    }
    FillLists();
    ShowFilter();
    FillHistory();
}

// Rebuilds the four lists from part_ and discards whatever they showed, so callers that want to
// keep ticks run StoreLists first. The current row goes back to the first one.
void TfmPohEditor::FillLists()
{
    const bool may = CurrentUser.HasRight(2);
    part_->Sloupce.SortListOrder();
    const QColor calc = lib::ToQColor(window_ ? window_->CalcColor : lib::clNavy);
    const QColor grey = lib::ToQColor(lib::clGrayText);
    auto add = [&](QListWidget* list, const TSloupec& c, Qt::CheckState state) {
        auto* item = new QListWidgetItem(c.DisplayName(), list);
        item->setData(kFieldRole, c.FieldName);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(state);
        const db::TField* f = c.Field();
        // Calculated fields in the window's colour (the selection's colours
        // win); without the right every text is grey.
        if (!may)
            item->setForeground(grey);
        else if (f && f->Calculated())
            item->setForeground(calc);
    };
    // Filling an item raises itemChanged, which for the sort list would run SortItemChanged as if
    // the user had clicked. The counter keeps that slot out until all items are in place.
    ++sortGuard_;
    for (TCheckList* list : {cklbSloupce, cklbDuplikace, cklbTabelatory, cklbTrideni}) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
    std::vector<const TSloupec*> sortable;
    for (int i = 0; i < part_->Sloupce.Count(); ++i) {
        const TSloupec& c = part_->Sloupce.Item(i);
        // Columns that are not allowed get no item in any list. StoreLists goes by the items, so
        // it leaves their settings as they are.
        if (!c.Allowed)
            continue;
        db::TField* f = c.Field();
        add(cklbSloupce, c, c.Visible ? Qt::Checked : Qt::Unchecked);
        // The later lists are filtered: duplication needs a writable column whose field permits
        // it, tab stops need a suitable field, and sorting needs a field at all. Unsortable fields
        // still appear in the sort list, but grey.
        if (!c.ReadOnly && sys::CanDuplicateField(f))
            add(cklbDuplikace, c, c.Duplicate ? Qt::Checked : Qt::Unchecked);
        if (sys::CanSetTabelator(f))
            add(cklbTabelatory, c, c.Tabelator ? Qt::Checked : Qt::Unchecked);
        if (f)
            sortable.push_back(&c);
    }
    // The sort keys first, in their order: "&Použít" numbers the checked
    // items from the top.
    std::stable_sort(sortable.begin(), sortable.end(), [](const TSloupec* a, const TSloupec* b) {
        // A column counts as a key only with both a direction and an index. For A with index 1, B
        // with index 0 and C and D without keys, the result is B A C D: keys by index, the rest in
        // list order thanks to the stable sort.
        const bool ka = a->SortDir != 0 && a->SortIndex >= 0, kb = b->SortDir != 0 && b->SortIndex >= 0;
        if (ka != kb)
            return ka;
        return ka && a->SortIndex < b->SortIndex;
    });
    for (const TSloupec* c : sortable)
        add(cklbTrideni, *c, SortState(*c));
    --sortGuard_;
    for (TCheckList* list : {cklbSloupce, cklbTrideni})
        if (list->count() > 0)
            list->setCurrentRow(0);
    // Called outright as well, because an empty list raises no row signal and its buttons and
    // width field would keep the previous part's state.
    UpdateColumnButtons();
    ShowWidth();
    UpdateSortButtons();
}

// Moves the ticks and the column order into part_. Widths, sort directions and the filter are
// written to the part when they change, and the sort order is numbered in ApplyTrideniPage, so
// none of them is read here.
void TfmPohEditor::StoreLists()
{
    if (!part_)
        return;
    TSloupce& columns = part_->Sloupce;
    for (int i = 0; i < cklbSloupce->count(); ++i) {
        const QListWidgetItem* item = cklbSloupce->item(i);
        TSloupec* c = columns.Find(FieldOf(item));
        if (!c)
            continue;
        c->Visible = IsChecked(item);
        const db::TField* f = c->Field();
        // A visible column takes its list row as position, a hidden one falls back to its field's
        // own index. A ticked item in the third row gets 2; an unticked one whose field has index
        // 5 gets 5, wherever it stands in the list.
        c->ColumnIndex = c->Visible ? i : (f ? f->Index() : kNoColumnIndex);
    }
    // Reorders the columns by the new positions. The loops below look each column up again by name
    // instead of relying on an earlier position.
    columns.SortListOrder();
    for (int i = 0; i < cklbDuplikace->count(); ++i)
        if (TSloupec* c = columns.Find(FieldOf(cklbDuplikace->item(i))))
            c->Duplicate = IsChecked(cklbDuplikace->item(i));
    for (int i = 0; i < cklbTabelatory->count(); ++i)
        if (TSloupec* c = columns.Find(FieldOf(cklbTabelatory->item(i))))
            c->Tabelator = IsChecked(cklbTabelatory->item(i));
}

// Without right 2 the page controls are all disabled. The part combo is not in the list, so such a
// user can still look at every part.
void TfmPohEditor::EnableRights()
{
    const bool may = CurrentUser.HasRight(2);
    const QList<QWidget*> controls = {
        cklbSloupce, btSloupceNahoru, btSloupceDolu, btSloupceVse, btSloupceZrusit, btSloupcePouzit, edSirka,
        cklbDuplikace, btDuplikaceVse, btDuplikaceZrusit, btDuplikacePouzit, cklbTabelatory, btTabelatoryVse,
        btTabelatoryZrusit, btTabelatoryPouzit, cklbTrideni, btTrideniNahoru, btTrideniDolu, rbRostouci,
        rbKlesajici, btTrideniPouzit, meFiltr, cbHistorie, btNovyVyber, btVlastnosti, btSmazat, btFiltrPouzit};
    for (QWidget* w : controls)
        w->setEnabled(may);
    // The loop has just enabled everything, so the move, apply and direction buttons must now be
    // narrowed to what the current rows allow.
    if (may) {
        UpdateColumnButtons();
        UpdateSortButtons();
    }
}

void TfmPohEditor::SetAll(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Needs no range check of its own. With no selection from is -1, and at row 0 moving up asks for
// -1; MoveItem ignores both.
void TfmPohEditor::MoveSelected(TCheckList* list, int by)
{
    const int from = list->currentRow();
    list->MoveItem(from, from + by);
    if (list == cklbSloupce)
        UpdateColumnButtons();
    else
        UpdateSortButtons();
}

void TfmPohEditor::UpdateColumnButtons()
{
    if (!CurrentUser.HasRight(2))
        return;
    const int row = cklbSloupce->currentRow();
    btSloupceNahoru->setEnabled(row > 0);
    btSloupceDolu->setEnabled(row >= 0 && row < cklbSloupce->count() - 1);
    // At least one column has to stay ticked, so the apply button is off when none is. Ok enforces
    // the same rule for the other parts too.
    bool any = false;
    for (int i = 0; i < cklbSloupce->count() && !any; ++i)
        any = IsChecked(cklbSloupce->item(i));
    btSloupcePouzit->setEnabled(any);
}

void TfmPohEditor::ShowWidth()
{
    const int row = cklbSloupce->currentRow();
    const TSloupec* c = row >= 0 && part_ ? part_->Sloupce.Find(FieldOf(cklbSloupce->item(row))) : nullptr;
    // The asterisk stands for "no column selected". TakeWidth never parses it, since it returns
    // first when there is no column.
    edSirka->setText(c ? QString::number(c->Width) : QStringLiteral("*"));
}

// Writes the width straight into the working copy. Text that is not a whole number above zero,
// such as "abc" or "0", brings a warning and the column's stored width returns to the field.
void TfmPohEditor::TakeWidth()
{
    const int row = cklbSloupce->currentRow();
    TSloupec* c = row >= 0 && part_ ? part_->Sloupce.Find(FieldOf(cklbSloupce->item(row))) : nullptr;
    if (!c)
        return;
    const QString text = edSirka->text();
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    if (!ok || width <= 0) {
        sys::WarningBox(QStringLiteral("Chyba"), QStringLiteral("Neplatná hodnota šířky sloupce\r%1").arg(text));
        edSirka->setText(QString::number(c->Width));
        return;
    }
    c->Width = width;
}

void TfmPohEditor::UpdateSortButtons()
{
    if (!CurrentUser.HasRight(2))
        return;
    const int row = cklbTrideni->currentRow();
    btTrideniNahoru->setEnabled(row > 0);
    btTrideniDolu->setEnabled(row >= 0 && row < cklbTrideni->count() - 1);
    QListWidgetItem* item = row >= 0 ? cklbTrideni->item(row) : nullptr;
    const bool checked = item && IsChecked(item);
    rbRostouci->setEnabled(checked);
    rbKlesajici->setEnabled(checked);
    const TSloupec* c = item && part_ ? part_->Sloupce.Find(FieldOf(item)) : nullptr;
    // SortDir 2 selects descending and any other value ascending. For an unticked or grey item the
    // radio buttons are only disabled and keep their last mark.
    if (c && checked) {
        // Showing the direction is not choosing one.
        const QSignalBlocker quietUp(rbRostouci), quietDown(rbKlesajici);
        (c->SortDir == 2 ? rbKlesajici : rbRostouci)->setChecked(true);
    }
}

// Reacts to a click on a sort item and corrects it where needed. A column that gets its tick
// without a direction becomes ascending, while one that already has SortDir 2 stays descending.
void TfmPohEditor::SortItemChanged(QListWidgetItem* item)
{
    if (sortGuard_ || !part_)
        return;
    TSloupec* c = part_->Sloupce.Find(FieldOf(item));
    if (!c)
        return;
    // setCheckState below raises itemChanged again; without the guard this method would call
    // itself.
    ++sortGuard_;
    if (!sys::CanSortField(c->Field())) {
        // Never a sort key: grey whatever the user clicks.
        if (item->checkState() != Qt::PartiallyChecked)
            item->setCheckState(Qt::PartiallyChecked);
    } else if (item->checkState() == Qt::PartiallyChecked) {
        item->setCheckState(Qt::Checked);
    }
    if (item->checkState() == Qt::Checked && c->SortDir == 0)
        c->SortDir = 1;
    --sortGuard_;
    if (cklbTrideni->currentItem() == item)
        UpdateSortButtons();
}

void TfmPohEditor::SetSortDir(int dir)
{
    QListWidgetItem* item = cklbTrideni->currentItem();
    TSloupec* c = item && part_ ? part_->Sloupce.Find(FieldOf(item)) : nullptr;
    if (c)
        c->SortDir = IsChecked(item) ? dir : 0;
}

// --- "&Použít" of the pages --------------------------------------------------------------------------

void TfmPohEditor::ApplyColumnsPage()
{
    StoreLists();
    part_->ApplyColumns();
}

void TfmPohEditor::ApplyDuplikacePage()
{
    StoreLists();
    // Only the duplicate flags: the window's tab stops stay.
    if (IViewFieldsInfo* fi = part_->FieldsInfo()) {
        for (int i = 0; i < part_->Sloupce.Count(); ++i) {
            const TSloupec& c = part_->Sloupce.Item(i);
            bool duplicate = false, tabelator = false;
            // The batch call sets both flags together, so the window's present tab stop is read
            // and handed back unchanged. If the window has duplicate off and tab stop on and the
            // user ticks the duplicate, the call passes true, true.
            fi->GetDuplTab(c.FieldName, duplicate, tabelator);
            fi->BatchSetDuplTab(c.FieldName, c.Duplicate, tabelator);
        }
        fi->BatchApply();
    }
}

void TfmPohEditor::ApplyTabelatoryPage()
{
    StoreLists();
    // Only the tab stops: the window's duplicate flags stay.
    if (IViewFieldsInfo* fi = part_->FieldsInfo()) {
        for (int i = 0; i < part_->Sloupce.Count(); ++i) {
            const TSloupec& c = part_->Sloupce.Item(i);
            bool duplicate = false, tabelator = false;
            // The mirror image of the duplicates page: here the duplicate flag is the one read
            // from the window and passed through.
            fi->GetDuplTab(c.FieldName, duplicate, tabelator);
            fi->BatchSetDuplTab(c.FieldName, duplicate, c.Tabelator);
        }
        fi->BatchApply();
    }
}

void TfmPohEditor::ApplyTrideniPage()
{
    int key = 0;
    for (int i = 0; i < cklbTrideni->count(); ++i) {
        const QListWidgetItem* item = cklbTrideni->item(i);
        // Checked items are numbered from the top without gaps and the others get -1. Rows ticked,
        // grey, ticked become 0, -1, 1.
        if (TSloupec* c = part_->Sloupce.Find(FieldOf(item)))
            c->SortIndex = IsChecked(item) ? key++ : -1;
    }
    {
        // The block ends the guard's life, so the controls are enabled again before the sort is
        // read back, and also when applying throws.
        TControlsOff off(part_->DataSet());
        part_->ApplySort();
        part_->ApplyColumns();
    }
    part_->ReadSort();
    ++sortGuard_;
    // The ticks are set again from the part after ReadSort, so the list agrees with the part's
    // sort state and not merely with what was clicked.
    for (int i = 0; i < cklbTrideni->count(); ++i)
        if (const TSloupec* c = part_->Sloupce.Find(FieldOf(cklbTrideni->item(i))))
            cklbTrideni->item(i)->setCheckState(SortState(*c));
    --sortGuard_;
    UpdateSortButtons();
}

// --- the record filter ---------------------------------------------------------------------------------

void TfmPohEditor::ShowFilter()
{
    meFiltr->setPlainText(part_ ? part_->FilterDisplayText() : QString());
}

void TfmPohEditor::FillHistory()
{
    cbHistorie->clear();
    if (!history_)
        return;
    for (int i = 0; i < history_->Count(); ++i) {
        std::unique_ptr<TFilter> f = history_->GetFilter(i);
        // An entry that yields no filter object is listed by its raw string, which keeps the combo
        // rows in step with the history indexes ChooseHistory uses.
        cbHistorie->addItem(f ? f->DisplayText() : history_->Strings(i));
    }
    // Adding to an empty combo makes its first row current, which would look like a chosen filter;
    // nothing is chosen until the user picks an entry.
    cbHistorie->setCurrentIndex(-1);
}

void TfmPohEditor::ChooseHistory(int index)
{
    if (!history_ || index < 0 || index >= history_->Count())
        return;
    std::unique_ptr<TFilter> f = history_->GetFilter(index);
    if (!f)
        return;
    // Changes only the working copy and its display. The window is filtered when the user applies
    // the page or confirms the editor.
    part_->Filter.Assign(*f);
    ShowFilter();
}

void TfmPohEditor::ApplyFiltrPage()
{
    // Applied before it is remembered: if the filter throws, the history stays as it was.
    part_->ApplyFilter();
    part_->AddFilterToHistory(*history_);
    FillHistory();
}

void TfmPohEditor::ClearFilter()
{
    part_->ClearFilter();
    ShowFilter();
    FillHistory();
}

// Runs the record selection on part_ and treats everything but OK as undone, in both the working
// copy and the window. An exception takes the same way back and is then passed on to the caller's
// error box.
void TfmPohEditor::SelectRecords(bool newSelection)
{
    if (!part_ || !window_)
        return;
    // The ticks go into the copy before it is cloned. Otherwise the FillLists at the end would
    // show the lists without the user's latest changes.
    StoreLists();
    const std::unique_ptr<TFormPohled> kept = work_->Clone();
    // The dialog's "&Použít" filters the window at once: any end but OK
    // gives the window back what it showed, as it gives the working copy.
    const std::unique_ptr<TFormPohled> shown = WindowNow();
    if (newSelection)
        part_->ClearFilter();
    bool ok = false;
    try {
        // A new selection takes the dialog's own compare options.
        ok = VyberZaznamu(*part_, newSelection);
    } catch (...) {
        if (!work_)
            throw;
        // part_ is used again right after this, so the code relies on AssignFrom keeping the part
        // objects of work_ in place.
        work_->AssignFrom(*kept);
        ShowAgain(*shown);
        FillLists();
        ShowFilter();
        FillHistory();
        throw;
    }
    // The editor's end waits for this command (see TDialog); should the
    // working copy be gone all the same, nothing of it is touched.
    if (!work_)
        return;
    // Any end but OK gives the working copy back what it had.
    if (!ok) {
        work_->AssignFrom(*kept);
        ShowAgain(*shown);
    }
    FillLists();
    ShowFilter();
    FillHistory();
}

// --- OK and Storno -------------------------------------------------------------------------------------

bool TfmPohEditor::Ok()
{
    StoreLists();
    for (int i = 0; i < work_->Count(); ++i) {
        const TSloupce& columns = work_->DataPohled(i).Sloupce;
        bool shown = false;
        for (int k = 0; k < columns.Count() && !shown; ++k)
            shown = columns.Item(k).IsShown();
        if (shown)
            continue;
        sys::InfoBox(PartCaption(i), QStringLiteral("Alespoň jeden sloupec musí být zadán jako viditelný."));
        ShowPart(i);
        pcMain->setCurrentIndex(pgSloupce);
        cklbSloupce->setFocus();
        return false;
    }
    // Compared before the copy, because afterwards the two would no longer show whether the user
    // changed anything.
    const bool same = view_->Equals(*work_);
    view_->AssignFrom(*work_);
    work_.reset();
    // part_ points into the working copy that was just freed, so the two are always cleared
    // together.
    part_ = nullptr;
    // With a manager the view is only updated and the window is left alone. Without one the edited
    // view is the window's own state, so a change has to be applied to it.
    if (!manager_ && !same) {
        view_->Apply();
        window_->RefreshStatus();
    }
    return true;
}

void TfmPohEditor::Cancel()
{
    work_.reset();
    part_ = nullptr;
    // What the "&Použít" buttons changed on the window goes back: the window
    // shows again what it showed before the editor (for the window's own
    // state that is the edited view; a named view edited from the manager is
    // not applied by a Storno).
    ShowAgain(*original_);
}

// Captures the window's present state into a new view that the caller owns. It needs view_ for the
// window and the list of views, so it can be used only after Init has set it.
std::unique_ptr<TFormPohled> TfmPohEditor::WindowNow() const
{
    auto now = std::make_unique<TFormPohled>(view_->Window);
    now->Pohledy = view_->Pohledy;
    now->Capture(1);
    return now;
}

void TfmPohEditor::ShowAgain(TFormPohled& shown) const
{
    // Applies the stored state only when the window really differs from it, so a cancelled editor
    // that changed nothing causes no apply.
    if (!WindowNow()->Equals(shown))
        shown.Apply();
}

void TfmPohEditor::End(int result)
{
    if (result == ui::IDOK) {
        // Ok drops the working copy before it applies the view. If that apply throws, the error is
        // shown and the dialog stays open; the next OK arrives here and simply closes.
        if (!work_)
            return QDialog::done(result);
        bool ok = false;
        try {
            ok = Ok();
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
        if (ok)
            QDialog::done(result);
        return;
    }
    // Closing must succeed even when restoring the window fails, so the error is shown and the
    // dialog ends all the same. Without a working copy there is nothing left to undo.
    if (work_) {
        try {
            Cancel();
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
    }
    // Every result other than OK is reported as a cancel, so EditPohled returns true for OK alone.
    QDialog::done(ui::IDCANCEL);
}

// --- the openers -----------------------------------------------------------------------------------------

bool EditPohled(TfmAbsDb& window, TFormPohled& view, db::TDataSource* source, TfmPohledy* manager)
{
    TFormPtr<TfmPohEditor> editor(CreateForm<TfmPohEditor>());
    if (!editor->Init(window, view, source, manager))
        return false;
    return ui::RunModal(*editor) == ui::IDOK;
}

void EditWindowView(TfmAbsDb& window, db::TDataSource* source)
{
    if (!window.Views || !window.ViewWindow())
        return;
    // A temporary view of the window as it is now. It lives on the stack, which is enough because
    // the modal run ends before this function does.
    TFormPohled current(*window.ViewWindow());
    current.Pohledy = window.Views.get();
    current.Capture(1);
    // Passing no manager makes Ok apply the confirmed view to the window itself.
    EditPohled(window, current, source, nullptr);
    // Runs whatever the outcome, since a filter applied or put back during the editing can have
    // changed the number of records.
    window.ShowRecordCount(window.ActiveTable());
}

} // namespace orbela::shell
