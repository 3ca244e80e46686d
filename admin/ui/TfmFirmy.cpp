/*
 * Shows the registered firms and lets the user open, create, delete or relocate one. Each line
 * carries the firm's own name as item data, and the actions find their firm by that name through
 * GetSelectedName, not by the displayed text. After an action has run, FillList reads the list
 * again and sets the buttons by the selection and the user's rights. The actions on a selected
 * firm check their conditions themselves and return quietly when nothing is selected.
 */
#include "admin/ui/TfmFirmy.h"
#include "admin/firms/FirmAdmin.h"
#include "admin/ui/TfmFirmaCesty.h"
#include "admin/ui/TfmFirmaPruvA.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TickLineDelegate.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

namespace orbela::admin {

// A QPointer turns null when the window is destroyed, so ShowFirmy then makes a new one instead of
// using a dead pointer.
QPointer<TfmFirmy> fmFirmy;

namespace {
// Holds the plain name beside the display text; a line must have it set, or it can be neither
// found nor ticked.
constexpr int kNameRole = Qt::UserRole;
constexpr int kRightFirms = 0; // "Správa firem"
} // namespace

TfmFirmy::TfmFirmy(QWidget* parent) : TfmAbsSpravce(parent)
{
    setObjectName(QStringLiteral("fmFirmy"));
    setWindowTitle(QStringLiteral("Firmy"));
    SetBaseCaption(QStringLiteral("Firmy"));
    btZkopirovat->hide();
    btKonec->setText(QStringLiteral("&Zavřít"));
    // The tick compares the firm's own name, not the line's text with its note.
    lbSeznam->setItemDelegate(new shell::TTickLineDelegate(
        [](const QModelIndex& index) { return index.data(kNameRole).toString() == shell::Firma(); }, lbSeznam));
    lbSeznam->setUniformItemSizes(true);
    lbSeznam->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TfmFirmy::FormCreate()
{
    TfmAbsSpravce::FormCreate();
    RefreshCaptions();
}

void TfmFirmy::RefreshCaptions()
{
    lbSeznam->setToolTip(QStringLiteral("Seznam evidovaných firem. Aktuální firma je označena zatržením."));
    btNovy->setToolTip(QStringLiteral("Vytvoří novou firmu"));
    btSmazat->setToolTip(QStringLiteral("Smaže označenou firmu"));
    btVlastnosti->setToolTip(QStringLiteral("Zobrazí dialog pro změnu umístění dat firmy"));
    btPouzit->setToolTip(QStringLiteral("Nastaví jako aktuální označenou firmu"));
    btKonec->setToolTip(QStringLiteral("Zavře správce firem"));
    setToolTip(QStringLiteral("Správce firem"));
    setWindowTitle(QStringLiteral("&Firmy").remove(QLatin1Char('&')));
}

QString TfmFirmy::GetSelectedName() const
{
    const QListWidgetItem* item = lbSeznam->currentItem();
    // In Qt the current item need not be selected, so both are asked. An empty name means no
    // selection for all the callers.
    return item && item->isSelected() ? item->data(kNameRole).toString() : QString();
}

int TfmFirmy::IndexOfFirma(const QString& name) const
{
    for (int i = 0; i < lbSeznam->count(); ++i)
        if (lbSeznam->item(i)->data(kNameRole).toString() == name)
            return i;
    return -1;
}

// Rebuilds the lines but not the buttons, which FillList adds. The selected name is read before
// clear, which deletes the items, and is looked up again afterwards because its row may have
// moved. A firm no longer listed is not selected again.
void TfmFirmy::LoadList()
{
    const QString selected = GetSelectedName();
    lbSeznam->clear();
    for (const TFirmRow& row : ReadFirmList()) {
        auto* item = new QListWidgetItem(row.DisplayText(), lbSeznam);
        item->setData(kNameRole, row.Name);
    }
    if (const int i = IndexOfFirma(selected); i >= 0)
        lbSeznam->setCurrentRow(i);
    sbStatus->showMessage(QStringLiteral("Firma") + QStringLiteral(": ") + shell::Firma());
}

void TfmFirmy::FillList()
{
    LoadList();
    UpdateButtons();
}

void TfmFirmy::UpdateButtons()
{
    const QString selected = GetSelectedName();
    const bool any = !selected.isEmpty();
    const bool mayManage = shell::UserHasRight(kRightFirms);
    btNovy->setEnabled(shell::UserMayRun(shell::TCommand::NewFirm));
    btSmazat->setEnabled(any && mayManage);
    btVlastnosti->setEnabled(any);
    btPouzit->setEnabled(any && shell::CurrentUser.MayUseFirma(selected));
    // With no firms, creating one is the sensible next step, so its button gets the focus. The
    // test for visibility keeps a hidden window out of it.
    if (lbSeznam->count() == 0 && isVisible() && btNovy->isEnabled())
        btNovy->setFocus();
}

void TfmFirmy::UseItem()
{
    const QString name = GetSelectedName();
    // The same test as for the button, so a call from elsewhere is stopped as well.
    if (name.isEmpty() || !shell::CurrentUser.MayUseFirma(name))
        return;
    shell::OpenFirma(name, false);
    FillList();
}

void TfmFirmy::NewItem()
{
    // The wizard's opener asks the command's right, on every road to it.
    ShowFirmaPruvA();
    // Runs however the wizard ended; after a Storno the list is simply read again.
    FillList();
}

void TfmFirmy::DeleteItem()
{
    const QString name = GetSelectedName();
    if (name.isEmpty() || !shell::CurrentUser.HasRight(kRightFirms))
        return;
    DeleteFirm(name, windowTitle());
    FillList();
}

void TfmFirmy::EditProperties()
{
    const QString name = GetSelectedName();
    TFirmLocation location;
    // The lookup fills the folder, root and sharing; the name is added below. If the data module
    // is not there or does not find the firm, no dialog opens.
    if (name.isEmpty() || !data::dmG || !data::dmG->FindUcFirma(name, location.Folder, location.Root, location.Shared))
        return;
    location.Name = name;
    shell::TFormPtr<TfmFirmaCesty> dialog(shell::CreateForm<TfmFirmaCesty>());
    dialog->Init(location);
    if (ui::RunModal(*dialog) != ui::IDOK)
        return;
    FillList();
    // LoadList looks for the old name, so after a change from "A" to "B" it finds no line. The row
    // is therefore chosen by the name in the dialog, and the buttons are set once more for it. A
    // name not found gives -1, which leaves no current row.
    lbSeznam->setCurrentRow(IndexOfFirma(dialog->edNazevFirmy->text()));
    UpdateButtons();
}

TfmFirmy* ShowFirmy()
{
    if (fmFirmy) {
        fmFirmy->RestoreOrBringToFront();
        return fmFirmy;
    }
    // CreateForm gets the address of fmFirmy, the pointer that the test above relies on to find
    // the open window.
    TfmFirmy* form = shell::CreateForm(&fmFirmy);
    form->Frame()->show();
    return form;
}

} // namespace orbela::admin
