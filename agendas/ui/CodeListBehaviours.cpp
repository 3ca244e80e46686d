/*
 * Gives four code-list windows behaviour beyond their row of the table. The formulas and accounts
 * windows add items to the functions menu in their constructors, while the series and stations
 * windows step into creation. The series window calls the base first, because the base builds the
 * labels and edits it then looks up by name. Row, field and firm events also pass through the base
 * before an override adjusts captions, focus or editability from the ledger module's current
 * record. A recalculation runs from a menu click inside a wrapper that puts the table back on its
 * row.
 */
#include "agendas/ui/CodeListBehaviours.h"

#include "agendas/CodeLists.h"
#include "agendas/StatementRecalc.h"
#include "data/forms/FormRegistry.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Field.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/user/User.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace orbela::agendas {

namespace {

// Appends to the functions menu and shows the menu's own entry as well. The object name is
// separate from the caption, so it stays the same when the caption later follows the current row.
QAction* FunctionItem(shell::TfmAbsDb& window, const QString& caption, const char* name, const QString& hint = {})
{
    QAction* item = window.Commands->miFunkce->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setStatusTip(hint);
    item->setToolTip(hint);
    window.Commands->miFunkce->menuAction()->setVisible(true);
    return item;
}

// The statements engine, or its error box where the program has none.
bool RecalcWithEngine(const QString& statementId, QString& text)
{
    // An empty service means that no engine was installed: the user gets the box, the caller gets
    // false and the text stays untouched.
    const auto& recalc = shell::DataWindowServices().RecalcVykaz;
    if (!recalc) {
        sys::ErrorBox(QString(), QStringLiteral("Přepočet výkazů zatím není k dispozici."));
        return false;
    }
    return recalc(0, statementId, shell::MainOptions.V1000, text);
}

// Runs the recalculation with the formulas table back on its row afterwards,
// however it ends.
void KeepingPlace(lib::TFTable& table, const std::function<void()>& run)
{
    // A closed or empty table has no row to return to, so the bookmark stays empty and the
    // restoring step does nothing.
    const db::TBookmark bookmark = table.Active() && !table.IsEmpty() ? table.GetBookmark() : db::TBookmark();
    lib::RunGuarded(run);
    // Restoring has a guard of its own, apart from the run's. The bookmark is checked again
    // because the recalculation may have changed the table's rows.
    lib::RunGuarded([&] {
        if (!bookmark.isEmpty() && table.BookmarkValid(bookmark))
            table.GotoBookmark(bookmark);
    });
}

} // namespace

// --- statement formulas ------------------------------------------------------------------------------

TfmLAlgoritmy::TfmLAlgoritmy(QWidget* parent) : TCodeListWindow(parent)
{
    miRecalcVykaz = FunctionItem(*this, QStringLiteral("Přepočíst výkaz"), "miRecalcVykaz");
    miRecalcVsechnyVykazy = FunctionItem(*this, QStringLiteral("Přepočíst všechny výkazy"), "miRecalcVsechnyVykazy");
    connect(miRecalcVykaz, &QAction::triggered, this, [this] { miRecalcVykazClick(); });
    connect(miRecalcVsechnyVykazy, &QAction::triggered, this, [this] { miRecalcVsechnyVykazyClick(); });
    // The caption is also refreshed as the menu opens, so it does not depend on the last scroll
    // alone.
    connect(Commands->miFunkce, &QMenu::aboutToShow, this, [this] { UpdateFunctionCaptions(); });
}

void TfmLAlgoritmy::UpdateFunctionCaptions()
{
    // Without the ledger module the id is empty and the caption ends after its fixed part; with
    // the id "R1" it reads "Přepočíst výkaz R1".
    const QString id = ledger::dmL ? ledger::dmL->taAlgoritmy().FieldByName(QStringLiteral("VykazId")).AsString()
                                   : QString();
    miRecalcVykaz->setText(QStringLiteral("Přepočíst výkaz ") + id);
}

