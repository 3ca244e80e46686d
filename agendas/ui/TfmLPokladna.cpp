#include "agendas/ui/TfmLPokladna.h"

#include "agendas/CashBalance.h"
#include "agendas/CashLayout.h"
#include "agendas/DocumentTemplate.h"
#include "agendas/VatCalculator.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/DocumentLayoutApply.h"
#include "agendas/ui/WindowTables.h"
#include "data/global/ui/DataEditCompletion.h"
#include "ledger/modules/QaLSpolUtils.h"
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

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

const QString kAgenda = QStringLiteral("P");

db::TDataSource& CashSource()
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QStringLiteral("Pokladna"));
}

bool Household()
{
    return ledger::dmL && ledger::dmL->IsDomaci();
}

// A column of the document's panel: its widgets one under another.
QVBoxLayout* Column(QHBoxLayout* row)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    row->addLayout(column, 1);
    return column;
}

QWidget* Part(QWidget* parent, const char* name, QVBoxLayout* column)
{
    auto* part = new QWidget(parent);
    part->setObjectName(QLatin1String(name));
    column->addWidget(part);
    return part;
}

} // namespace

TfmLPokladna::TfmLPokladna(QWidget* parent) : TSeriesWindow({kAgenda}, parent)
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
    BuildHouseholdPanel(source);
    paHotovost->hide();
    resize(760, 560);
    DesignNavWidth = 140;

    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("Druh"),
                               QStringLiteral("Text"), QStringLiteral("SmerPlatby"), QStringLiteral("Castka"),
                               QStringLiteral("Firma"), QStringLiteral("DokladS"), QStringLiteral("VarSym"),
                               QStringLiteral("Uctovano")});
    WireEdits();
    StatusBar1->SetHint(2, QStringLiteral("Konečný stav hotovosti v pokladně"));
}

TfmLPokladna::~TfmLPokladna() = default;

