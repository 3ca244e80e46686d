/*
 * Builds the cash book window over the ledger module's "Pokladna" source and keeps the cash
 * balance in the status bar current. The constructor makes the panels and the balance helper;
 * FormCreate binds the table, hooks the events, applies the firm's layout and then lets the
 * balance show for the first time. From then on saves, deletes, activation and a change of series
 * show it at once, while rows read again ask for it later. Two flags, building_ and going_, keep
 * it off before FormCreate is done and once FormDestroy has begun.
 */
#include "agendas/ui/TfmLPokladna.h"

#include "agendas/ui/BalancePanel.h"
#include "agendas/CashLayout.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/DocumentLayoutApply.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/PokladnaRules.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/forms/Openers.h"
#include "shell/ui/LazyPart.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// Goes to both the base window and the balance helper, so the tree and the balance cover the same
// agenda.
const QString kAgenda = QStringLiteral("P");

// Throws when the module is missing, since a reference cannot stand for "none". FormCreate counts
// on that.
db::TDataSource& CashSource()
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QStringLiteral("Pokladna"));
}

// Without the module the answer is false, and the window is treated as a firm's.
bool Household()
{
    return ledger::dmL && ledger::dmL->IsDomaci();
}

} // namespace

// The nullptr stands where a window class may hand in a last date shared by its windows; this
// class hands in none.
TfmLPokladna::TfmLPokladna(QWidget* parent) : TDocumentWindow({kAgenda}, nullptr, parent)
{
    setObjectName(QStringLiteral("fmLPokladna"));
    setWindowTitle(ledger::dmL && !ledger::dmL->NazevPokladna.isEmpty() ? ledger::dmL->NazevPokladna
                                                                        : QStringLiteral("Pokladna"));
    db::TDataSource& source = CashSource();
    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    paDoklad = new QGroupBox(QStringLiteral(" Pokladní doklad "), content);
    paDoklad->setObjectName(QStringLiteral("paDoklad"));
    paHotovost = new QGroupBox(QStringLiteral(" Hotovost "), content);
    paHotovost->setObjectName(QStringLiteral("paHotovost"));
    layout->addWidget(paDoklad);
    layout->addWidget(paHotovost);
    layout->addStretch(1);
    BuildDocumentPanel(source);
    // The household's panel is built when the firm's type shows it.
    paHotovost->hide();
    // The pointer is copied into the builder because it runs after the constructor has ended.
    // Until then paMena2 is null.
    AddLazyPart(paHotovost, "paHotovostObsah", [this, src = &source](QWidget& part) { BuildHouseholdPanel(part, *src); })->FillFrame();
    resize(760, 560);
    DesignNavWidth = 140;

    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("Druh"),
                               QStringLiteral("Text"), QStringLiteral("SmerPlatby"), QStringLiteral("Castka"),
                               QStringLiteral("Firma"), QStringLiteral("DokladS"), QStringLiteral("VarSym"),
                               QStringLiteral("Uctovano")});
    WireEdits({QStringLiteral("Sloupec"), QStringLiteral("DatumDPH"), QStringLiteral("TypDPH"), QStringLiteral("DPHz"),
               QStringLiteral("DPHs"), QStringLiteral("SmerPlatby"), QStringLiteral("Text"), QStringLiteral("Datum"),
               QStringLiteral("VarSym"), QStringLiteral("ParZnak"), QStringLiteral("Castka")});
    // Panel 2 gets its hint here and its text from ShowFieldHint; the two must keep the same
    // number.
    StatusBar1->SetHint(2, QStringLiteral("Konečný stav hotovosti v pokladně"));
    // DataChange, FormDestroy and ShowBalance use balance_ without a null check, so it has to
    // exist before the window receives its first event.
    balance_ = std::make_unique<TBalancePanel>(*this, *Series, kAgenda);
    // Capturing this is sound because the window owns balance_, and the callback goes with it.
    balance_->AfterShow = [this] { ShowRecordCount(MainDataSet()); };
}

