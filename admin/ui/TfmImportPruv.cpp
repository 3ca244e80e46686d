/*
 * Leads the user through two pages, first the folder of an older installation and then the firms
 * to take over from it. The current page is PageIndex: NextPage and PrevPage change it, EnterPage
 * fills the page and UpdatePage shows it and works out which buttons are on. Init has to run
 * before the wizard is shown, since the kind it stores picks the folder history, the captions and
 * the folder check. NextPage opens the source catalogs into catalog_, which are let go on the way
 * back and at the end. Finish passes the checked firms to RunImportTransfer, with a hook that
 * shows an import in its modal progress window.
 */
#include "admin/ui/TfmImportPruv.h"

#include "admin/import/ImportDetect.h"
#include "admin/ui/TfmFirmaPruvA.h"
#include "admin/ui/TfmPrgs.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/import/QGBrixData.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RunningCommands.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/user/UserRights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orbela::admin {

namespace {

// These are also the indexes of the pages in paMain, so they must match the order of the addWidget
// calls in the constructor.
constexpr int kPageFolder = 0, kPageFirms = 1;

// Hands the widget back in its own type, so that creating, naming and storing it fit in one
// expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString KindTitle(int kind)
{
    // Whatever is not kImportOrbela5x gets the ROFA title; ShowImportPruv lets just these two
    // kinds through.
    return kind == kImportOrbela5x ? QStringLiteral("ORBELA 5, 6") : QStringLiteral("ROFA'98, 99");
}

} // namespace

TfmImportPruv::TfmImportPruv(QWidget* parent) : TfmAbsPruv(parent)
{
    setObjectName(QStringLiteral("fmImportPruv"));
    setWindowTitle(QStringLiteral("Průvodce převodem dat"));
    bibNapoveda->hide();

    // 0: the folder of the installation.
    auto* page0 = new QWidget(paMain);
    auto* l0 = new QVBoxLayout(page0);
    laVyberteSlozku = Named(new QLabel(page0), "laVyberteSlozku");
    laVyberteSlozku->setWordWrap(true);
    l0->addWidget(laVyberteSlozku);
    cbDirLRoot = Named(new QComboBox(page0), "cbDirLRoot");
    cbDirLRoot->setEditable(true);
    cbDirLRoot->setInsertPolicy(QComboBox::NoInsert);
    laVyberteSlozku->setBuddy(cbDirLRoot);
    l0->addWidget(cbDirLRoot);
    auto* searchRow = new QHBoxLayout;
    DriveCb = Named(new QComboBox(page0), "DriveCb");
    btVyhledat = Named(new QPushButton(QStringLiteral("&Vyhledat"), page0), "btVyhledat");
    btProchazet = Named(new QPushButton(QStringLiteral("&Procházet ..."), page0), "btProchazet");
    // Push buttons in a dialog are auto-default, so Enter pressed while typing the folder could
    // set off the search or the picker.
    for (QPushButton* b : {btVyhledat, btProchazet})
        b->setAutoDefault(false);
    searchRow->addWidget(DriveCb, 1);
    searchRow->addWidget(btVyhledat);
    searchRow->addWidget(btProchazet);
    l0->addLayout(searchRow);
    lbLRootDirs = Named(new QListWidget(page0), "lbLRootDirs");
    l0->addWidget(lbLRootDirs, 1);
    paMain->addWidget(page0);

    // 1: the firms.
    auto* page1 = new QWidget(paMain);
    auto* l1 = new QVBoxLayout(page1);
    clbFirmy = Named(new QTreeWidget(page1), "clbFirmy");
    clbFirmy->setColumnCount(2);
    clbFirmy->setRootIsDecorated(false);
    clbFirmy->setHeaderLabels({QStringLiteral("Adresář"), QStringLiteral("Název")});
    clbFirmy->header()->setStretchLastSection(true);
    l1->addWidget(clbFirmy, 1);
    fckVsechnyFirmy = Named(new QCheckBox(QStringLiteral("&převést všechny firmy"), page1), "fckVsechnyFirmy");
    l1->addWidget(fckVsechnyFirmy);
    ProgressBar1 = Named(new QProgressBar(page1), "ProgressBar1");
    ProgressBar1->hide();
    l1->addWidget(ProgressBar1);
    paMain->addWidget(page1);

    // The folder check runs again with each change of the text, which is what turns the next
    // button on and off while the user types.
    connect(cbDirLRoot, &QComboBox::editTextChanged, this, [this] { UpdatePage(); });
    connect(btVyhledat, &QPushButton::clicked, this, [this] { Search(); });
    connect(btProchazet, &QPushButton::clicked, this, [this] { Browse(); });
    // The flag test keeps the "Probíhá hledání" line, which has no flags, from being taken for a
    // folder. Where the platform activates on a double click both signals come, so pick must bear
    // being run twice for one choice.
    const auto pick = [this](QListWidgetItem* item) {
        if (item && item->flags().testFlag(Qt::ItemIsEnabled))
            SetSourceFolder(item->text());
    };
    connect(lbLRootDirs, &QListWidget::itemDoubleClicked, this, pick);
    connect(lbLRootDirs, &QListWidget::itemActivated, this, pick);
    connect(clbFirmy, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ItemChanged(item); });
    // clicked comes from the user and not from setChecked, so UpdatePage can set the box without
    // starting AllClicked.
    connect(fckVsechnyFirmy, &QCheckBox::clicked, this, [this](bool checked) { AllClicked(checked); });
}

