/*
 * Builds and runs the program settings dialog with three pages: shared folders, working
 * environment and appearance. Init fills the controls from the program's current values. Edits on
 * the first two pages stay in the controls until a page's own button or OK passes them to
 * settings_, while a picked colour goes into MainOptions at once. End decides the outcome: OK
 * applies background, environment and sharing in that order and stays open at the first refusal,
 * and any other result restores appearance and environment. The flag updating_ mutes the change
 * handlers while code, not the user, fills the environment controls.
 */
#include "shell/ui/TfmNastPrg.h"

#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/utils/ui/BrowseFolder.h"
#include "lib/sys/FSysFiles.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmLogon.h"
#include "shell/ui/TfmMain.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

// The help context of a control, kept for the help viewer.
void Help(QWidget* w, int context)
{
    w->setProperty("HelpContext", context);
}

// Returns the widget it was given with its concrete type kept, so a control can be created, named
// and assigned to its field in one expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A folder or picture box with its history: an entry chosen from further down
// moves to the top.
QComboBox* HistoryCombo(QWidget* parent, const char* name)
{
    auto* combo = Named(new QComboBox(parent), name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int index) {
        // Entry 0 is already on top and a negative index means no entry, so neither needs moving.
        if (index <= 0)
            return;
        // The text must be read before the entry is removed. With the entries A, B, C, choosing C
        // (index 2) gives C, A, B. Only the box is reordered here, not the history object in
        // settings_. The signal activated comes from user choices alone, so setCurrentIndex does
        // not start this handler again.
        const QString text = combo->itemText(index);
        combo->removeItem(index);
        combo->insertItem(0, text);
        combo->setCurrentIndex(0);
    });
    return combo;
}

