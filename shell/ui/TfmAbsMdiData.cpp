/*
 * Adds data handling to the MDI child: its colours reach grids, labels and tables, the field
 * dictionary marks lookups and read-only controls, and F12 picks a value from a code list. A pick
 * runs through two windows. StartPick in the asking window opens the list and links it back;
 * ReturnToCaller in the list activates the asking window, whose FormActivate copies the values and
 * closes the list if the pick had opened it. The flags in MainOptions tell FormActivate which of
 * these steps an activation belongs to, so their order around each activation matters.
 */
#include "shell/ui/TfmAbsMdiData.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "lib/ctrls/ui/DBText.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/DataSet.h"
#include "shell/forms/AgendaRules.h"
#include "shell/forms/FormClass.h"
#include "shell/forms/Openers.h"
#include "shell/startup/MainOptions.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <type_traits>

namespace orbela::shell {

namespace {
const QString kLookupLabelHint = QStringLiteral("F12 - otevřít seznam");

void SetTextColor(QWidget& w, const QColor& c)
{
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, c);
    w.setPalette(p);
}
}

TDataWindowServices& DataWindowServices()
{
    static TDataWindowServices services;
    return services;
}

// Splits at semicolons, trims each name and drops blank ones: "A; ;B" gives A and B.
// CopyPickedValues pairs two such lists by position, after the blanks are gone.
QStringList SplitFieldNames(const QString& names)
{
    QStringList list;
    for (const QString& n : names.split(QLatin1Char(';')))
        if (!n.trimmed().isEmpty())
            list << n.trimmed();
    return list;
}

TfmAbsMdiData* AsDataForm(QObject* object)
{
    return dynamic_cast<TfmAbsMdiData*>(object);
}

QList<TfmAbsMdiData*> DataForms()
{
    QList<TfmAbsMdiData*> list;
    for (TfmAbs* form : Forms())
        if (auto* d = dynamic_cast<TfmAbsMdiData*>(form))
            list << d;
    return list;
}

namespace {

// The data control a widget belongs to (a radio button asks its group, an
// in-place editor its grid), up to the form.
lib::IDataControl* DataControlOf(QWidget* widget, QWidget* form, QWidget** control = nullptr)
{
    // The walk ends below the form, so the form itself is not taken for a data control even if the
    // cast would succeed.
    for (QWidget* w = widget; w && w != form; w = w->parentWidget())
        if (auto* c = dynamic_cast<lib::IDataControl*>(w)) {
            if (control)
                *control = w;
            return c;
        }
    return nullptr;
}

lib::TFDBGrid* GridOf(QWidget* widget, QWidget* form)
{
    for (QWidget* w = widget; w && w != form; w = w->parentWidget())
        if (auto* g = qobject_cast<lib::TFDBGrid*>(w))
            return g;
    return nullptr;
}

// Compares field objects, not names, and gives the first matching column, or -1 for a null field
// or one the grid does not show.
int ColumnOfField(const lib::TFDBGrid& grid, const db::TField* field)
{
    if (!field)
        return -1;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.ColumnField(i) == field)
            return i;
    return -1;
}

// The record a pick was started from, kept with the asking window: its
// state and its row.
const char* const kPickTarget = "orbelaPickTarget";

// Whether the asking window's target dataset still stands on the record the
// pick was started from: the picked values go into that record only.
bool PickTargetHolds(const TfmAbsMdiData& window)
{
    const db::TDataSet* target = window.PickTargetDataSet;
    const QVariantList started = window.property(kPickTarget).toList();
    // A window that never started a pick has no such property; its empty list ends here, before
    // the two entries are read.
    if (!target || !target->Active() || started.size() != 2)
        return false;
    const auto was = db::TDataSetState(started[0].toInt());
    const qint64 rid = started[1].toLongLong();
    const auto now = target->State();
    const qint64 current = db::TDataSet::BookmarkRid(target->GetBookmark());
    // A new record still in insert (a cancel ends it), an edited one still in
    // edit on its row.
    if (was == db::TDataSetState::dsInsert)
        return now == was;
    if (was == db::TDataSetState::dsEdit)
        return now == was && current == rid;
    // A stored row still current (an edit begun on it meanwhile is its own),
    // or a table still empty (the pick's edit starts its first record).
    if (now == db::TDataSetState::dsInsert)
        return false;
    // A pick begun while browsing row 42 still holds when row 42 has since gone into edit, but not
    // once row 43 is current. A started row of 0 stands for the empty table and holds only while
    // the table is empty.
    return rid == 0 ? target->IsEmpty() : current == rid;
}

} // namespace