TfmImportPruv::~TfmImportPruv()
{
    // The catalog object goes before the data module closes the import catalog. Left to the
    // destruction of the members, it would outlive that call.
    catalog_.reset();
    if (data::dmG)
        data::dmG->CloseImportCatalog();
}

// Picks the folder history by kind_, so kind_ must be set before anything that reads or writes the
// history.
data::TQParametrHist& TfmImportPruv::Setting()
{
    if (kind_ == kImportOrbela5x)
        return dirDos_;
    return dirRofa_;
}

void TfmImportPruv::LoadSettings()
{
    // Both histories are loaded, not just the one of kind_, because SaveSettings writes both back.
    TfmAbsPruv::LoadSettings();
    dirDos_.Restore();
    dirRofa_.Restore();
}

void TfmImportPruv::SaveSettings()
{
    TfmAbsPruv::SaveSettings();
    dirDos_.Store();
    dirRofa_.Store();
}

void TfmImportPruv::Init(int kind)
{
    // The kind comes first: FillHistory and EnterPage below both read it through Setting().
    // FillHistory goes before EnterPage because it keeps the text in the combo, while EnterPage
    // sets a new one.
    kind_ = kind;
    laVyberteSlozku->setText(QStringLiteral("Vy&berte složku s programem %1").arg(KindTitle(kind)));
    FillHistory();
    DriveCb->clear();
    for (const TImportVolume& v : ImportVolumes())
        DriveCb->addItem(v.Label, v.Root);
    PageIndex = kPageFolder;
    LastPage = kPageFirms;
    EnterPage();
    UpdatePage();
}

// Reloads the drop-down without losing the typed text, which clear() and setCurrentIndex() would
// overwrite. Signals are blocked so that the passing texts do not start UpdatePage; callers
// therefore refresh the page themselves.
void TfmImportPruv::FillHistory()
{
    const QString text = cbDirLRoot->currentText();
    const QSignalBlocker quiet(cbDirLRoot);
    cbDirLRoot->clear();
    cbDirLRoot->addItems(Setting().History());
    cbDirLRoot->setCurrentIndex(cbDirLRoot->count() > 0 ? 0 : -1);
    cbDirLRoot->setEditText(text);
}