void TfmLPokladna::BuildDocumentPanel(db::TDataSource& source)
{
    auto* row = new QHBoxLayout(paDoklad);
    row->setContentsMargins(4, 2, 4, 2);
    auto rows = [&](QWidget* panel) -> TDetailRows& {
        rows_.push_back(std::make_unique<TDetailRows>(*panel, source));
        return *rows_.back();
    };

    QVBoxLayout* left = Column(row);
    TDetailRows& a = rows(Part(paDoklad, "paHlavicka", left));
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

    QVBoxLayout* middle = Column(row);
    TabSetDPHCizi = new QTabBar(paDoklad);
    TabSetDPHCizi->setObjectName(QStringLiteral("TabSetDPHCizi"));
    TabSetDPHCizi->addTab(QStringLiteral("DP&H"));
    TabSetDPHCizi->addTab(QStringLiteral("M&ěna"));
    TabSetDPHCizi->setFocusPolicy(Qt::NoFocus);
    middle->addWidget(TabSetDPHCizi);
    laDPH = new lib::TFLabel(paDoklad);
    laDPH->setObjectName(QStringLiteral("laDPH"));
    laDPH->SetCaption(QStringLiteral(" DPH "));
    middle->addWidget(laDPH);
    paDPH = Part(paDoklad, "paDPH", middle);
    TDetailRows& d = rows(paDPH);
    d.Row(QStringLiteral("Dat&um DPH"), {QStringLiteral("DatumDPH")});
    d.Row(QStringLiteral("T&yp"), {QStringLiteral("TypDPH"), QStringLiteral("CaNazevTypuDPH")});
    d.Row(QStringLiteral("Základ, DPH"), {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz"), QStringLiteral("CaOznDPHz")});
    d.Row(QStringLiteral("Základ, DPH"), {QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs"), QStringLiteral("CaOznDPHs")});
    d.Row(QStringLiteral("Bez daně"), {QStringLiteral("BezDane"), QStringLiteral("CaOznDPH0")});
    d.Row(QStringLiteral("Celkem"), {QStringLiteral("CaCelkemV")})->setObjectName(QStringLiteral("laCelkem"));
    paCiziMeny = Part(paDoklad, "paCiziMeny", middle);
    TDetailRows& m = rows(paCiziMeny);
    m.Row(QStringLiteral("Měna"), {QStringLiteral("CaMena")});
    m.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
    m.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
    m.Row(QStringLiteral("&Částka"), {QStringLiteral("CastkaVlastni")});
    middle->addStretch(1);

    QVBoxLayout* right = Column(row);
    TDetailRows& c = rows(Part(paDoklad, "paCastka", right));
    c.Row(QStringLiteral("Č&ástka"), {QStringLiteral("Castka")});
    c.Row(QStringLiteral("Var.sym."), {QStringLiteral("VarSym")});
    c.Row(QStringLiteral("Pár.znak"), {QStringLiteral("ParZnak")});
    c.Row(QStringLiteral("Účtování"), {QStringLiteral("ZpusobUctovani")});
    c.Row(QStringLiteral("Stř."), {QStringLiteral("Stredisko")});
    c.Row(QStringLiteral("Výk."), {QStringLiteral("Vykon")});
    c.Row(QStringLiteral("Zak."), {QStringLiteral("Zakazka")});
    paPU = Part(paDoklad, "paPU", right);
    TDetailRows& pu = rows(paPU);
    pu.Row(QStringLiteral("&MD"), {QStringLiteral("UcetMD")});
    pu.Row(QStringLiteral("&Dal"), {QStringLiteral("UcetD")});
    paJU = Part(paDoklad, "paJU", right);
    rows(paJU).Row(QStringLiteral("Sloupe&c"), {QStringLiteral("Sloupec"), QStringLiteral("CaNazevSloupce")});
    right->addStretch(1);
}

void TfmLPokladna::BuildHouseholdPanel(db::TDataSource& source)
{
    auto* row = new QHBoxLayout(paHotovost);
    row->setContentsMargins(4, 2, 4, 2);
    auto* main = new QWidget(paHotovost);
    main->setObjectName(QStringLiteral("paHotovostUdaje"));
    row->addWidget(main, 2);
    household_ = std::make_unique<TDetailRows>(*main, source, QStringLiteral("H"));
    TDetailRows& h = *household_;
    h.Row(QStringLiteral("Dok&lad"), {QStringLiteral("Doklad")});
    h.Row(QStringLiteral("Da&tum"), {QStringLiteral("Datum")});
    h.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    h.Row(QStringLiteral("Směr"), {QStringLiteral("SmerPlatby"), QStringLiteral("CaSmerPlatbyNazev")});
    h.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    h.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("FirmaNazev")});
    h.NextColumn();
    h.Row(QStringLiteral("Č&ástka"), {QStringLiteral("Castka")});
    h.Row(QStringLiteral("Skupina"), {QStringLiteral("Sloupec"), QStringLiteral("CaNazevSloupce")});
    h.Row(QStringLiteral("Místo"), {QStringLiteral("Stredisko")});
    h.Row(QStringLiteral("Činnost"), {QStringLiteral("Vykon")});
    h.Row(QStringLiteral("Osoba"), {QStringLiteral("Zakazka")});
    paMena2 = new QWidget(paHotovost);
    paMena2->setObjectName(QStringLiteral("paMena2"));
    row->addWidget(paMena2, 1);
    rows_.push_back(std::make_unique<TDetailRows>(*paMena2, source, QStringLiteral("H")));
    TDetailRows& m = *rows_.back();
    m.Row(QStringLiteral("Měna"), {QStringLiteral("CaMena")});
    m.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
    m.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
    m.Row(QStringLiteral("&Částka"), {QStringLiteral("CastkaVlastni")});
}

void TfmLPokladna::WireEdits()
{
    static const QStringList suggested{
        QStringLiteral("Sloupec"), QStringLiteral("DatumDPH"), QStringLiteral("TypDPH"), QStringLiteral("DPHz"),
        QStringLiteral("DPHs"),    QStringLiteral("SmerPlatby"), QStringLiteral("Text"), QStringLiteral("Datum"),
        QStringLiteral("VarSym"),  QStringLiteral("ParZnak"),  QStringLiteral("Castka")};
    auto suggest = [this](db::TDataSet& ds, db::TField& f) { PokladnaDefaultValue(ds, f); };
    auto enter = [this](QWidget* sender, QWidget*& next) {
        const QString to = NextFocus(enterFocus_, sender->objectName(), [this](const QString& n) { return Shown(n); });
        if (QWidget* w = to.isEmpty() ? nullptr : Control(to))
            next = w;
    };
    QList<lib::TFDBEdit*> edits = household_->Edits;
    for (const auto& r : rows_)
        edits << r->Edits;
    for (lib::TFDBEdit* e : edits) {
        if (suggested.contains(e->DataField()))
            e->OnDefaultValue = suggest;
        e->OnKeyEnterPress = enter;
        if (e->DataField() == QLatin1String("Text"))
            connect(e, &QLineEdit::textEdited, this, [e] {
                data::TDataEditCompletion completion(*e);
                ledger::AutoCompleteTexty(&completion);
            });
    }
    FDBGrid1->OnDefaultValue = suggest;
    connect(TabSetDPHCizi, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });
}

// --- the chain ------------------------------------------------------------------------------------

void TfmLPokladna::FormCreate()
{
    BindMainSource(*this, CashSource());
    TSeriesWindow::FormCreate();
    if (data::TNotifyEvents* hub = ledger::dmL->Notify(QStringLiteral("nePokladna")))
        AddHooks(*hub, data::kHookAll);
    enterFocus_ = CashEnterFocus(ledger::dmL->taPokladna(), ledger::dmL->taAdresy());
    pickFocus_ = CashPickFocus(ledger::dmL->taPokladna(), ledger::dmL->taAdresy(), Household());
    FirmChanged();
    ApplyFirmOptions();
    TabSetDPHCizi->setCurrentIndex(0);
    ShowTab(0);
    building_ = false;
    ShowBalance();
}

void TfmLPokladna::FormDestroy()
{
    going_ = true;
    TSeriesWindow::FormDestroy();
}

void TfmLPokladna::ReadIni(const ini::TIniFile& ini)
{
    TSeriesWindow::ReadIni(ini);
    LastDate.Read(ini, GetIniSection());
}

void TfmLPokladna::WriteIni(ini::TIniFile& ini)
{
    TSeriesWindow::WriteIni(ini);
    LastDate.Write(ini, GetIniSection());
}

void TfmLPokladna::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    ApplyDocumentLayout(*this, CashTypeLayout(CashLayoutInput()));
    if (ledger::dmL)
        pickFocus_ = CashPickFocus(ledger::dmL->taPokladna(), ledger::dmL->taAdresy(), Household());
    Series->Fill();
}