// Defined here and not in the header, where TBalancePanel is just declared: destroying the
// unique_ptr needs the complete type.
TfmLPokladna::~TfmLPokladna() = default;

// Fills three columns: the document and its partner, the VAT and currency, the amount and its
// posting.
void TfmLPokladna::BuildDocumentPanel(db::TDataSource& source)
{
    auto* row = new QHBoxLayout(paDoklad);
    row->setContentsMargins(4, 2, 4, 2);
    // The written return type matters: without it the lambda would return TDetailRows by value,
    // not the object that AddRows made.
    auto rows = [&](QWidget* panel) -> TDetailRows& { return AddRows(*panel, source); };

    QVBoxLayout* left = DetailColumn(row);
    TDetailRows& a = rows(DetailPart(paDoklad, "paHlavicka", left));
    a.Row(QStringLiteral("Dok&lad, SD"), {QStringLiteral("Doklad"), QStringLiteral("DokladS")});
    a.Row(QStringLiteral("Da&tum"), {QStringLiteral("Datum")});
    a.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    a.Row(QStringLiteral("Směr"), {QStringLiteral("SmerPlatby"), QStringLiteral("CaSmerPlatbyNazev")});
    a.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    a.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("FirmaNazev")});
    a.Row(QStringLiteral("Jméno, ulice"), {QStringLiteral("FirmaJmeno"), QStringLiteral("FirmaUlice")});
    a.Row(QStringLiteral("PSČ, místo"), {QStringLiteral("FirmaPSC"), QStringLiteral("FirmaMisto"),
                                         QStringLiteral("FirmaStat")});
    a.Row(QStringLiteral("IČO, DIČ"), {QStringLiteral("FirmaICO"), QStringLiteral("FirmaDIC")});
    left->addStretch(1);

    QVBoxLayout* middle = DetailColumn(row);
    // In the currency rows the amount is CastkaVlastni, while the right-hand column shows Castka.
    // In the receivables window the "Vlastni" field stands on the other side, outside the currency
    // rows, so do not copy rows between the two windows unchanged.
    BuildVatPage(paDoklad, middle, source, [](TDetailRows& m) {
        m.Row(QStringLiteral("Měna"), {QStringLiteral("CaMena")});
        m.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
        m.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
        m.Row(QStringLiteral("&Částka"), {QStringLiteral("CastkaVlastni")});
    });
    middle->addStretch(1);

    QVBoxLayout* right = DetailColumn(row);
    TDetailRows& c = rows(DetailPart(paDoklad, "paCastka", right));
    c.Row(QStringLiteral("Č&ástka"), {QStringLiteral("Castka")});
    c.Row(QStringLiteral("Var.sym."), {QStringLiteral("VarSym")});
    c.Row(QStringLiteral("Pár.znak"), {QStringLiteral("ParZnak")});
    c.Row(QStringLiteral("Účtování"), {QStringLiteral("ZpusobUctovani")});
    c.Row(QStringLiteral("Stř."), {QStringLiteral("Stredisko")});
    c.Row(QStringLiteral("Výk."), {QStringLiteral("Vykon")});
    c.Row(QStringLiteral("Zak."), {QStringLiteral("Zakazka")});
    // paPU and paJU are both built whatever the firm's books are and kept as members, so changing
    // to a firm with other books needs no rebuilding.
    paPU = DetailPart(paDoklad, "paPU", right);
    TDetailRows& pu = rows(paPU);
    pu.Row(QStringLiteral("&MD"), {QStringLiteral("UcetMD")});
    pu.Row(QStringLiteral("&Dal"), {QStringLiteral("UcetD")});
    paJU = DetailPart(paDoklad, "paJU", right);
    rows(paJU).Row(QStringLiteral("Sloupe&c"), {QStringLiteral("Sloupec"), QStringLiteral("CaNazevSloupce")});
    right->addStretch(1);
}