void TfmImportPruv::EnterPage()
{
    switch (PageIndex) {
    case kPageFolder: {
        cbDirLRoot->setEditText(QString());
        const QString last = Setting().GetValue().toString();
        // The last folder is offered only while it still passes the check, so a folder since
        // deleted or on a missing volume leaves the field empty. After a step back it is the
        // folder NextPage has just stored.
        if (IsImportDir(kind_, last))
            cbDirLRoot->setEditText(last);
        break;
    }
    case kPageFirms:
        // Both ways back to the folder page undo this caption with SetLastPageCaption(false).
        bibDalsi->setText(QStringLiteral("&Dokončit"));
        FillFirms();
        break;
    default:
        break;
    }
}

// Row i of the tree, firms_[i] and remembered_[i] belong to the same firm. ItemChanged, AllClicked
// and Finish rely on that, so the tree must not be sorted or filtered without another way to find
// the firm.
void TfmImportPruv::FillFirms()
{
    firms_.clear();
    remembered_.clear();
    {
        const QSignalBlocker quiet(clbFirmy);
        clbFirmy->clear();
    }
    QString error;
    if (!ReadImportFirms(kind_, source_, firms_, error)) {
        ui::MessageService().MessageBox(error, windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
        // This re-enters EnterPage, but with PageIndex already on the folder page, so FillFirms is
        // not reached again.
        BackToFolderPage();
        return;
    }
    // For the other kind an empty list is no reason to go back: the page stays, with no row to
    // check and so with the finishing button off.
    if (firms_.empty() && kind_ == kImportOrbela5x) {
        ui::MessageService().MessageBox(QStringLiteral("Instalace neobsahuje žádnou evidovanou firmu."), windowTitle(),
                                        ui::MB_OK | ui::MB_ICONINFORMATION);
        BackToFolderPage();
        return;
    }
    // Setting the check state of a row already in the tree raises itemChanged; the flag stops
    // ItemChanged from refreshing the page for a half-filled list.
    filling_ = true;
    for (const TImportFirm& f : firms_) {
        auto* item = new QTreeWidgetItem(clbFirmy, {f.Folder, f.Name});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    remembered_.assign(firms_.size(), false);
    filling_ = false;
    if (clbFirmy->topLevelItemCount() > 1)
        clbFirmy->setCurrentItem(clbFirmy->topLevelItem(1));
    if (clbFirmy->topLevelItemCount() > 0)
        clbFirmy->setCurrentItem(clbFirmy->topLevelItem(0));
    clbFirmy->viewport()->update();
}

// Used when the firm page can't be filled. Unlike PrevPage it also refills and refreshes the
// folder page on the spot.
void TfmImportPruv::BackToFolderPage()
{
    PageIndex = kPageFolder;
    SetLastPageCaption(false);
    catalog_.reset();
    EnterPage();
    UpdatePage();
}

// Derives the state of the buttons from the page and its contents alone, so it can be called after
// any change and as often as needed.
void TfmImportPruv::UpdatePage()
{
    paMain->setCurrentIndex(PageIndex);
    bibZpet->setEnabled(PageIndex > 0);
    if (PageIndex == kPageFolder) {
        bibZpet->hide();
        bibDalsi->setEnabled(IsImportDir(kind_, cbDirLRoot->currentText()));
        return;
    }
    bibZpet->show();
    int checked = 0;
    const int count = clbFirmy->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        checked += clbFirmy->topLevelItem(i)->checkState(0) == Qt::Checked;
    {
        const QSignalBlocker quiet(fckVsechnyFirmy);
        // The box follows the rows: with 3 firms it is set at 3 checked and cleared at 2. The
        // count > 0 test keeps it clear for an empty list, where 0 of 0 would count as all.
        fckVsechnyFirmy->setChecked(count > 0 && checked == count);
    }
    bibDalsi->setEnabled(checked > 0);
    if (clbFirmy->isVisible() && clbFirmy->isEnabled())
        clbFirmy->setFocus();
}

// Notes a check made by the user, so that AllClicked can return to it later. Changes made by code
// run under filling_ and are passed over.
void TfmImportPruv::ItemChanged(QTreeWidgetItem* item)
{
    if (filling_)
        return;
    const int i = clbFirmy->indexOfTopLevelItem(item);
    if (i >= 0 && i < int(remembered_.size()))
        remembered_[i] = item->checkState(0) == Qt::Checked;
    UpdatePage();
}

void TfmImportPruv::AllClicked(bool checked)
{
    // Without the flag, checking a row below would come back through ItemChanged and overwrite the
    // state just remembered with true.
    filling_ = true;
    const int count = clbFirmy->topLevelItemCount();
    for (int i = 0; i < count && i < int(remembered_.size()); ++i) {
        QTreeWidgetItem* item = clbFirmy->topLevelItem(i);
        // Setting the box remembers the rows and checks them all, clearing it puts them back. With
        // A checked and B not, remembered_ becomes {true, false} and both get checked; clearing
        // the box leaves A checked and B unchecked again.
        if (checked) {
            remembered_[i] = item->checkState(0) == Qt::Checked;
            item->setCheckState(0, Qt::Checked);
        } else {
            item->setCheckState(0, remembered_[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
    filling_ = false;
    UpdatePage();
}

void TfmImportPruv::SetSourceFolder(const QString& folder)
{
    const QString source = WithSlash(folder.trimmed());
    // The value is stored before FillHistory reads the history, and the text is set after it,
    // because FillHistory puts the old text back.
    Setting().SetValue(source);
    FillHistory();
    cbDirLRoot->setEditText(source);
    UpdatePage();
}

void TfmImportPruv::Browse()
{
    // Indexed by the kind number, 0 to 2; the clamp below keeps another number inside the array.
    static const QString captions[] = {QStringLiteral("Vyberte složku s programem Orbela 98 - daňová kancelář v1.0.1"),
                                       QStringLiteral("Vyberte složku s programem ORBELA 5, 6."),
                                       QStringLiteral("Vyberte složku s programem ROFA'98, 99.")};
    QString folder = cbDirLRoot->currentText();
    if (ui::DialogService().SelectFolder(captions[std::clamp(kind_, 0, 2)], folder, true))
        SetSourceFolder(folder);
    // The wizard is brought forward again after the picker, also when no folder was chosen.
    raise();
    activateWindow();
}

void TfmImportPruv::Search()
{
    // Events are processed during the walk, so a second start has to be refused while one is
    // running.
    if (ui::CommandRuns(this) || DriveCb->currentIndex() < 0)
        return;
    const QString root = DriveCb->currentData().toString();
    lbLRootDirs->clear();
    lbLRootDirs->addItem(QStringLiteral("Probíhá hledání"));
    lbLRootDirs->item(0)->setFlags(Qt::NoItemFlags);
    // While the walk goes only Storno is at hand.
    const QList<QWidget*> held{bibDalsi, bibZpet, btVyhledat, btProchazet, cbDirLRoot, DriveCb, lbLRootDirs};
    // The earlier states are kept by position in held, because the next button may have been off
    // before the search and must not come back on.
    std::vector<bool> enabled;
    for (QWidget* w : held) {
        enabled.push_back(w->isEnabled());
        w->setEnabled(false);
    }
    QStringList found;
    int markers = 0;
    bool stopped = false;
    {
        // This block ends before the message below, so the wait cursor and the registered command
        // are gone by the time the user has to answer.
        sys::TWaitCursor busy;
        // Storno stops the walk (CancelWizard); an end of the wizard by
        // another road waits for it and stops it too.
        const ui::TRunningCommand running(this, [&stopped] { stopped = true; });
        found = FindInstallations(kind_, root, [&] {
            // The window keeps painting meanwhile.
            QApplication::processEvents();
            return !stopped && !ui::EndWaits(this);
        }, &markers);
    }
    for (int i = 0; i < held.size(); ++i)
        held[i]->setEnabled(enabled[i]);
    lbLRootDirs->clear();
    if (stopped || ui::EndWaits(this))
        return; // Storno stopped the search only: the wizard stays

    // The message depends on the count the search returns in markers, not on the length of found.
    if (markers == 0) {
        ui::MessageService().MessageBox(
            QStringLiteral("Na disku %1: nebyl program %2 nalezen.").arg(root, KindTitle(kind_)), windowTitle(),
            ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    lbLRootDirs->addItems(found);
}

void TfmImportPruv::CancelWizard()
{
    // Storno while the search walks stops it only.
    if (ui::StopCommand(this))
        return;
    done(ui::IDCANCEL);
}

void TfmImportPruv::NextPage()
{
    if (PageIndex == kPageFolder) {
        // The folder is tidied and stored first, then read back from the combo, so source_ has the
        // trailing slash. It stays in the history even if the catalogs fail to open, in which case
        // the page does not change.
        SetSourceFolder(cbDirLRoot->currentText());
        source_ = cbDirLRoot->currentText();
        QString error;
        if (!OpenImportCatalogs(kind_, source_, catalog_, error)) {
            ui::MessageService().MessageBox(error, windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
            return;
        }
        PageIndex = kPageFirms;
        return;
    }
    Finish();
}

void TfmImportPruv::Finish()
{
    // Both buttons stay off during the transfer and come back only when the wizard remains open
    // after it.
    bibDalsi->setEnabled(false);
    bibZpet->setEnabled(false);
    std::vector<TImportFirm> chosen;
    for (int i = 0; i < clbFirmy->topLevelItemCount() && i < int(firms_.size()); ++i)
        if (clbFirmy->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen.push_back(firms_[i]);
    bool transferred = false;
    {
        sys::TWaitCursor busy;
        // One step more than the firms: for 3 firms the bar is full after 4 calls of Step.
        ProgressBar1->setRange(0, int(chosen.size()) + 1);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        TTransferHooks hooks;
        // The import is started before RunModal, which returns once the progress window is closed,
        // so the hook holds up the transfer until then.
        hooks.RunImport = [](const TImportParams& params, quint8 modules) {
            shell::TFormPtr<TfmPrgsImport> progress(shell::CreateForm<TfmPrgsImport>());
            progress->StartImport(modules, params);
            ui::RunModal(*progress);
        };
        hooks.Step = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
        // An exception leaves transferred false, so the bar is still hidden, the buttons return
        // and the user can try again from the same page.
        try {
            transferred = RunImportTransfer(kind_, source_, chosen, hooks);
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
        ProgressBar1->hide();
    }
    if (transferred) {
        done(ui::IDOK);
        return;
    }
    bibDalsi->setEnabled(true);
    bibZpet->setEnabled(true);
}

void TfmImportPruv::PrevPage()
{
    if (PageIndex == kPageFirms) {
        SetLastPageCaption(false);
        PageIndex = kPageFolder;
        // NextPage opens the catalogs afresh, since the folder may be changed in between.
        catalog_.reset();
    }
}

bool ShowImportPruv(int kind)
{
    // An import fills a firm with older data: the firm manager's right.
    if (!shell::CheckCommandRight(shell::TCommand::Import))
        return false;
    if (kind != kImportOrbela5x && kind != kImportRofa) {
        sys::InfoBox(QString(), Orbela98NotSupportedText());
        return false;
    }
    // The inner block destroys the wizard, and with it closes the import catalog, before the firms
    // are counted and the hook is run.
    bool ok = false;
    {
        shell::TFormPtr<TfmImportPruv> wizard(shell::CreateForm<TfmImportPruv>());
        wizard->Init(kind);
        ok = ui::RunModal(*wizard) == ui::IDOK;
    }
    // The hook runs when the import leaves exactly one firm in the list; it may be unset, so it is
    // tested before the call.
    if (ok && data::dmG && data::dmG->CountUcFirmy() == 1 && FirstFirmCreatedHook())
        FirstFirmCreatedHook()();
    return ok;
}

} // namespace orbela::admin
