/*
 * Builds and runs the report manager window: a tree of report groups on the left, print choices
 * and printer settings on the right. The tree is filled from ReportGroups(), and its nodes carry
 * raw addresses of the records. Selecting a node stores the choices of the previous report,
 * remembers the new one weakly in current_, and lets ManagerControls decide what is enabled.
 * Preview, print and edit gather the controls into a TReportRun and hand it to the report
 * routines. Two flags, applying_ and loadingPrinterPage_, hold back handlers while code fills the
 * controls. RegisterReportManager must run before the shell can use the window.
 */
#include "reports/ui/TfmSestavy.h"

#include "lib/ctrls/ui/FEdit.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "reports/groups/ReportGroups.h"
#include "reports/groups/ReportManager.h"
#include "reports/prepare/ReportConditions.h"
#include "reports/ui/TfmVlastnostiObalky.h"
#include "shell/ui/FormCreators.h"
#include "shell/ui/TfmAbsMdiData.h"
#include "shell/ui/TfmAsk.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TreeNames.h"
#include "shell/startup/MainOptions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace orbela::reports {

namespace {

// Set by the constructor. The QPointer turns null when the window is destroyed, so the free
// functions and hooks at the end of the file test it before use.
QPointer<TfmSestavy> fmSestavy;
// The least width of the reports' tree beside the settings.
constexpr int kLeastTreeWidth = 220;

// Data kept on a tree node: its TItemKind, the address of its TReportRec or TReportGroup as a
// quintptr, and the icon index last set. The kind has to be read first, because it decides which
// type the address is cast to.
enum TItemRole { kKind = Qt::UserRole, kPointer, kIcon };
enum TItemKind { kGroupItem = 0, kReportItem = 1 };

// The tree's image list: folders by level (closed, open) and reports by kind
// (standard, changed), the user's own report and a node without data.
QIcon TreeIcon(int index)
{
    // Icons are painted on first request and kept for the rest of the run, as the index fully
    // determines the picture.
    static std::map<int, QIcon> icons;
    auto it = icons.find(index);
    if (it != icons.end())
        return it->second;
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The integer division gives both states of a folder the same hue: 0 and 1 get 40, 2 and 3 get
    // 65, 4 and 5 get 90.
    if (index <= 5) {   // folders: 0/1 top level, 2/3 second, 4/5 third; odd ones open
        const QColor c = QColor::fromHsv(40 + index / 2 * 25, 160, 230);
        g.setBrush(c);
        g.setPen(c.darker(150));
        g.drawRect(1, 4, 13, 10);
        g.drawRect(1, 2, 6, 3);
        if (index % 2)
            g.drawLine(3, 8, 13, 8);
    } else {           // documents: the kind by colour, a changed one with a mark
        // Index 12, the node without data, is grey; the others spread over the colour circle, for
        // example 14 gives 518 % 360 = 158.
        const QColor c = index == 12 ? QColor(Qt::lightGray) : QColor::fromHsv((index * 37) % 360, 120, 240);
        g.setBrush(c);
        g.setPen(c.darker(170));
        g.drawRect(3, 1, 10, 14);
        // An odd index means a changed report and gets a red corner, except 13, which is the
        // user's own report and has no changed variant.
        if (index % 2 && index != 13)
            g.fillRect(9, 10, 4, 4, Qt::red);
    }
    return icons[index] = QIcon(p);
}

// Each kind takes an even index and a changed report the next odd one: 'E' gives 8, or 9 when
// modified. An unlisted letter falls back to 6 or 7. 'U' returns early, so its icon doesn't depend
// on IsModified.
int ReportIconIndex(const TReportRec& r)
{
    const QChar kind = r.KindLetter();
    if (kind == QLatin1Char('U'))
        return 13;
    int i = 6;
    switch (kind.unicode()) {
    case 'D': i = 14; break;
    case 'E': i = 8; break;
    case 'F': i = 18; break;
    case 'G': i = 10; break;
    case 'O': i = 16; break;
    default: break;
    }
    return i + (r.IsModified() ? 1 : 0);
}

// The buddy link does two jobs: the letter after "&" moves the focus to the edit, and
// UpdateControls uses the link to grey the label together with its edit.
QLabel* Buddy(const QString& text, QWidget* edit, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(edit);
    return l;
}

QSpinBox* Spin(const char* name, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    return s;
}

} // namespace

QString TfmSestavy::NoPrinterText()
{
    return QStringLiteral("Není definována žádná tiskárna. Tiskárnu nainstalujte v nastavení systému. "
                          "Funkce tisku a náhledu budou poté již dostupné.");
}

// Gives one lasting printer object per name, so what the user sets in the properties dialog is
// still there when the dialog is opened again. The reference stays valid for the whole run, since
// entries are not removed from the map.
QPrinter& TfmSestavy::KeptPrinter(const QString& name)
{
    static std::map<QString, std::unique_ptr<QPrinter>> printers;
    auto& p = printers[name];
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // With an empty name the object stays on the printer that QPrinter picks by itself, the
        // system default.
        if (!name.isEmpty())
            p->setPrinterName(name);
    }
    return *p;
}