void TfmLAlgoritmy::AfterScroll(db::TDataSet& dataSet)
{
    TCodeListWindow::AfterScroll(dataSet);
    UpdateFunctionCaptions();
}

void TfmLAlgoritmy::miRecalcVykazClick()
{
    lib::TFTable& table = ledger::dmL->taAlgoritmy();
    // The id is read before the run, so the statement current at the click is the one recalculated
    // even if the run moves the table.
    const QString id = table.FieldByName(QStringLiteral("VykazId")).AsString();
    KeepingPlace(table, [&] { RecalcStatement(id, RecalcWithEngine); });
}

void TfmLAlgoritmy::miRecalcVsechnyVykazyClick()
{
    KeepingPlace(ledger::dmL->taAlgoritmy(), [] { RecalcAllStatements(*ledger::dmL, RecalcWithEngine); });
}

// --- document series ---------------------------------------------------------------------------------

TfmLDoklRady::TfmLDoklRady(QWidget* parent) : TCodeListWindow(parent) {}

void TfmLDoklRady::FormCreate()
{
    // The base builds the detail, and with it the labels looked up below; before this call they
    // would not be found.
    TCodeListWindow::FormCreate();
    if (auto* label = findChild<lib::TFLabel*>(QStringLiteral("laUcet")))
        label->SetCaption(QStringLiteral("Účet"));
    if (auto* label = findChild<lib::TFLabel*>(QStringLiteral("laTypDokladu")))
        label->SetCaption(QStringLiteral("Typ dokl."));
    // Outside an MDI area nothing is connected and active_ stays false, so only closing the window
    // counts as leaving it.
    if (QMdiArea* area = SubWindow() ? SubWindow()->mdiArea() : nullptr) {
        active_ = area->activeSubWindow() == SubWindow();
        // active_ makes leaving count once: going from this window to a second one calls Left,
        // going on from the second to a third does not. A null sub-window, sent when none is
        // active any more, counts as leaving too.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub == SubWindow())
                active_ = true;
            else if (active_)
                Left();
        });
    }
    UpdateTypDokladu();
}

void TfmLDoklRady::FormDestroy()
{
    // Closing leaves the window too.
    TCodeListWindow::FormDestroy();
    // Runs whether or not the window was active, so closing it from the background refreshes the
    // trees as well.
    Left();
}

void TfmLDoklRady::Left()
{
    // Cleared before the refresh, so that another window's activation during it does not call Left
    // again.
    active_ = false;
    lib::RunGuarded([] { data::RefreshForms(QStringLiteral("RefreshNavigator")); });
}

// Fits the fields to the firm's organisation type: "P" shows the account and the document type,
// "H" shows neither, and any other value, the empty one included, shows the document type only.
void TfmLDoklRady::FirmChanged()
{
    TCodeListWindow::FirmChanged();
    const QString typ = ledger::dmL ? ledger::dmL->GetTypOrganizace() : QString();
    // The focus is noted before anything is hidden, because Qt moves it away from a widget that
    // gets hidden.
    QWidget* focused = QApplication::focusWidget();
    auto edit = [this](const char* field) { return findChild<QWidget*>(QStringLiteral("fed") + QLatin1String(field)); };
    auto hasFocus = [&](const char* field) {
        QWidget* e = edit(field);
        // The focus may sit in a child widget inside the edit, so descendants count too.
        return e && focused && (e == focused || e->isAncestorOf(focused));
    };
    const bool onUcet = hasFocus("Ucet");
    const bool onTyp = hasFocus("TypDokladu") || hasFocus("CaNazevTypuDokladu");
    // Hides or shows the edit together with its label, by the names the detail rows give them; a
    // missing one is skipped.
    auto show = [this](const char* field, bool visible) {
        for (const QString& prefix : {QStringLiteral("fed"), QStringLiteral("la")})
            if (auto* w = findChild<QWidget*>(prefix + QLatin1String(field)))
                w->setVisible(visible);
    };
    const bool ucet = typ == QLatin1String("P"), typDokladu = typ != QLatin1String("H");
    show("Ucet", ucet);
    show("TypDokladu", typDokladu);
    show("CaNazevTypuDokladu", typDokladu);
    // The focus leaves a control hidden now: from the account to the type,
    // from the type to the agenda.
    QWidget* to = nullptr;
    // For "H" the account's focus goes straight to the agenda, since the document type is hidden
    // as well.
    if (onUcet && !ucet)
        to = edit(typDokladu ? "TypDokladu" : "Agenda");
    else if (onTyp && !typDokladu)
        to = edit("Agenda");
    if (to)
        to->setFocus();
}