TfmAbsMdiData::TfmAbsMdiData(QWidget* parent) : QWidget(parent), TfmAbsMdi(this) {}

TfmAbsMdiData::~TfmAbsMdiData()
{
    // The connection would otherwise last until the QObject base is destroyed, and an activation
    // in between would call FormActivate on a partly destroyed window.
    QObject::disconnect(activation_);
}

QStringList TfmAbsMdiData::Templates() const
{
    return templates_ ? templates_->Names() : QStringList();
}

void TfmAbsMdiData::AttachFrame()
{
    TfmAbsMdi::AttachFrame();
    // The subwindow exists only after the inherited call. The direct connection makes FormActivate
    // run inside the activation, while ReturnToCaller still has PickReturning set; a queued one
    // would find the flag cleared and treat the pick as abandoned.
    if (QMdiArea* area = SubWindow() ? SubWindow()->mdiArea() : nullptr)
        activation_ = QObject::connect(area, &QMdiArea::subWindowActivated, this,
                                       [this](QMdiSubWindow* sub) { SubWindowActivated(sub); }, Qt::DirectConnection);
}

void TfmAbsMdiData::SubWindowActivated(QMdiSubWindow* sub)
{
    // The area signals every activation to all its data windows, and a null one when no subwindow
    // is active; each window reacts only to its own.
    if (!sub || sub != SubWindow() || sub->isHidden())
        return;
    lib::RunGuarded([this] { FormActivate(); });
}

void TfmAbsMdiData::FormActivate()
{
    // While PickStarting is set neither branch runs, so activations caused by opening the list do
    // not end the pick.
    if (MainOptions.PickReturning && !MainOptions.PickStarting) {
        // A record left meanwhile (cancelled, saved, another one current)
        // takes nothing: the picked values belong to the record asked from.
        if (Picked && PickTargetHolds(*this)) {
            QWidget* control = nullptr;
            db::TField* field = nullptr;
            // Taken before the values are copied, since it names where the focus goes afterwards:
            // the same grid column, or the data control following the one asked from.
            GetActiveField(control, field);
            CopyPickedValues();
            FocusControlField(control, field);
        }
        // Independent of Picked: a list opened for the pick closes even when the user returned
        // without a value, while one that had been open before stays.
        if (CloseListAfterPick && PickList) {
            PickList->Close();
            PickList = nullptr;
        }
    } else if (!MainOptions.PickReturning && !MainOptions.PickStarting) {
        // A pick abandoned by activating another window.
        MainOptions.SetPickActive(false);
    }
}

void TfmAbsMdiData::FormCreate()
{
    TfmAbsMdi::FormCreate();
    // The template list is bound to the form key here; until then Templates gives an empty list,
    // and saving or deleting a template does nothing.
    templates_.emplace(data::TemplatesDir(), GetFormKey());
    lib::RunGuarded([this] { templates_->Load(); });
    ApplyDictionary();
}

void TfmAbsMdiData::FormDestroy()
{
    if (templates_)
        lib::RunGuarded([this] { templates_->WriteList(); });
    TfmAbsMdi::FormDestroy();
}

// --- colours -----------------------------------------------------------------------------------

void TfmAbsMdiData::SetPickMode(bool value)
{
    if (value == PickMode)
        return;
    TfmAbsMdi::SetPickMode(value);
    // The mode is kept by the window, so the grids receive no value here, only a repaint.
    for (lib::TFDBGrid* g : Grids())
        g->viewport()->update();
}

void TfmAbsMdiData::SetGridColor(TColor color)
{
    if (color == GridColor)
        return;
    TfmAbsMdi::SetGridColor(color);
    for (lib::TFDBGrid* g : Grids())
        GiveGridColor(*g, color);
}