// Builds the controls first, then connects them, and loads the values last. The order matters: the
// loading at the end runs the handlers and UpdateControls, which touch widgets from both tabs and
// the menu actions.
TfmSestavy::TfmSestavy(QWidget* parent) : QWidget(parent), TfmAbsMdi(this)
{
    setObjectName(QStringLiteral("fmSestavy"));
    setWindowTitle(QStringLiteral("Sestavy"));
    SetBaseCaption(QStringLiteral("Sestavy"));
    fmSestavy = this;

    auto* body = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(QStringLiteral("Seznam sestav.\r\nZákladní sestava je tučně."));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setMinimumWidth(kLeastTreeWidth);
    // Brings the tree's key presses to eventFilter, which turns Enter on a report into a preview.
    TreeView1->installEventFilter(this);
    laObsah = Buddy(QStringLiteral("O&bsah"), TreeView1, this);
    left->addWidget(laObsah);
    left->addWidget(TreeView1, 1);
    paPopisSestavy = new QWidget(this);
    paPopisSestavy->setObjectName(QStringLiteral("paPopisSestavy"));
    auto* popis = new QVBoxLayout(paPopisSestavy);
    popis->setContentsMargins(0, 0, 0, 0);
    laPopisSestavy = new QLabel(paPopisSestavy);
    laPopisSestavy->setObjectName(QStringLiteral("laPopisSestavy"));
    laPopisSestavy->setWordWrap(true);
    laPopisSestavy->setMinimumHeight(40);
    popis->addWidget(laPopisSestavy);
    left->addWidget(paPopisSestavy);
    body->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* sestava = new QWidget;
    auto* sl = new QGridLayout(sestava);
    DatumOd = new lib::TFEdit(sestava);
    DatumOd->setObjectName(QStringLiteral("DatumOd"));
    DatumDo = new lib::TFEdit(sestava);
    DatumDo->setObjectName(QStringLiteral("DatumDo"));
    for (lib::TFEdit* e : {DatumOd, DatumDo})
        e->SetEditValueType(lib::TEditValueType::evtDate);
    sl->addWidget(Buddy(QStringLiteral("&Období od"), DatumOd, sestava), 0, 0);
    sl->addWidget(DatumOd, 0, 1);
    sl->addWidget(Buddy(QStringLiteral("&do"), DatumDo, sestava), 0, 2);
    sl->addWidget(DatumDo, 0, 3);
    auto* rozsah = new QGroupBox(QStringLiteral(" Rozsah tisku "), sestava);
    auto* rl = new QVBoxLayout(rozsah);
    rbAktualni = new QRadioButton(QStringLiteral("&Aktuální záznam"), rozsah);
    rbOznacene = new QRadioButton(QStringLiteral("&Označené"), rozsah);
    rbVsechny = new QRadioButton(QStringLiteral("V&šechny záznamy"), rozsah);
    rbPodleFiltru = new QRadioButton(QStringLiteral("&Podle filtru tabulky"), rozsah);
    rbAktualni->setObjectName(QStringLiteral("Aktualni"));
    rbOznacene->setObjectName(QStringLiteral("Oznacene"));
    rbVsechny->setObjectName(QStringLiteral("Vsechny"));
    rbPodleFiltru->setObjectName(QStringLiteral("PodleFiltru"));
    // Checked before the handlers are connected below; otherwise UpdateControls would run while
    // most of the controls don't exist yet.
    rbVsechny->setChecked(true);
    for (QRadioButton* r : {rbAktualni, rbOznacene, rbVsechny, rbPodleFiltru}) {
        rl->addWidget(r);
        // Moving the choice toggles two buttons, one off and one on. Reacting just to the one
        // turned on gives a single update, and applying_ keeps quiet the changes made by code.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !applying_)
                UpdateControls();
        });
    }
    sl->addWidget(rozsah, 1, 0, 1, 4);
    fseKopii = Spin("fseKopii", kMaxReportCopies, sestava);
    // Spin starts its range at 0, but a report is printed at least once.
    fseKopii->setMinimum(1);
    sl->addWidget(Buddy(QStringLiteral("Počet &kopií"), fseKopii, sestava), 2, 0);
    sl->addWidget(fseKopii, 2, 1);
    rbVychoziTiskarna = new QRadioButton(QStringLiteral("V&ýchozí tiskárna"), sestava);
    rbVychoziTiskarna->setObjectName(QStringLiteral("rbVychoziTiskarna"));
    rbJinaTiskarna = new QRadioButton(QStringLiteral("&Jiná tiskárna"), sestava);
    rbJinaTiskarna->setObjectName(QStringLiteral("rbJinaTiskarna"));
    // The two printer buttons form their own exclusive set; the range buttons sit in a separate
    // group box and are not affected by them.
    auto* choice = new QButtonGroup(sestava);
    choice->addButton(rbVychoziTiskarna);
    choice->addButton(rbJinaTiskarna);
    cbRepTiskarny = new QComboBox(sestava);
    cbRepTiskarny->setObjectName(QStringLiteral("cbRepTiskarny"));
    sl->addWidget(rbVychoziTiskarna, 3, 0, 1, 2);
    sl->addWidget(rbJinaTiskarna, 4, 0, 1, 2);
    sl->addWidget(cbRepTiskarny, 5, 0, 1, 4);
    sl->setRowStretch(6, 1);
    PageControl1->addTab(sestava, QStringLiteral("S&estava"));

    auto* tiskarna = new QWidget;
    auto* tl = new QGridLayout(tiskarna);
    cbTiskarny = new QComboBox(tiskarna);
    cbTiskarny->setObjectName(QStringLiteral("cbTiskarny"));
    tl->addWidget(Buddy(QStringLiteral("V&ýchozí tiskárna programu"), cbTiskarny, tiskarna), 0, 0, 1, 4);
    tl->addWidget(cbTiskarny, 1, 0, 1, 4);
    tl->addWidget(new QLabel(QStringLiteral("Netisknutelná oblast v mm"), tiskarna), 2, 0, 1, 4);
    HorniOkraj = Spin("HorniOkraj", 100, tiskarna);
    LevyOkraj = Spin("LevyOkraj", 100, tiskarna);
    PravyOkraj = Spin("PravyOkraj", 100, tiskarna);
    SpodniOkraj = Spin("SpodniOkraj", 100, tiskarna);
    tl->addWidget(Buddy(QStringLiteral("Naho&ře"), HorniOkraj, tiskarna), 3, 0);
    tl->addWidget(HorniOkraj, 3, 1);
    tl->addWidget(Buddy(QStringLiteral("&Vlevo"), LevyOkraj, tiskarna), 3, 2);
    tl->addWidget(LevyOkraj, 3, 3);
    tl->addWidget(Buddy(QStringLiteral("V&pravo"), PravyOkraj, tiskarna), 4, 0);
    tl->addWidget(PravyOkraj, 4, 1);
    tl->addWidget(Buddy(QStringLiteral("&Dole"), SpodniOkraj, tiskarna), 4, 2);
    tl->addWidget(SpodniOkraj, 4, 3);
    btVlastnosti = new QPushButton(QStringLiteral("V&lastnosti"), tiskarna);
    btVlastnosti->setObjectName(QStringLiteral("btVlastnosti"));
    tl->addWidget(btVlastnosti, 5, 0, 1, 2);
    OvladacUmiKopie = new QCheckBox(QStringLiteral("Ovl&adač tiskárny 'umí' kopie"), tiskarna);
    OvladacUmiKopie->setObjectName(QStringLiteral("OvladacUmiKopie"));
    tl->addWidget(OvladacUmiKopie, 6, 0, 1, 4);
    auto* mensi = new QGroupBox(QStringLiteral("Menší formáty tisknout"), tiskarna);
    auto* ml = new QVBoxLayout(mensi);
    rbNahoru = new QRadioButton(QStringLiteral("vpravo na&horu"), mensi);
    rbStred = new QRadioButton(QStringLiteral("vpravo na s&třed"), mensi);
    rbDolu = new QRadioButton(QStringLiteral("vlevo dol&ů"), mensi);
    for (QRadioButton* r : {rbNahoru, rbStred, rbDolu}) {
        ml->addWidget(r);
        // Reacts to the button turned on, so a change of position writes the printer page once,
        // when the new choice is already in place.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SavePrinterPage();
        });
    }
    tl->addWidget(mensi, 7, 0, 1, 4);
    tl->setRowStretch(8, 1);
    // This tab has index 1, which UpdateControls uses to enable it and ReadIni takes as the
    // highest tab index.
    PageControl1->addTab(tiskarna, QStringLiteral("Tisk&árna"));
    right->addWidget(PageControl1, 1);

    auto* buttons = new QHBoxLayout;
    Nahled = new QPushButton(QStringLiteral("&Náhled "), this);
    Nahled->setObjectName(QStringLiteral("Nahled"));
    Tisk = new QPushButton(QStringLiteral("&Tisk"), this);
    Tisk->setObjectName(QStringLiteral("Tisk"));
    btZavrit = new QPushButton(QStringLiteral("&Zavřít"), this);
    btZavrit->setObjectName(QStringLiteral("btZavrit"));
    btVice = new QPushButton(QStringLiteral("&Více >>"), this);
    btVice->setObjectName(QStringLiteral("btVice"));
    btVice->setToolTip(QStringLiteral("Přepnout režim podrobný/základní"));
    for (QPushButton* b : {Nahled, Tisk, btZavrit, btVice})
        buttons->addWidget(b);
    right->addLayout(buttons);
    body->addLayout(right, 2);

    pmSestavy = new QMenu(this);
    // Adds a menu item that calls the given member function and returns the action, so that
    // UpdateControls can enable or rename it later.
    const auto action = [this](const QString& text, void (TfmSestavy::*slot)()) {
        QAction* a = pmSestavy->addAction(text);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    acNahled = action(QStringLiteral("&Náhled "), &TfmSestavy::NahledClick);
    acTisk = action(QStringLiteral("&Tisk"), &TfmSestavy::TiskClick);
    acZakladni = action(QStringLiteral("Nastavit ja&ko základní sestavu"), &TfmSestavy::ZakladniClick);
    pmSestavy->addSeparator();
    acUpravit = action(QStringLiteral("&Upravit"), &TfmSestavy::UpravitClick);
    acZkopirovat = action(QStringLiteral("&Zkopírovat"), &TfmSestavy::ZkopirovatClick);
    acSmazat = action(QStringLiteral("&Smazat"), &TfmSestavy::SmazatClick);
    acObnovit = action(QStringLiteral("Obnov&it"), &TfmSestavy::ObnovitClick);

    connect(Nahled, &QPushButton::clicked, this, [this] { NahledClick(); });
    connect(Tisk, &QPushButton::clicked, this, [this] { TiskClick(); });
    connect(btZavrit, &QPushButton::clicked, this, [this] { Frame()->close(); });
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A double click on a group is left to the tree, which expands or collapses it. On a report it
    // previews under the same condition as the button.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, kKind).toInt() == kReportItem && Nahled->isEnabled())
            NahledClick();
    });
    // A folder has separate open and closed pictures, so its icon is chosen again whenever the
    // node opens or closes.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { SetItemIcon(i); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { SetItemIcon(i); });
    connect(TreeView1, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmSestavy->popup(TreeView1->viewport()->mapToGlobal(at)); });
    // No entry in the list stands for the default printer; SaveReportSettings and RunSelected both
    // read an index below 0 that way.
    connect(rbVychoziTiskarna, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !applying_)
            cbRepTiskarny->setCurrentIndex(-1);
    });
    // Offers the program's printer as the first choice, but leaves alone a printer already picked.
    // If the name is not in the list, findText gives -1 and the report still counts as using the
    // default.
    connect(rbJinaTiskarna, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !applying_ && cbRepTiskarny->currentIndex() < 0)
            cbRepTiskarny->setCurrentIndex(cbRepTiskarny->findText(shell::MainOptions.PrinterName()));
    });
    // The signal activated comes from the user's choice and not from setCurrentIndex, so filling
    // the list by code doesn't switch to the other printer. The index is already set here, so the
    // handler above keeps it.
    connect(cbRepTiskarny, &QComboBox::activated, this, [this] { rbJinaTiskarna->setChecked(true); });
    connect(cbTiskarny, &QComboBox::activated, this, [this](int index) { PrinterChosen(index); });
    // LoadPrinterPage also changes these boxes; SavePrinterPage then returns at once because of
    // loadingPrinterPage_.
    for (QSpinBox* s : {HorniOkraj, LevyOkraj, PravyOkraj, SpodniOkraj})
        connect(s, &QSpinBox::valueChanged, this, [this] { SavePrinterPage(); });
    connect(OvladacUmiKopie, &QCheckBox::toggled, this, [this] { SavePrinterPage(); });
    connect(btVlastnosti, &QPushButton::clicked, this, [this] { ShowPrinterProperties(); });
    for (lib::TFEdit* e : {DatumOd, DatumDo})
        connect(e, &QLineEdit::editingFinished, this, [this] { StorePeriod(); });

    QString from, to;
    shell::MainOptions.GetPrintRange(from, to);
    DatumOd->setText(from);
    DatumDo->setText(to);
    // The function that lists the printers may be unset; that counts as an empty list and leads to
    // the notice below.
    const QStringList names = shell::MainOptions.Printers.Names ? shell::MainOptions.Printers.Names() : QStringList();
    if (shell::MainOptions.HasPrinter() && !names.isEmpty()) {
        cbTiskarny->addItems(names);
        cbRepTiskarny->addItems(names);
        // A printer missing from the list gives -1, raised to 0 so that the box shows its first
        // entry. This sets the display and doesn't run PrinterChosen.
        cbTiskarny->setCurrentIndex(std::max<int>(0, names.indexOf(shell::MainOptions.PrinterName())));
    } else {
        // The notice takes the place of the printer names here, while cbRepTiskarny stays empty,
        // so a report can't be given a printer of its own.
        cbTiskarny->addItem(NoPrinterText());
        cbTiskarny->setCurrentIndex(0);
        btVlastnosti->setEnabled(false);
    }
    LoadPrinterPage();
    // Comes last because it ends in UpdateControls. No report is current yet, so nothing is saved
    // from the still unfilled choices.
    BuildTree();
    resize(800, 460);
}