// Puts the household's own controls on the source that the document's panel uses too, marked with
// "H".
void TfmLPokladna::BuildHouseholdPanel(QWidget& panel, db::TDataSource& source)
{
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(4, 2, 4, 2);
    auto* main = new QWidget(&panel);
    main->setObjectName(QStringLiteral("paHotovostUdaje"));
    // Stretch 2 against 1 for paMena2 gives this part about two thirds of the width.
    row->addWidget(main, 2);
    TDetailRows& h = AddRows(*main, source, QStringLiteral("H"));
    h.Row(QStringLiteral("Dok&lad"), {QStringLiteral("Doklad")});
    h.Row(QStringLiteral("Da&tum"), {QStringLiteral("Datum")});
    h.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    h.Row(QStringLiteral("Směr"), {QStringLiteral("SmerPlatby"), QStringLiteral("CaSmerPlatbyNazev")});
    h.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    h.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("FirmaNazev")});
    h.NextColumn();
    h.Row(QStringLiteral("Č&ástka"), {QStringLiteral("Castka")});
    // The field Sloupec has the label "Skupina" here and "Sloupec" in paJU. The three rows below
    // likewise show Stredisko, Vykon and Zakazka under household names.
    h.Row(QStringLiteral("Skupina"), {QStringLiteral("Sloupec"), QStringLiteral("CaNazevSloupce")});
    h.Row(QStringLiteral("Místo"), {QStringLiteral("Stredisko")});
    h.Row(QStringLiteral("Činnost"), {QStringLiteral("Vykon")});
    h.Row(QStringLiteral("Osoba"), {QStringLiteral("Zakazka")});
    // Assigned nowhere else, so it tells whether the household's panel has been built.
    paMena2 = new QWidget(&panel);
    paMena2->setObjectName(QStringLiteral("paMena2"));
    row->addWidget(paMena2, 1);
    TDetailRows& m = AddRows(*paMena2, source, QStringLiteral("H"));
    m.Row(QStringLiteral("Měna"), {QStringLiteral("CaMena")});
    m.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
    m.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
    m.Row(QStringLiteral("&Částka"), {QStringLiteral("CastkaVlastni")});
}

// --- the chain ------------------------------------------------------------------------------------

void TfmLPokladna::FormCreate()
{
    // Comes first: CashSource() throws without a module, and the lines below use dmL unchecked.
    BindMainSource(*this, CashSource());
    TDocumentWindow::FormCreate();
    // Takes the full set of hooks, deletes included, because AfterDelete has to bring the balance
    // up to date.
    if (data::TNotifyEvents* hub = ledger::dmL->Notify(QStringLiteral("nePokladna")))
        AddHooks(*hub, data::kHookAll);
    EnterFocus = CashEnterFocus(ledger::dmL->taPokladna(), ledger::dmL->taAdresy());
    PickFocus = CashPickFocus(ledger::dmL->taPokladna(), ledger::dmL->taAdresy(), Household());
    FirmChanged();
    ApplyFirmOptions();
    TabSetDPHCizi->setCurrentIndex(0);
    ShowTab(0);
    // The flag must fall before the call below, since ShowBalance derives Off from it and would
    // keep the balance switched off.
    building_ = false;
    ShowBalance();
}

void TfmLPokladna::FormDestroy()
{
    // Both lines are needed before the base closes the tables. Off stops DataChange's ShowLater,
    // which does not pass through ShowBalance; going_ keeps a late ShowBalance from computing Off
    // as false again.
    going_ = true;
    balance_->Off = true;
    TDocumentWindow::FormDestroy();
}

void TfmLPokladna::FirmChanged()
{
    TDocumentWindow::FirmChanged();
    ApplyDocumentLayout(*this, CashTypeLayout(CashLayoutInput()));
    // Set anew because Household() is evaluated at the call, and its answer may differ for the new
    // firm.
    if (ledger::dmL)
        PickFocus = CashPickFocus(ledger::dmL->taPokladna(), ledger::dmL->taAdresy(), Household());
    Series->Fill();
}

