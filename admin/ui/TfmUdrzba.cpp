/*
 * Lets the user pick modules and actions for data maintenance and passes the choice to the
 * progress window that runs it. ShowUdrzba checks the right, shows the dialog, and on OK asks
 * GetChoice for the two sets before it starts the progress window. A module box counts when it is
 * both checked and enabled, and UpdateOK and GetChoice must apply that same test, or OK could be
 * offered for an empty choice.
 */
#include "admin/ui/TfmUdrzba.h"

#include "admin/ui/TfmPrgs.h"
#include "ledger/modules/TdmL.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/UserRights.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::admin {

namespace {

// The object name given here is also the ini key in WriteIni and, for most boxes, in ReadIni, so
// changing it loses the saved state. The parent owns the box.
QCheckBox* Box(QWidget* parent, QLayout* layout, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

} // namespace

TfmUdrzba::TfmUdrzba() : ui::TDialog(nullptr), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmUdrzba"));
    setWindowTitle(QStringLiteral("Údržba dat"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Vyberte rozsah údržby dat "), this));
    auto* moduly = new QGroupBox(QStringLiteral(" Moduly "), this);
    auto* modulyLayout = new QVBoxLayout(moduly);
    ckG = Box(moduly, modulyLayout, "ckG", QStringLiteral("&Data programu"));
    ckL = Box(moduly, modulyLayout, "ckL", QStringLiteral("Společné &agendy"));
    ckUC = Box(moduly, modulyLayout, "ckUC", QStringLiteral("&Účetnictví"));
    ckK = Box(moduly, modulyLayout, "ckK", QStringLiteral("&Kancelář"));
    layout->addWidget(moduly);
    auto* akce = new QGroupBox(QStringLiteral(" Akce "), this);
    auto* akceLayout = new QVBoxLayout(akce);
    ckIndexRebuild = Box(akce, akceLayout, "ckIndexRebuild", QStringLiteral("Opra&va indexů"));
    ckAditivniVazby = Box(akce, akceLayout, "ckAditivniVazby", QStringLiteral("&Přepočet"));
    auto* vazby = new QLabel(QStringLiteral("vypočítaných údajů"), akce);
    vazby->setIndent(20);
    akceLayout->addWidget(vazby);
    layout->addWidget(akce);
    shell::AddOkCancelRow(*this, *this, *layout, btOK, btCancel);
    btOK->setToolTip(QStringLiteral("Spustí údržbu dat"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setToolTip(QStringLiteral("Zavře formulář bez provedení údržby"));
    // Connected after the button row is made, because UpdateOK uses btOK and all six boxes. A
    // setChecked that changes a box, as in ReadIni, also arrives here.
    for (QCheckBox* box : {ckG, ckL, ckUC, ckK, ckIndexRebuild, ckAditivniVazby})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateOK(); });
    adjustSize();
}

void TfmUdrzba::FormCreate()
{
    const bool firm = shell::IsFirmaOpen();
    // The firm's boxes are disabled but keep their checks, so a session without a firm writes the
    // user's earlier choice back to the ini unchanged.
    for (QCheckBox* box : {ckL, ckUC, ckK})
        box->setEnabled(firm);
    TfmAbs::FormCreate();
    // Enabling or disabling a box emits no toggled signal, so the button has to be recomputed by
    // hand.
    UpdateOK();
}

void TfmUdrzba::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    const QString section = GetIniSection();
    // ckG starts unchecked and the other five checked. On a first run without a firm no module
    // counts, and OK stays disabled until ckG is checked.
    ckG->setChecked(ini.ReadBool(section, QStringLiteral("ckG"), false));
    for (QCheckBox* box : {ckL, ckUC, ckK, ckIndexRebuild, ckAditivniVazby})
        box->setChecked(ini.ReadBool(section, box->objectName(), true));
}

void TfmUdrzba::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    for (QCheckBox* box : {ckG, ckL, ckUC, ckK, ckIndexRebuild, ckAditivniVazby})
        ini.WriteBool(GetIniSection(), box->objectName(), box->isChecked());
}

void TfmUdrzba::UpdateOK()
{
    const bool action = ckIndexRebuild->isChecked() || ckAditivniVazby->isChecked();
    // A disabled box counts for nothing, whatever its check.
    bool module = false;
    for (const QCheckBox* box : {ckG, ckL, ckUC, ckK})
        module = module || (box->isChecked() && box->isEnabled());
    btOK->setEnabled(action && module);
}

void TfmUdrzba::GetChoice(quint8& modules, quint8& actions) const
{
    auto counts = [](const QCheckBox* box) { return box->isChecked() && box->isEnabled(); };
    TMaintenanceChoice choice{counts(ckG), counts(ckL), counts(ckUC), counts(ckK), ckIndexRebuild->isChecked(),
                              ckAditivniVazby->isChecked()};
    // Without the ledger module dmL is null, and the firm is then not treated as single entry.
    const bool singleEntry = ledger::dmL && (ledger::dmL->IsJednoduche() || ledger::dmL->IsDomaci());
    modules = MaintenanceModules(choice, shell::IsFirmaOpen(), singleEntry);
    actions = MaintenanceActions(choice);
}

void ShowUdrzba()
{
    // Rebuilding and repairing overwrite a firm's data: the firm manager's right.
    if (!shell::CheckCommandRight(shell::TCommand::Maintenance))
        return;
    shell::TFormPtr<TfmUdrzba> dialog(shell::CreateForm<TfmUdrzba>(&fmUdrzba));
    if (ui::RunModal(*dialog) != ui::IDOK)
        return;
    // GetChoice fills modules first, while Start takes actions first. Both are quint8, so swapped
    // arguments would compile without a warning.
    quint8 modules = 0, actions = 0;
    dialog->GetChoice(modules, actions);
    // The progress window comes while the dialog still stands, centred on it.
    shell::TFormPtr<TfmPrgsRebuild> progress(shell::CreateForm<TfmPrgsRebuild>());
    progress->Start(actions, modules);
    ui::RunModal(*progress);
}

} // namespace orbela::admin
