#include "shell/ui/TfmAbsDbNvg.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/utils/ui/MenuClone.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/TreeNames.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orbela::shell {

namespace {

// The session the windows' own tables live on: the program's.
db::TSession& ProgramSession()
{
    if (!data::dmG)
        throw lib::EInternalError(QStringLiteral("Globální datový modul neexistuje"));
    return data::dmG->Session();
}

} // namespace

namespace {

// A name of the tree as high as its lines in the width its column gives it
// (the view alone measures a name in one line and cuts the rest).
class TWrappedNames : public QStyledItemDelegate {
public:
    explicit TWrappedNames(QTreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int depth = tree_->rootIsDecorated() ? 1 : 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        QStyleOptionViewItem o(option);
        o.rect = QRect(0, 0, std::max(1, tree_->columnWidth(0) - depth * tree_->indentation()), 1);
        return QStyledItemDelegate::sizeHint(o, index);
    }

private:
    QTreeWidget* tree_;
};

} // namespace

TfmAbsDbNvg::TfmAbsDbNvg(QWidget* parent)
    : TfmAbsDb(parent),
      navTable_(std::make_unique<db::TTable>(ProgramSession())),
      navDataSource_(std::make_unique<db::TDataSource>(navTable_.get()))
{
    navTable_->Name = QStringLiteral("NavTable");

    Splitter2 = new QSplitter(Qt::Horizontal, paTop);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    paNavig = new QWidget;
    paNavig->setObjectName(QStringLiteral("paNavig"));
    auto* navLayout = new QVBoxLayout(paNavig);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(2);
    laObsah = new QLabel(QStringLiteral("O&bsah"), paNavig);
    laObsah->setObjectName(QStringLiteral("laObsah"));
    twNavig = new QTreeWidget(paNavig);
    twNavig->setObjectName(QStringLiteral("twNavig"));
    twNavig->setHeaderHidden(true);
    twNavig->setColumnCount(1);
    // Always expanded: the user neither collapses nor expands a node.
    twNavig->setItemsExpandable(false);
    twNavig->setExpandsOnDoubleClick(false);
    // With nothing to collapse a branch mark serves nothing: the names keep its room.
    twNavig->setRootIsDecorated(false);
    // A name longer than the room the detail leaves goes on to a next line.
    twNavig->setWordWrap(true);
    twNavig->setItemDelegate(new TWrappedNames(twNavig));
    QObject::connect(twNavig->header(), &QHeaderView::sectionResized, twNavig,
                     [this] { twNavig->doItemsLayout(); }); // the rows' heights follow the width
    laObsah->setBuddy(twNavig);
    navLayout->addWidget(laObsah);
    navLayout->addWidget(twNavig, 1);

    // The detail goes beside the tree.
    paTop->layout()->replaceWidget(ScrollBox1, Splitter2);
    Splitter2->addWidget(paNavig);
    Splitter2->addWidget(ScrollBox1);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);

    QObject::connect(twNavig, &QTreeWidget::itemCollapsed, twNavig, [this](QTreeWidgetItem* item) {
        twNavig->expandItem(item); // collapsing is refused
    });
    QObject::connect(twNavig->model(), &QAbstractItemModel::rowsInserted, twNavig,
                     [this](const QModelIndex& parent, int, int) {
                         if (parent.isValid())
                             twNavig->expand(parent);
                     });
    QObject::connect(twNavig, &QTreeWidget::itemDoubleClicked, this, [this] { FocusFirstField(); });
    twNavig->installEventFilter(this);
    twNavig->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(twNavig, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmEditor->SetPopupComponent(twNavig);
        if (pmEditor->OnPopup)
            pmEditor->OnPopup(pmEditor);
        pmEditor->popup(twNavig->viewport()->mapToGlobal(pos));
    });
}

TfmAbsDbNvg::~TfmAbsDbNvg() = default;

// --- creation and destruction ------------------------------------------------------------------

void TfmAbsDbNvg::FormCreate()
{
    SetNavWidth(DesignNavWidth);
    DesignNavWidth = NavWidth();
    TfmAbsDb::FormCreate(); // reads "NvgW" and applies it through SetViewMode
    SavedNavWidth = NavWidth();
}

void TfmAbsDbNvg::FormDestroy()
{
    TfmAbsDb::FormDestroy();
    ReleaseNavigator();
    ClearNavigator();
    navDataSource_.reset();
    navTable_.reset();
}

// --- the tree ----------------------------------------------------------------------------------

