/*
 * Builds the receivables and payables window from lists of field names and leaves its running to
 * the shared document window. The constructor lays out the firm's panel over the ledger module's
 * "PZ" source and puts off the household's. FormCreate then binds the table, hooks the window to
 * the module's events and runs FirmChanged and ApplyFirmOptions, which may run again later and
 * choose the layout. Rules, suggestions, layouts and focus order come from the ledger module and
 * the Receivables functions, so the methods here mainly connect those to the window.
 */
#include "agendas/ui/TfmLPZ.h"

#include "agendas/DocumentTemplate.h"
#include "agendas/ReceivablesLayout.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/DocumentLayoutApply.h"
#include "agendas/ui/WindowTables.h"
#include "data/notify/NotifyEvents.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/table/FTable.h"
#include "lib/utils/UtilsErrors.h"
#include "shell/forms/Openers.h"
#include "shell/ui/LazyPart.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

// One object for the class: the constructor hands its address to the base, so two open windows
// work with the same last date.
TLastDate TfmLPZ::ClassLastDate;

namespace {

// Returns a reference, so a missing module cannot be reported as null and is thrown instead.
// FormCreate relies on this throw.
db::TDataSource& PZSource()
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QStringLiteral("PZ"));
}

// False also when there is no ledger module, so callers then take the firm's case.
bool Household()
{
    return ledger::dmL && ledger::dmL->IsDomaci();
}

// The data-change, state-change, scroll and insert hooks: a delete changes
// nothing the window shows beside its grid.
constexpr int kHooks = data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll | data::kHookAfterInsert;

} // namespace

// The base constructor has to supply ScrollBox1 and FDBGrid1, which are used here without a check.
// The three codes name the agendas whose series this window covers.
TfmLPZ::TfmLPZ(QWidget* parent)
    : TDocumentWindow({QStringLiteral("PZ"), QStringLiteral("PF"), QStringLiteral("VF")}, &ClassLastDate, parent)
{
    setObjectName(QStringLiteral("fmLPZ"));
    setWindowTitle(ledger::dmL && !ledger::dmL->NazevPZ.isEmpty() ? ledger::dmL->NazevPZ
                                                                  : QStringLiteral("Pohledávky a závazky"));
    // Fetched before the first panel is made, so without the module construction ends here by
    // exception.
    db::TDataSource& source = PZSource();
    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    paPZ = new QGroupBox(content);
    paPZ->setObjectName(QStringLiteral("paPZ"));
    paPZH = new QGroupBox(content);
    paPZH->setObjectName(QStringLiteral("paPZH"));
    layout->addWidget(paPZ);
    layout->addWidget(paPZH);
    // The stretch takes the spare height and keeps the panels at the top at their own size.
    layout->addStretch(1);
    BuildFirmPanel(source);
    // The household's panel is built when the firm's type shows it.
    paPZH->hide();
    // The builder runs after the constructor has returned, so it captures a copy of the pointer;
    // capturing the local reference's name by reference would be fragile here. The data source
    // must still exist when the panel is first shown.
    AddLazyPart(paPZH, "paPZHObsah", [this, src = &source](QWidget& part) { BuildHouseholdPanel(part, *src); })->FillFrame();
    resize(780, 580);
    DesignNavWidth = 140;

    SetGridColumns(*FDBGrid1, {QStringLiteral("DokladS"), QStringLiteral("Datum"), QStringLiteral("DatumSpl"),
                               QStringLiteral("Druh"), QStringLiteral("Text"), QStringLiteral("SmerPlatby"),
                               QStringLiteral("CelkemVlastni"), QStringLiteral("UhrazVlastni"),
                               QStringLiteral("Firma"), QStringLiteral("FirmaNazev"), QStringLiteral("VarSym")});
    // These are field names, not control names. The household's edits of the same fields do not
    // exist yet at this point.
    WireEdits({QStringLiteral("DatumDPH"), QStringLiteral("TypDPH"), QStringLiteral("DPHz"), QStringLiteral("DPHs"),
               QStringLiteral("Text"), QStringLiteral("Datum"), QStringLiteral("TypDokladu"),
               QStringLiteral("CelkemVlastni"), QStringLiteral("UhrazVlastni"), QStringLiteral("VarSym"),
               QStringLiteral("ParovaciZnak"), QStringLiteral("DatumSpl")});
}

TfmLPZ::~TfmLPZ() = default;