// Replaces the whole list and then sets the text. The text comes last because adding entries to an
// empty box selects the first one and would overwrite it. The text need not be among the entries.
void FillCombo(QComboBox* combo, const QStringList& items, const QString& text)
{
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

// Puts a text on top of the box without making a duplicate: with the entries A, B, C, adding B
// gives B, A, C, and adding D gives D, A, B, C. The search is exact and case-sensitive, so two
// spellings of one folder stay as two entries.
void AddToCombo(QComboBox* combo, const QString& text)
{
    const int at = combo->findText(text);
    if (at >= 0)
        combo->removeItem(at);
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
    // Removing and inserting entries can change the edit line, so the text is set again at the
    // end.
    combo->setEditText(text);
}

QLabel* Info(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The position in this array is the colour's number throughout the page. ColorOf, the captions in
// BuildAppearancePage and the switch in PickRootColor use the same order, so a change here must be
// made in all of them. The names also form object names, such as shGrid and btGrid for number 1.
const char* const kColorNames[5] = {"Form", "Grid", "Sel", "Lkp", "Calc"};

// The number must be 0 to 4 in the order of kColorNames; it is used as an array index without a
// check.
TColor ColorOf(const TAppearance& a, int which)
{
    const TColor colors[5] = {a.Form, a.Grid, a.Sel, a.Lkp, a.Calc};
    return colors[which];
}

} // namespace

// Builds the controls only; the values come later from Init, which must run before the dialog is
// shown. The tab widget has to exist before the three Build methods, since each adds its page to
// it, and the order of those calls fixes the page numbers: 0 sharing, 1 environment, 2 appearance.
TfmNastPrg::TfmNastPrg(QWidget* parent)
    : ui::TDialog(parent), TfmAbs(this), settings_(std::make_unique<TProgramSettings>())
{
    setObjectName(QStringLiteral("fmNastPrg"));
    setWindowTitle(QStringLiteral("Nastavení programu"));
    // The system menu and its close box; help goes through the help contexts.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setProperty("HelpFile", QStringLiteral("main"));

    auto* layout = new QVBoxLayout(this);
    laJenCteni = Named(new QLabel(this), "laJenCteni");
    laJenCteni->setWordWrap(true);
    laJenCteni->hide();
    layout->addWidget(laJenCteni);
    pcNastaveni = Named(new QTabWidget(this), "pcNastaveni");
    layout->addWidget(pcNastaveni);
    BuildSharingPage();
    BuildEnvironmentPage();
    BuildAppearancePage();

    QHBoxLayout* row = AddOkCancelRow(*this, *this, *layout, btOK, btStorno);
    btNapoveda = Named(new QPushButton(QStringLiteral("&Nápověda"), this), "btNapoveda");
    btNapoveda->hide();
    row->addWidget(btNapoveda);

    // Both callbacks look at fmMain when they are called, not when they are set, so the settings
    // also work while there is no main window.
    settings_->PropagateShowHint = [] {
        if (fmMain) {
            fmMain->SetShowHint(MainOptions.Hints);
            fmMain->PropagateShowHint();
        }
    };
    settings_->RepaintBackground = [] {
        if (fmMain)
            fmMain->MinimizeRestore();
    };
    // The logon window asks for a password the other shared folder holds.
    if (!ReloginPrompt()) {
        // Remembers that the prompt was installed here, so that the destructor removes only its
        // own and leaves one set by somebody else in place.
        ownPrompt_ = true;
        ReloginPrompt() = [](const QString& userName) {
            TFormPtr<TfmLogon> logon(CreateForm<TfmLogon>());
            logon->Init();
            // The user name is filled in and locked, so only that user's password can be entered.
            // The answer is the login state after the window closes, whichever way it was closed.
            logon->cbUserName->setEditText(userName);
            logon->cbUserName->setEnabled(false);
            ui::RunModal(*logon);
            return CurrentUser.LoggedIn();
        };
    }
    resize(520, 420);
    RefreshCaptions();
}

// The prompt is a shared function that outlives the dialog, so it is cleared here, but only if the
// constructor was the one to set it.
TfmNastPrg::~TfmNastPrg()
{
    if (ownPrompt_)
        ReloginPrompt() = nullptr;
}

// Builds page 0. Its button applies the folders first and the station only if they were accepted,
// the same order that End uses.
void TfmNastPrg::BuildSharingPage()
{
    tsSdileni = Named(new QWidget, "tsSdileni");
    pcNastaveni->addTab(tsSdileni, QStringLiteral("S&dílení dat"));
    auto* page = new QVBoxLayout(tsSdileni);
    page->addWidget(Info(tsSdileni, QStringLiteral(
        "Parametry sdílení dat jsou důležité pro správnou funkci programu. Měnit je může pouze systémový "
        "uživatel Správce.")));
    auto* grid = new QGridLayout;
    cbSdilene = HistoryCombo(tsSdileni, "cbSdilene");
    cbSdilene->setToolTip(QStringLiteral("Cesta ke sdíleným složkám s daty, musí být na všech stanicích stejná"));
    btSdileneBrowse = Named(new QPushButton(QStringLiteral("Procházet ..."), tsSdileni), "btSdileneBrowse");
    cbPracovni = HistoryCombo(tsSdileni, "cbPracovni");
    cbPracovni->setToolTip(QStringLiteral("Cesta k složkám s pracovními soubory, obvykle na lokálním disku"));
    btPracovniBrowse = Named(new QPushButton(QStringLiteral("Procházet ..."), tsSdileni), "btPracovniBrowse");
    edStanice = Named(new QLineEdit(tsSdileni), "edStanice");
    // Limits the station identification to two characters.
    edStanice->setMaxLength(2);
    // One row for each field: caption, field and browse button. The station has no folder to
    // choose, so its button is null and the third column stays empty. The captions are plain UTF-8
    // literals, which is why the loop converts them with fromUtf8.
    const std::tuple<const char*, QWidget*, QPushButton*> rows[] = {
        {"&Sdílené složky programu", cbSdilene, btSdileneBrowse},
        {"Pr&acovní složky", cbPracovni, btPracovniBrowse},
        {"Identifikace s&tanice", edStanice, nullptr},
    };
    int r = 0;
    for (const auto& [caption, field, browse] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), tsSdileni);
        // The letter after & in a caption moves the focus only if the label has a buddy.
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        if (browse)
            grid->addWidget(browse, r, 2);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    page->addWidget(Info(tsSdileni, QStringLiteral(
        "Identifikace stanice musí jednoznačně určovat každý počítač. Sdílené složky musí být na všech "
        "stanicích nastaveny stejně, včetně označení disku; pracovní složky obsahují pomocné soubory.")));
    page->addStretch();
    btSdileniPouzit = Named(new QPushButton(QStringLiteral("&Použít"), tsSdileni), "btSdileniPouzit");
    auto* apply = new QHBoxLayout;
    apply->addStretch();
    apply->addWidget(btSdileniPouzit);
    page->addLayout(apply);

    connect(btSdileneBrowse, &QPushButton::clicked, this,
            [this] { BrowseSharing(cbSdilene, QStringLiteral("Vyberte sdílené složky")); });
    connect(btPracovniBrowse, &QPushButton::clicked, this,
            [this] { BrowseSharing(cbPracovni, QStringLiteral("Vyberte pracovní složky (pro dočasné soubory)")); });
    connect(btSdileniPouzit, &QPushButton::clicked, this, [this] {
        if (ApplySharingPage())
            settings_->ApplyStation(edStanice->text());
    });
}

