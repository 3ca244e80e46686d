/*
 * Builds the partner's detail in two panels, stacks three grids of which the tab set shows one,
 * and steers what a lookup fills in and where the focus goes afterwards. The constructor makes the
 * grids and tabs, FormCreate adds the detail before the inherited set-up and binds the two extra
 * grids after it. FirmChanged then fits the accounting panel and the base width to the firm. A
 * lookup runs in two steps that share focusStat_: OpenLookupForm sets it and FocusControlField
 * uses it up.
 */
#include "agendas/ui/TfmLAdresy.h"

#include "agendas/MailWebLinks.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "shell/forms/FormClass.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// Class name by which OpenLookupForm recognises the list of municipalities among the lookups that
// may open.
const QString kObceClass = QStringLiteral("TfmGObce");

// A label that runs an action when clicked.
class TClickFilter : public QObject {
public:
    // The filter is a child of its label and goes away with it, so the callers create it without
    // keeping the pointer.
    TClickFilter(QWidget* label, std::function<void()> action) : QObject(label), action_(std::move(action))
    {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Acts on the release of the left button and consumes that event; other events, the press
        // included, go on to the label.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            lib::RunGuarded(action_);
            return true;
        }
        return false;
    }

private:
    std::function<void()> action_;
};

lib::TFDBGrid* DetailGrid(QWidget* parent, const char* name)
{
    auto* grid = new lib::TFDBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setMinimumSize(0, 0);
    grid->SetOptions(lib::dgEditing | lib::dgTitles | lib::dgIndicator | lib::dgColumnResize | lib::dgColLines
                     | lib::dgRowLines | lib::dgConfirmDelete | lib::dgCancelOnExit);
    // Hidden from the start, because the first tab shows the partners; TabSet1Change brings the
    // grid up.
    grid->hide();
    return grid;
}

} // namespace

TfmLAdresy::TfmLAdresy(QWidget* parent) : TCodeListWindow(parent)
{
    resize(646, 520);
    BaseWidth = 646;
    FDBGridOsoby = DetailGrid(paGrid, "FDBGridOsoby");
    FDBGridUcty = DetailGrid(paGrid, "FDBGridUcty");
    // The cast is unchecked: paGrid must have a vertical box layout.
    auto* gridLayout = static_cast<QVBoxLayout*>(paGrid->layout());
    // Placed by the index of the grid before it, which gives the order partners, persons,
    // accounts. The stretch of 1 lets the grid that is shown take the free height.
    gridLayout->insertWidget(gridLayout->indexOf(FDBGrid1) + 1, FDBGridOsoby, 1);
    gridLayout->insertWidget(gridLayout->indexOf(FDBGridOsoby) + 1, FDBGridUcty, 1);
    fiOsoby = new lib::TFFieldsInfo(this);
    fiOsoby->setObjectName(QStringLiteral("fiOsoby"));
    fiUcty = new lib::TFFieldsInfo(this);
    fiUcty->setObjectName(QStringLiteral("fiUcty"));

    TabSet1->addTab(QStringLiteral("&Seznam"));
    TabSet1->addTab(QStringLiteral("&Osoby"));
    TabSet1->addTab(QStringLiteral("&Účty"));
    TabSet1->setToolTip(QStringLiteral("Pro přepnutí záložky stiskněte Alt+podtržené písmeno"));
    TabSet1->show();
    // Connected after the tabs are added: the first tab added to an empty bar becomes current and
    // would otherwise call TabSet1Change in the middle of the construction.
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int tab) { TabSet1Change(tab); });
    // Null until FormCreate builds the detail; FirmChanged tests paUcetniCast for that reason.
    paUcetniCast = nullptr;
    laEmail = nullptr;
    laWWW = nullptr;
}

TfmLAdresy::~TfmLAdresy() = default;

