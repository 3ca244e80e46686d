/*
 * Gives the pages of the firm settings window their common frame: parts stacked from top to bottom
 * in a scroll box, bound to data sources, posted together and adjusted to the user's rights. A
 * page adds its parts with the Add methods and finishes with EndParts; SetupControls then has to
 * run on the complete page, since it handles just the controls it finds. The Add methods that take
 * a data source register it in infos_ through InfoOf, and PageDataSets, PostPage and
 * PageDataSource work from that list. Keys and focus changes are passed on to the host window when
 * there is one.
 */
#include "admin/ui/TfmFirmaAbsPage.h"
#include "admin/settings/PageColumns.h"
#include "admin/settings/PageSave.h"

#include "agendas/ui/DetailRows.h"
#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/global/TdmG.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/TfmAbsMdiData.h"
#include "shell/ui/TfmMain.h"
#include "shell/user/UserRights.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::admin {

namespace {

// The data control a widget belongs to, up to root.
lib::IDataControl* DataControlOf(QWidget* widget, const QWidget* root)
{
    // The search starts at the widget itself and climbs, because the focus may sit in an inner
    // widget of a compound control, such as one button of a radio group. The root itself is not
    // tested.
    for (QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (auto* c = dynamic_cast<lib::IDataControl*>(w))
            return c;
    return nullptr;
}

} // namespace

// --- TfmAbsPage ----------------------------------------------------------------------------------

TfmAbsPage::TfmAbsPage(QWidget* parent) : QWidget(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmAbsPage"));
    sbAllPage = new lib::TFScrollBox(this);
    sbAllPage->setObjectName(QStringLiteral("sbAllPage"));
    // The content follows the width of the scroll box, so word-wrapped descriptions break anew
    // instead of running out of view.
    sbAllPage->setWidgetResizable(true);
    sbAllPage->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    sbAllPage->SetContent(content_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sbAllPage);
}

// --- TfmFirmaAbsPage -----------------------------------------------------------------------------

TfmFirmaAbsPage::TfmFirmaAbsPage(QWidget* parent) : TfmAbsPage(parent), parts_(new QVBoxLayout(content_))
{
    // The layout was put on content_ in the initializer list, which works because the base
    // constructor has already created that widget.
    parts_->setContentsMargins(6, 6, 6, 6);
    parts_->setSpacing(6);
}

TfmFirmaAbsPage::~TfmFirmaAbsPage() = default;

QString TfmFirmaAbsPage::TypOrganizace()
{
    return data::CurrentTypOrganizace();
}

// Finds the info of the source or creates it on first use, so all controls of one source share one
// info. Two check boxes and a grid on the same source leave a single entry in infos_.
lib::TFFieldsInfo* TfmFirmaAbsPage::InfoOf(db::TDataSource& source)
{
    for (lib::TFFieldsInfo* info : infos_)
        if (info->DataSource() == &source)
            return info;
    auto* info = new lib::TFFieldsInfo(this);
    info->SetDataSource(&source);
    infos_ << info;
    return info;
}

// Lists the datasets in the order their sources were first used. A source without a dataset is
// skipped, and a dataset reached through two sources appears once, so it is posted or cancelled
// only once.
QList<db::TDataSet*> TfmFirmaAbsPage::PageDataSets() const
{
    QList<db::TDataSet*> sets;
    for (lib::TFFieldsInfo* info : infos_)
        if (db::TDataSet* ds = info->GetDataSet(); ds && !sets.contains(ds))
            sets << ds;
    return sets;
}

QLabel* TfmFirmaAbsPage::AddDescription(const QString& name, const QString& text)
{
    auto* label = new QLabel(text, content_);
    label->setObjectName(name);
    label->setWordWrap(true);
    parts_->addWidget(label);
    return label;
}

agendas::TDetailRows& TfmFirmaAbsPage::AddRows(db::TDataSource& source)
{
    // Called for its side effect: without the registration, records edited in these rows would be
    // missing from PageDataSets and PostPage would pass them by.
    InfoOf(source);
    auto* panel = new QWidget(content_);
    parts_->addWidget(panel);
    // Each object is held by a pointer, so the reference returned here stays valid when later
    // calls make rows_ grow.
    rows_.push_back(std::make_unique<agendas::TDetailRows>(*panel, source));
    return *rows_.back();
}

lib::TFDBCheckBox* TfmFirmaAbsPage::AddCheck(db::TDataSource& source, const QString& field, const QString& caption)
{
    auto* check = new lib::TFDBCheckBox(content_);
    check->setObjectName(QStringLiteral("cb") + field);
    check->setText(caption);
    check->SetDataSource(&source);
    check->SetDataField(field);
    check->SetFieldsInfo(InfoOf(source));
    parts_->addWidget(check);
    return check;
}

// Without a parent the label and the grid go into the page's own stack. With one, such as a
// splitter's pane, they are only created inside it and the caller has to lay them out.
lib::TFDBGrid* TfmFirmaAbsPage::AddGrid(const QString& name, db::TDataSource& source, const QStringList& fields,
                                        const QString& caption, QWidget* parent)
{
    QWidget* owner = parent ? parent : content_;
    auto* label = new QLabel(caption, owner);
    // HideUnreadableGrid finds the label by this name, "la" followed by the grid's name, so the
    // two have to stay in step.
    label->setObjectName(QStringLiteral("la") + name);
    auto* grid = new lib::TFDBGrid(owner);
    grid->setObjectName(name);
    grid->SetOptions(lib::dgEditing | lib::dgTitles | lib::dgIndicator | lib::dgColumnResize | lib::dgColLines
                     | lib::dgRowLines | lib::dgTabs | lib::dgConfirmDelete | lib::dgCancelOnExit);
    grid->SetDataSource(&source);
    grid->SetFieldsInfo(InfoOf(source));
    std::vector<lib::TColumn> columns;
    for (const QString& f : fields) {
        lib::TColumn c;
        c.FieldName = f;
        columns.push_back(c);
    }
    grid->SetColumns(columns);
    grid->setMinimumHeight(140);
    label->setBuddy(grid);
    if (!parent) {
        parts_->addWidget(label);
        // The stretch lets the grid take spare height, which it shares equally with the closing
        // stretch of EndParts.
        parts_->addWidget(grid, 1);
    }
    // Entering a column shows its field's hint.
    connect(grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { ActiveControlChanged(); });
    return grid;
}

QPushButton* TfmFirmaAbsPage::AddListButton(bool (*opener)(), const QString& text)
{
    auto* button = new QPushButton(text, content_);
    // SetReadOnlyPage recognizes list buttons by this prefix and leaves them enabled; the number
    // only tells the buttons of a page apart.
    button->setObjectName(QStringLiteral("btOtevritSeznam") + QString::number(findChildren<QPushButton*>().size()));
    // The opener's result is dropped, so a list that did not open changes nothing on the page.
    connect(button, &QPushButton::clicked, this, [opener] { lib::RunGuarded([opener] { opener(); }); });
    auto* line = new QHBoxLayout;
    line->addWidget(button);
    line->addStretch(1);
    parts_->addLayout(line);
    return button;
}

// Has to come after the last part: the stretch gathers spare height at the bottom, and anything
// added later would land below the gap.
void TfmFirmaAbsPage::EndParts()
{
    parts_->addStretch(1);
}

// --- what the window asks ------------------------------------------------------------------------

bool TfmFirmaAbsPage::PostPage(QString& error)
{
    // A read-only page drops whatever is pending and reports success, so it cannot hold up the
    // window when all pages are saved.
    if (readOnly_) {
        error.clear();
        CancelPending(PageDataSets());
        return true;
    }
    // Has to exist before the posting and is asked after it. The question is put after a failed
    // post too, with the outcome passed in.
    const TOptionsWatch watch(optionsRecords_);
    const bool posted = PostPending(PageDataSets(), error);
    if (watch.ShouldBroadcast(posted) && shell::fmMain)
        shell::fmMain->BroadcastFirmOptions();
    return posted;
}

void TfmFirmaAbsPage::SetupControls(shell::TfmAbsMdiData& window)
{
    window.ApplyDictionary(*this, PageDataSets());
    readsBooks_ = shell::UserHasRight(shell::rights::CistDataUcetnictvi);
    // Covers the grids that exist at this moment; one created later would keep all its columns and
    // stay visible whatever the user's rights.
    for (lib::TFDBGrid* grid : findChildren<lib::TFDBGrid*>()) {
        SetupGridColumns(*grid);
        HideUnreadableGrid(*grid);
    }
    // Comes last and sets the grids' own ReadOnly flag, so the column flags just set by
    // SetupGridColumns remain as they are.
    if (!shell::UserHasRight(shell::rights::EditovatParametryUcetnictvi))
        SetReadOnlyPage();
}

void TfmFirmaAbsPage::HideUnreadableGrid(lib::TFDBGrid& grid)
{
    // The firm's lists are the books' data: as their own windows, they show
    // nothing to a user who may not read the books.
    auto* table = grid.DataSource() ? dynamic_cast<lib::TFTable*>(grid.DataSource()->DataSet()) : nullptr;
    // A negative value means that no right is asked for. A grid without a source, or over a
    // dataset that is not a TFTable, gets -1 here and stays visible.
    const int right = table ? shell::RightToShow(*table) : -1;
    if (right < 0 || shell::UserHasRight(right))
        return;
    grid.ReadOnly = true;
    grid.hide();
    // AddGrid gives the label and the grid the same owner, so the search under the grid's parent
    // finds it.
    if (QWidget* label = grid.parentWidget()->findChild<QLabel*>(QStringLiteral("la") + grid.objectName()))
        label->hide();
}

void TfmFirmaAbsPage::SetReadOnlyPage()
{
    // From now on PostPage cancels pending changes instead of posting them.
    readOnly_ = true;
    // The order of the tests matters. A data control that is also a plain line edit or button has
    // to be caught by its own branch first; otherwise a check box, for instance, would be disabled
    // by the last branch instead of being made read-only.
    for (QWidget* w : content_->findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<lib::TFDBEdit*>(w))
            edit->SetReadOnly(true);
        else if (auto* check = qobject_cast<lib::TFDBCheckBox*>(w))
            check->SetReadOnly(true);
        else if (auto* radios = qobject_cast<lib::TFDBRadioGroup*>(w))
            radios->SetReadOnly(true);
        else if (auto* grid = qobject_cast<lib::TFDBGrid*>(w))
            grid->ReadOnly = true;
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setReadOnly(true);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setReadOnly(true);
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button && !button->objectName().startsWith(QLatin1String("btOtevritSeznam")))
            button->setEnabled(false);
    }
}