void TfmAbsMdiData::GiveGridColor(lib::TFDBGrid& grid, TColor color)
{
    QPalette p = grid.palette();
    p.setColor(QPalette::Base, lib::ToQColor(color));
    grid.setPalette(p);
}

// Colours the columns of calculated fields one by one, as the colour belongs to the column and not
// to the grid; a grid without such a column is not repainted.
void TfmAbsMdiData::GiveCalcColor(lib::TFDBGrid& grid, TColor color)
{
    bool changed = false;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (db::TField* f = grid.ColumnField(i); f && f->Calculated()) {
            grid.Columns()[size_t(i)].FontColor = lib::ToQColor(color);
            changed = true;
        }
    if (changed)
        grid.viewport()->update();
}

void TfmAbsMdiData::SetCalcColor(TColor color)
{
    if (color == CalcColor)
        return;
    TfmAbsMdi::SetCalcColor(color);
    for (lib::TFDBGrid* g : Grids())
        GiveCalcColor(*g, color);
    for (lib::TDBText* text : findChildren<lib::TDBText*>())
        SetTextColor(*text, lib::ToQColor(color));
}

void TfmAbsMdiData::SetLkpColor(TColor color)
{
    if (color == LkpColor)
        return;
    TfmAbsMdi::SetLkpColor(color);
    for (lib::TFDBGrid* g : Grids())
        g->SetLkpColor(color);
    for (lib::TFLabel* l : findChildren<lib::TFLabel*>())
        l->SetLkpColor(color);
}

void TfmAbsMdiData::SetMarkColor(TColor color)
{
    if (color == MarkColor)
        return;
    TfmAbsMdi::SetMarkColor(color);
    // The mark colour is held by the table, not the grid, so it is given through the data sources.
    // One without a table, or with another kind of dataset, is skipped by the cast.
    for (int i = 0; i < DataSources.Count(); ++i)
        if (auto* t = dynamic_cast<lib::TFTable*>(DataSources.GetDataSource(i)->DataSet()))
            t->SetMarkColor(color);
}

void TfmAbsMdiData::SetOutOfPeriodFontColor(TColor color)
{
    if (color != OutOfPeriodFontColor)
        TfmAbsMdi::SetOutOfPeriodFontColor(color);
}

void TfmAbsMdiData::SetPickedFontColor(TColor color)
{
    if (color != PickedFontColor)
        TfmAbsMdi::SetPickedFontColor(color);
}

void TfmAbsMdiData::SetPickedColor(TColor color)
{
    if (color == PickedColor)
        return;
    TfmAbsMdi::SetPickedColor(color);
    // Outside pick mode the new colour is just stored, without a repaint.
    if (PickMode)
        for (lib::TFDBGrid* g : Grids())
            g->viewport()->update();
}

void TfmAbsMdiData::ActiveControlChanged()
{
    TfmAbsMdi::ActiveControlChanged();
}

// --- fields and controls -------------------------------------------------------------------------

QList<lib::TFDBGrid*> TfmAbsMdiData::Grids() const
{
    return findChildren<lib::TFDBGrid*>();
}

// The first registered data source counts as the main one. LocateValue searches this dataset and
// CopyPickedValues reads the picked record from it, so a list window has to register its own table
// first.
db::TDataSet* TfmAbsMdiData::MainDataSet() const
{
    if (DataSources.Count() == 0)
        return nullptr;
    db::TDataSource* s = DataSources.GetDataSource(0);
    return s ? s->DataSet() : nullptr;
}

// Finds where the focus should stand after a pick. For a grid it is the grid with its selected
// field; for another control it is the next data control and its field, so entry goes on behind
// the filled one. Both results are null when the focus is outside this window. ActiveField, in
// contrast, gives the field of the focused control itself.
void TfmAbsMdiData::GetActiveField(QWidget*& control, db::TField*& field)
{
    control = nullptr;
    field = nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    if (lib::TFDBGrid* grid = GridOf(focus, this)) {
        control = grid;
        field = grid->SelectedField();
        return;
    }
    // Raised from the focused widget to its data control, such as from a radio button to its
    // group, so that the search for the next control starts behind the whole group. It stays the
    // focused widget if no data control encloses it.
    QWidget* own = focus;
    DataControlOf(focus, this, &own);
    control = sys::NextDataControl(own, sys::fdNext);
    if (lib::IDataControl* c = DataControlOf(control, this))
        field = c->Field();
}