void TfmLAdresy::FormCreate()
{
    db::TDataSource& adresy = List.Source(0);
    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* paAdresa = new QWidget(content);
    paAdresa->setObjectName(QStringLiteral("paAdresa"));
    paUcetniCast = new QWidget(content);
    paUcetniCast->setObjectName(QStringLiteral("paUcetniCast"));
    layout->addWidget(paAdresa);
    layout->addWidget(paUcetniCast);

    // The address rows go to the inherited List.Detail, the accounting rows to ucetni_. Both use
    // source 0, so the two panels show the same partner, and the second can be hidden on its own.
    List.Detail = std::make_unique<TDetailRows>(*paAdresa, adresy);
    TDetailRows& a = *List.Detail;
    a.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma")});
    a.Row(QStringLiteral("&Název"), {QStringLiteral("Nazev")});
    a.Row(QStringLiteral("Oddělení"), {QStringLiteral("Oddeleni")});
    a.Row(QStringLiteral("Titul, jméno"),
          {QStringLiteral("Titul"), QStringLiteral("KrestniJmeno"), QStringLiteral("Prijmeni"),
           QStringLiteral("ZaPrijmenim")});
    a.Row(QStringLiteral("&Ulice"), {QStringLiteral("Ulice")});
    a.Row(QStringLiteral("P.O.Box"), {QStringLiteral("POBox")});
    a.Row(QStringLiteral("&PSČ"), {QStringLiteral("PSC")});
    a.Row(QStringLiteral("&Místo"), {QStringLiteral("Misto")});
    a.Row(QStringLiteral("Stát, ÚTO"), {QStringLiteral("Stat"), QStringLiteral("UTO")});
    a.NextColumn();
    a.Row(QStringLiteral("Telefon"), {QStringLiteral("Telefon")});
    a.Row(QStringLiteral("Fax"), {QStringLiteral("Fax")});
    a.Row(QStringLiteral("Mobil"), {QStringLiteral("Mobil")});
    // The captions of these two rows are kept, because they serve as the links.
    laEmail = a.Row(QStringLiteral("E-mail"), {QStringLiteral("Email")});
    laEmail->setToolTip(QStringLiteral("Klepnutím otevřete odeslání zprávy"));
    laWWW = a.Row(QStringLiteral("WWW"), {QStringLiteral("WWW")});
    laWWW->setToolTip(QStringLiteral("Klepnutím otevřete internetovou stránku"));
    a.Row(QStringLiteral("Poznámka"), {QStringLiteral("Poznamka")});
    new TClickFilter(laEmail, [this] { laEmailClick(); });
    new TClickFilter(laWWW, [this] { laWWWClick(); });

    ucetni_ = std::make_unique<TDetailRows>(*paUcetniCast, adresy);
    TDetailRows& u = *ucetni_;
    u.Row(QStringLiteral("IČO, DIČ"), {QStringLiteral("ICO"), QStringLiteral("DIC")});
    u.Row(QStringLiteral("Kód, právní forma"), {QStringLiteral("Kod"), QStringLiteral("PravniForma")});
    u.Row(QStringLiteral("Plátce DPH"), {QStringLiteral("PlatDPH")});
    u.Row(QStringLiteral("Účet, banka"),
          {QStringLiteral("BaUcet"), QStringLiteral("KodBanky"), QStringLiteral("SpecSym")});
    u.NextColumn();
    u.Row(QStringLiteral("Odběratel, cena"), {QStringLiteral("Odberatel"), QStringLiteral("TypCeny")});
    u.Row(QStringLiteral("Splatnost, úrok"), {QStringLiteral("Splatnost"), QStringLiteral("UrokZProdleni")});
    u.Row(QStringLiteral("Dodavatel"), {QStringLiteral("Dodavatel")});
    u.Row(QStringLiteral("Oznam. povinnost"), {QStringLiteral("OznamPovin")});
    // Measured after both panels have their rows, so the height covers the accounting part too.
    DefaultSplit = content->sizeHint().height() + 8;

    TCodeListWindow::FormCreate();
    // Source 1 feeds the persons and source 2 the accounts. The field infos get the same source as
    // their grid.
    fiOsoby->SetDataSource(&List.Source(1));
    FDBGridOsoby->SetDataSource(&List.Source(1));
    FDBGridOsoby->SetFieldsInfo(fiOsoby);
    fiUcty->SetDataSource(&List.Source(2));
    FDBGridUcty->SetDataSource(&List.Source(2));
    FDBGridUcty->SetFieldsInfo(fiUcty);
}