void TfmFirmaAbsPage::SetupGridColumns(lib::TFDBGrid& grid)
{
    // Without a table or the global module there is nothing to choose the columns by, and the grid
    // keeps those it was created with.
    auto* table = grid.DataSource() ? dynamic_cast<db::TTable*>(grid.DataSource()->DataSet()) : nullptr;
    if (!table || !data::dmG)
        return;
    QStringList fields;
    for (const lib::TColumn& c : grid.Columns())
        fields << c.FieldName;
    const QList<TPageColumn> kept = FirmColumns(*data::dmG, data::TableFileName(*table), fields, TypOrganizace());
    grid.DoBeginUpdate();
    grid.DoBeginLayout();
    // The grid's own order decides, and the kept list only filters it and supplies the read-only
    // flags. Columns A, B, C with a kept list of c (read-only) and A become A and a read-only C.
    // The result is gathered in a separate vector because the loop is still reading the grid's
    // columns.
    std::vector<lib::TColumn> columns;
    for (const lib::TColumn& c : grid.Columns())
        for (const TPageColumn& k : kept)
            if (k.FieldName.compare(c.FieldName, Qt::CaseInsensitive) == 0) {
                columns.push_back(c);
                columns.back().ReadOnly = k.ReadOnly;
            }
    grid.Columns() = columns;
    grid.SetColumnsCustomized();
    grid.ColumnsChanged();
    grid.DoEndLayout();
    grid.DoEndUpdate();
}