void TfmAbsMdiData::FocusControlField(QWidget* control, db::TField* field)
{
    if (!control)
        return;
    if (auto* grid = qobject_cast<lib::TFDBGrid*>(control)) {
        const int col = ColumnOfField(*grid, field);
        // The column is selected before the grid takes the focus; a field the grid does not show
        // leaves the selection as it was.
        if (col >= 0)
            grid->SetSelectedIndex(col);
    }
    if (control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

db::TField* TfmAbsMdiData::ActiveField() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    lib::IDataControl* c = DataControlOf(focus, const_cast<TfmAbsMdiData*>(this));
    return c ? c->Field() : nullptr;
}

db::TDataSource* TfmAbsMdiData::ActiveDataSource() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    auto* self = const_cast<TfmAbsMdiData*>(this);
    if (lib::TFDBGrid* grid = GridOf(focus, self))
        return grid->FieldsInfo() ? grid->FieldsInfo()->DataSource() : nullptr;
    lib::IDataControl* c = DataControlOf(focus, self);
    if (!c)
        return nullptr;
    // A control outside a grid is resolved through the fields info sharing its data source. Where
    // the window has none for that source, the result is null, even though the control is bound.
    lib::TFFieldsInfo* info = FieldsInfoOfDataSource(c->DataSource());
    return info ? info->DataSource() : nullptr;
}

db::TDataSet* TfmAbsMdiData::ActiveTable() const
{
    db::TDataSource* s = ActiveDataSource();
    return s ? s->DataSet() : nullptr;
}

namespace {

// The first descendant of the type that passes the test, in the order
// findChildren lists them (each object before its own children), without
// listing the whole tree. A widget stands only under widgets: looking for
// one passes over the layouts, actions and models without looking into them.
template <class T, class Test>
T* FirstDescendant(const QObject& root, const Test& test)
{
    for (QObject* child : root.children()) {
        // For widget types whole non-widget branches are passed over here; for other types every
        // child is searched.
        if constexpr (std::is_base_of_v<QWidget, T>)
            if (!child->isWidgetType())
                continue;
        if (auto* t = qobject_cast<T*>(child); t && test(*t))
            return t;
        if (T* found = FirstDescendant<T>(*child, test))
            return found;
    }
    return nullptr;
}

} // namespace

lib::TFFieldsInfo* TfmAbsMdiData::FieldsInfoOfDataSource(db::TDataSource* source) const
{
    // A null source would match the first fields info that has no source, so it is refused before
    // the search.
    if (!source)
        return nullptr;
    return FirstDescendant<lib::TFFieldsInfo>(*this,
                                              [source](const lib::TFFieldsInfo& i) { return i.DataSource() == source; });
}

lib::TFDBGrid* TfmAbsMdiData::GridOfDataSource(QWidget* owner, db::TDataSource* source)
{
    if (!owner || !source)
        return nullptr;
    return FirstDescendant<lib::TFDBGrid>(*owner, [source](const lib::TFDBGrid& g) { return g.DataSource() == source; });
}

bool TfmAbsMdiData::GridColumnOfField(db::TField* field, lib::TFDBGrid*& grid, int& index) const
{
    // The first grid showing the field wins, in the order Grids lists them. Without a match, also
    // for a null field, both outputs are reset to null and -1.
    for (lib::TFDBGrid* g : Grids()) {
        const int col = ColumnOfField(*g, field);
        if (col >= 0) {
            grid = g;
            index = col;
            return true;
        }
    }
    grid = nullptr;
    index = -1;
    return false;
}

QWidget* TfmAbsMdiData::ControlForField(db::TField* field) const
{
    if (!field)
        return nullptr;
    for (QWidget* w : findChildren<QWidget*>()) {
        // Grids are left out; a field shown in one is found with GridColumnOfField.
        if (qobject_cast<lib::TFDBGrid*>(w))
            continue;
        if (auto* c = dynamic_cast<lib::IDataControl*>(w); c && c->Field() == field)
            return w;
    }
    return nullptr;
}

