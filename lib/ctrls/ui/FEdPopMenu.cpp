/*
 * Builds the context menu once, sets its items for the focused control, and runs a picked item on
 * that control's data. PrepareEdPopMenu reads the field's order, tab stop, duplication and marks
 * into the items. A pick goes through ItemClicked to Act, which looks the focused control up
 * again, so nothing is carried over from the preparation. The order codes 0, 1 and 2 are written
 * by Act and read back by PrepareEdPopMenu, and the two must agree.
 */
#include "lib/ctrls/ui/FEdPopMenu.h"

#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBControls.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FFramedEdit.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/tables/TableUtils.h"
#include "lib/utils/UtilsErrors.h"

#include <QActionGroup>
#include <QApplication>

namespace orbela::lib {

void PrepareControlPopup(QWidget*, QMenu* menu)
{
    // The cast gives null for another menu class and for a null menu, so those pass through
    // unchanged. The widget argument is not used: the state comes from whatever has the focus.
    if (auto* m = qobject_cast<TFEdPopMenu*>(menu))
        PrepareEdPopMenu(*m);
}

TFEdPopMenu::TFEdPopMenu(QWidget* parent) : QMenu(parent)
{
    miUpravaPohledu = Item(this, QStringLiteral("&Úprava pohledu"), QStringLiteral("F5"));
    miPohledy = addAction(QStringLiteral("&Pohledy\tShift+F5"));
    miSestavy = Item(this, QStringLiteral("&Sestavy"));
    miFunkce = Item(this, QStringLiteral("F&unkce"));
    miNavigator = Item(this, QStringLiteral("&Navigátor"));

    miZaznam = addMenu(QStringLiteral("&Záznam"));
    miNovy = Item(miZaznam, QStringLiteral("&Nový"), QStringLiteral("Ctrl+N"));
    miSmazat = Item(miZaznam, QStringLiteral("&Smazat"), QStringLiteral("Ctrl+Y"));
    miEditovat = Item(miZaznam, QStringLiteral("&Editovat"));
    miZrusitZmeny = Item(miZaznam, QStringLiteral("&Zrušit změny"));
    miUlozitAAktualizovat = Item(miZaznam, QStringLiteral("&Uložit a aktualizovat"), QStringLiteral("F9"));
    miZaznam->addSeparator();
    miOznacZaznam = Item(miZaznam, QStringLiteral("&Označit"), QStringLiteral("F8"));
    miOznacVse = Item(miZaznam, QStringLiteral("Označit &všechny"), QStringLiteral("Shift+F8"));
    miZaznam->addSeparator();
    miNajitDalsi = Item(miZaznam, QStringLiteral("Najít &další"), QStringLiteral("Ctrl+L"));

    miUdaj = addMenu(QStringLiteral("Ú&daj"));
    miAZorder = Item(miUdaj, QStringLiteral("Třídit &vzestupně"));
    miZAorder = Item(miUdaj, QStringLiteral("Třídit &sestupně"));
    miNOorder = Item(miUdaj, QStringLiteral("&Netřídit"));
    // The group makes the three order items behave as one choice: checking one unchecks the one
    // checked before. Netřídit starts checked, to match order 0.
    orderGroup_ = new QActionGroup(this);
    orderGroup_->setExclusive(true);
    for (QAction* a : {miAZorder, miZAorder, miNOorder}) {
        a->setCheckable(true);
        orderGroup_->addAction(a);
    }
    miNOorder->setChecked(true);
    miUdaj->addSeparator();
    miDuplikovat = Item(miUdaj, QStringLiteral("D&uplikovat"));
    miDefaultValue = Item(miUdaj, QStringLiteral("N&aplnit implicitně"), QStringLiteral("Shift+F4"));
    miUdaj->addSeparator();
    miTabelator = Item(miUdaj, QStringLiteral("&Tabelátor"));
    miTabelator->setCheckable(true);
    miDuplikace = Item(miUdaj, QStringLiteral("&Duplikace"));
    miDuplikace->setCheckable(true);

    miExport = addMenu(QStringLiteral("&Export a import"));
    miExportDoExcelu = Item(miExport, QStringLiteral("Export do &Excelu"));
    miExportDoTextu = Item(miExport, QStringLiteral("Export do &textu"));
    miExport->addSeparator();
    miImportZTetxu = Item(miExport, QStringLiteral("&Import z textu"));
}

QAction* TFEdPopMenu::Item(QMenu* menu, const QString& caption, const QString& shortcut)
{
    // The shortcut only as text: the menu's actions take no keys from the controls.
    QAction* a = menu->addAction(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut);
    // Act can raise an internal error, so the handler runs inside RunGuarded and does not let the
    // error out through Qt's signal call. With this as the context object, the connection ends
    // with the menu.
    connect(a, &QAction::triggered, this, [this, a] { RunGuarded([&] { ItemClicked(a); }); });
    return a;
}

void TFEdPopMenu::ItemClicked(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        throw EInternalError(QStringLiteral("Sender neni TMenuItem"));
    Act(item);
}

namespace {

// The focused widget's data control (a radio button answers for its group).
QWidget* ActiveDataControl()
{
    // Three cases in order: a radio button gives its group, a widget inside a grid (or the grid
    // itself) gives the grid, and anything else gives itself. The result is null when nothing has
    // the focus, and it may be a widget with no data at all, so callers must test it.
    QWidget* w = QApplication::focusWidget();
    if (auto* b = qobject_cast<TFDBRadioButton*>(w))
        return &b->Group();
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<TFDBGrid*>(p))
            return p;
    return w;
}

} // namespace

