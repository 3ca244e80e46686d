/*
 * Shows the system module's message table, narrowed by message type and by the form or record the
 * user is working with, and leads from a message to the record it names. The mode and the type
 * mask come from the ini file or the menu; a change of either goes through ApplyFilter to
 * ReadFiltered, which builds the filter from Source() and switches the shared table. Hooks set in
 * FormCreate and cleared in FormDestroy refilter the list when another form or record becomes
 * active. GoToMessage works the other way: it opens the window, moves its table to the record, and
 * deals with the message when that record is gone.
 */
#include "agendas/ui/TfmLsysMsg.h"

#include "agendas/ui/SeriesTree.h"
#include "agendas/ui/WindowTables.h"
#include "data/global/TableNames.h"
#include "data/notify/NotifyEvents.h"
#include "data/global/Modules.h"
#include "data/system/TdmLsys.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/BookmarkText.h"
#include "lib/utils/UtilsErrors.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/AgendaRules.h"
#include "shell/ui/AgendaCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace orbela::agendas {

using lib::clBlack;
using lib::clBlue;
using lib::clGreen;
using lib::clRed;

namespace {

// Throws instead of returning null, so callers either test dmLsys first or, like FormCreate, call
// it just to have the exception.
lib::TFTable& MsgTable()
{
    if (!data::dmLsys)
        throw lib::EInternalError(QStringLiteral("Systémový datový modul neexistuje"));
    return data::dmLsys->taMsg();
}

bool InEdit(const db::TDataSet* ds)
{
    // Null counts as not in edit, so the DataSet of a data source can be passed without a test.
    return ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert);
}

} // namespace

// typ indexes both arrays without a check, so the caller must pass 0 to 2; DrawTypeCell makes sure
// of that for the grid.
void PaintMsgTypeIcon(QPainter& p, const QRect& r, int typ)
{
    static const QColor colours[] = {QColor(200, 0, 0), QColor(230, 160, 0), QColor(0, 140, 0)};
    static const char* const marks[] = {"×", "!", "i"};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[typ]);
    p.drawEllipse(r);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    // The mark is 3 pixels lower than the circle but at least 6 pixels high: a 14 pixel icon gets
    // an 11 pixel mark, an 8 pixel one gets 6.
    f.setPixelSize(std::max(r.height() - 3, 6));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(marks[typ]));
    p.restore();
}

// The reference points into the cache, and a later call that adds an icon may move the entries.
// Draw with it at once or copy the pixmap, and do not keep the reference.
const QPixmap& MsgTypeIcon(int typ, int size, const QFont& font, qreal ratio)
{
    // A few types, sizes and fonts in a session: kept for good.
    static QHash<QString, QPixmap> icons;
    // Whatever changes the look must be in the key. Type 1 at size 14 and ratio 2 starts with
    // "1|14|2|"; the font's key is appended after the arg calls, so a percent sign in it cannot be
    // taken for a placeholder.
    const QString key = QStringLiteral("%1|%2|%3|").arg(typ).arg(size).arg(ratio) + font.key();
    auto it = icons.find(key);
    if (it == icons.end()) {
        // The pixmap is sized in device pixels but painted in logical ones: size 14 at ratio 1.5
        // gives 21 by 21 pixels, while the rectangle below stays 14 by 14.
        QPixmap icon(QSize(size, size) * ratio);
        icon.setDevicePixelRatio(ratio);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setFont(font);
        PaintMsgTypeIcon(p, QRect(0, 0, size, size), typ);
        // The painter is closed before the pixmap is copied into the cache, as a pixmap should not
        // be copied while a painter is active on it.
        p.end();
        it = icons.insert(key, icon);
    }
    return *it;
}