void TfmAbsMdiData::SelectReportGroup()
{
    if (DataWindowServices().SelectReportGroup)
        DataWindowServices().SelectReportGroup(GetReportKey());
}

// --- the field dictionary ----------------------------------------------------------------------

void TfmAbsMdiData::ApplyDictionary()
{
    QList<db::TDataSet*> dataSets;
    // A source without a dataset puts a null into the list, which the overload skips.
    for (int i = 0; i < DataSources.Count(); ++i)
        dataSets << DataSources.GetDataSource(i)->DataSet();
    ApplyDictionary(*this, dataSets);
}

void TfmAbsMdiData::ApplyDictionary(QWidget& root, const QList<db::TDataSet*>& dataSets)
{
    if (!data::dmG)
        return;
    // Held until the method returns, so that all the dictionary questions below fall into one
    // batch.
    const data::TdmG::TDictionaryBatch batch(*data::dmG);
    for (db::TDataSet* ds : dataSets) {
        if (!ds)
            continue;
        for (int f = 0; f < ds->FieldCount(); ++f) {
            db::TField& field = ds->Fields(f);
            QString form, fields;
            // Tag is both input and result: nonzero marks a field that may have a code list, and
            // it stays nonzero only if the dictionary names a list window of a known class. A
            // field once set to 0 is not asked about again by a later pass.
            if (field.Tag == 0 || !data::dmG->GetLookupInfo(field, form, fields) || form.isEmpty()) {
                field.Tag = 0;
                continue;
            }
            bool wasOpen = false, known = false;
            // The last argument is false: nothing is opened, the call only finds out whether the
            // class is known.
            OpenFormByClassName(form.toUpper(), wasOpen, known, false);
            field.Tag = known ? 1 : 0;
        }
    }
    // The labels of data edits: the lookup mark of a field with a code list.
    for (lib::TFLabel* label : root.findChildren<lib::TFLabel*>()) {
        auto* edit = qobject_cast<lib::TFDBEdit*>(label->FocusControl());
        if (!edit)
            continue;
        const bool lookup = edit->Field() && edit->Field()->Tag != 0;
        label->SetLkpMode(lookup);
        if (lookup)
            label->setToolTip(kLookupLabelHint);
        else if (label->toolTip() == kLookupLabelHint)
            label->setToolTip(QString());
    }
    // The data text labels: the colour of calculated values, and for those
    // bound to a field the dictionary's hint.
    for (lib::TDBText* text : root.findChildren<lib::TDBText*>()) {
        SetTextColor(*text, lib::ToQColor(CalcColor));
        if (db::TField* field = text->Field()) {
            bool readOnly = false;
            QString hint;
            data::dmG->GetFieldInfo(*field, readOnly, hint);
            text->setToolTip(hint);
        }
    }
    // The data edits, check boxes and radio groups bound to a field: the
    // dictionary's hint and read-only flag. A read-only value keeps the
    // window's text colour: it is a value to read, not a disabled one.
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (qobject_cast<lib::TFDBGrid*>(w))
            continue;
        auto* c = dynamic_cast<lib::IDataControl*>(w);
        db::TField* field = c ? c->Field() : nullptr;
        if (!field)
            continue;
        bool readOnly = false;
        QString hint;
        data::dmG->GetFieldInfo(*field, readOnly, hint);
        auto* edit = qobject_cast<lib::TFDBEdit*>(w);
        auto* check = qobject_cast<lib::TFDBCheckBox*>(w);
        auto* radio = qobject_cast<lib::TFDBRadioGroup*>(w);
        if (!edit && !check && !radio)
            continue;
        w->setToolTip(hint);
        // The dictionary makes a field read-only; a control its window made
        // read-only stays so.
        const char* const designed = "DesignReadOnly";
        // Noted on the first pass only. On a later pass the control may be read-only because of
        // the dictionary, and reading it then would make that permanent. An edit designed as
        // writable, locked by the dictionary once and released later, thus becomes writable again.
        if (!w->property(designed).isValid())
            w->setProperty(designed, edit ? edit->ReadOnly() : check ? check->ReadOnly() : radio->ReadOnly());
        readOnly = readOnly || w->property(designed).toBool();
        if (edit)
            edit->SetReadOnly(readOnly);
        else if (check)
            check->SetReadOnly(readOnly);
        else
            radio->SetReadOnly(readOnly);
    }
}