// Builds page 1 and wires it so that every edit of a value rechecks the basic settings box. The
// two F2 radio buttons exclude each other because they share the group box as parent.
void TfmNastPrg::BuildEnvironmentPage()
{
    tsProstredi = Named(new QWidget, "tsProstredi");
    pcNastaveni->addTab(tsProstredi, QStringLiteral("P&rostředí"));
    auto* page = new QGridLayout(tsProstredi);

    auto* gbF2 = new QGroupBox(QStringLiteral(" Význam klávesy F2 "), tsProstredi);
    auto* f2 = new QVBoxLayout(gbF2);
    rbImOld = Named(new QRadioButton(QStringLiteral("režim pořizování nových záznamů"), gbF2), "rbImOld");
    rbImNew = Named(new QRadioButton(QStringLiteral("vstup do údaje"), gbF2), "rbImNew");
    f2->addWidget(rbImOld);
    f2->addWidget(rbImNew);
    Help(rbImOld, 1107);
    Help(rbImNew, 1107);
    page->addWidget(gbF2, 0, 0);

    auto* gbConfirm = new QGroupBox(QStringLiteral(" Potvrzení "), tsProstredi);
    auto* confirm = new QVBoxLayout(gbConfirm);
    ckAskToDuplicate = Named(new QCheckBox(QStringLiteral("před duplikací údaj&e"), gbConfirm), "ckAskToDuplicate");
    ckConfirmDelete = Named(new QCheckBox(QStringLiteral("před smazá&ním záznamu"), gbConfirm), "ckConfirmDelete");
    ckConfirmPost = Named(new QCheckBox(QStringLiteral("před &uložením záznamu"), gbConfirm), "ckConfirmPost");
    confirm->addWidget(ckAskToDuplicate);
    confirm->addWidget(ckConfirmDelete);
    confirm->addWidget(ckConfirmPost);
    Help(ckAskToDuplicate, 1104);
    Help(ckConfirmDelete, 1105);
    Help(ckConfirmPost, 1106);
    page->addWidget(gbConfirm, 0, 1);

    auto* gbTime = new QGroupBox(tsProstredi);
    auto* time = new QGridLayout(gbTime);
    ckTimeEditAllowed = Named(new QCheckBox(QStringLiteral("Po&volit časová omezení při editaci záznamu "), gbTime),
                              "ckTimeEditAllowed");
    laTimeToEdit = new QLabel(kCaptionTiToEd, gbTime);
    edTimeToEdit = Named(new QLineEdit(gbTime), "edTimeToEdit");
    laTimeToAbort = new QLabel(kCaptionTiToAb, gbTime);
    edTimeToAbort = Named(new QLineEdit(gbTime), "edTimeToAbort");
    for (QLineEdit* e : {edTimeToEdit, edTimeToAbort})
        e->setMaxLength(5);
    laTimeToEdit->setBuddy(edTimeToEdit);
    laTimeToAbort->setBuddy(edTimeToAbort);
    laSec1 = new QLabel(QStringLiteral("s"), gbTime);
    laSec2 = new QLabel(QStringLiteral("s"), gbTime);
    time->addWidget(ckTimeEditAllowed, 0, 0, 1, 3);
    time->addWidget(laTimeToEdit, 1, 0);
    time->addWidget(edTimeToEdit, 1, 1);
    time->addWidget(laSec1, 1, 2);
    time->addWidget(laTimeToAbort, 2, 0);
    time->addWidget(edTimeToAbort, 2, 1);
    time->addWidget(laSec2, 2, 2);
    Help(ckTimeEditAllowed, 1109);
    Help(edTimeToEdit, 1110);
    Help(edTimeToAbort, 1111);
    page->addWidget(gbTime, 1, 0, 1, 2);

    auto* gbEnv = new QGroupBox(QStringLiteral(" Prostředí "), tsProstredi);
    auto* env = new QGridLayout(gbEnv);
    ckSepThousands = Named(new QCheckBox(QStringLiteral("oddělovat tisíce v &číslech"), gbEnv), "ckSepThousands");
    ckShowHint = Named(new QCheckBox(QStringLiteral("&bublinková nápověda"), gbEnv), "ckShowHint");
    auto* laZalohy = new QLabel(QStringLiteral("Adresář pro &zálohy"), gbEnv);
    cbDirProZalohy = HistoryCombo(gbEnv, "cbDirProZalohy");
    cbDirProZalohy->setToolTip(QStringLiteral("Cesta pro ukládání záložní kopie dat"));
    laZalohy->setBuddy(cbDirProZalohy);
    btZalohyBrowse = Named(new QPushButton(QStringLiteral("Procházet ..."), gbEnv), "btZalohyBrowse");
    laIntervalProZalohy = new QLabel(kCaptionIntZaloh, gbEnv);
    edIntervalProZalohy = Named(new QLineEdit(gbEnv), "edIntervalProZalohy");
    env->addWidget(ckSepThousands, 0, 0, 1, 3);
    env->addWidget(ckShowHint, 1, 0, 1, 3);
    env->addWidget(laZalohy, 2, 0);
    env->addWidget(cbDirProZalohy, 2, 1);
    env->addWidget(btZalohyBrowse, 2, 2);
    env->addWidget(laIntervalProZalohy, 3, 0);
    env->addWidget(edIntervalProZalohy, 3, 1);
    env->setColumnStretch(1, 1);
    Help(ckSepThousands, 1101);
    Help(ckShowHint, 1102);
    Help(cbDirProZalohy, 1112);
    Help(btZalohyBrowse, 1113);
    Help(edIntervalProZalohy, 1115);
    page->addWidget(gbEnv, 2, 0, 1, 2);

    ckProstrediZakladniNastaveni =
        Named(new QCheckBox(QStringLiteral("&Základní nastavení"), tsProstredi), "ckProstrediZakladniNastaveni");
    Help(ckProstrediZakladniNastaveni, 1115);
    btProstrediPouzit = Named(new QPushButton(QStringLiteral("&Použít"), tsProstredi), "btProstrediPouzit");
    page->addWidget(ckProstrediZakladniNastaveni, 3, 0);
    page->addWidget(btProstrediPouzit, 3, 1, Qt::AlignRight);
    page->setRowStretch(4, 1);

    // Shared by the controls of this page. While updating_ is set the page is being filled and may
    // hold a mixture of old and new values, so the comparison with the basic settings waits until
    // the filling ends.
    const auto changed = [this] {
        if (!updating_)
            UpdateEnvironmentBasic();
    };
    // The list type is spelled out because radio buttons and check boxes have different pointer
    // types and the loop needs their common base.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbImOld, rbImNew, ckAskToDuplicate, ckConfirmDelete,
                                                                      ckConfirmPost, ckSepThousands, ckShowHint})
        connect(b, &QAbstractButton::toggled, this, changed);
    // The time fields follow this box even while updating_ is set; only the recheck of the basic
    // settings is muted then.
    connect(ckTimeEditAllowed, &QCheckBox::toggled, this, [this, changed](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{edTimeToEdit, edTimeToAbort, laTimeToEdit, laTimeToAbort})
            w->setEnabled(on);
        changed();
    });
    for (QLineEdit* e : {edTimeToEdit, edTimeToAbort, edIntervalProZalohy})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(cbDirProZalohy, &QComboBox::editTextChanged, this, changed);
    // Uses clicked, not toggled: UpdateEnvironmentBasic sets this box from code, and toggled would
    // then run ToggleEnvironmentBasic and replace the values the user is just typing.
    connect(ckProstrediZakladniNastaveni, &QCheckBox::clicked, this, [this] { ToggleEnvironmentBasic(); });
    connect(btZalohyBrowse, &QPushButton::clicked, this, [this] { BrowseBackup(); });
    connect(btProstrediPouzit, &QPushButton::clicked, this, [this] {
        // The history of backup folders is stored only after the whole page was accepted, so a
        // refused page leaves the stored history as it was.
        if (ApplyEnvironmentPage())
            settings_->HistZalohyDir.Store();
    });
}