// The choices of the selected report are otherwise written when the selection moves, so the last
// one is written here. The child widgets still exist in this body, and a record freed meanwhile
// fails to lock and is skipped.
TfmSestavy::~TfmSestavy()
{
    if (const auto r = current_.lock())
        SaveReportSettings(*r);
}

// --- the tree ----------------------------------------------------------------------------------

QTreeWidgetItem* TfmSestavy::AddReport(QTreeWidgetItem* parent, TReportRec& report)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, report.GetTitle());
    item->setData(0, kKind, kReportItem);
    // The node doesn't own the record or keep it alive. The BeforeRebuild hook in
    // RegisterReportManager empties the tree before the records are replaced, so the address isn't
    // followed afterwards.
    item->setData(0, kPointer, QVariant::fromValue(quintptr(&report)));
    if (report.IsDefault()) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
    }
    // Must follow the data above, since SetItemIcon reads the kind and the address from the node.
    SetItemIcon(item);
    return item;
}

// Adds a group with its shown reports and then its subgroups, recursively. A group that neither
// fits the firm nor is always shown is left out with its whole subtree, even if a subgroup would
// fit. A shown group gets a node even when it has no reports.
void TfmSestavy::FillGroup(QTreeWidgetItem* parent, TReportGroup& group)
{
    const TFirmState firm = CurrentFirmState();
    if (!group.MatchesFirmType(firm) && !group.IsAlwaysShown())
        return;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, group.Caption);
    item->setData(0, kKind, kGroupItem);
    item->setData(0, kPointer, QVariant::fromValue(quintptr(&group)));
    for (const auto& r : group.Reports)
        if (IsReportShown(*r, firm))
            AddReport(item, *r);
    for (const auto& g : group.Groups)
        FillGroup(item, *g);
    // Set after the children are added, because a folder without children is drawn open.
    SetItemIcon(item);
}