// --- the pick ----------------------------------------------------------------------------------

TfmAbs* TfmAbsMdiData::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    wasOpen = false;
    known = false;
    return AsForm(shell::OpenFormByClassName(className, wasOpen, open, known));
}

// Opens the code list the dictionary gives for the focused field and prepares the pick in this
// window: the value to find, the fields to read and to fill, and the record asked from. Returns
// null, with the earlier pick settings untouched, when there is no field, no list or the list is
// not a data window. Linking the list back is left to StartPick.
TfmAbsMdiData* TfmAbsMdiData::OpenLookupForm()
{
    db::TField* field = ActiveField();
    if (!field || !data::dmG)
        return nullptr;
    QString lkForm, lkFields;
    if (!data::dmG->GetLookupInfo(*field, lkForm, lkFields) || lkForm.isEmpty())
        return nullptr;
    // The record asked from, taken before the list opens and takes the focus.
    const db::TDataSet& asking = field->DataSet();
    // Kept as state and row, which PickTargetHolds compares with the dataset when the user
    // returns.
    const QVariantList target{int(asking.State()), db::TDataSet::BookmarkRid(asking.GetBookmark())};
    bool wasOpen = false, known = false;
    TfmAbsMdiData* list = dynamic_cast<TfmAbsMdiData*>(OpenFormByClassName(lkForm, wasOpen, known, true));
    if (!list)
        return nullptr;
    CloseListAfterPick = !wasOpen;
    PickFieldName = field->FieldName();
    PickValue = field->Value();
    PickLocateFields = lkFields;
    PickTargetFields = field->FieldName();
    PickTargetDataSet = &field->DataSet();
    setProperty(kPickTarget, target);
    // All the list's fields are sources but only the asking field is a target, so of two source
    // fields just the first is copied.
    PickSourceFields = lkFields;
    // Document series: the field "Doklad…" is filled with the next designation
    // of the series in "Dokl…Rada" beside it.
    if (IsFormClass(list, kSeriesWindowClass) && field->FieldName().startsWith(QStringLiteral("Doklad"))) {
        // The text after "Doklad" goes between "Dokl" and "Rada": "DokladX" gives "DoklXRada", and
        // plain "Doklad" gives "DoklRada". If the dataset has no such field, the ordinary settings
        // above remain.
        const QString seriesName = QStringLiteral("Dokl") + field->FieldName().mid(6) + QStringLiteral("Rada");
        if (db::TField* series = field->DataSet().FindField(seriesName)) {
            PickValue = series->Value();
            PickLocateFields = QStringLiteral("Rada");
            PickSourceFields = QStringLiteral("CaDoklad");
            PickTargetFields = field->FieldName();
        }
    }
    return list;
}

void TfmAbsMdiData::LinkAsLookup(TfmAbsMdiData* caller)
{
    PickCaller = caller;
    RestoreOrBringToFront();
    // Must follow the activation: bringing the list to front runs its FormActivate with neither
    // pick flag set, which switches the pick off.
    MainOptions.SetPickActive(true);
}

void TfmAbsMdiData::LocateValue(const QString& fields, const QVariant& value)
{
    db::TDataSet* ds = MainDataSet();
    if (!ds || !ds->Active() || fields.isEmpty())
        return;
    // Ignores case and accepts a beginning, so a typed "ab" can find "ABC". A value not found is
    // not reported.
    ds->Locate(fields, value, db::loCaseInsensitive | db::loPartialKey);
}