namespace {

// The icon of a message type at the cell's top left, drawn once per look.
void DrawTypeIcon(QPainter& p, const QRect& cell, int typ)
{
    // Leaves a pixel above and below and stops growing at 14: a cell 18 high gets 14, one 10 high
    // gets 8, and one 2 high gets 0 and draws nothing.
    const int size = std::min(14, cell.height() - 2);
    if (size <= 0)
        return;
    const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    p.drawPixmap(cell.left() + 1, cell.top() + 1, MsgTypeIcon(typ, size, p.font(), ratio));
}

// Whether the row of the bookmark is stored in the table's file, beside its
// cursor (its range and filter aside).
bool RowStored(db::TTable& table, qint64 rid)
{
    const QString from = ledger::StoredTableName(table);
    if (from.isEmpty() || !table.Database())
        return false;
    // The table name has to go into the text, since SQL binds values and not names; the row id is
    // bound.
    db::TStmt st(table.Database()->Session(), QStringLiteral("SELECT 1 FROM %1 WHERE _rid = ?").arg(from));
    st.Bind(1, rid);
    return st.Step();
}

// A detail table's master put on the row the detail record belongs to: the
// detail's leading index fields hold the master fields' values.
void MoveMasterTo(db::TTable& detail, qint64 rid)
{
    db::TDataSource* source = detail.MasterSource();
    db::TDataSet* master = source ? source->DataSet() : nullptr;
    const QStringList masterFields = detail.MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList detailFields = detail.IndexFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Master and index fields are paired by position. The index may have more fields than the
    // master, which are then ignored: with masters A;B and index A;B;C the first two columns are
    // read. With fewer there is no full pair list, and the master stays put.
    if (!master || masterFields.isEmpty() || detailFields.size() < masterFields.size())
        return;
    QStringList columns;
    for (int i = 0; i < masterFields.size(); ++i)
        columns << QStringLiteral("\"%1\"").arg(detailFields[i]);
    db::TStmt st(detail.Database()->Session(), QStringLiteral("SELECT %1 FROM %2 WHERE _rid = ?")
                                                   .arg(columns.join(QLatin1Char(',')), ledger::StoredTableName(detail)));
    st.Bind(1, rid);
    if (!st.Step())
        return;
    QVariantList values;
    for (int i = 0; i < masterFields.size(); ++i)
        values << st.Column(i);
    // Locate gets a bare value for one field and a list for several, in the order of the field
    // names.
    master->Locate(masterFields.join(QLatin1Char(';')), values.size() == 1 ? values.first() : QVariant(values));
}

} // namespace