void TfmSestavy::SetItemIcon(QTreeWidgetItem* item)
{
    int index = 12;
    if (item->data(0, kKind).toInt() == kGroupItem) {
        int level = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++level;
        // The depth picks the colour pair and the state picks the half: a top folder closed is 0,
        // a second-level one expanded is 2 + 1 = 3. Fourth-level folders would start at 6 but are
        // clamped to 4, so deeper levels look like the third.
        index = std::clamp(2 * (level + 1) - 2, 0, 4) + (item->isExpanded() || item->childCount() == 0 ? 1 : 0);
    } else if (auto* r = reinterpret_cast<TReportRec*>(item->data(0, kPointer).value<quintptr>())) {
        index = ReportIconIndex(*r);
    }
    item->setData(0, kIcon, index);
    item->setIcon(0, TreeIcon(index));
}

// Fills the tree anew from the report groups for the current firm. Selection is lost; a caller
// that wants it back, as ZkopirovatClick does, has to select the node again.
void TfmSestavy::BuildTree()
{
    // Done while the controls still show the choices of this report. After the reset below they
    // belong to no report and can't be written to a wrong one.
    if (const auto r = current_.lock())
        SaveReportSettings(*r);
    current_.reset();
    TreeView1->setUpdatesEnabled(false);
    {
        // Without the blocker, clearing the tree would run SelectionChanged in the middle of the
        // rebuild. The one UpdateControls at the end does the work instead.
        const QSignalBlocker block(TreeView1);
        TreeView1->clear();
        const TFirmState firm = CurrentFirmState();
        TReportGroup& root = ReportGroups();
        for (const auto& r : root.Reports)
            if (IsReportShown(*r, firm))
                AddReport(nullptr, *r);
        for (const auto& g : root.Groups)
            FillGroup(nullptr, *g);
    }
    TreeView1->setUpdatesEnabled(true);
    // Every title whole, also beside a scroll bar the list may yet need, as
    // far as the screen leaves room for the settings beside the tree.
    const QScrollBar* bar = TreeView1->verticalScrollBar();
    const int titles = shell::TreeNamesWidth(*TreeView1) + (bar->isVisible() ? 0 : bar->sizeHint().width());
    const QScreen* shown = screen();
    // Limits the tree to two thirds of the screen: on a width of 1200, titles needing 900 get 800,
    // while titles needing 150 still get the least width of 220. With no screen known, the titles
    // alone decide.
    const int most = shown ? shown->availableGeometry().width() * 2 / 3 : titles;
    TreeView1->setMinimumWidth(std::max(kLeastTreeWidth, std::min(titles, most)));
    UpdateControls();
}