void TfmLDoklRady::AfterScroll(db::TDataSet& dataSet)
{
    TCodeListWindow::AfterScroll(dataSet);
    UpdateTypDokladu();
}

void TfmLDoklRady::DataChange(db::TDataSource& sender, db::TField* field)
{
    TCodeListWindow::DataChange(sender, field);
    // A missing field is taken as a change of the whole row; of the single fields only the agenda
    // decides whether the type is editable.
    if (!field || field->FieldName() == QLatin1String("Agenda"))
        UpdateTypDokladu();
}

void TfmLDoklRady::UpdateTypDokladu()
{
    auto* edit = findChild<lib::TFDBEdit*>(QStringLiteral("fedTypDokladu"));
    // Row events may arrive while there is no such edit or no ledger module; then there is nothing
    // to set.
    if (!edit || !ledger::dmL)
        return;
    const bool editable =
        SeriesTypeEditable(ledger::dmL->taDoklRady().FieldByName(QStringLiteral("Agenda")).AsString());
    edit->SetReadOnly(!editable);
    // With NoFocus neither Tab nor a click enters the locked edit, and the button-face colour
    // below shows that it is locked.
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, lib::ToQColor(editable ? lib::clWindow : lib::clBtnFace, p));
    edit->setPalette(p);
}

// --- chart of accounts -------------------------------------------------------------------------------

TfmLRozvrh::TfmLRozvrh(QWidget* parent) : TCodeListWindow(parent)
{
    // Adding the item makes the functions menu visible, although its entry starts disabled.
    miObratyUctu = FunctionItem(*this, QStringLiteral("&Obraty účtu"), "miObratyUctu");
    miObratyUctu->setEnabled(false);
}

// --- stations ----------------------------------------------------------------------------------------

TfmGLogStanice::TfmGLogStanice(QWidget* parent) : TCodeListWindow(parent) {}

void TfmGLogStanice::AfterCreate()
{
    // The qualified call goes directly to this base and passes over any override in the classes
    // between.
    shell::TfmAbsDb::AfterCreate(); // not the code-list rights
    if (!shell::CurrentUser.LoggedIn()) {
        shell::ApplyAgendaRights(*this, shell::kCodeListRights); // closes the window
        return;
    }
    // The log is no list to type into.
    FDBGrid1->SetOptions(lib::dgTitles | lib::dgIndicator | lib::dgColumnResize | lib::dgColLines | lib::dgRowLines
                         | lib::dgCancelOnExit);
    // The administrator keeps the edits as they were built; the grid options set above apply to
    // everyone.
    if (shell::CurrentUser.IsSpravce())
        return;
    FDBGrid1->ReadOnly = true;
    for (lib::TColumn& column : FDBGrid1->Columns())
        column.ReadOnly = true;
    // The columns were altered in place through references, so the grid has to be told.
    FDBGrid1->ColumnsChanged();
    // The grid's flag does not cover the detail, so each edit is locked by itself.
    for (lib::TFDBEdit* edit : findChildren<lib::TFDBEdit*>())
        edit->SetReadOnly(true);
}

int TfmGLogStanice::DefaultTop() const
{
    // Leaves 4 pixels below the window: in an area 800 high a form of 300 gets the top 496.
    return PlacingSize().height() - FormGeometry().height() - 4;
}

int TfmGLogStanice::DefaultLeft() const
{
    // The same gap at the right: a form 500 wide in an area of 1200 gets the left 696.
    return PlacingSize().width() - FormGeometry().width() - 4;
}

} // namespace orbela::agendas