// Builds page 2. The loop makes the five colour rows, and each button keeps its row number for
// PickRootColor. The three picture mode buttons exclude each other because they share the page as
// parent.
void TfmNastPrg::BuildAppearancePage()
{
    tsVzhled = Named(new QWidget, "tsVzhled");
    pcNastaveni->addTab(tsVzhled, QStringLiteral("&Vzhled"));
    auto* page = new QVBoxLayout(tsVzhled);
    page->addWidget(Info(tsVzhled, QStringLiteral(
        "Tyto barvy jsou společné pro celý program. Každé okno je může změnit příkazem systémové nabídky "
        "\"Změnit barvu\".")));
    auto* grid = new QGridLayout;
    const char* const captions[5] = {"&Pozadí", "&Tabulka", "Vý&běr záznamu", "Spojení do &číselníku",
                                     "&Vypočtené údaje"};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i]), tsVzhled);
        shColors[i] = new QFrame(tsVzhled);
        shColors[i]->setObjectName(QStringLiteral("sh") + QLatin1String(kColorNames[i]));
        shColors[i]->setFrameShape(QFrame::Box);
        shColors[i]->setMinimumSize(60, 18);
        shColors[i]->setAutoFillBackground(true);
        btColors[i] = new QPushButton(QStringLiteral("Změnit ..."), tsVzhled);
        btColors[i]->setObjectName(QStringLiteral("bt") + QLatin1String(kColorNames[i]));
        label->setBuddy(btColors[i]);
        Help(btColors[i], 1120);
        grid->addWidget(label, i, 0);
        grid->addWidget(shColors[i], i, 1);
        grid->addWidget(btColors[i], i, 2);
        // The row number is captured by value, as the loop variable is gone when the button is
        // clicked.
        connect(btColors[i], &QPushButton::clicked, this, [this, i] { PickRootColor(i); });
    }
    page->addLayout(grid);
    ckVzhledZakladniNastaveni =
        Named(new QCheckBox(QStringLiteral("&Základní nastavení"), tsVzhled), "ckVzhledZakladniNastaveni");
    Help(ckVzhledZakladniNastaveni, 1121);
    page->addWidget(ckVzhledZakladniNastaveni);

    ckBfEmpty = Named(new QCheckBox(QStringLiteral("Použít obrázek pro pozadí hlav&ního formuláře"), tsVzhled),
                      "ckBfEmpty");
    Help(ckBfEmpty, 1122);
    page->addWidget(ckBfEmpty);
    auto* picture = new QHBoxLayout;
    cbBkgFaceFile = HistoryCombo(tsVzhled, "cbBkgFaceFile");
    cbBkgFaceFile->setToolTip(QStringLiteral("Adresář s obrázkem pro pozadí okna programu"));
    Help(cbBkgFaceFile, 1123);
    btBkgBrowse = Named(new QPushButton(QStringLiteral("Procházet ..."), tsVzhled), "btBkgBrowse");
    Help(btBkgBrowse, 1113);
    picture->addWidget(cbBkgFaceFile, 1);
    picture->addWidget(btBkgBrowse);
    page->addLayout(picture);
    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("Zobrazit"), tsVzhled));
    rbBfTile = Named(new QRadioButton(QStringLiteral("v&edle sebe"), tsVzhled), "rbBfTile");
    rbBfCenter = Named(new QRadioButton(QStringLiteral("&doprostřed"), tsVzhled), "rbBfCenter");
    rbBfStretch = Named(new QRadioButton(QStringLiteral("&roztáhnout"), tsVzhled), "rbBfStretch");
    Help(rbBfTile, 1124);
    Help(rbBfCenter, 1125);
    Help(rbBfStretch, 1126);
    modes->addWidget(rbBfTile);
    modes->addWidget(rbBfCenter);
    modes->addWidget(rbBfStretch);
    modes->addStretch();
    btVzhledPouzit = Named(new QPushButton(QStringLiteral("&Použít"), tsVzhled), "btVzhledPouzit");
    modes->addWidget(btVzhledPouzit);
    page->addLayout(modes);
    page->addStretch();

    // This box and the next react to clicked only, because ShowAppearance and ShowBkgMode set them
    // from code and must not start the toggling.
    connect(ckVzhledZakladniNastaveni, &QCheckBox::clicked, this, [this] { ToggleAppearanceBasic(); });
    connect(ckBfEmpty, &QCheckBox::clicked, this, [this] { ToggleBfEmpty(); });
    connect(btBkgBrowse, &QPushButton::clicked, this, [this] { BrowsePicture(); });
    connect(btVzhledPouzit, &QPushButton::clicked, this,
            [this] { settings_->ApplyBackground(cbBkgFaceFile->currentText(), GetBkgMode()); });
}