void TFEdPopMenu::Act(QAction* item)
{
    // These stay null where the focused control offers no such data, so the branches below test
    // what they use before acting.
    TInterfaceToMarkedRows* rows = nullptr;
    TFFieldsInfo* info = nullptr;
    db::TField* field = nullptr;
    GetActiveDataInfo(rows, info, field);
    auto* control = dynamic_cast<IDataControl*>(ActiveDataControl());
    // Each link of the chain may be missing: no control, a control with no data source, a source
    // with no dataset. Then active is false and the record items do nothing.
    db::TDataSet* ds = control && control->DataSource() ? control->DataSource()->DataSet() : nullptr;
    const bool active = ds && ds->Active();

    if (item == miNovy) {
        if (active)
            ds->Insert();
    } else if (item == miSmazat) {
        if (!active)
            return;
        // Marks go before the current record: with three records marked and the cursor on a
        // fourth, DeleteMarked runs and Delete does not.
        if (rows && rows->Count() > 0)
            rows->DeleteMarked();
        else
            ds->Delete();
    } else if (item == miEditovat) {
        if (active)
            ds->Edit();
    } else if (item == miZrusitZmeny) {
        if (active)
            ds->Cancel();
    } else if (item == miUlozitAAktualizovat) {
        if (active)
            FlushDataSet(*ds);
    } else if (item == miOznacZaznam) {
        if (rows && active) {
            // The toggle must come before Next, which moves the cursor off the record meant.
            // Picking the item repeatedly so works down through successive records.
            rows->ToggleCurrent();
            ds->Next();
        }
    } else if (item == miOznacVse) {
        if (rows)
            rows->UnmarkAll();
    } else if (item == miAZorder || item == miZAorder || item == miNOorder) {
        if (!info || !field)
            return;
        // 1 is ascending, 2 descending, 0 unsorted. The order is stored under the field's name
        // first, because the reordering that follows works from what info holds.
        const quint8 order = item == miAZorder ? 1 : item == miZAorder ? 2 : 0;
        info->SetOrder(field->FieldName(), order, false);
        info->ReOrderDataSet();
    } else if (item == miDuplikovat) {
        // Copied without a query; then on as F4 goes on (the grid to its next
        // tab-stop column, the other controls to the next control).
        auto* keys = dynamic_cast<IKeyMapControl*>(ActiveDataControl());
        // The copy stands before keys in the condition, so it is made even for a control that
        // cannot move on; the move follows only when the copy succeeded.
        if (active && field && DuplicateFromPrevious(*ds, field, {}) && keys)
            keys->KeyAfterDuplicate();
    } else if (item == miDefaultValue) {
        // No focused control is an internal error here, unlike in the other branches, while a
        // control without key map support is passed over silently. The field may be null when it
        // is handed on.
        QWidget* control = ActiveDataControl();
        if (!control)
            throw EInternalError(QStringLiteral("WControl je nil"));
        if (auto* keys = dynamic_cast<IKeyMapControl*>(control))
            keys->DoDefaultValue(field);
    } else if (item == miTabelator) {
        // Qt flips a checkable action before it emits triggered, so isChecked() is already the
        // state the user wants, and it is stored as it stands.
        if (info && field)
            info->SetTabelator(field->FieldName(), item->isChecked());
    } else if (item == miDuplikace) {
        if (info && field)
            info->SetDuplikace(field->FieldName(), item->isChecked());
    } else if (OnItemClick) {
        // Reached by the items with no branch above. Without a handler the pick does nothing.
        OnItemClick(item);
    }
}