bool TfmAbsMdiData::StartPick()
{
    // The text typed into the focused edit is written first, as leaving the
    // edit writes it: a value the rules refuse is told once, the edit shows
    // the field's value again, and the list opens on the typed text all the
    // same, to pick a value from. The list then takes the focus with nothing
    // left to write.
    QString typed;
    bool refused = false;
    if (auto* edit = dynamic_cast<lib::TFDBEdit*>(QApplication::focusWidget());
        edit && Form()->isAncestorOf(edit) && edit->isModified()) {
        typed = edit->text();
        refused = !lib::RunKeyAction([edit] { edit->UpdateData(); });
        // Puts the field's value back into the edit; the refused text lives on in typed and is
        // searched for below.
        if (refused)
            edit->Reset();
    }
    // Covers only the opening, whose activations must not count as an abandoned pick. The
    // exception is caught below so that the flag is cleared in every case.
    MainOptions.PickStarting = true;
    TfmAbsMdiData* list = nullptr;
    try {
        list = OpenLookupForm();
    } catch (const std::exception&) {
        // The opener has shown its error; F12 falls through.
        list = nullptr;
    }
    MainOptions.PickStarting = false;
    PickList = list;
    // A list already serving a caller keeps it and is not searched again, yet the result is still
    // true, so F12 does not fall through to the calculator.
    if (list && !list->PickCaller) {
        list->LinkAsLookup(this);
        // Replaces the value OpenLookupForm took from the field, which does not hold the refused
        // text.
        if (refused)
            PickValue = typed;
        lib::RunGuarded([&] { list->LocateValue(PickLocateFields, PickValue); });
    }
    return list != nullptr;
}

// Called on the list. Picked and PickReturning are set before the caller is activated, because its
// FormActivate reads both during that activation. It may also close this list, so afterwards only
// the local pointer and MainOptions are used.
void TfmAbsMdiData::ReturnToCaller(bool picked)
{
    QPointer<TfmAbsMdiData> caller = PickCaller;
    if (!caller)
        return;
    caller->Picked = picked;
    MainOptions.PickReturning = true;
    try {
        caller->RestoreOrBringToFront();
    } catch (...) {
        // Left set, the flag would make later activations look like returns from a pick.
        MainOptions.PickReturning = false;
        throw;
    }
    MainOptions.PickReturning = false;
    // A caller that is itself a list for another window still has its pick to finish: if A asked B
    // and B asked C, the return from C to B leaves the pick active for A.
    if (!caller || !caller->PickCaller)
        MainOptions.SetPickActive(false);
}

void TfmAbsMdiData::CopyPickedValues()
{
    db::TDataSet* target = PickTargetDataSet;
    db::TDataSet* source = PickList ? PickList->MainDataSet() : nullptr;
    if (!target || !source || !source->Active())
        return;
    const auto st = target->State();
    // A record being browsed is put into edit first, as its fields are about to be written; one
    // already in edit or insert is used as it is. The record is not posted here, so the user can
    // still cancel the picked values.
    if (st != db::TDataSetState::dsEdit && st != db::TDataSetState::dsInsert)
        target->Edit();
    const QStringList sources = SplitFieldNames(PickSourceFields);
    const QStringList targets = SplitFieldNames(PickTargetFields);
    // Pairs by position and stops at the shorter list.
    for (int i = 0; i < sources.size() && i < targets.size(); ++i)
        target->FieldByName(targets[i]).SetValue(source->FieldByName(sources[i]).Value());
}

void TfmAbsMdiData::NavigatorAction()
{
    // A code list has precedence; the calculator runs only when the focused field has none or it
    // could not be opened.
    if (!StartPick())
        RunCalculator();
}

void TfmAbsMdiData::ResetPick()
{
    // Ends this window's part in a pick, both as the asking window and as the list. The target and
    // source settings stay, and the next OpenLookupForm that finds a list overwrites them.
    Picked = false;
    PickCaller = nullptr;
    PickList = nullptr;
    CloseListAfterPick = false;
    PickLocateFields.clear();
    PickValue.clear();
}

// --- templates ---------------------------------------------------------------------------------

void TfmAbsMdiData::DeleteTemplate(const QString& name)
{
    if (templates_)
        templates_->Delete(name);
}

void TfmAbsMdiData::SaveTemplate(const QString& name, const QString& text)
{
    if (templates_)
        templates_->Save(name, text);
}

} // namespace orbela::shell