// --- filling ------------------------------------------------------------------------------------

void TfmNastPrg::Init()
{
    // Filling the controls fires their change signals. The handlers stay muted until everything is
    // in place, and then the basic settings box is computed once.
    updating_ = true;
    TProgramSettings& s = *settings_;
    // The background.
    s.HistBkgFaceFile.Restore();
    // An empty history is started with the value now in use, so the list offers at least that one.
    // The other histories below are treated the same way.
    if (s.HistBkgFaceFile.History().isEmpty())
        s.HistBkgFaceFile.AddHistory(MainOptions.BkgFile);
    FillCombo(cbBkgFaceFile, s.HistBkgFaceFile.History(), MainOptions.BkgFile);
    lastMode_ = MainOptions.Bkg;
    userColors_ = s.OpeningAppearance();
    ShowBkgMode(MainOptions.Bkg);

    // The environment.
    s.HistZalohyDir.Restore();
    if (s.HistZalohyDir.History().isEmpty())
        s.HistZalohyDir.AddHistory(MainOptions.DirZaloh);
    TEnvironmentValues env = s.OpeningEnvironment();
    // The newest value of the history wins over the opening environment if it is not empty. It is
    // put into env before the page is shown and remembered, so the box, the page and
    // userEnvironment_ agree.
    const QString backup = s.HistZalohyDir.GetValue().toString();
    if (!backup.isEmpty())
        env.DirZaloh = backup;
    FillCombo(cbDirProZalohy, s.HistZalohyDir.History(), env.DirZaloh);
    ShowEnvironment(env);
    userEnvironment_ = env;

    // The sharing, for the administrator only.
    edStanice->setText(data::StationId);
    s.HistNetFileDir.Restore();
    if (s.HistNetFileDir.History().isEmpty())
        s.HistNetFileDir.AddHistory(data::SessionNetDir());
    s.HistPrivateDir.Restore();
    if (s.HistPrivateDir.History().isEmpty())
        s.HistPrivateDir.AddHistory(data::SessionPrivateDir());
    FillCombo(cbSdilene, s.HistNetFileDir.History(), data::SessionNetDir());
    FillCombo(cbPracovni, s.HistPrivateDir.History(), data::SessionPrivateDir());
    // Changing folders and station needs a user who is logged in and is also the administrator;
    // the right checked further down is not enough for it.
    const bool spravce = CurrentUser.LoggedIn() && CurrentUser.IsSpravce();
    for (QWidget* w : std::initializer_list<QWidget*>{cbSdilene, btSdileneBrowse, cbPracovni, btPracovniBrowse, edStanice,
                                                      btSdileniPouzit})
        w->setEnabled(spravce);

    laSec1->setEnabled(true);
    laSec2->setEnabled(true);
    edIntervalProZalohy->setEnabled(false);
    laIntervalProZalohy->setEnabled(false);
    // The page number can come from the settings file, so it is checked against the three existing
    // pages. A value such as 7 or -1, or a hidden page, falls back to 1, the environment page.
    if (active_ < 0 || active_ >= pcNastaveni->count() || !pcNastaveni->isTabVisible(active_))
        active_ = 1;
    pcNastaveni->setCurrentIndex(active_);
    updating_ = false;
    UpdateEnvironmentBasic();
    ShowAppearance();

    // Without the right the settings only show.
    const bool mayEdit = UserHasRight(rights::EditovatSpolecneParametry);
    laJenCteni->setText(MissingRightText(rights::EditovatSpolecneParametry)
                        + QStringLiteral(" Nastavení programu lze jen prohlížet."));
    laJenCteni->setVisible(!mayEdit);
    for (int i = 0; i < pcNastaveni->count(); ++i)
        pcNastaveni->widget(i)->setEnabled(mayEdit);
    btOK->setEnabled(mayEdit);
}