// Selects and opens the first group in tree order with this name that has something under it.
// Returns false, with the selection unchanged, when there is none; an empty group counts as not
// found.
bool TfmSestavy::TrySelectGroup(const QString& key)
{
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(TreeView1); *it && !found; ++it) {
        QTreeWidgetItem* i = *it;
        if (i->data(0, kKind).toInt() == kGroupItem && i->childCount() > 0
            && reinterpret_cast<TReportGroup*>(i->data(0, kPointer).value<quintptr>())->Name == key)
            found = i;
    }
    if (!found)
        return false;
    // If the selection is the group itself or lies anywhere inside it, it stays, so a report the
    // user has already chosen there is not lost.
    for (QTreeWidgetItem* s = TreeView1->currentItem(); s; s = s->parent())
        if (s == found)
            return true;
    TreeView1->setCurrentItem(found);
    found->setExpanded(true);
    return true;
}

// Null when nothing or a group is selected. The pointer is borrowed from the node, so callers that
// run longer work take a shared_ptr from it first.
TReportRec* TfmSestavy::SelectedReport() const
{
    QTreeWidgetItem* i = TreeView1->currentItem();
    if (!i || i->data(0, kKind).toInt() != kReportItem)
        return nullptr;
    return reinterpret_cast<TReportRec*>(i->data(0, kPointer).value<quintptr>());
}

// For a report this is the group it sits in. A report at the top level, or no selection, gives the
// root group.
TReportGroup* TfmSestavy::SelectedGroup() const
{
    QTreeWidgetItem* i = TreeView1->currentItem();
    if (i && i->data(0, kKind).toInt() == kReportItem)
        i = i->parent();
    if (!i)
        return &ReportGroups();
    return reinterpret_cast<TReportGroup*>(i->data(0, kPointer).value<quintptr>());
}

// Compares addresses without following them, so a pointer to a record that was replaced, or null,
// just finds no node.
QTreeWidgetItem* TfmSestavy::ReportItem(const TReportRec* report) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, kKind).toInt() == kReportItem
            && reinterpret_cast<TReportRec*>((*it)->data(0, kPointer).value<quintptr>()) == report)
            return *it;
    return nullptr;
}

int TfmSestavy::GetRange() const
{
    if (rbAktualni->isChecked())
        return mrCurrent;
    if (rbOznacene->isChecked())
        return mrMarked;
    if (rbPodleFiltru->isChecked())
        return mrFilter;
    // The fallback as well as the fourth button, so a range results even if no button is checked.
    return mrAll;
}

void TfmSestavy::SelectionChanged()
{
    // The controls still hold the choices of the report being left, so they are saved before
    // current_ moves on and ShowPrintChoices overwrites them. Reselecting the same report saves it
    // too.
    if (const auto r = current_.lock())
        SaveReportSettings(*r);
    TReportRec* report = SelectedReport();
    // Held weakly, so the window doesn't keep a record alive after its group is read again. A
    // group or an empty selection leaves it empty, and later saves are skipped.
    current_ = report ? report->weak_from_this() : std::weak_ptr<TReportRec>();
    UpdateControls();
    if (report)
        ShowPrintChoices(*report);
    // The main window may not exist; when it does, its print menu and toolbar are refreshed for
    // the new selection.
    if (shell::fmMain) {
        shell::fmMain->UpdatePrintMenu();
        shell::fmMain->UpdateFunctionToolbar();
    }
}