void TfmLPokladna::ApplyFirmOptions()
{
    TDocumentWindow::ApplyFirmOptions();
    const TCashLayoutInput in = CashLayoutInput();
    ApplyDocumentLayout(*this, CashOptionsLayout(in));
    // A user on tab 1 when foreign currencies are switched off is taken to tab 0.
    if (!in.Options.PouzitCiziMeny && TabSetDPHCizi->currentIndex() != 0)
        TabSetDPHCizi->setCurrentIndex(0); // the hidden tab set leaves the VAT shown
}

void TfmLPokladna::DataChange(db::TDataSource& sender, db::TField* field)
{
    TDocumentWindow::DataChange(sender, field);
    // The rows were read again (F9, a move, another station's saves with
    // them): the balance is read again too.
    if (!field)
        balance_->ShowLater();
}

// A save or a cancel ends in dsBrowse and shows the balance; entering dsEdit or dsInsert leaves
// the old one standing.
void TfmLPokladna::StateChange(db::TDataSource& sender)
{
    TDocumentWindow::StateChange(sender);
    if (sender.State() == db::TDataSetState::dsBrowse)
        ShowBalance();
}

// The base does its part first, so the balance is read after the window has dealt with the delete.
void TfmLPokladna::AfterDelete(db::TDataSet& dataSet)
{
    TDocumentWindow::AfterDelete(dataSet);
    ShowBalance();
}

// Reads just the balance again; the receivables window refreshes its rows at this point.
void TfmLPokladna::FormActivate()
{
    TDocumentWindow::FormActivate();
    ShowBalance();
}

void TfmLPokladna::SeriesChanged()
{
    // During building the call is dropped altogether, so filling the tree in FormCreate does not
    // cause a balance for a half-built window.
    if (!building_)
        ShowBalance();
}

void TfmLPokladna::ShowFieldHint()
{
    // The base goes first, so anything it writes to panel 2 gives way to the balance.
    TDocumentWindow::ShowFieldHint();
    // Status panel 2 holds the balance.
    StatusBar1->SetText(2, balance_->Text());
}

QString TfmLPokladna::GetReportKey() const
{
    // An empty key for double-entry books or no module; otherwise "Hotovost" for a household and
    // "Pokladna" for a firm.
    if (!ledger::dmL || ledger::dmL->IsPodvojne())
        return {};
    return ledger::dmL->IsDomaci() ? QStringLiteral("Hotovost") : QStringLiteral("Pokladna");
}

shell::TfmAbs* TfmLPokladna::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    // Set before the early return, so the caller gets definite answers in that case too.
    wasOpen = false;
    known = false;
    // Double-entry books keep their cash book without the windows of the
    // single-entry books: nothing opens from here, lookups included.
    if (!ledger::dmL || ledger::dmL->IsPodvojne())
        return nullptr;
    return shell::AsForm(shell::OpenCFormByClassName(className, wasOpen, open, known));
}

// --- the balance ----------------------------------------------------------------------------------

void TfmLPokladna::ShowBalance()
{
    // Computed afresh at each call, so a value written to Off elsewhere lasts until the next
    // ShowBalance. To keep the balance off, set one of the flags.
    balance_->Off = going_ || building_;
    balance_->Show();
}

QString TfmLPokladna::BalanceText() const
{
    // Hands out the helper's present text without asking it to read the balance again.
    return balance_->Text();
}

void TfmLPokladna::RulesDefaultValue(db::TField& field, QVariant& value)
{
    // The module may leave value alone or fill it; with no module it returns unchanged.
    if (ledger::dmL)
        ledger::dmL->taPokladnaDefaultValue(field, value);
}

} // namespace orbela::agendas