TfmLsysMsg::TfmLsysMsg(QWidget* parent) : TfmAbsDb(parent), colors_{clRed, clBlue, clGreen, clBlack}
{
    setObjectName(QStringLiteral("fmLsysMsg"));
    setWindowTitle(QStringLiteral("Hlášení"));
    FDBGrid1->SetOptions(lib::dgTitles | lib::dgIndicator | lib::dgColumnResize | lib::dgColLines | lib::dgRowLines
                         | lib::dgRowSelect | lib::dgAlwaysShowSelection);
    SetGridColumns(*FDBGrid1, {QStringLiteral("Typ"), QStringLiteral("FormClass"), QStringLiteral("TableName"),
                               QStringLiteral("FieldName"), QStringLiteral("Bookmark"), QStringLiteral("Kod"),
                               QStringLiteral("Text"), QStringLiteral("FormCaption"), QStringLiteral("Zmeneno"),
                               QStringLiteral("Valid")});
    // Data column 0 is "Typ", the first in the list above. The width of 24 holds the icon, which
    // is at most 14 wide and starts one pixel in.
    FDBGrid1->setColumnWidth(FDBGrid1->DataToRawColumn(0), 24);
    FDBGrid1->OnDrawDataCell = [this](lib::TFDBGrid&, QPainter& p, const QRect& rect, int col,
                                      const lib::TCellPaintState&) { return DrawTypeCell(p, rect, col); };

    QMenu* menu = Commands->miFunkce;
    auto item = [&](const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    miChyby = item("miChyby", "&Chyby");
    miVarovani = item("miVarovani", "V&arování");
    miTipy = item("miTipy", "&Tipy");
    for (QAction* a : {miChyby, miVarovani, miTipy})
        a->setCheckable(true);
    // The exclusive or flips one type and keeps the others; SetTypeMask then sets the check marks
    // from the mask, so the mask and not the action holds the state.
    connect(miChyby, &QAction::triggered, this, [this] { SetTypeMask(mask_ ^ kMsgErrors); });
    connect(miVarovani, &QAction::triggered, this, [this] { SetTypeMask(mask_ ^ kMsgWarnings); });
    connect(miTipy, &QAction::triggered, this, [this] { SetTypeMask(mask_ ^ kMsgTips); });
    menu->addSeparator();
    miVsechnaHlaseni = item("miVsechnaHlaseni", "&Všechna hlášení");
    miHlaseniFormulare = item("miHlaseniFormulare", "Hlášení k aktivnímu &formuláři");
    miHlaseniZaznamu = item("miHlaseniZaznamu", "Hlášení k aktuálnímu &záznamu");
    // An action group is exclusive by default, so checking one of the modes unchecks the one
    // before.
    auto* modes = new QActionGroup(this);
    for (QAction* a : {miVsechnaHlaseni, miHlaseniFormulare, miHlaseniZaznamu}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    connect(miVsechnaHlaseni, &QAction::triggered, this, [this] { SetMsgViewMode(mvAll); });
    connect(miHlaseniFormulare, &QAction::triggered, this, [this] { SetMsgViewMode(mvForm); });
    connect(miHlaseniZaznamu, &QAction::triggered, this, [this] { SetMsgViewMode(mvRecord); });
    menu->addSeparator();
    miOtevritFormular = item("miOtevritFormular", "&Otevřít odpovídající formulář");
    connect(miOtevritFormular, &QAction::triggered, this, [this] { GoToMessage(); });
    // A double click on a message is the menu item.
    FDBGrid1->OnDblClick = [this] { miOtevritFormular->trigger(); };
    menu->menuAction()->setVisible(true);
    connect(menu, &QMenu::aboutToShow, this, [this] { SyncMenu(); });
    SyncMenu();
}

TfmLsysMsg::~TfmLsysMsg() = default;

// --- the chain -----------------------------------------------------------------------------------

void TfmLsysMsg::FormCreate()
{
    MsgTable(); // the system module is there
    // What the window reads before its first paint is read under its filter,
    // not over the whole table or around the message left current.
    ReadFiltered();
    BindMainSource(*this, data::dmLsys->dsMsg());
    TfmAbsDb::FormCreate();
    AddHooks(data::dmLsys->MsgNotify(), data::kHookBrowse);
    // Both hooks hold this window's pointer, which is why FormDestroy clears them before anything
    // else.
    shell::MsgWindowHooks().SourceChanged = [this] { ActiveFormChanged(); };
    shell::MsgWindowHooks().RecordChanged = [this] { ActiveRecordChanged(); };
    // Until this is set ApplyFilter stops after the caption, which is why the reading above calls
    // ReadFiltered directly.
    created_ = true;
    ApplyFilter();
}

void TfmLsysMsg::FormDestroy()
{
    shell::MsgWindowHooks() = {};
    if (created_ && data::dmLsys)
        lib::RunGuarded([] {
            // Every message again, read when someone reads: the current
            // record is one of them, and no control shows the table now.
            lib::TFTable& t = MsgTable();
            t.SwitchFilter(QString(), t.Filtered());
        });
    created_ = false;
    TfmAbsDb::FormDestroy();
}

void TfmLsysMsg::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsDb::ReadIni(ini);
    // The window opens on the first message of its filter, not on the
    // message it was left on (which the filter may not even take).
    MainBookmark.clear();
    const QString s = GetIniSection();
    // A missing key counts as true, so without saved settings all three types show, and the mode
    // below falls back to the current record's messages.
    int mask = 0;
    if (ini.ReadBool(s, QStringLiteral("MsgSE"), true))
        mask |= kMsgErrors;
    if (ini.ReadBool(s, QStringLiteral("MsgSW"), true))
        mask |= kMsgWarnings;
    if (ini.ReadBool(s, QStringLiteral("MsgST"), true))
        mask |= kMsgTips;
    mask_ = mask;
    // A number outside the modes is pulled to the nearest one, so a damaged setting still gives a
    // mode that the menu can show.
    mode_ = std::clamp(ini.ReadInteger(s, QStringLiteral("MsgVM"), mvRecord), int(mvAll), int(mvRecord));
    colors_[mcError] = lib::ReadColor(ini, s, QStringLiteral("clE"), clRed);
    colors_[mcWarning] = lib::ReadColor(ini, s, QStringLiteral("clW"), clBlue);
    colors_[mcTip] = lib::ReadColor(ini, s, QStringLiteral("clT"), clGreen);
    colors_[mcInvalid] = lib::ReadColor(ini, s, QStringLiteral("clI"), clBlack);
    SyncMenu();
    if (created_)
        ApplyFilter();
    else {
        UpdateCaption();
        ReadFiltered(); // of the mode and types read
    }
}

void TfmLsysMsg::WriteIni(ini::TIniFile& ini)
{
    TfmAbsDb::WriteIni(ini);
    const QString s = GetIniSection();
    ini.WriteInteger(s, QStringLiteral("MsgVM"), mode_);
    ini.WriteBool(s, QStringLiteral("MsgSE"), mask_ & kMsgErrors);
    ini.WriteBool(s, QStringLiteral("MsgSW"), mask_ & kMsgWarnings);
    ini.WriteBool(s, QStringLiteral("MsgST"), mask_ & kMsgTips);
    lib::WriteColor(ini, s, QStringLiteral("clE"), colors_[mcError]);
    lib::WriteColor(ini, s, QStringLiteral("clW"), colors_[mcWarning]);
    lib::WriteColor(ini, s, QStringLiteral("clT"), colors_[mcTip]);
    lib::WriteColor(ini, s, QStringLiteral("clI"), colors_[mcInvalid]);
}

bool TfmLsysMsg::SetsOwnFilter(const db::TDataSource* dataSource) const
{
    // The address decides: the message source is filtered by ReadFiltered, and for other sources
    // the answer is false.
    return data::dmLsys && dataSource == &data::dmLsys->dsMsg();
}

int TfmLsysMsg::DefaultTop() const
{
    // Together with DefaultLeft this puts the window in the bottom right corner with a gap of 4:
    // in an area 1000 high, a form 300 high starts at 696.
    return PlacingSize().height() - FormGeometry().height() - 4;
}

int TfmLsysMsg::DefaultLeft() const
{
    return PlacingSize().width() - FormGeometry().width() - 4;
}

void TfmLsysMsg::ShowColorDialog()
{
    shell::RunColorDialog<shell::TfmBarvyMsg>(*this);
}

bool TfmLsysMsg::FormKeyDown(QKeyEvent* event)
{
    const bool inGrid = focusWidget() && (focusWidget() == FDBGrid1 || FDBGrid1->isAncestorOf(focusWidget()));
    // In the grid a plain Tab opens the message's record instead of moving the focus. The keypad
    // flag is ignored in the test; with Shift, Ctrl or Alt held, or outside the grid, the key goes
    // to the base class.
    if (event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && inGrid) {
        GoToMessage();
        return true;
    }
    return TfmAbsDb::FormKeyDown(event);
}

// --- mode and mask -------------------------------------------------------------------------------

void TfmLsysMsg::SetMsgViewMode(int mode)
{
    // The current mode again causes no new read. A mode out of range is dropped here, not clamped
    // as in ReadIni.
    if (mode == mode_ || mode < mvAll || mode > mvRecord)
        return;
    mode_ = mode;
    SyncMenu();
    ApplyFilter();
}

void TfmLsysMsg::SetTypeMask(int mask)
{
    // Foreign bits are cut before the comparison, so they alone do not count as a change and cause
    // a new read.
    mask &= kMsgAllTypes;
    if (mask == mask_)
        return;
    mask_ = mask;
    SyncMenu();
    ApplyFilter();
}

void TfmLsysMsg::SyncMenu()
{
    miChyby->setChecked(mask_ & kMsgErrors);
    miVarovani->setChecked(mask_ & kMsgWarnings);
    miTipy->setChecked(mask_ & kMsgTips);
    miVsechnaHlaseni->setChecked(mode_ == mvAll);
    miHlaseniFormulare->setChecked(mode_ == mvForm);
    miHlaseniZaznamu->setChecked(mode_ == mvRecord);
}

TMsgFilterSource TfmLsysMsg::Source() const
{
    TMsgFilterSource s;
    const shell::TMsgSource& m = shell::MsgSource();
    if (m.Form) {
        s.HasForm = true;
        s.FormClass = m.Form->ClassName();
    }
    db::TDataSet* ds = m.DataSet;
    // A record counts only when its table is open, not empty and on a row with a positive id;
    // otherwise HasRecord keeps its default and no table name or bookmark is filled in.
    if (ds && ds->Active() && !ds->IsEmpty() && ds->CurrentRid() > 0) {
        s.HasRecord = true;
        if (auto* t = dynamic_cast<db::TTable*>(ds))
            s.TableName = data::TableFileName(*t);
        s.Bookmark = lib::BookmarkToText(ds->GetBookmark());
    }
    return s;
}

void TfmLsysMsg::UpdateCaption()
{
    const shell::TMsgSource& m = shell::MsgSource();
    auto* form = dynamic_cast<shell::TfmAbs*>(m.Form);
    SetCaption(MsgCaption(mode_, m.Form != nullptr, form ? form->Form()->windowTitle() : QString()));
}

void TfmLsysMsg::ApplyFilter()
{
    UpdateCaption();
    if (!created_ || !data::dmLsys)
        return;
    ReadFiltered();
    ShowRecordCount(MainDataSet());
}

void TfmLsysMsg::ReadFiltered()
{
    if (!data::dmLsys)
        return;
    lib::RunGuarded([this] {
        lib::TFTable& t = MsgTable();
        // A message being edited is left alone, since a new filter would move the table off it.
        // The old filter then stays until the next call.
        if (!t.Active() || InEdit(&t))
            return;
        const TMsgFilter f = MsgFilter(mode_, mask_, Source());
        // Both ways out, normal and by exception, must enable the controls again, or the grid
        // would stay cut off from the table.
        t.DisableControls();
        try {
            t.SetFilterOptions(false, true);
            // The new filter read once: switched without a move, then the first row.
            t.SwitchFilter(f.Text, true);
            t.First();
        } catch (...) {
            t.EnableControls();
            throw;
        }
        t.EnableControls();
    });
}

// --- following the agenda windows ----------------------------------------------------------------

void TfmLsysMsg::ActiveFormChanged()
{
    // When this window itself becomes the active form, the list keeps the messages of the form
    // before it; otherwise a click into the list would change what it shows.
    if (shell::MsgSource().Form == this || mode_ == mvAll)
        return;
    ApplyFilter();
}

void TfmLsysMsg::ActiveRecordChanged()
{
    // Moving through the message list is a record change as well. Without the test on the data
    // set, each step in the list would refilter it and jump back to its first row.
    if (mode_ != mvRecord || !data::dmLsys || shell::MsgSource().DataSet == &data::dmLsys->taMsg())
        return;
    ApplyFilter();
}

// --- colours -------------------------------------------------------------------------------------

TColor TfmLsysMsg::MsgColor(int kind) const
{
    return kind >= mcError && kind <= mcInvalid ? colors_[size_t(kind)] : clBlack;
}

void TfmLsysMsg::SetMsgColor(int kind, TColor color)
{
    if (kind < mcError || kind > mcInvalid || colors_[size_t(kind)] == color)
        return;
    colors_[size_t(kind)] = color;
    // A repaint is enough: GridCalcCellColor looks the colour up at painting, so the table is not
    // read again.
    FDBGrid1->viewport()->update();
}

void TfmLsysMsg::GridCalcCellColor(lib::TFDBGrid& grid, int, int, lib::TCellPaintState& state)
{
    db::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    if (!ds)
        return;
    db::TField* valid = ds->FindField(QStringLiteral("Valid"));
    db::TField* typ = ds->FindField(QStringLiteral("Typ"));
    // Invalid is the starting point and stays when "Valid" is false, null or absent, or when the
    // type is null. For a valid message the type is clamped, so a number above mcTip is coloured
    // as a tip.
    int kind = mcInvalid;
    if (valid && !valid->IsNull() && valid->AsBoolean() && typ && !typ->IsNull())
        kind = int(std::clamp<qint64>(typ->AsInteger(), mcError, mcTip));
    state.FontColor = lib::ToQColor(colors_[size_t(kind)], grid.palette());
    // The row's colour stays readable on the current row.
    state.Highlighted = false;
}

bool TfmLsysMsg::DrawTypeCell(QPainter& painter, const QRect& rect, int dataCol)
{
    db::TField* f = FDBGrid1->ColumnField(dataCol);
    if (!f || f->FieldName().compare(QLatin1String("Typ"), Qt::CaseInsensitive) != 0)
        return false;
    if (!f->IsNull()) {
        const int typ = f->AsInteger();
        // Unlike the text colour, an unknown type is not clamped and gets no icon. The method
        // still returns true for the column, as it does for a null.
        if (typ >= 0 && typ <= 2)
            DrawTypeIcon(painter, rect, typ);
    }
    return true;
}

// --- going to a message's record -----------------------------------------------------------------

void TfmLsysMsg::GoToMessage()
{
    if (!data::dmLsys)
        return;
    lib::TFTable& msg = MsgTable();
    if (!msg.Active() || msg.IsEmpty() || InEdit(&msg))
        return;
    // The values are copied before a window opens, because opening one can refilter this table
    // through the hooks and leave another message current.
    const QString formClass = msg.FieldByName(QStringLiteral("FormClass")).AsString();
    const QString tableName = msg.FieldByName(QStringLiteral("TableName")).AsString();
    const QString fieldName = msg.FieldByName(QStringLiteral("FieldName")).AsString();
    const QString bookmarkText = msg.FieldByName(QStringLiteral("Bookmark")).AsString();
    const db::TBookmark message = msg.GetBookmark();
    if (formClass.isEmpty())
        return;

    // The class comes from a file every station writes: only the program's
    // fixed tables open a window.
    bool wasOpen = false, known = false;
    shell::TfmAbs* form = nullptr;
    lib::RunGuarded([&] { form = OpenFormByClassName(formClass, wasOpen, known, true); });
    auto* window = dynamic_cast<shell::TfmAbsDb*>(form);
    if (!window)
        return;
    db::TTable* table = WindowTable(*window, tableName);
    if (!table) {
        window->RestoreOrBringToFront();
        return;
    }
    // Looks at all the data sources of the window, not just the target's, because reaching the
    // record may move a header or the series tree as well.
    for (int i = 0; i < window->DataSources.Count(); ++i)
        if (InEdit(window->DataSources.GetDataSource(i)->DataSet())) {
            sys::InfoBox(windowTitle(), QStringLiteral("Formulář obsahuje neuložený záznam.\nUkončete nejprve editaci."),
                         sys::MB_OK);
            window->RestoreOrBringToFront();
            return;
        }
    db::TBookmark bookmark;
    try {
        // A bookmark text that cannot be read, or one without a positive row id, ends with the
        // window brought forward; the message is neither deleted nor marked.
        bookmark = lib::TextToBookmark(bookmarkText);
    } catch (const std::exception&) {
        window->RestoreOrBringToFront();
        return;
    }
    const qint64 rid = db::TDataSet::BookmarkRid(bookmark);
    if (rid <= 0) {
        window->RestoreOrBringToFront();
        return;
    }

    bool stored = false, moved = false;
    lib::RunGuarded([&] {
        stored = RowStored(*table, rid);
        if (!stored)
            return;
        // A header of the window's own (the statement of an item) is moved;
        // the window's series tree is no header.
        db::TDataSource* master = table->MasterSource();
        bool ownHeader = false;
        for (int i = 0; master && i < window->DataSources.Count(); ++i)
            ownHeader = ownHeader || window->DataSources.GetDataSource(i) == master;
        auto reach = [&] {
            // The header goes first, because the table shows the rows of its current header.
            // BookmarkValid then tells whether the row is among those the table can reach now.
            if (ownHeader)
                MoveMasterTo(*table, rid);
            return table->BookmarkValid(bookmark);
        };
        // Tried at most twice. After the tree moves to its root the header has to be looked up
        // again, since it may have been outside the series shown before.
        bool reachable = reach();
        // The record lies in another series than the one the window shows.
        if (!reachable)
            if (TSeriesTree* tree = TSeriesTree::Of(window); tree && tree->SelectedNode() != 0 && tree->SelectRoot())
                reachable = reach();
        // A record that is stored but still out of reach leaves the window where it was. As stored
        // is true, the question about an invalid message is not asked either.
        if (!reachable)
            return;
        table->GotoBookmark(bookmark);
        moved = true;
    });
    if (moved && !fieldName.isEmpty())
        if (db::TField* field = table->FindField(fieldName))
            lib::RunGuarded([&] { table->FocusControl(*field); });
    window->RestoreOrBringToFront();
    if (stored)
        return;

    // The second button is the default, so Enter answers No: the message is kept and marked as not
    // valid, which turns it to the invalid colour. Yes deletes it.
    const int answer = sys::QuestionBox(
        windowTitle(), QStringLiteral("Záznam odpovídající hlášení nenalezen.\nChcete zrušit neplatné hlášení?"),
        sys::MB_YESNO | sys::MB_DEFBUTTON2);
    // By the message's own bookmark: the window brought forward may have
    // refiltered the list meanwhile.
    const qint64 messageRid = db::TDataSet::BookmarkRid(message);
    lib::RunGuarded([&] {
        const QString from = ledger::StoredTableName(msg);
        if (from.isEmpty() || !msg.Database())
            return;
        db::TSession& session = msg.Database()->Session();
        if (answer == sys::IDYES)
            session.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE _rid = ?").arg(from), {messageRid});
        else
            session.ExecSQL(QStringLiteral("UPDATE %1 SET \"Valid\" = 0 WHERE _rid = ?").arg(from), {messageRid});
        // The statements above go past the table object, so the table's change is announced to the
        // session and the list is read again to show it.
        session.BumpTable(db::TableKey(*msg.Database(), msg.TableName()));
        msg.Refresh();
    });
}

} // namespace orbela::agendas