void TfmLPokladna::ApplyFirmOptions()
{
    TSeriesWindow::ApplyFirmOptions();
    const TCashLayoutInput in = CashLayoutInput();
    ApplyDocumentLayout(*this, CashOptionsLayout(in));
    if (!in.Options.PouzitCiziMeny && TabSetDPHCizi->currentIndex() != 0)
        TabSetDPHCizi->setCurrentIndex(0); // the hidden tab set leaves the VAT shown
}

void TfmLPokladna::ShowTab(int tab)
{
    ApplyDocumentLayout(*this, CashTabLayout(tab));
}

void TfmLPokladna::DataChange(db::TDataSource& sender, db::TField* field)
{
    TSeriesWindow::DataChange(sender, field);
    LastDate.DataChange(field);
}

void TfmLPokladna::StateChange(db::TDataSource& sender)
{
    TSeriesWindow::StateChange(sender);
    if (sender.State() == db::TDataSetState::dsBrowse)
        ShowBalance();
}

void TfmLPokladna::AfterDelete(db::TDataSet& dataSet)
{
    TSeriesWindow::AfterDelete(dataSet);
    ShowBalance();
}

void TfmLPokladna::FormActivate()
{
    TSeriesWindow::FormActivate();
    ShowBalance();
}

void TfmLPokladna::SeriesChanged()
{
    if (!building_)
        ShowBalance();
}

void TfmLPokladna::ShowFieldHint()
{
    TSeriesWindow::ShowFieldHint();
    // Status panel 2 holds the balance.
    StatusBar1->SetText(2, balanceText_);
}

QString TfmLPokladna::GetReportKey() const
{
    if (!ledger::dmL || ledger::dmL->IsPodvojne())
        return {};
    return ledger::dmL->IsDomaci() ? QStringLiteral("Hotovost") : QStringLiteral("Pokladna");
}