// Puts the folders of the running session back into the two boxes; ApplySharingPage uses it when
// the new ones were refused.
void TfmNastPrg::ShowSessionFolders()
{
    cbSdilene->setEditText(data::SessionNetDir());
    cbPracovni->setEditText(data::SessionPrivateDir());
}

// Collects the page into one value without checking it; times and interval stay raw text, which
// ApplyEnvironment judges. It is the counterpart of ShowEnvironment, so a new setting must be
// added to both.
TEnvironmentValues TfmNastPrg::EnvironmentValues() const
{
    TEnvironmentValues v;
    v.DirZaloh = cbDirProZalohy->currentText();
    v.IntZaloh = edIntervalProZalohy->text();
    v.InterfaceMode = rbImOld->isChecked() ? imOld : imNew;
    v.Hints = ckShowHint->isChecked();
    v.SepThousand = ckSepThousands->isChecked();
    v.AskDupl = ckAskToDuplicate->isChecked();
    v.ConfDel = ckConfirmDelete->isChecked();
    v.ConfPost = ckConfirmPost->isChecked();
    v.TiEdEn = ckTimeEditAllowed->isChecked();
    v.TiToEd = edTimeToEdit->text();
    v.TiToAb = edTimeToAbort->text();
    return v;
}

// Shows a set of values as one change. The previous state of updating_ is saved and put back
// rather than cleared, because Init calls this with the flag already set and it must stay set
// afterwards.
void TfmNastPrg::ShowEnvironment(const TEnvironmentValues& v)
{
    const bool was = updating_;
    updating_ = true;
    cbDirProZalohy->setEditText(v.DirZaloh);
    edIntervalProZalohy->setText(v.IntZaloh);
    // A button of an exclusive group cannot be unchecked directly; checking the other one does it.
    // One of these two lines checks a button, so the pair works for either mode, and any mode
    // other than imOld shows as the new one.
    rbImOld->setChecked(v.InterfaceMode == imOld);
    rbImNew->setChecked(v.InterfaceMode != imOld);
    ckShowHint->setChecked(v.Hints);
    ckSepThousands->setChecked(v.SepThousand);
    ckAskToDuplicate->setChecked(v.AskDupl);
    ckConfirmDelete->setChecked(v.ConfDel);
    ckConfirmPost->setChecked(v.ConfPost);
    ckTimeEditAllowed->setChecked(v.TiEdEn);
    edTimeToEdit->setText(v.TiToEd);
    edTimeToAbort->setText(v.TiToAb);
    // The box sends toggled only when its state changes, so the fields are set here as well for
    // the case where it already had the right value.
    for (QWidget* w : std::initializer_list<QWidget*>{edTimeToEdit, edTimeToAbort, laTimeToEdit, laTimeToAbort})
        w->setEnabled(v.TiEdEn);
    updating_ = was;
}

// Derives the basic settings box from the values on the page, so that it is on exactly when they
// match the basic ones, even if the user typed them by hand.
void TfmNastPrg::UpdateEnvironmentBasic()
{
    const bool was = updating_;
    updating_ = true;
    ckProstrediZakladniNastaveni->setChecked(IsBasicEnvironment(EnvironmentValues()));
    updating_ = was;
}

// Runs after the click has flipped the box. Checking it remembers the user's values and shows the
// basic ones; unchecking brings back the remembered ones.
void TfmNastPrg::ToggleEnvironmentBasic()
{
    if (ckProstrediZakladniNastaveni->isChecked()) {
        userEnvironment_ = EnvironmentValues();
        ShowEnvironment(BasicEnvironment());
    } else {
        ShowEnvironment(userEnvironment_);
    }
    // The remembered values may themselves be the basic ones, and the box then turns on again
    // although it was just unchecked.
    UpdateEnvironmentBasic();
}

// The box decides first, because the mode buttons keep their state while the picture is off. With
// the box on and neither of the first two modes chosen, the result is bkStretch.
int TfmNastPrg::GetBkgMode() const
{
    if (!ckBfEmpty->isChecked())
        return bkNone;
    if (rbBfTile->isChecked())
        return bkTile;
    if (rbBfCenter->isChecked())
        return bkCenter;
    return bkStretch;
}

