/*
 * Shows and edits where a firm's data lie: its name, its folder and an optional shared root. Init
 * loads a location into the controls and keeps it as the old one, and Location reads the controls
 * back into a value of the same type. Edits run UpdateControls, which derives the enabled states
 * and both displayed paths from that value. OK passes the old and the new location to
 * RelocateFirm, and Browse feeds picked roots into a history that LoadSettings and SaveSettings
 * restore and store.
 */
#include "admin/ui/TfmFirmaCesty.h"

#include "lib/utils/ui/QtColors.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "shell/startup/MainOptions.h"
#include "shell/user/User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::admin {

namespace {
// UpdateControls and Ok must ask for the same right, or OK could relocate a firm whose controls
// were disabled.
constexpr int kRightFirms = 0;
}

TfmFirmaCesty::TfmFirmaCesty(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmFirmaCesty"));
    setWindowTitle(QStringLiteral("Vlastnosti firmy - umístění dat"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNazevFirmy = new QLineEdit(this);
    edNazevFirmy->setObjectName(QStringLiteral("edNazevFirmy"));
    edNazevFirmy->setMaxLength(40);
    auto* laNazev = new QLabel(QStringLiteral("&Název firmy"), this);
    laNazev->setBuddy(edNazevFirmy);
    form->addRow(laNazev, edNazevFirmy);
    ckNazevSlozky = new QCheckBox(QStringLiteral("Ná&zev složky"), this);
    ckNazevSlozky->setObjectName(QStringLiteral("ckNazevSlozky"));
    edNazevSlozky = new QLineEdit(this);
    edNazevSlozky->setObjectName(QStringLiteral("edNazevSlozky"));
    edNazevSlozky->setMaxLength(40);
    form->addRow(ckNazevSlozky, edNazevSlozky);
    auto* memoSlozka = new QLabel(QStringLiteral("Data firmy leží ve složce s názvem firmy, pokud zde nezadáte "
                                                 "jiný název složky."),
                                  this);
    memoSlozka->setWordWrap(true);
    form->addRow(memoSlozka);
    laLokalniData = new QLabel(this);
    laLokalniData->setObjectName(QStringLiteral("laLokalniData"));
    form->addRow(QStringLiteral("Lokální data"), laLokalniData);
    laSdilenaData = new QLabel(this);
    laSdilenaData->setObjectName(QStringLiteral("laSdilenaData"));
    form->addRow(QStringLiteral("Sdílená data"), laSdilenaData);
    ckSdiletData = new QCheckBox(QStringLiteral("S&dílet data"), this);
    ckSdiletData->setObjectName(QStringLiteral("ckSdiletData"));
    form->addRow(ckSdiletData);
    auto* rootRow = new QHBoxLayout;
    cbDirSitKoren = new QComboBox(this);
    cbDirSitKoren->setObjectName(QStringLiteral("cbDirSitKoren"));
    cbDirSitKoren->setEditable(true);
    btProchazet = new QPushButton(QStringLiteral("&Procházet ..."), this);
    btProchazet->setObjectName(QStringLiteral("btProchazet"));
    // Push buttons in a dialog are auto-default in Qt, so Enter could open the folder choice
    // instead of reaching OK.
    btProchazet->setAutoDefault(false);
    rootRow->addWidget(cbDirSitKoren, 1);
    rootRow->addWidget(btProchazet);
    form->addRow(rootRow);
    auto* memoSdileni = new QLabel(QStringLiteral("Sdílená data firmy leží ve složce firmy pod zvolenou síťovou "
                                                  "cestou, kde je vidí ostatní stanice."),
                                   this);
    memoSdileni->setWordWrap(true);
    form->addRow(memoSdileni);
    layout->addLayout(form);
    // This sets btOK and btStorno, so it must come before the lines that rewire btOK.
    shell::AddOkCancelRow(*this, *this, *layout, btOK, btStorno);
    // OK moves the data first; the dialog ends only when that succeeded.
    disconnect(btOK, &QPushButton::clicked, nullptr, nullptr);
    connect(btOK, &QPushButton::clicked, this, [this] { Ok(); });
    connect(btProchazet, &QPushButton::clicked, this, [this] { Browse(); });
    // The signals are connected last because UpdateControls reads nearly all the controls built
    // above.
    for (QLineEdit* edit : {edNazevFirmy, edNazevSlozky})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    for (QCheckBox* box : {ckNazevSlozky, ckSdiletData})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(cbDirSitKoren, &QComboBox::currentTextChanged, this, [this] { UpdateControls(); });
}

void TfmFirmaCesty::LoadSettings()
{
    history_.Restore();
}

void TfmFirmaCesty::SaveSettings()
{
    history_.Store();
}

void TfmFirmaCesty::FillHistory()
{
    // Clearing an editable combo box also empties its text, and refilling it selects the first
    // entry. The typed root is therefore kept here and put back at the end.
    const QString text = cbDirSitKoren->currentText();
    cbDirSitKoren->clear();
    cbDirSitKoren->addItems(history_.History());
    cbDirSitKoren->setCurrentText(text);
}

void TfmFirmaCesty::Init(const TFirmLocation& location)
{
    old_ = location;
    edNazevFirmy->setText(location.Name);
    edNazevSlozky->setText(location.Folder);
    // The box is not stored but derived: name "Alfa" with folder "Alfa" leaves it off, folder
    // "Beta" turns it on.
    ckNazevSlozky->setChecked(location.Folder != location.Name);
    ckSdiletData->setChecked(location.Shared);
    FillHistory();
    // Set after FillHistory, which restores whatever text stood in the box before.
    cbDirSitKoren->setCurrentText(location.Root);
    // Called outright because a setter that changes nothing sends no signal, so the paths could
    // otherwise stay unfilled.
    UpdateControls();
}

TFirmLocation TfmFirmaCesty::Location() const
{
    TFirmLocation l;
    l.Name = edNazevFirmy->text();
    // With the box off the folder follows the name and the folder edit is ignored: name "Alfa" and
    // a leftover "Beta" give "Alfa".
    l.Folder = ckNazevSlozky->isChecked() ? edNazevSlozky->text() : edNazevFirmy->text();
    l.Shared = ckSdiletData->isChecked();
    l.Root = cbDirSitKoren->currentText();
    return l;
}

void TfmFirmaCesty::UpdateControls()
{
    const bool mayManage = shell::CurrentUser.HasRight(kRightFirms);
    edNazevFirmy->setEnabled(mayManage);
    ckNazevSlozky->setEnabled(mayManage);
    ckSdiletData->setEnabled(mayManage);
    edNazevSlozky->setEnabled(mayManage && ckNazevSlozky->isChecked());
    cbDirSitKoren->setEnabled(mayManage && ckSdiletData->isChecked());
    btProchazet->setEnabled(mayManage && ckSdiletData->isChecked());
    // The labels use the same Location that Ok hands to RelocateFirm, so they preview the result
    // of the current entries.
    const TFirmLocation l = Location();
    laLokalniData->setText(LocalDirOf(l));
    laSdilenaData->setText(SharedDirOf(l));
}

void TfmFirmaCesty::SetFormColor(lib::TColor color)
{
    TfmAbs::SetFormColor(color);
    for (QLabel* label : {laLokalniData, laSdilenaData}) {
        // palette() is copied here, so the changed colour takes effect only through setPalette.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, lib::ToQColor(shell::MainOptions.clRCalc, p));
        label->setPalette(p);
    }
}

void TfmFirmaCesty::Browse()
{
    QString folder = cbDirSitKoren->currentText();
    if (ui::DialogService().SelectFolder(QStringLiteral("Vyberte cestu ke sdíleným datům"), folder, true)) {
        // The choice enters the history before the list is refilled, so it is among the entries.
        // FillHistory puts the old text back, hence the explicit setCurrentText after it.
        history_.SetValue(folder);
        FillHistory();
        cbDirSitKoren->setCurrentText(folder);
    }
    raise();
    activateWindow();
    UpdateControls();
}

void TfmFirmaCesty::Ok()
{
    if (!shell::CurrentUser.HasRight(kRightFirms)) {
        done(ui::IDOK); // nothing could be changed
        return;
    }
    // On failure the dialog stays open and old_ is unchanged, so another try starts from the
    // location given to Init.
    if (RelocateFirm(old_, Location(), windowTitle()))
        done(ui::IDOK);
}

} // namespace orbela::admin
