/*
 * Builds the cash journal window with two detail panels over one data source and shows the one
 * that suits the firm. The constructor makes the rows, the grid columns and the menu item;
 * FormCreate then binds the source, lets the series tree choose and link, and sets the panels and
 * the optional fields. ShowPanels decides which panel is seen, and ApplyFirmOptions and
 * DetailControlFor have to keep to the same choice. The menu item and a double click both end in
 * PrvotniDoklad.
 */
#include "agendas/ui/TfmCDenik.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/PrimaryDocumentJump.h"
#include "agendas/ui/WindowTables.h"
#include "agendas/FirmOptions.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/LazyPart.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// The constructor and FormCreate both ask here, so the detail rows and the window's main source
// are found by the same table name.
db::TDataSource& JournalSource()
{
    return BooksSource(QStringLiteral("taCdenik"));
}

} // namespace

// The three agenda codes become the filter of the series tree, which the base creates before this
// body runs.
TfmCDenik::TfmCDenik(QWidget* parent)
    : TSeriesWindow({QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("ID")}, parent)
{
    setObjectName(QStringLiteral("fmCDenik"));
    setWindowTitle(QStringLiteral("Peněžní deník"));
    db::TDataSource& source = JournalSource();

    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    paStandard = new QWidget(content);
    paStandard->setObjectName(QStringLiteral("paStandard"));
    layout->addWidget(paStandard);

    standard_ = std::make_unique<TDetailRows>(*paStandard, source);
    TDetailRows& s = *standard_;
    s.Row(QStringLiteral("Dok&lad"), {QStringLiteral("Doklad")});
    s.Row(QStringLiteral("SD"), {QStringLiteral("DokladS")});
    s.Row(QStringLiteral("Datum"), {QStringLiteral("Datum")});
    s.Row(QStringLiteral("Var.sy."), {QStringLiteral("VarSym")});
    s.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    s.Row(QStringLiteral("Směr platby"), {QStringLiteral("SmerPlatby")});
    s.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    s.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("CaNazevFirmy")});
    s.NextColumn();
    s.Row(QStringLiteral("&Částka"), {QStringLiteral("Celkem")});
    s.Row(QStringLiteral("Dat&um"), {QStringLiteral("DatumDPH")});
    s.Row(QStringLiteral("T&yp"), {QStringLiteral("TypDPH")});
    s.Row(QStringLiteral("Základ, DPH (z)"), {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz")});
    s.Row(QStringLiteral("Základ, DPH (s)"), {QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs")});
    s.Row(QStringLiteral("Bez daně"), {QStringLiteral("BezDane"), QStringLiteral("CaCelkemV")});
    // One label serves three edits, so it is kept for ApplyFirmOptions, which hides it only when
    // all three are off.
    laStredVykZak = s.Row(QStringLiteral("Středisko, výkon, zakázka"),
                          {QStringLiteral("Stredisko"), QStringLiteral("Vykon"), QStringLiteral("Zakazka")});
    s.Row(QStringLiteral("Sloupe&c"), {QStringLiteral("Sloupec"), QStringLiteral("CaNazevSloupce")});

    // The household keeps its journal through its cash and bank documents;
    // its panel is built when shown.
    paDomaci = AddLazyPart(content, "paDomaci", [this](QWidget&) {
        // domaci_ is assigned only after AddLazyPart has returned. The builder reads the member
        // when it runs, so the member has to be set before the panel is first shown.
        TDetailRows& d = *domaci_;
        d.Row(QStringLiteral("Doklad"), {QStringLiteral("Doklad")}, true);
        d.Row(QStringLiteral("Da&tum"), {QStringLiteral("Datum")}, true);
        d.Row(QStringLiteral("Druh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")}, true);
        d.Row(QStringLiteral("Směr platby"), {QStringLiteral("SmerPlatby")}, true);
        d.Row(QStringLiteral("Text"), {QStringLiteral("Text")}, true);
        d.Row(QStringLiteral("Firma"), {QStringLiteral("Firma"), QStringLiteral("CaNazevFirmy")}, true);
        d.NextColumn();
        // The household sees the same journal fields under other captions: Sloupec is its group,
        // and Stredisko, Vykon and Zakazka are its place, activity and person.
        d.Row(QStringLiteral("Skupina"), {QStringLiteral("Sloupec"), QStringLiteral("CaNazevSloupce")}, true);
        d.Row(QStringLiteral("Částka"), {QStringLiteral("Celkem")}, true);
        d.Row(QStringLiteral("Místo"), {QStringLiteral("Stredisko")}, true);
        d.Row(QStringLiteral("Činnost"), {QStringLiteral("Vykon")}, true);
        d.Row(QStringLiteral("Osoba"), {QStringLiteral("Zakazka")}, true);
    });
    layout->addWidget(paDomaci);
    // The suffix tells the household's controls from the standard ones over the same fields;
    // ApplyFirmOptions appends the same "H" when it looks them up.
    domaci_ = std::make_unique<TDetailRows>(*paDomaci, source, QStringLiteral("H"));
    // The detail in its two columns above a grid of some rows.
    resize(820, 560);
    // Measured after the standard rows are added, since the hint depends on them: a hint of 200
    // gives a split at 208.
    DefaultSplit = paStandard->sizeHint().height() + 8;
    DesignNavWidth = 150;

    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("Druh"),
                               QStringLiteral("Text"), QStringLiteral("Celkem"), QStringLiteral("DokladS"),
                               QStringLiteral("Firma"), QStringLiteral("CaNazevFirmy")});

    miPrvotniDoklad = Commands->miFunkce->addAction(QStringLiteral("&Prvotní doklad"));
    miPrvotniDoklad->setObjectName(QStringLiteral("miPrvotniDoklad"));
    miPrvotniDoklad->setStatusTip(QStringLiteral("Otevřít prvotní doklad (lze i poklepáním na tabulku)"));
    miPrvotniDoklad->setToolTip(miPrvotniDoklad->statusTip());
    Commands->miFunkce->menuAction()->setVisible(true);
    connect(miPrvotniDoklad, &QAction::triggered, this, [this] { PrvotniDoklad(); });
    // A double click on a row is the menu item.
    FDBGrid1->OnDblClick = [this] { miPrvotniDoklad->trigger(); };
}