// For bkNone the mode buttons are only disabled and keep the last choice, which ToggleBfEmpty
// relies on.
void TfmNastPrg::ShowBkgMode(int mode)
{
    const bool on = mode != bkNone;
    for (QWidget* w : std::initializer_list<QWidget*>{cbBkgFaceFile, btBkgBrowse, rbBfTile, rbBfCenter, rbBfStretch})
        w->setEnabled(on);
    if (mode == bkTile)
        rbBfTile->setChecked(true);
    else if (mode == bkCenter)
        rbBfCenter->setChecked(true);
    else if (mode == bkStretch)
        rbBfStretch->setChecked(true);
    ckBfEmpty->setChecked(on);
}

// Turns the picture on or off and keeps its mode in between: off from bkCenter and on again gives
// bkCenter. If the program started without a picture, there is no mode to return to and bkTile is
// used.
void TfmNastPrg::ToggleBfEmpty()
{
    if (ckBfEmpty->isChecked()) {
        ShowBkgMode(lastMode_ == bkNone ? bkTile : lastMode_);
    } else {
        lastMode_ = rbBfTile->isChecked() ? bkTile : rbBfCenter->isChecked() ? bkCenter : bkStretch;
        ShowBkgMode(bkNone);
    }
}

// Paints the samples from the colours now in force, so it must follow each change of a root
// colour. The basic settings box needs three things at once: the basic colours, the default
// picture and the tiled mode.
void TfmNastPrg::ShowAppearance()
{
    const bool was = updating_;
    updating_ = true;
    const TAppearance now = CurrentAppearance();
    ckVzhledZakladniNastaveni->setChecked(HasBasicColors(now)
                                          && cbBkgFaceFile->currentText() == TMainOptions::DefaultBkgFile()
                                          && GetBkgMode() == bkTile);
    for (int i = 0; i < 5; ++i) {
        QPalette palette = shColors[i]->palette();
        palette.setColor(QPalette::Window, lib::ToQColor(ColorOf(now, i)));
        shColors[i]->setPalette(palette);
    }
    ShowBkgMode(MainOptions.Bkg);
    updating_ = was;
}

// Works on the program's colours directly, not on copies in the dialog. A default TAppearance
// holds the basic colours, and userColors_ keeps what they replaced.
void TfmNastPrg::ToggleAppearanceBasic()
{
    // Only the colours change; the picture stays.
    if (ckVzhledZakladniNastaveni->isChecked()) {
        userColors_ = CurrentAppearance();
        SetRootColors(TAppearance());
    } else {
        SetRootColors(userColors_);
    }
    ShowAppearance();
}

// Starts the chooser at the present colour and does nothing if it is cancelled. A new colour goes
// straight into MainOptions, so closing the dialog without OK has to undo it through
// RestoreAppearance in End.
void TfmNastPrg::PickRootColor(int which)
{
    quint32 color = ColorOf(CurrentAppearance(), which);
    if (!ui::PickColor(color))
        return;
    switch (which) {
    case 0: MainOptions.SetRootFormColor(color); break;
    case 1: MainOptions.SetRootGridColor(color); break;
    case 2: MainOptions.SetRootSelColor(color); break;
    case 3: MainOptions.SetRootLkpColor(color); break;
    default: MainOptions.SetRootCalcColor(color); break;
    }
    ShowAppearance();
}

// --- choosers -----------------------------------------------------------------------------------

void TfmNastPrg::BrowsePicture()
{
    const QString current = QFileInfo(MainOptions.BkgFile).absolutePath();
    // The empty name is tested because an empty path would resolve to the current directory, which
    // exists and would wrongly be taken as the picture's folder. Without a usable folder the
    // chooser opens where the default picture is.
    const QString folder = !MainOptions.BkgFile.isEmpty() && QFileInfo(current).isDir()
                               ? current
                               : QFileInfo(TMainOptions::DefaultBkgFile()).absolutePath();
    // Qt reads bitmaps and icons; metafiles are left out.
    const QString file = ui::DialogService().OpenFileName(
        QString(), folder, QStringLiteral("All (*.bmp *.ico);;Bitmaps (*.bmp);;Icons (*.ico)"));
    raise();
    activateWindow();
    // A cancelled chooser returns an empty name; a name that is not an existing file is ignored
    // too.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The history is stored at once, before OK. The picture itself changes only when
    // ApplyBackground gets the text of the box.
    settings_->HistBkgFaceFile.SetValue(file);
    settings_->HistBkgFaceFile.Store();
    FillCombo(cbBkgFaceFile, settings_->HistBkgFaceFile.History(), file);
}

// Serves both folder boxes: cbSdilene goes with the history of shared folders, the other box with
// that of working folders. The casts give both branches one type. The history is only extended
// here; ApplySharingPage stores it once the folders are accepted.
void TfmNastPrg::BrowseSharing(QComboBox* combo, const QString& caption)
{
    QString folder = combo->currentText();
    const bool chosen = data::SelectFolder(caption, folder, true);
    raise();
    activateWindow();
    if (!chosen)
        return;
    (combo == cbSdilene ? static_cast<data::TQParametrHist&>(settings_->HistNetFileDir)
                        : static_cast<data::TQParametrHist&>(settings_->HistPrivateDir))
        .AddHistory(folder);
    AddToCombo(combo, folder);
}