shell::TfmAbs* TfmLPokladna::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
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
    if (going_ || building_)
        return;
    db::TTable* series = NavTable();
    // Totals read inside a save that may still roll back are never shown:
    // the showing waits for the outermost transaction to end.
    if (ledger::dmL && ledger::dmL->Session().InTransaction()) {
        if (*balancePending_)
            return;
        *balancePending_ = true;
        QPointer<TfmLPokladna> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, pending = balancePending_] {
                *pending = false;
                if (self)
                    self->ShowBalance();
            },
            Qt::QueuedConnection);
        return;
    }
    std::optional<qint64> balance;
    lib::RunGuarded([&] {
        if (series)
            balance = SeriesBalance(*series, kAgenda, Series->SelectedNode(), Series->SelectedSeries());
    });
    balanceText_ = balance ? CashBalanceText(*balance) : QString();
    StatusBar1->SetText(2, balanceText_);
    ShowRecordCount(MainDataSet());
}

// --- suggestions, focus, calculator, templates ------------------------------------------------

void TfmLPokladna::PokladnaDefaultValue(db::TDataSet&, db::TField& field)
{
    QVariant value;
    if (!LastDate.Suggest(field, value) && ledger::dmL)
        ledger::dmL->taPokladnaDefaultValue(field, value);
    if (value.isValid())
        field.SetValue(value);
}

bool TfmLPokladna::StartPick()
{
    QWidget* focused = QApplication::focusWidget();
    pickFrom_ = focused && isAncestorOf(focused) ? focused : nullptr;
    return TSeriesWindow::StartPick();
}

void TfmLPokladna::CopyPickedValues()
{
    TSeriesWindow::CopyPickedValues();
    // The control that asked for the pick (the list has the focus now).
    QWidget* focused = pickFrom_;
    const QString to = focused ? NextFocus(pickFocus_, focused->objectName(), [this](const QString& n) { return Shown(n); })
                               : QString();
    pickNext_ = to.isEmpty() ? nullptr : Control(to);
}

void TfmLPokladna::FocusControlField(QWidget* control, db::TField* field)
{
    if (QPointer<QWidget> next = pickNext_) {
        pickNext_ = nullptr;
        next->setFocus(Qt::OtherFocusReason);
        // The window's frame gives the focus back to the asking control once
        // its activation has ended: the choice is made again after it.
        QMetaObject::invokeMethod(
            this, [next] {
                if (next && next->isVisible())
                    next->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return;
    }
    TSeriesWindow::FocusControlField(control, field);
}

bool TfmLPokladna::CalculateField(db::TField* field)
{
    if (!field || !IsVatAmount(*field))
        return TSeriesWindow::CalculateField(field);
    const auto& show = shell::DataWindowServices().ShowKalkulackaDPH;
    if (!show)
        return false;
    const TVatCalculator calculator = [&show](const TVatCalculatorCall& call, TVatCalculatorResult& r) {
        return show(r.Reduced, r.Value, r.VatShown, call.Amount, call.Date, r.Base, r.Vat);
    };
    bool written = false;
    lib::RunGuarded([&] { written = CalculateVat(*field, calculator); });
    return written;
}

QWidget* TfmLPokladna::DetailControlFor(db::TField* field) const
{
    // The edits of the panel the firm's type shows; with no field the first
    // that takes input.
    QList<lib::TFDBEdit*> edits = household_->Edits;
    for (const auto& r : rows_)
        edits << r->Edits;
    for (lib::TFDBEdit* e : edits)
        if (e->isVisibleTo(this) && (field ? e->Field() == field : e->isEnabled() && !e->ReadOnly()))
            return e;
    return field ? TSeriesWindow::DetailControlFor(field) : nullptr;
}

void TfmLPokladna::InsertFromText(const QString& text)
{
    if (db::TDataSet* ds = MainDataSet(); ds && ds->Active())
        InsertDocumentFromTemplate(*ds, text);
}

// --- helpers --------------------------------------------------------------------------------------

QWidget* TfmLPokladna::Control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

bool TfmLPokladna::Shown(const QString& name) const
{
    QWidget* w = Control(name);
    return w && w->isVisibleTo(this) && w->isEnabled();
}

} // namespace orbela::agendas