void TfmAbsDbNvg::ClearNavigator()
{
    twNavig->clear();
    nodeObjects_.clear();
}

void TfmAbsDbNvg::SetNodeObject(QTreeWidgetItem* node, std::unique_ptr<TNavNodeObject> object)
{
    if (!node)
        return;
    TNavNodeObject* raw = object.get();
    if (raw)
        nodeObjects_.push_back(std::move(object));
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(raw)));
}

TNavNodeObject* TfmAbsDbNvg::NodeObject(const QTreeWidgetItem* node) const
{
    return node ? static_cast<TNavNodeObject*>(node->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

bool TfmAbsDbNvg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == twNavig && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            FocusFirstField();
            return true; // the Enter goes no further
        }
    }
    return TfmAbsDb::eventFilter(watched, event);
}

void TfmAbsDbNvg::NavigatorAction()
{
    if (twNavig->hasFocus() || focusWidget() == twNavig)
        OpenNavigatorList();
    else
        TfmAbsDb::NavigatorAction();
}

// --- the width ---------------------------------------------------------------------------------

int TfmAbsDbNvg::NavWidth() const
{
    return paNavig->width();
}

void TfmAbsDbNvg::SetNavWidth(int width)
{
    // The splitter is laid out now, also while the window or its detail is
    // not shown (a hidden widget's layout waits for its next show).
    if (QLayout* l = layout())
        l->activate();
    if (QLayout* l = paTop->layout())
        l->setGeometry(paTop->rect());
    const int total = Splitter2->width() - Splitter2->handleWidth();
    Splitter2->setSizes({width, std::max(total - width, 1)});
}

namespace {
// The least width the tree gives the detail back to.
constexpr int kLeastNavWidth = 100;
} // namespace

void TfmAbsDbNvg::FitFirstSize()
{
    const int designed = NavWidth();
    if (ViewMode != vmGridMax && !paNavig->isHidden()) {
        int need = TreeNamesWidth(*twNavig) + (paNavig->width() - twNavig->width());
        if (PlacingSize().isValid())
            need = std::min(need, PlacingSize().width() / 3);
        if (need > NavWidth())
            SetNavWidth(need);
    }
    TfmAbsDb::FitFirstSize();
    // The detail's rows come first: what they still lack the tree gives back,
    // down to a least width.
    if (QWidget* content = ScrollBox1->widget(); content && !paNavig->isHidden() && ViewMode != vmGridMax) {
        if (QLayout* l = layout())
            l->activate();
        const int lack = content->minimumSizeHint().width() - ScrollBox1->viewport()->width();
        if (lack > 0)
            SetNavWidth(std::max(std::min(designed, kLeastNavWidth), NavWidth() - lack));
    }
    DesignNavWidth = NavWidth();
}

void TfmAbsDbNvg::ReadIni(const ini::TIniFile& ini)
{
    IniNavWidth = ini.ReadInteger(GetIniSection(), QStringLiteral("NvgW"), NavWidth());
    TfmAbsDb::ReadIni(ini);
}

void TfmAbsDbNvg::WriteIni(ini::TIniFile& ini)
{
    TfmAbsDb::WriteIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("NvgW"), NavWidth());
}

void TfmAbsDbNvg::SetViewMode(int mode)
{
    TfmAbsDb::SetViewMode(mode);
    if (IniNavWidth >= 0) {
        SetNavWidth(IniNavWidth);
        IniNavWidth = -1;
    }
}

void TfmAbsDbNvg::SetBaseSize()
{
    const bool navSized = ViewMode != vmGridMax;
    if (navSized)
        SavedNavWidth = NavWidth();
    TfmAbsDb::SetBaseSize();
    if (navSized)
        SetNavWidth(DesignNavWidth);
}

void TfmAbsDbNvg::RestoreSize()
{
    TfmAbsDb::RestoreSize();
    if (ViewMode != vmGridMax)
        SetNavWidth(SavedNavWidth);
}

// --- every navigator of the program --------------------------------------------------------------

void TfmAbsDb::RefreshNavigators(db::TDataSet* table)
{
    QList<QPointer<TfmAbsDbNvg>> windows;
    for (TfmAbs* form : Forms())
        if (auto* nvg = dynamic_cast<TfmAbsDbNvg*>(form))
            windows << nvg;
    // A window may close another while it rebuilds.
    for (const QPointer<TfmAbsDbNvg>& w : windows)
        if (w)
            w->RefreshNavigator(table);
}

} // namespace orbela::shell