// Defined here, where TDetailRows is a complete type; the header only declares it, and the
// unique_ptr members need the full type to delete it.
TfmCDenik::~TfmCDenik() = default;

void TfmCDenik::FormCreate()
{
    // Bound before the base runs, because the series tree links and counts the window's main data
    // set during TSeriesWindow::FormCreate.
    BindMainSource(*this, JournalSource());
    TSeriesWindow::FormCreate();
    AddHooks(ledger::dmC->Notify(0), data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                                         | data::kHookAfterInsert);
    ShowPanels();
    ApplyFirmOptions();
}

void TfmCDenik::FormDestroy()
{
    TSeriesWindow::FormDestroy();
}

void TfmCDenik::ShowPanels()
{
    // Without the ledger module the firm counts as no household, so exactly one of the two panels
    // is chosen in either case.
    const bool domaci = ledger::dmL && ledger::dmL->IsDomaci();
    paStandard->setVisible(!domaci);
    paDomaci->setVisible(domaci);
}

void TfmCDenik::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    ShowPanels();
    // Rebuilds the series list after the change of firm and, if a node was chosen before, links
    // the main table to the node now chosen.
    Series->Fill();
}

void TfmCDenik::ApplyFirmOptions()
{
    const TFirmOptions o = ReadFirmOptions();
    const bool domaci = ledger::dmL && ledger::dmL->IsDomaci();
    const QString suffix = domaci ? QStringLiteral("H") : QString();
    auto show = [&](const char* field, bool on) {
        // Controls are found by name: "Vykon" gives fedVykon on the standard panel and fedVykonH
        // on the household's. A control that is not found is passed over, which also covers a
        // household panel not built yet.
        if (auto* e = findChild<lib::TFDBEdit*>(QStringLiteral("fed") + QLatin1String(field) + suffix))
            e->setVisible(on);
        // In the household's panel each of these fields has its own label, hidden with its edit.
        // On the standard panel, with only Vykony on, two edits go and the shared label stays.
        if (domaci)
            if (auto* l = findChild<lib::TFLabel*>(QStringLiteral("la") + QLatin1String(field) + suffix))
                l->setVisible(on);
    };
    show("Stredisko", o.Strediska);
    show("Vykon", o.Vykony);
    show("Zakazka", o.Zakazky);
    if (!domaci)
        laStredVykZak->setVisible(o.Strediska || o.Vykony || o.Zakazky);
}

// Used when a field is brought to the user. Visibility is asked relative to this window, so the
// answer holds even while the window itself is hidden.
QWidget* TfmCDenik::DetailControlFor(db::TField* field) const
{
    // The edits sit on the panel the firm's type shows.
    return (paDomaci->isVisibleTo(this) ? domaci_ : standard_)->ControlFor(field);
}

void TfmCDenik::PrvotniDoklad()
{
    // Without a main data set nothing happens. The answer of OpenPrimaryDocument is dropped, so a
    // document located only in part is not reported here.
    if (db::TDataSet* journal = MainDataSet())
        lib::RunGuarded([journal] { OpenPrimaryDocument(*journal); });
}

} // namespace orbela::agendas