void TfmNastPrg::BrowseBackup()
{
    QString folder = cbDirProZalohy->currentText();
    const bool chosen = ui::DialogService().SelectFolder(QString(), folder, true);
    raise();
    activateWindow();
    if (!chosen)
        return;
    settings_->HistZalohyDir.AddHistory(folder);
    // Changing the text of this box also runs the page's change handler, so the basic settings box
    // is rechecked without a call here.
    AddToCombo(cbDirProZalohy, folder);
}

// --- applying -----------------------------------------------------------------------------------

void TfmNastPrg::Focus(TEnvField field)
{
    QLineEdit* edit = field == TEnvField::IntZaloh ? edIntervalProZalohy
                      : field == TEnvField::TiToEd ? edTimeToEdit
                      : field == TEnvField::TiToAb ? edTimeToAbort
                                                   : nullptr;
    if (!edit)
        return;
    pcNastaveni->setCurrentWidget(tsProstredi);
    edit->setFocus();
}

// Returns false if the values were refused, after moving to the field that ApplyEnvironment
// reported. Storing the backup history is left to the callers.
bool TfmNastPrg::ApplyEnvironmentPage()
{
    TEnvField field = TEnvField::None;
    if (settings_->ApplyEnvironment(EnvironmentValues(), &field))
        return true;
    Focus(field);
    return false;
}

// Passes on both folders and the station together. If they are refused, the boxes return to the
// session's folders and neither history is stored. On success the callers still have to call
// ApplyStation.
bool TfmNastPrg::ApplySharingPage()
{
    const bool ok = settings_->ApplySharing(cbSdilene->currentText(), cbPracovni->currentText(), edStanice->text());
    if (!ok) {
        ShowSessionFolders();
        return false;
    }
    settings_->HistNetFileDir.Store();
    settings_->HistPrivateDir.Store();
    return true;
}

// Closes the dialog, or keeps it open: each return without done leaves the window up for a
// correction. An OK without the right becomes a cancel and takes the same restoring path.
void TfmNastPrg::End(int result)
{
    // Nothing is applied for a user who may not change the settings.
    if (result == ui::IDOK && !CheckUserRight(rights::EditovatSpolecneParametry, windowTitle()))
        result = ui::IDCANCEL;
    if (result != ui::IDOK) {
        settings_->RestoreAppearance();
        settings_->RestoreEnvironment();
        QDialog::done(result);
        return;
    }
    // The background is applied before anything is checked. If the environment is then refused,
    // sharing and saving are skipped and the window stays open.
    settings_->ApplyBackground(cbBkgFaceFile->currentText(), GetBkgMode());
    if (!ApplyEnvironmentPage())
        return;
    settings_->HistZalohyDir.Store();
    // The sharing runs only once the pages before it are right: the window
    // never stays open after the program moved to other folders for a
    // correction elsewhere.
    if (!ApplySharingPage() || !settings_->ApplyStation(edStanice->text()))
        return;
    active_ = pcNastaveni->currentIndex();
    SaveSettings();
    MainOptions.SaveSettingsNow();
    QDialog::done(result);
}

// --- settings -----------------------------------------------------------------------------------

int TfmNastPrg::DefaultTop() const
{
    if (!fmMain)
        return TfmAbs::DefaultTop();
    const QRect main = fmMain->geometry();
    return main.top() + (main.height() - height()) / 2;
}

int TfmNastPrg::DefaultLeft() const
{
    if (!fmMain)
        return TfmAbs::DefaultLeft();
    const QRect main = fmMain->geometry();
    return main.left() + (main.width() - width()) / 2;
}

// The page number is taken as read, with the present one as the fallback; Init checks its range
// before using it.
void TfmNastPrg::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    active_ = ini.ReadInteger(GetIniSection(), QStringLiteral("Active"), active_);
}

void TfmNastPrg::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    // The index is -1 when no page is current, and the last known page is then kept.
    if (pcNastaveni->currentIndex() >= 0)
        active_ = pcNastaveni->currentIndex();
    ini.WriteInteger(GetIniSection(), QStringLiteral("Active"), active_);
}

// From the constructor this runs before Init, whose ShowEnvironment then sets the time fields
// according to their box.
void TfmNastPrg::RefreshCaptions()
{
    pcNastaveni->setTabVisible(pcNastaveni->indexOf(tsSdileni), true);
    for (QWidget* w : std::initializer_list<QWidget*>{ckTimeEditAllowed, edTimeToEdit, edTimeToAbort, laTimeToEdit,
                                                      laTimeToAbort})
        w->setEnabled(true);
}

// Init must stand between creating the form and running it, because the constructor leaves the
// fields unfilled. Applying or restoring happens inside End, so the modal result is not needed
// here.
void ShowProgramSettings()
{
    TFormPtr<TfmNastPrg> form(CreateForm<TfmNastPrg>());
    form->Init();
    ui::RunModal(*form);
}

} // namespace orbela::shell