void TfmLAdresy::FirmChanged()
{
    TCodeListWindow::FirmChanged();
    const bool domaci = ledger::dmL && ledger::dmL->IsDomaci();
    if (paUcetniCast)
        paUcetniCast->setVisible(!domaci);
    // Asked before BaseWidth changes, since the answer concerns the old base size. A window still
    // at its base width of 646 shrinks to 543 for a household; one the user has resized keeps its
    // size.
    const bool wasBase = shell::IsInBaseSize(*this);
    BaseWidth = domaci ? 543 : 646;
    if (wasBase && SubWindow())
        SetBaseSize();
}

void TfmLAdresy::TabSet1Change(int tab)
{
    // In the order of the tabs, so the tab's index picks the grid. QTabBar reports -1 when it has
    // no current tab, which the range test drops.
    lib::TFDBGrid* grids[] = {FDBGrid1, FDBGridOsoby, FDBGridUcty};
    if (tab < 0 || tab > 2)
        return;
    for (int i = 0; i < 3; ++i)
        grids[i]->setVisible(i == tab);
    FocusShownGrid(*grids[tab]);
}

void TfmLAdresy::laEmailClick()
{
    // Read from the partners' current row at the moment of the click. An exception ends in the
    // click filter's guard.
    OpenLink(TLinkKind::Email, ledger::dmL->taAdresy().FieldByName(QStringLiteral("Email")).AsString(), windowTitle());
}

void TfmLAdresy::laWWWClick()
{
    OpenLink(TLinkKind::Web, ledger::dmL->taAdresy().FieldByName(QStringLiteral("WWW")).AsString(), windowTitle());
}

shell::TfmAbsMdiData* TfmLAdresy::OpenLookupForm()
{
    // The focus is read before the inherited call, because the list that opens may take it. The
    // flag is written anew at each lookup, so one that starts elsewhere clears what an earlier one
    // left.
    auto* psc = findChild<QWidget*>(QStringLiteral("fedPSC"));
    const bool fromPsc = psc && psc->hasFocus();
    shell::TfmAbsMdiData* list = TCodeListWindow::OpenLookupForm();
    // A postal code picked in its edit goes on to the country.
    focusStat_ = fromPsc && list && shell::IsFormClass(list, kObceClass) && PickFieldName == QLatin1String("PSC");
    // Other lists and other fields keep the pick fields that the inherited call has set up.
    if (!list || !shell::IsFormClass(list, kObceClass) || PickFieldName != QLatin1String("Misto") || !ledger::dmL)
        return list;
    // The two lists pair by position: PSC goes to PSC, Obec to Misto, UTO to UTO. Both must
    // therefore have the same number of names.
    if (PickTargetDataSet == &ledger::dmL->taAdresy()) {
        PickSourceFields = QStringLiteral("PSC;Obec;UTO");
        PickTargetFields = QStringLiteral("PSC;Misto;UTO");
    } else if (PickTargetDataSet == &ledger::dmL->taAdrOs()) {
        // A person's pick leaves out UTO, so two pairs remain.
        PickSourceFields = QStringLiteral("PSC;Obec");
        PickTargetFields = QStringLiteral("PSC;Misto");
    }
    return list;
}

void TfmLAdresy::FocusControlField(QWidget* control, db::TField* field)
{
    // The flag is cleared by the very test, so it holds for one return from a lookup. If nothing
    // was picked it is used up all the same, and the focus goes the usual way.
    if (std::exchange(focusStat_, false) && Picked)
        if (auto* stat = findChild<QWidget*>(QStringLiteral("fedStat")); stat && stat->isEnabled()) {
            // Reached when the edit exists and is enabled; otherwise the inherited method places
            // the focus.
            stat->setFocus(Qt::OtherFocusReason);
            return;
        }
    TCodeListWindow::FocusControlField(control, field);
}

} // namespace orbela::agendas