// Lays out three columns side by side: the document, the partner, the amounts. Every column ends
// in a stretch so that its rows stay together at the top.
void TfmLPZ::BuildFirmPanel(db::TDataSource& source)
{
    auto* row = new QHBoxLayout(paPZ);
    row->setContentsMargins(4, 2, 4, 2);

    QVBoxLayout* left = DetailColumn(row);
    TDetailRows& a = AddRows(*DetailPart(paPZ, "paHlavicka", left), source);
    a.Row(QStringLiteral("Dok&lad"), {QStringLiteral("DokladS")});
    a.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    a.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    a.Row(QStringLiteral("Typ"), {QStringLiteral("TypDokladu"), QStringLiteral("CaNazevTypuPZ")});
    a.Row(QStringLiteral("Směr"), {QStringLiteral("SmerPlatby")});
    a.Row(QStringLiteral("Vys."), {QStringLiteral("Datum")});
    a.Row(QStringLiteral("Spl."), {QStringLiteral("DatumSpl")});
    a.Row(QStringLiteral("Var.sym."), {QStringLiteral("VarSym")});
    a.Row(QStringLiteral("Zn."), {QStringLiteral("ParovaciZnak")});
    left->addStretch(1);

    QVBoxLayout* partner = DetailColumn(row);
    TDetailRows& p = AddRows(*DetailPart(paPZ, "paFirma", partner), source);
    p.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("FirmaNazev")});
    p.Row(QStringLiteral("Jméno, ulice"), {QStringLiteral("FirmaJmeno"), QStringLiteral("FirmaUlice")});
    p.Row(QStringLiteral("PSČ, místo"), {QStringLiteral("FirmaPSC"), QStringLiteral("FirmaMisto"),
                                         QStringLiteral("FirmaStat")});
    p.Row(QStringLiteral("IČO, DIČ"), {QStringLiteral("FirmaICO"), QStringLiteral("FirmaDIC")});
    p.Row(QStringLiteral("Ba.účet"), {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")});
    p.Row(QStringLiteral("Spec.sym."), {QStringLiteral("SpecSym")});
    p.Row(QStringLiteral("Kon.sym."), {QStringLiteral("KonSym")});
    partner->addStretch(1);

    QVBoxLayout* amounts = DetailColumn(row);
    // The lambda adds the foreign-currency rows. Here the currency rows show Celkem and Uhrazeno,
    // while the part below shows CelkemVlastni and UhrazVlastni; mixing up the pairs would show
    // the wrong amount under a correct label.
    BuildVatPage(paPZ, amounts, source, [](TDetailRows& m) {
        // The total's label on the VAT page is "laCelkem".
        m.Row(QStringLiteral("Částka"), {QStringLiteral("Celkem")})->setObjectName(QStringLiteral("laCelkemMena"));
        m.Row(QStringLiteral("Měna"), {QStringLiteral("Mena")});
        m.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
        m.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
        m.Row(QStringLiteral("Uhrazeno"), {QStringLiteral("Uhrazeno")});
    });
    TDetailRows& c = AddRows(*DetailPart(paPZ, "paCastka", amounts), source);
    c.Row(QStringLiteral("&Částka"), {QStringLiteral("CelkemVlastni")})->setObjectName(QStringLiteral("laCastkaVlastni"));
    c.Row(QStringLiteral("Uhrazeno"), {QStringLiteral("UhrazVlastni")});
    c.CheckRow(QStringLiteral("Stornováno"), QStringLiteral("Stornovano"));
    c.Row(QStringLiteral("Stř."), {QStringLiteral("Stredisko")});
    c.Row(QStringLiteral("Výk."), {QStringLiteral("Vykon")});
    c.Row(QStringLiteral("Zak."), {QStringLiteral("Zakazka")});
    // The posting way, and how many times the document was posted.
    c.Row(QStringLiteral("Zp&ůsob účt."), {QStringLiteral("ZpusobUctovani"), QStringLiteral("PocetZauctovan")});
    // This must directly follow the row above: last() is then the edit of PocetZauctovan, the
    // second field of the pair. Another row put in between would be renamed and locked in its
    // place.
    c.RowEdits.last()->setObjectName(QStringLiteral("fedUctovano"));
    c.RowEdits.last()->SetReadOnly(true);
    amounts->addStretch(1);
}

// A second set of controls over the same source as the firm's panel. The "H" given to AddRows
// marks this set, as the label name laCastkaVlastniH does beside the firm's laCastkaVlastni.
void TfmLPZ::BuildHouseholdPanel(QWidget& panel, db::TDataSource& source)
{
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(4, 2, 4, 2);
    auto* main = new QWidget(&panel);
    main->setObjectName(QStringLiteral("paPZHUdaje"));
    // Stretch 2 here against 1 for the currency part: of 900 spare pixels about 600 go to the data
    // and 300 to the currency.
    row->addWidget(main, 2);
    TDetailRows& h = AddRows(*main, source, QStringLiteral("H"));
    h.Row(QStringLiteral("Dok&lad"), {QStringLiteral("DokladS")});
    h.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    h.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    h.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("FirmaNazev")});
    h.Row(QStringLiteral("&Částka "), {QStringLiteral("CelkemVlastni")})
        ->setObjectName(QStringLiteral("laCastkaVlastniH"));
    h.Row(QStringLiteral("Uhrazeno"), {QStringLiteral("UhrazVlastni")});
    h.NextColumn();
    h.Row(QStringLiteral("Datum splatnosti"), {QStringLiteral("DatumSpl")});
    h.Row(QStringLiteral("Da&tum zápisu"), {QStringLiteral("Datum")});
    h.Row(QStringLiteral("Var.sym."), {QStringLiteral("VarSym")});
    // CaNazevTypuPZ stands beside SmerPlatby here, since the household's panel has no TypDokladu
    // row; the firm's panel shows it beside TypDokladu.
    h.Row(QStringLiteral("Směr"), {QStringLiteral("SmerPlatby"), QStringLiteral("CaNazevTypuPZ")});
    // The next three rows reuse the firm's fields under household labels: Stredisko is "Místo"
    // here and "Stř." there. A change to one of these fields shows in both panels.
    h.Row(QStringLiteral("Místo"), {QStringLiteral("Stredisko")});
    h.Row(QStringLiteral("Činnost"), {QStringLiteral("Vykon")});
    h.Row(QStringLiteral("Osoba"), {QStringLiteral("Zakazka")});
    // Null until this builder has run, so code using paMena2 has to allow for a window that has
    // not shown the household's panel.
    paMena2 = new QWidget(&panel);
    paMena2->setObjectName(QStringLiteral("paMena2"));
    row->addWidget(paMena2, 1);
    TDetailRows& m = AddRows(*paMena2, source, QStringLiteral("H"));
    m.Row(QStringLiteral("Měna"), {QStringLiteral("Mena")});
    m.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
    m.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
    m.Row(QStringLiteral("Částka"), {QStringLiteral("Celkem")});
}