void PrepareEdPopMenu(TFEdPopMenu& menu)
{
    TInterfaceToMarkedRows* rows = nullptr;
    TFFieldsInfo* info = nullptr;
    db::TField* field = nullptr;
    GetActiveDataInfo(rows, info, field);
    const QString name = field ? field->FieldName() : QString();

    // Sorting needs both a place to store the order (info) and a field that can be sorted. The &&
    // chain also keeps CanSortField from being called without a field.
    const bool sortable = info && field && sys::CanSortField(field);
    for (QAction* a : {menu.miAZorder, menu.miZAorder, menu.miNOorder})
        a->setEnabled(sortable);
    const quint8 order = info && field ? info->GetOrder(name) : 0;
    // setChecked emits toggled but not triggered, so setting the marks here does not run Act or
    // reorder the data. For order 2 only miZAorder ends up checked; with no info or no field the
    // order counts as 0.
    menu.miAZorder->setChecked(order == 1);
    menu.miZAorder->setChecked(order == 2);
    menu.miNOorder->setChecked(order == 0);

    menu.miTabelator->setEnabled(info && sys::CanSetTabelator(field));
    menu.miTabelator->setChecked(info && field && info->GetTabelator(name));
    menu.miDuplikace->setEnabled(info && sys::CanDuplicateField(field));
    menu.miDuplikace->setChecked(info && field && info->GetDuplikace(name));

    // Marking is offered only while the dataset browses. During an edit or insert both marking
    // items are disabled, since marking one also moves to the next record.
    const bool browsing = info && info->DataSource() && info->DataSource()->DataSet() &&
                          info->DataSource()->DataSet()->State() == db::TDataSetState::dsBrowse;
    const bool marking = browsing && rows && rows->IsConnected();
    menu.miOznacZaznam->setEnabled(marking);
    menu.miOznacVse->setEnabled(marking);
    const bool currentMarked = rows && rows->IsCurrentMarked();
    // setText replaces the whole caption, so the shortcut after the tab has to be given again. The
    // texts follow the marks even when the items are disabled.
    menu.miOznacZaznam->setText(currentMarked ? QStringLiteral("Zrušit &označení\tF8") : QStringLiteral("&Označit\tF8"));
    const bool anyMarked = rows && rows->Count() > 0;
    menu.miOznacVse->setText(anyMarked ? QStringLiteral("Zrušit označení &všech\tShift+F8")
                                       : QStringLiteral("Označit &všechny\tShift+F8"));
}

} // namespace orbela::lib
