/*
 * Leads the user through founding a firm on a stack of pages: folders are built first, and the
 * firm is registered at the end. Start resets the pages and must run before the wizard is shown;
 * after that, edits to the fields run UpdatePage, which reads the pages through Input and decides
 * whether the user may go on. NextPage does the lasting work in two steps, CreateNewFirmData on
 * leaving the initial-data page and FinishNewFirm on the last one. Both work on made_, which End
 * passes to UndoNewFirmData. root_ carries the shared-data root from Restore in Start to Store in
 * SaveSettings.
 */
#include "admin/ui/TfmFirmaPruvA.h"

#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/user/UserRights.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orbela::admin {

namespace {

// UpdatePage passes these numbers to paMain as widget indexes, so they must match the order in
// which the constructor adds the pages. A page put in between shifts all that follow it.
constexpr int kPageName = 0, kPageSharing = 1, kPageInitial = 2, kPageFromFirm = 3, kPageFinish = 4;

// A design text with its %s filled in; line breaks become blanks.
QString Worded(const QString& format, const QString& a, const QString& b = QString())
{
    // The format must hold at least one %s. The first takes a and a second, if there is one, takes
    // b: "zruší vytvoření %s." with "nové firmy" gives "zruší vytvoření nové firmy.". A second %s
    // without a b given becomes empty. An a that itself held %s would have that filled with b.
    QString text = format;
    text.replace(text.indexOf(QLatin1String("%s")), 2, a);
    if (text.contains(QLatin1String("%s")))
        text.replace(text.indexOf(QLatin1String("%s")), 2, b);
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QLabel* WrappedLabel(QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

// Returns the widget with its own type, so that creating, naming and storing it in a typed member
// fit in one expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The hook lives in a local static, built at the first call, so it can be installed at any point
// of the program's start. The reference serves both for installing and for calling; it may be
// empty, which NextPage tests before the call.
std::function<void()>& FirstFirmCreatedHook()
{
    static std::function<void()> hook;
    return hook;
}

QVariant TParDirKoren::DefaultValue() const
{
    return data::DataDir();
}

TfmFirmaPruvA::TfmFirmaPruvA(QWidget* parent) : TfmAbsPruv(parent)
{
    setObjectName(QStringLiteral("fmFirmaPruvA"));
    bibNapoveda->hide();

    // 0: the name, the kind and the folder.
    auto* page0 = new QWidget(paMain);
    auto* l0 = new QVBoxLayout(page0);
    laNazevFirmyPopis = WrappedLabel(page0, "laNazevFirmyPopis");
    l0->addWidget(laNazevFirmyPopis);
    edNazevFirmy = Named(new QLineEdit(page0), "edNazevFirmy");
    edNazevFirmy->setMaxLength(40);
    l0->addWidget(edNazevFirmy);
    auto* rgUcetnictvi = Named(new QGroupBox(QStringLiteral("Účetnictví"), page0), "rgUcetnictvi");
    auto* lk = new QHBoxLayout(rgUcetnictvi);
    rbJednoduche = Named(new QRadioButton(QStringLiteral("j&ednoduché"), rgUcetnictvi), "rbJednoduche");
    rbPodvojne = Named(new QRadioButton(QStringLiteral("&podvojné"), rgUcetnictvi), "rbPodvojne");
    rbDomaci = Named(new QRadioButton(QStringLiteral("do&mácí"), rgUcetnictvi), "rbDomaci");
    auto* kinds = new QButtonGroup(this);
    for (QRadioButton* rb : {rbJednoduche, rbPodvojne, rbDomaci}) {
        lk->addWidget(rb);
        kinds->addButton(rb);
    }
    l0->addWidget(rgUcetnictvi);
    laNazevSlozkyPopis = WrappedLabel(page0, "laNazevSlozkyPopis");
    l0->addWidget(laNazevSlozkyPopis);
    auto* folderRow = new QHBoxLayout;
    ckNazevSlozky = Named(new QCheckBox(QStringLiteral("Název sl&ožky"), page0), "ckNazevSlozky");
    edNazevSlozky = Named(new QLineEdit(page0), "edNazevSlozky");
    // The same limit as for the firm's name: UpdatePage copies the name into this field, and a
    // shorter limit would cut the copy and leave the two texts unequal.
    edNazevSlozky->setMaxLength(40);
    folderRow->addWidget(ckNazevSlozky);
    folderRow->addWidget(edNazevSlozky, 1);
    l0->addLayout(folderRow);
    laDuvod = WrappedLabel(page0, "laDuvod");
    l0->addWidget(laDuvod);
    l0->addStretch();
    paMain->addWidget(page0);

    // 1: sharing the data.
    auto* page1 = new QWidget(paMain);
    auto* l1 = new QVBoxLayout(page1);
    auto* laSdileni = WrappedLabel(page1);
    laSdileni->setText(QStringLiteral("Sdílená data firmy mohou ležet ve složce na síti, kde je vidí ostatní stanice."));
    l1->addWidget(laSdileni);
    ckSdiletData = Named(new QCheckBox(QStringLiteral("&Sdílet data"), page1), "ckSdiletData");
    l1->addWidget(ckSdiletData);
    auto* rootRow = new QHBoxLayout;
    cbDirSitKoren = Named(new QComboBox(page1), "cbDirSitKoren");
    cbDirSitKoren->setEditable(true);
    btProchazet = Named(new QPushButton(QStringLiteral("&Procházet ..."), page1), "btProchazet");
    // In a dialog a push button is auto-default from the start; without this, Enter could open the
    // folder choice instead of going on in the wizard.
    btProchazet->setAutoDefault(false);
    rootRow->addWidget(cbDirSitKoren, 1);
    rootRow->addWidget(btProchazet);
    l1->addLayout(rootRow);
    l1->addStretch();
    paMain->addWidget(page1);

    // 2: the initial data.
    auto* page2 = new QWidget(paMain);
    auto* l2 = new QVBoxLayout(page2);
    laPrevzitData = WrappedLabel(page2, "laPrevzitData");
    l2->addWidget(laPrevzitData);
    auto* rgPocatecni = Named(new QGroupBox(QStringLiteral(" Počáteční nastavení "), page2), "rgPocatecniNastaveni");
    auto* li = new QVBoxLayout(rgPocatecni);
    rbNovaFirma = Named(new QRadioButton(rgPocatecni), "rbNovaFirma");
    rbZJineFirmy = Named(new QRadioButton(rgPocatecni), "rbZJineFirmy");
    rbZUkazkoveFirmy = Named(new QRadioButton(QStringLiteral("&převzít data z příkladu"), rgPocatecni), "rbZUkazkoveFirmy");
    for (QRadioButton* rb : {rbNovaFirma, rbZJineFirmy, rbZUkazkoveFirmy})
        li->addWidget(rb);
    l2->addWidget(rgPocatecni);
    l2->addStretch();
    paMain->addWidget(page2);

    // 3: never shown; 4: the end.
    paMain->addWidget(new QWidget(paMain));
    auto* page4 = new QWidget(paMain);
    auto* l4 = new QVBoxLayout(page4);
    laLastPage = WrappedLabel(page4, "laLastPage");
    l4->addWidget(laLastPage);
    auto* laDokoncit = WrappedLabel(page4);
    // A label without a buddy shows an ampersand as a plain character, so the mark is taken out of
    // the button's name here.
    laDokoncit->setText(QStringLiteral("'D&okončit' ukončí průvodce. Poté již můžete pracovat.").remove(QLatin1Char('&')));
    l4->addWidget(laDokoncit);
    auto* stornoRow = new QHBoxLayout;
    stornoRow->addWidget(new QLabel(QStringLiteral("'Storno'"), page4));
    laLastPageStorno = WrappedLabel(page4, "laLastPageStorno");
    stornoRow->addWidget(laLastPageStorno, 1);
    l4->addLayout(stornoRow);
    l4->addStretch();
    paMain->addWidget(page4);

    // One handler serves all the inputs. It also runs when the code itself changes a field, so
    // UpdatePage must bear being entered again from its own setText.
    const auto update = [this] { UpdatePage(); };
    for (QRadioButton* rb : {rbJednoduche, rbPodvojne, rbDomaci, rbNovaFirma, rbZJineFirmy, rbZUkazkoveFirmy})
        connect(rb, &QRadioButton::toggled, this, update);
    connect(edNazevFirmy, &QLineEdit::textChanged, this, update);
    connect(edNazevSlozky, &QLineEdit::textChanged, this, update);
    connect(ckNazevSlozky, &QCheckBox::toggled, this, update);
    connect(cbDirSitKoren, &QComboBox::currentTextChanged, this, update);
    // Switching sharing on takes the root shown in the box into root_ at once, even if the user
    // never edits it. Switching it off leaves root_ as it was.
    connect(ckSdiletData, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            root_.SetValue(cbDirSitKoren->currentText());
        UpdatePage();
    });
    connect(btProchazet, &QPushButton::clicked, this, [this] { Browse(); });
}

QString TfmFirmaPruvA::KindLetter() const
{
    if (rbPodvojne->isChecked())
        return QStringLiteral("P");
    if (rbJednoduche->isChecked())
        return QStringLiteral("J");
    return rbDomaci->isChecked() ? QStringLiteral("H") : QString();
}

// Copies the controls as they stand and checks nothing. FolderText and RootText are filled even
// when their check boxes are off, so a reader must look at OwnFolder and Share first. The checks
// are made by MayLeavePage, PageRefusal and CheckRootFolder.
TNewFirm TfmFirmaPruvA::Input() const
{
    TNewFirm f;
    f.Name = edNazevFirmy->text();
    f.Kind = KindLetter();
    f.OwnFolder = ckNazevSlozky->isChecked();
    f.FolderText = edNazevSlozky->text();
    f.Share = ckSdiletData->isChecked();
    f.RootText = cbDirSitKoren->currentText();
    f.Sample = rbZUkazkoveFirmy->isChecked();
    return f;
}

void TfmFirmaPruvA::FillRootHistory()
{
    // Clearing the combo box also empties its edit line, so the typed text is kept aside and put
    // back once the history is in.
    const QString text = cbDirSitKoren->currentText();
    cbDirSitKoren->clear();
    cbDirSitKoren->addItems(root_.History());
    cbDirSitKoren->setCurrentText(text);
    cbDirSitKoren->setEnabled(ckSdiletData->isChecked());
}

void TfmFirmaPruvA::Start()
{
    edNazevFirmy->clear();
    edNazevSlozky->clear();
    ckNazevSlozky->setChecked(false);
    cbDirSitKoren->clear();
    for (QRadioButton* rb : {rbJednoduche, rbPodvojne, rbDomaci}) {
        rb->setEnabled(true);
        rb->setAutoExclusive(false);
        rb->setChecked(false);
        rb->setAutoExclusive(true);
    }
    laNazevFirmyPopis->setText(Worded(QStringLiteral("Zadejte název %s. Název slouží k odlišení agendy %s od ostatních."),
                                      QStringLiteral("a typ účetnictví firmy"), QStringLiteral("této firmy")));
    laNazevSlozkyPopis->setText(Worded(QStringLiteral("Data %s leží ve složce s jejím názvem, pokud zde nezadáte "
                                                      "krátký název složky."),
                                       QStringLiteral("firmy")));
    setWindowTitle(Worded(QStringLiteral("Zavedení %s"), QStringLiteral("firmy")));
    laPrevzitData->setText(Worded(QStringLiteral("Vyberte, odkud se mají převzít počáteční data, nebo zda půjde o "
                                                 "novou firmu bez dat %s."),
                                  QStringLiteral("z jiné firmy")));
    rbNovaFirma->setText(QStringLiteral("nová firma"));
    rbZJineFirmy->setText(Worded(QStringLiteral("p&řevzít data %s"), QStringLiteral("z jiné firmy")));
    laLastPage->setText(Worded(QStringLiteral("%s k použití."), QStringLiteral("Firma je připravena")));
    laLastPageStorno->setText(Worded(QStringLiteral("zruší vytvoření %s."), QStringLiteral("nové firmy")));
    // Sharing goes off before FillRootHistory, which enables the root box by this check. The
    // history must be restored before the list is filled from it, and the value is set last
    // because FillRootHistory puts back the text it found, empty at this point.
    ckSdiletData->setChecked(false);
    root_.Restore();
    FillRootHistory();
    cbDirSitKoren->setCurrentText(root_.GetValue().toString());
    // The fields above were reset while the page number could still be an old one; EnterPage and
    // UpdatePage now bring the buttons and the visible page in line with the first page.
    PageIndex = kPageName;
    LastPage = kPageFinish;
    EnterPage();
    UpdatePage();
    edNazevFirmy->setFocus();
}

void TfmFirmaPruvA::SaveSettings()
{
    TfmAbsPruv::SaveSettings();
    root_.Store();
}

// Brings the visible page and the buttons in line with PageIndex and the inputs. It runs on every
// keystroke in the connected fields, so it should stay cheap and free of questions to the user.
void TfmFirmaPruvA::UpdatePage()
{
    paMain->setCurrentIndex(PageIndex);
    bibZpet->setEnabled(PageIndex > 0);
    const TNewFirm input = Input();
    switch (PageIndex) {
    case kPageName:
        edNazevSlozky->setEnabled(ckNazevSlozky->isChecked());
        // Without a folder name of its own, the folder field mirrors the firm's name. The setText
        // enters this method again through textChanged; the comparison ends that, since the texts
        // are equal the second time.
        if (!ckNazevSlozky->isChecked() && edNazevSlozky->text() != edNazevFirmy->text())
            edNazevSlozky->setText(edNazevFirmy->text());
        // Input is read afresh, because the copy taken above may still hold the folder text from
        // before the mirroring.
        bibDalsi->setEnabled(MayLeavePage(kPageName, Input()));
        laDuvod->setText(PageRefusal(kPageName, Input()));
        break;
    case kPageSharing:
        btProchazet->setEnabled(ckSdiletData->isChecked());
        cbDirSitKoren->setEnabled(ckSdiletData->isChecked());
        bibDalsi->setEnabled(MayLeavePage(kPageSharing, input));
        break;
    case kPageInitial:
        // Checks the three choices directly: Input tells only whether the sample firm was chosen.
        bibDalsi->setEnabled(rbNovaFirma->isChecked() || rbZJineFirmy->isChecked() || rbZUkazkoveFirmy->isChecked());
        break;
    default:
        bibDalsi->setEnabled(true);
        break;
    }
    SetLastPageCaption(PageIndex == kPageFinish);
}

void TfmFirmaPruvA::EnterPage()
{
    switch (PageIndex) {
    case kPageName:
        bibZpet->hide();
        break;
    case kPageSharing:
        bibZpet->show();
        break;
    case kPageInitial:
        bibZpet->show();
        // Each entry starts again from the new firm: a user who chose the sample, went back and
        // returned finds that choice reset.
        rbZJineFirmy->setEnabled(false);
        rbNovaFirma->setChecked(true);
        break;
    case kPageFinish:
        // The folders exist by now, so there is no way back to the answers they were built from.
        bibZpet->hide();
        bibDalsi->setFocus();
        break;
    default:
        break;
    }
}

// Moves PageIndex on, or leaves it alone when the step fails, so the user stays on the page and
// can correct the input.
void TfmFirmaPruvA::NextPage()
{
    switch (PageIndex) {
    case kPageName:
        PageIndex = kPageSharing;
        break;
    case kPageSharing: {
        // The root is checked only when data are to be shared. root_ takes the text as typed,
        // after the check has passed, so a refused folder is not stored in it here.
        if (ckSdiletData->isChecked()) {
            QString root;
            if (!CheckRootFolder(cbDirSitKoren->currentText(), root))
                return; // stays on the page
            root_.SetValue(cbDirSitKoren->currentText());
        }
        PageIndex = kPageInitial;
        break;
    }
    case kPageInitial: {
        bool created = false;
        {
            sys::TWaitCursor busy;
            created = CreateNewFirmData(Input(), made_);
        }
        if (created)
            PageIndex = kPageFinish;
        break;
    }
    case kPageFinish: {
        bool first = false;
        try {
            sys::TWaitCursor busy;
            // A window that kept its typing leaves the wizard on its page.
            if (!FinishNewFirm(Input(), made_, first) && made_.Record)
                return;
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
        if (first && FirstFirmCreatedHook())
            FirstFirmCreatedHook()();
        done(ui::IDOK);
        break;
    }
    default:
        TfmAbsPruv::NextPage();
        break;
    }
}

void TfmFirmaPruvA::End(int result)
{
    // Whatever way the wizard ends unfinished, what it made goes.
    UndoNewFirmData(made_);
    TfmAbsPruv::End(result);
}

// The first and the last page have no branch, so a call there changes nothing.
void TfmFirmaPruvA::PrevPage()
{
    if (PageIndex == kPageSharing)
        PageIndex = kPageName;
    else if (PageIndex == kPageInitial || PageIndex == kPageFromFirm)
        PageIndex = kPageSharing;
}

void TfmFirmaPruvA::Browse()
{
    QString folder = cbDirSitKoren->currentText();
    // The folder goes in as the starting value and comes back as the choice. FillRootHistory
    // restores the old text of the box, so the chosen folder must be set after it. A cancelled
    // choice leaves root_ and the box alone.
    if (ui::DialogService().SelectFolder(QStringLiteral("Vyberte adresář pro vytvoření sdílené složky"), folder, true)) {
        root_.SetValue(folder);
        FillRootHistory();
        cbDirSitKoren->setCurrentText(folder);
    }
    // Done after a cancelled choice too, so that the wizard is again the active window once the
    // folder dialog has closed.
    raise();
    activateWindow();
    UpdatePage();
}

void ShowFirmaPruvA()
{
    // The right is asked here, so callers need not test it first. Start must come before RunModal,
    // as it sets the first page and the texts.
    if (!shell::CheckCommandRight(shell::TCommand::NewFirm))
        return;
    shell::TFormPtr<TfmFirmaPruvA> wizard(shell::CreateForm<TfmFirmaPruvA>());
    wizard->Start();
    ui::RunModal(*wizard);
}

} // namespace orbela::admin