// Applies the decision of ManagerControls to the buttons, menu and fields. It sets states and
// texts but not the copies or the printer; those come from ShowPrintChoices, so this can run at
// any time without undoing what the user entered.
void TfmSestavy::UpdateControls()
{
    TReportRec* report = SelectedReport();
    const QString printer = shell::MainOptions.HasPrinter() ? shell::MainOptions.PrinterName() : QString();
    const TManagerControls c = ManagerControls(report, report ? MarkedSourceOf(*report) : TMarkedSource{}, GetRange(), printer);
    applying_ = true;
    Nahled->setEnabled(c.Nahled);
    acNahled->setEnabled(c.Nahled);
    Tisk->setEnabled(c.Tisk);
    acTisk->setEnabled(c.Tisk);
    acUpravit->setEnabled(c.Upravit);
    acObnovit->setEnabled(c.Obnovit);
    acZkopirovat->setEnabled(c.Zkopirovat);
    acSmazat->setEnabled(c.Smazat);
    acZakladni->setEnabled(c.Zakladni);
    // The plain caption is replaced by one with a shortcut letter. Any other caption is shown as
    // it came.
    acZakladni->setText(c.ZakladniCaption == QLatin1String("Nastavit jako základní sestavu")
                            ? QStringLiteral("Nastavit ja&ko základní sestavu")
                            : c.ZakladniCaption);
    rbAktualni->setEnabled(c.Aktualni);
    rbOznacene->setEnabled(c.Oznacene);
    rbPodleFiltru->setEnabled(c.PodleFiltru);
    rbVsechny->setEnabled(c.Vsechny);
    fseKopii->setEnabled(c.Kopii);
    DatumOd->setEnabled(c.DatumOd);
    DatumDo->setEnabled(c.DatumDo);
    for (QWidget* w : {static_cast<QWidget*>(rbVychoziTiskarna), static_cast<QWidget*>(rbJinaTiskarna),
                       static_cast<QWidget*>(cbRepTiskarny)})
        w->setEnabled(c.PrinterChoice);
    PageControl1->widget(1)->setEnabled(c.PrinterPage);
    laPopisSestavy->setText(c.Description);
    applying_ = false;
    // Labels follow their edits.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy())
            l->setEnabled(l->buddy()->isEnabled());
}

// Loads the saved copies and printer of the report into the controls. The empty marked source and
// mrAll serve just to satisfy ManagerControls, since the results that concern the range are not
// read here.
void TfmSestavy::ShowPrintChoices(const TReportRec& report)
{
    const QString printer = shell::MainOptions.HasPrinter() ? shell::MainOptions.PrinterName() : QString();
    const TManagerControls c = ManagerControls(&report, TMarkedSource{}, mrAll, printer);
    // Holds back the handler of rbJinaTiskarna, which would first put the program's printer into
    // the empty list.
    applying_ = true;
    fseKopii->setValue(std::max(1, c.Copies));
    if (c.UseDefaultPrinter) {
        rbVychoziTiskarna->setChecked(true);
        cbRepTiskarny->setCurrentIndex(-1);
    } else {
        rbJinaTiskarna->setChecked(true);
        cbRepTiskarny->setCurrentIndex(cbRepTiskarny->findText(c.Printer));
    }
    applying_ = false;
}

// --- actions ------------------------------------------------------------------------------------

void TfmSestavy::SaveReportSettings(TReportRec& report)
{
    // "Other printer" with nothing picked in the list is stored as the default printer.
    const bool useDefault = rbVychoziTiskarna->isChecked() || cbRepTiskarny->currentIndex() < 0;
    QString error;
    if (!report.WritePrintChoices(fseKopii->value(), useDefault, cbRepTiskarny->currentText(), &error))
        sys::ErrorBox(QString(), error);
}

void TfmSestavy::RunSelected(bool preview)
{
    TReportRec* report = SelectedReport();
    if (!report)
        return;
    // The printer page is written before the run starts, so the settings on the screen and the
    // stored ones agree.
    SavePrinterPage();
    // Keeps the record alive for the whole run, even if its group is read again meanwhile and
    // drops it.
    const std::shared_ptr<TReportRec> held = report->shared_from_this();
    TReportRun run;
    // 0 is preview and 1 is print, the same numbers as in ManagerButtonRect; UpravitClick uses 2
    // for editing.
    run.Mode = preview ? 0 : 1;
    run.Range = GetRange();
    run.PeriodStart = DatumOd->text();
    run.PeriodEnd = DatumDo->text();
    // The report's own printer counts when it is both switched on and picked; otherwise the
    // program's printer is used.
    run.Printer = rbJinaTiskarna->isChecked() && cbRepTiskarny->currentIndex() >= 0 ? cbRepTiskarny->currentText()
                                                                                   : shell::MainOptions.PrinterName();
    run.Copies = fseKopii->value();
    RunReport(*held, run, preview);
}

void TfmSestavy::NahledClick() { RunSelected(true); }
void TfmSestavy::TiskClick() { RunSelected(false); }

void TfmSestavy::UpravitClick()
{
    TReportRec* report = SelectedReport();
    if (!report)
        return;
    SavePrinterPage();
    const std::shared_ptr<TReportRec> held = report->shared_from_this();
    TReportRun run;
    run.Mode = 2;
    run.Range = GetRange();
    run.PeriodStart = DatumOd->text();
    run.PeriodEnd = DatumDo->text();
    // Editing goes by the program's printer, whatever printer is chosen for the report, and leaves
    // the copies at their default.
    run.Printer = shell::MainOptions.PrinterName();
    EditReport(*held, run, [] { return ShowVlastnostiObalky() == ui::IDYES; });
    // The node is looked up again by address because the tree may have changed during the edit. If
    // it is found, the title and the changed mark are refreshed; otherwise there is nothing to
    // update.
    if (QTreeWidgetItem* item = ReportItem(held.get())) {
        item->setText(0, held->GetTitle());
        SetItemIcon(item);
    }
    UpdateControls();
}