// --- the chain ------------------------------------------------------------------------------------

void TfmLPZ::FormCreate()
{
    // PZSource() throws without a module, which is why the lines below use dmL unchecked. Keep
    // this call first.
    BindMainSource(*this, PZSource());
    TDocumentWindow::FormCreate();
    if (data::TNotifyEvents* hub = ledger::dmL->Notify(QStringLiteral("nePZ")))
        AddHooks(*hub, kHooks);
    // Depends on the two tables alone and is set once. PickFocus also depends on the type of
    // books, so FirmChanged sets it, including for this first time.
    EnterFocus = ReceivablesEnterFocus(ledger::dmL->taPZ(), ledger::dmL->taAdresy());
    FirmChanged();
    ApplyFirmOptions();
    // A QTabBar already at index 0 sends no currentChanged, so the page is also shown by a direct
    // call.
    TabSetDPHCizi->setCurrentIndex(0);
    ShowTab(0);
}

// Applies what depends on the type of books: the layout, the focus after a pick and the series
// tree. FormCreate has no Fill of its own, so the tree's first filling happens here too.
void TfmLPZ::FirmChanged()
{
    TDocumentWindow::FirmChanged();
    ApplyDocumentLayout(*this, ReceivablesTypeLayout(ReceivablesLayoutInput()));
    if (ledger::dmL)
        PickFocus = ReceivablesPickFocus(ledger::dmL->taPZ(), ledger::dmL->taAdresy(), Household());
    Series->Fill();
}

void TfmLPZ::ApplyFirmOptions()
{
    TDocumentWindow::ApplyFirmOptions();
    // Read once, so that the layout and the tab check below work from the same options.
    const TLayoutInput in = ReceivablesLayoutInput();
    ApplyDocumentLayout(*this, ReceivablesOptionsLayout(in));
    // With foreign currencies switched off while tab 1 is open, the index goes back to 0; at 0
    // already, nothing is touched.
    if (!in.Options.PouzitCiziMeny && TabSetDPHCizi->currentIndex() != 0)
        TabSetDPHCizi->setCurrentIndex(0); // the hidden tab set leaves the VAT shown
}

void TfmLPZ::FormActivate()
{
    TDocumentWindow::FormActivate();
    // The refresh needs an open table in dsBrowse. In dsEdit or dsInsert it is skipped, so values
    // being typed are not read over.
    if (db::TDataSet* ds = MainDataSet(); ds && ds->Active() && ds->State() == db::TDataSetState::dsBrowse)
        lib::RunGuarded([ds] { ds->Refresh(); });
}

QString TfmLPZ::GetReportKey() const
{
    // Double-entry books get an empty key, as does a window without the module. Of the rest, a
    // household's books give "PlanovanePrijmyVydaje" and a firm's "PohledavkyZavazky".
    if (!ledger::dmL || ledger::dmL->IsPodvojne())
        return {};
    return ledger::dmL->IsDomaci() ? QStringLiteral("PlanovanePrijmyVydaje") : QStringLiteral("PohledavkyZavazky");
}

// Mind the argument order: this method takes known before open, the opener takes open before
// known. Both are bool, so a swap would compile unnoticed.
shell::TfmAbs* TfmLPZ::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    wasOpen = false;
    known = false;
    // The firm's windows and the program's lists, for every type of books.
    return shell::AsForm(shell::OpenLFormByClassName(className, wasOpen, open, known));
}

void TfmLPZ::RulesDefaultValue(db::TField& field, QVariant& value)
{
    // Without the module, value stays as the caller passed it.
    if (ledger::dmL)
        ledger::dmL->taPZDefaultValue(field, value);
}

// Returned by reference, so ReceivablesTemplateKept has to give a list that outlives the call, not
// a temporary.
const QStringList& TfmLPZ::TemplateKept() const
{
    return ReceivablesTemplateKept();
}

} // namespace orbela::agendas