// Gives the source of the focused control, or nullptr when the focus is outside this page or on
// something that is not bound to data.
db::TDataSource* TfmFirmaAbsPage::PageDataSource() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    // Grids are looked for first, since the focus may be in a cell's editor inside one; the grid's
    // source then decides.
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (auto* grid = qobject_cast<lib::TFDBGrid*>(w))
            return grid->FieldsInfo() ? grid->FieldsInfo()->DataSource() : nullptr;
    lib::IDataControl* c = DataControlOf(focus, this);
    if (!c)
        return nullptr;
    // Only a source registered through InfoOf is returned; a control bound to any other one gives
    // nullptr.
    for (lib::TFFieldsInfo* info : infos_)
        if (info->DataSource() == c->DataSource())
            return info->DataSource();
    return nullptr;
}

QWidget* TfmFirmaAbsPage::FirstControl() const
{
    // The focus chain runs in tab order.
    for (QWidget* w = sbAllPage->nextInFocusChain(); w && w != sbAllPage; w = w->nextInFocusChain()) {
        // isVisibleTo asks whether the control would show together with the page, so the search
        // also works before the page is on screen.
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled())
            continue;
        if (dynamic_cast<lib::IDataControl*>(w) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

// --- settings ------------------------------------------------------------------------------------

namespace {

// A form named fmX with the grid FDBGrid1 gives the section fmX.FDBGrid1; without a form name it
// is FDBGrid1 alone.
QString GridSection(const lib::TFDBGrid& grid, const QString& formName)
{
    return formName.isEmpty() ? grid.objectName() : formName + QLatin1Char('.') + grid.objectName();
}

} // namespace

void TfmFirmaAbsPage::ReadIni(const ini::TIniFile& ini)
{
    for (lib::TFDBGrid* grid : findChildren<lib::TFDBGrid*>()) {
        const QString section = GridSection(*grid, Name());
        // Widths are found by field name, not by position, so a changed set of columns still gets
        // the right ones. A column with no stored width keeps its current one.
        for (lib::TColumn& c : grid->Columns())
            c.Width = ini.ReadInteger(section, c.FieldName, c.Width);
        grid->ColumnsChanged();
    }
}

void TfmFirmaAbsPage::WriteIni(ini::TIniFile& ini)
{
    for (lib::TFDBGrid* grid : findChildren<lib::TFDBGrid*>()) {
        const QString section = GridSection(*grid, Name());
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const int shown = grid->columnWidth(i); // the view has no indicator section
            // A column the view shows with no width falls back on the width in its definition: 0
            // shown and 80 defined stores 80. If both are 0, nothing is written and the earlier
            // stored value stays.
            const int width = shown > 0 ? shown : grid->Columns()[i].Width;
            if (width > 0)
                ini.WriteInteger(section, grid->Columns()[i].FieldName, width);
        }
    }
}

bool TfmFirmaAbsPage::FormKeyDown(QKeyEvent* event)
{
    // Without a host the key counts as not handled.
    return host_ ? host_->FormKeyDown(event) : false;
}

void TfmFirmaAbsPage::ActiveControlChanged()
{
    // Also reached from the grids, whose column changes AddGrid connects to this method; without a
    // host it does nothing.
    if (host_)
        host_->ActiveControlChanged();
}

bool TfmFirmaAbsPage::FormClaimsKey(const QKeyEvent* event) const
{
    return host_ && host_->FormClaimsKey(event);
}

} // namespace orbela::admin