void TfmSestavy::ObnovitClick()
{
    TReportRec* report = SelectedReport();
    if (!report || !report->CanRestore())
        return;
    RestoreReport(*report);
    // Restoring can change IsModified, which decides the red mark in the icon.
    if (QTreeWidgetItem* item = TreeView1->currentItem())
        SetItemIcon(item);
    UpdateControls();
}

void TfmSestavy::ZkopirovatClick()
{
    TReportRec* report = SelectedReport();
    TReportGroup* group = SelectedGroup();
    if (!report || !group)
        return;
    SavePrinterPage();
    // The choices on the screen are written to the original before it is copied.
    if (const auto r = current_.lock())
        SaveReportSettings(*r);
    current_.reset();
    // Keeps the original past the re-read of its group, because its file name is still needed
    // below.
    const std::shared_ptr<TReportRec> held = report->shared_from_this();
    TReportRec* copy = CopyReport(*group, *held, [](QString& title) { return shell::AskReportCopyName(title); });
    // The group was read again: its records are new.
    BuildTree();
    // With no copy made, the original is selected again. It is found by file name, as its old
    // address no longer matches a node.
    if (!copy)
        copy = group->FindReport(held->GetFileName());
    if (QTreeWidgetItem* item = ReportItem(copy))
        TreeView1->setCurrentItem(item);
}

void TfmSestavy::SmazatClick()
{
    TReportRec* report = SelectedReport();
    TReportGroup* group = SelectedGroup();
    if (!report || !group)
        return;
    QTreeWidgetItem* item = TreeView1->currentItem();
    current_.reset();   // a deleted report keeps no settings
    const std::shared_ptr<TReportRec> held = report->shared_from_this();
    if (DeleteReport(*group, *held)) {
        // Deleting the selected node would itself run SelectionChanged. Blocked here, it runs
        // once, at the end, for both outcomes.
        const QSignalBlocker block(TreeView1);
        delete item;
    } else {
        // The report stayed, so it becomes current again and the call below saves its choices as
        // usual.
        current_ = held;
    }
    SelectionChanged();
}

void TfmSestavy::ZakladniClick()
{
    TReportRec* report = SelectedReport();
    TReportGroup* group = SelectedGroup();
    if (!report || !group)
        return;
    ToggleDefaultReport(*group, *report);
    // The bold font is set again on all report nodes and not just the selected one, so a report
    // that lost the default mark turns plain as well.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, kKind).toInt() == kReportItem) {
            auto* r = reinterpret_cast<TReportRec*>((*it)->data(0, kPointer).value<quintptr>());
            QFont f = (*it)->font(0);
            f.setBold(r->IsDefault());
            (*it)->setFont(0, f);
        }
    UpdateControls();
}

// --- the printer page -------------------------------------------------------------------------

void TfmSestavy::LoadPrinterPage()
{
    // Setting the first box would otherwise save a page that mixes the new margin with old values
    // of the rest.
    loadingPrinterPage_ = true;
    const QString name = shell::MainOptions.HasPrinter() ? shell::MainOptions.PrinterName() : QString();
    const TPrinterPage p = ReadPrinterPage(name, true);
    HorniOkraj->setValue(p.Top);
    LevyOkraj->setValue(p.Left);
    PravyOkraj->setValue(p.Right);
    SpodniOkraj->setValue(p.Bottom);
    OvladacUmiKopie->setChecked(p.UmiKopie);
    (p.MensiFormat == 1 ? rbNahoru : p.MensiFormat == 3 ? rbDolu : rbStred)->setChecked(true);
    loadingPrinterPage_ = false;
}

// Writes the whole page under the name of the program's current printer. Does nothing during
// loading or when there is no printer to store it for.
void TfmSestavy::SavePrinterPage()
{
    if (loadingPrinterPage_ || !shell::MainOptions.HasPrinter())
        return;
    TPrinterPage p;
    p.Top = HorniOkraj->value();
    p.Left = LevyOkraj->value();
    p.Right = PravyOkraj->value();
    p.Bottom = SpodniOkraj->value();
    p.UmiKopie = OvladacUmiKopie->isChecked();
    // 1 is up, 3 is down and 2 the middle. LoadPrinterPage reads them the same way and takes any
    // other number as the middle.
    p.MensiFormat = rbNahoru->isChecked() ? 1 : rbDolu->isChecked() ? 3 : 2;
    WritePrinterPage(shell::MainOptions.PrinterName(), p);
}

void TfmSestavy::PrinterChosen(int index)
{
    if (!shell::MainOptions.HasPrinter() || index < 0)
        return;
    // The order matters: the page is saved under the old printer's name, then the printer is
    // switched, then the new one's page is loaded. Switching first would write the old margins to
    // the new printer.
    SavePrinterPage();
    shell::MainOptions.SetPrinterIndex(index);
    LoadPrinterPage();
    UpdateControls();
}

void TfmSestavy::ShowPrinterProperties()
{
    if (!shell::MainOptions.HasPrinter())
        return;
    // The dialog works on the kept object, so its result stays there without being copied; the
    // answer of the dialog isn't needed.
    QPrintDialog dialog(&KeptPrinter(shell::MainOptions.PrinterName()), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    ui::RunModal(dialog);
}

void TfmSestavy::StorePeriod()
{
    // A typed date is stored completed ("1.4." as the date it means today); a
    // text that is no date is stored as it stands and refused when a report runs.
    for (lib::TFEdit* e : {DatumOd, DatumDo}) {
        // ReadPeriodDate throws on a text that is no date. The exception is swallowed for each
        // field separately, so one bad field doesn't stop the other from being completed.
        try {
            const QDate d = ReadPeriodDate(e->text());
            if (d.isValid() && PeriodText(d) != e->text())
                e->setText(PeriodText(d));
        } catch (const std::exception&) {
        }
    }
    // Both texts are stored together, also when just one was edited.
    shell::MainOptions.SetPrintRange(DatumOd->text(), DatumDo->text());
}

// --- the window framework ---------------------------------------------------------------------

void TfmSestavy::PreviewBasicReport()
{
    // Goes through the button, so the menu command and a click take the same path. The enabled
    // state set by UpdateControls decides whether there is anything to preview.
    if (Nahled->isEnabled())
        Nahled->click();
    else
        sys::InfoBox(QString(), QStringLiteral("Náhled nelze zobrazit"));
}

void TfmSestavy::PrintBasicReport()
{
    if (Tisk->isEnabled())
        Tisk->click();
    else
        sys::InfoBox(QString(), QStringLiteral("Sestavu nelze vytisknout"));
}

bool TfmSestavy::HasBasicReport() const { return Nahled->isEnabled(); }
// Which groups and reports are shown depends on the firm, so the tree has to be filled again.
void TfmSestavy::FirmChanged() { BuildTree(); }
void TfmSestavy::RefreshList() { BuildTree(); }

void TfmSestavy::RefreshCaptions()
{
    // Titles are copied into the nodes when the tree is built, so new captions appear after a
    // rebuild.
    BuildTree();
    TreeView1->viewport()->update();
}

// Stores the printer page and the period but doesn't refuse the close. The choices of the selected
// report are left to the destructor.
bool TfmSestavy::CanClose()
{
    SavePrinterPage();
    StorePeriod();
    return true;
}

void TfmSestavy::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsMdi::ReadIni(ini);
    const QString s = GetIniSection();
    // The floor of 40 equals the least height of the label inside, so a small stored value can't
    // cut it off.
    paPopisSestavy->setFixedHeight(std::max(40, ini.ReadInteger(s, QStringLiteral("paPopisSestavy"), 60)));
    // Clamped to the two tabs: a stored 5 opens tab 1, a negative number tab 0.
    PageControl1->setCurrentIndex(std::clamp(ini.ReadInteger(s, QStringLiteral("PageControl1"), 0), 0, 1));
    // Silences the range buttons, so the controls are worked out once, below, with the final
    // range.
    applying_ = true;
    // The first flag that is set wins, in this order. With none set the range is all records,
    // which is why the stored "Vsechny" need not be read.
    if (ini.ReadBool(s, QStringLiteral("Aktualni"), false))
        rbAktualni->setChecked(true);
    else if (ini.ReadBool(s, QStringLiteral("Oznacene"), false))
        rbOznacene->setChecked(true);
    else if (ini.ReadBool(s, QStringLiteral("PodleFiltru"), false))
        rbPodleFiltru->setChecked(true);
    else
        rbVsechny->setChecked(true);
    applying_ = false;
    UpdateControls();
}

void TfmSestavy::WriteIni(ini::TIniFile& ini)
{
    TfmAbsMdi::WriteIni(ini);
    const QString s = GetIniSection();
    ini.WriteBool(s, QStringLiteral("ExtView"), true);
    ini.WriteInteger(s, QStringLiteral("paPopisSestavy"), paPopisSestavy->height());
    ini.WriteInteger(s, QStringLiteral("PageControl1"), PageControl1->currentIndex());
    ini.WriteBool(s, QStringLiteral("Aktualni"), rbAktualni->isChecked());
    ini.WriteBool(s, QStringLiteral("Oznacene"), rbOznacene->isChecked());
    ini.WriteBool(s, QStringLiteral("Vsechny"), rbVsechny->isChecked());
    ini.WriteBool(s, QStringLiteral("PodleFiltru"), rbPodleFiltru->isChecked());
}

void TfmSestavy::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Marked records and the printer may have changed while another window was active, so the
    // controls are worked out again on return.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateControls();
}

bool TfmSestavy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && SelectedReport()) {
            if (Nahled->isEnabled())
                NahledClick();
            // Enter on a report is consumed even when preview is disabled. On a group it passes on
            // to the tree.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The place of the preview (0) or print (1) button in screen coordinates; an empty rectangle when
// the window isn't open or the mode is another one.
QRect ManagerButtonRect(int mode)
{
    if (!fmSestavy || (mode != 0 && mode != 1))
        return QRect();
    const QPushButton* b = mode == 0 ? fmSestavy->Nahled : fmSestavy->Tisk;
    return QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
}

// Connects the window to the shell and the report groups. The hooks look at fmSestavy each time
// they run, so they can be installed before a window exists and do nothing after it closes.
void RegisterReportManager()
{
    shell::RegisterFormClass<TfmSestavy>();
    // The nodes hold raw addresses of groups and reports, so the tree must be emptied before a
    // rebuild frees them.
    GroupsHooks().BeforeRebuild = [] {
        if (fmSestavy) {
            fmSestavy->TreeView1->clear();
        }
    };
    shell::DataWindowServices().SelectReportGroup = [](const QString& key) {
        if (fmSestavy)
            fmSestavy->TrySelectGroup(key);
    };
}

} // namespace orbela::reports
