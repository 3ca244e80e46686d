/*
 * Puts the statement's panel, the two grids, the import and the account balance together and keeps
 * the balance in step with the data. The constructor builds the controls, FormCreate binds the
 * sources, hooks the tables' events and applies the firm's settings. Most events then end in
 * ShowBalance, which first decides from building_ and going_ whether the balance may be read at
 * all. Suggested values pass through BankaDefaultValue, which asks the remembered date before the
 * ledger's rules.
 */
#include "agendas/ui/TfmLBanka.h"

#include "agendas/BankImport.h"
#include "agendas/DocumentTemplate.h"
#include "agendas/FirmOptions.h"
#include "agendas/ui/BalancePanel.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/BankaRules.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/utils/UtilsErrors.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "shell/forms/Openers.h"
#include "shell/ui/AgendaCommands.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// Selects the bank series in the tree and is handed to the balance panel too; the two must agree.
const QString kAgenda = QStringLiteral("B");
const QString kImportHint = QStringLiteral("Import výpisu ze souboru přijatého z banky přes homebanking.");

db::TDataSource& Source(const char* name)
{
    // Without the ledger module there is nothing to bind to, so the exception stops the
    // construction of the window.
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QLatin1String(name));
}

} // namespace

TfmLBanka::TfmLBanka(QWidget* parent) : TSeriesWindow({kAgenda}, parent)
{
    setObjectName(QStringLiteral("fmLBanka"));
    setWindowTitle(ledger::NazevBanka());
    db::TDataSource& banka = Source("Banka");
    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    paVypis = new QGroupBox(QStringLiteral(" Výpis z účtu "), content);
    paVypis->setObjectName(QStringLiteral("paVypis"));
    layout->addWidget(paVypis);
    layout->addStretch(1);
    auto* row = new QHBoxLayout(paVypis);
    row->setContentsMargins(4, 2, 4, 2);

    auto* main = new QWidget(paVypis);
    main->setObjectName(QStringLiteral("paVypisUdaje"));
    row->addWidget(main, 3);
    // The statement's fields are spread over three row sets on one source, so the account and the
    // foreign currency can be hidden as whole panels.
    rows_ = std::make_unique<TDetailRows>(*main, banka);
    TDetailRows& r = *rows_;
    r.Row(QStringLiteral("Doklad"), {QStringLiteral("Doklad")});
    r.Row(QStringLiteral("Datum"), {QStringLiteral("Datum")});
    r.Row(QStringLiteral("&Pozn."), {QStringLiteral("Poznamka")});
    r.Row(QString(), {QStringLiteral("CaPSText")});
    r.NextColumn();
    r.Row(QStringLiteral("Debet"), {QStringLiteral("CelkemDebet")}, true);
    r.Row(QStringLiteral("Kredit"), {QStringLiteral("CelkemKredit")}, true);
    r.Row(QStringLiteral("Počet položek"), {QStringLiteral("PocetPolozek")}, true);

    auto* side = new QVBoxLayout;
    row->addLayout(side, 1);
    paPU = new QWidget(paVypis);
    paPU->setObjectName(QStringLiteral("paPU"));
    side->addWidget(paPU);
    pu_ = std::make_unique<TDetailRows>(*paPU, banka);
    pu_->Row(QStringLiteral("&Účet"), {QStringLiteral("Ucet")});
    paCiziMeny = new QWidget(paVypis);
    paCiziMeny->setObjectName(QStringLiteral("paCiziMeny"));
    side->addWidget(paCiziMeny);
    meny_ = std::make_unique<TDetailRows>(*paCiziMeny, banka);
    meny_->Row(QStringLiteral("Měna"), {QStringLiteral("CaMena")});
    // The caption is kept because ApplyFirmOptions rewrites it.
    laKurz = meny_->Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
    laKurz->setObjectName(QStringLiteral("laKurz"));
    meny_->Row(QStringLiteral("Množ."), {QStringLiteral("KurzMn")});
    btImport = new QPushButton(QStringLiteral("&Import"), paVypis);
    btImport->setObjectName(QStringLiteral("btImport"));
    btImport->setToolTip(kImportHint);
    // A click on the button leaves the focus in the edit that has it.
    btImport->setFocusPolicy(Qt::NoFocus);
    side->addWidget(btImport);
    side->addStretch(1);
    connect(btImport, &QPushButton::clicked, this, [this] { lib::RunGuarded([this] { Import1Click(); }); });

    miImport = Commands->miFunkce->addAction(QStringLiteral("&Import"));
    miImport->setObjectName(QStringLiteral("miImport"));
    miImport->setStatusTip(kImportHint);
    miImport->setToolTip(kImportHint);
    Commands->miFunkce->menuAction()->setVisible(true);
    // The menu command and the button run the same method, each under its own guard, so an error
    // does not escape into Qt's event loop.
    connect(miImport, &QAction::triggered, this, [this] { lib::RunGuarded([this] { Import1Click(); }); });

    Tabs = new TItemsTabs(*this, QStringLiteral("fiBankaP"));
    // A tab change first saves the table of the grid shown; a refusal keeps it.
    Tabs->BeforeChange = [this](int from) {
        // Tab 0 holds the statements, tab 1 the items. Leaving 0 posts taBanka, leaving 1 posts
        // taBankaP, and a false result goes back to the tab set.
        db::TDataSet* shown = from == 0 ? &ledger::dmL->taBanka() : static_cast<db::TDataSet*>(&ledger::dmL->taBankaP());
        return ledger::PostDataSet(*shown);
    };

    resize(608, 520);
    // The width without the foreign currency panel; ApplyFirmOptions raises it to 608 when the
    // firm uses foreign currencies.
    BaseWidth = 487;
    DesignNavWidth = 140;
    DefaultSplit = content->sizeHint().height() + 8;
    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("CelkemKredit"),
                               QStringLiteral("CelkemDebet"), QStringLiteral("PocetPolozek"),
                               QStringLiteral("Poznamka"), QStringLiteral("CaPSText")});
    SetGridColumns(*Tabs->FDBGrid2,
                   {QStringLiteral("Druh"), QStringLiteral("Text"), QStringLiteral("SmerPlatby"),
                    QStringLiteral("Castka"), QStringLiteral("DokladS"), QStringLiteral("VarSym"),
                    QStringLiteral("BaUcet"), QStringLiteral("KodBanky"), QStringLiteral("KonSym"),
                    QStringLiteral("SpecSym"), QStringLiteral("Firma"), QStringLiteral("Sloupec"),
                    QStringLiteral("ZpusobUctovani"), QStringLiteral("Uctovano"), QStringLiteral("MenaCizi"),
                    QStringLiteral("DatumSpl"), QStringLiteral("DatumOdepsani"), QStringLiteral("Poznamka")});
    // One function serves both grids and the edit of "Datum". The remaining edits of the panel do
    // not get it here.
    auto suggest = [this](db::TDataSet& ds, db::TField& f) { BankaDefaultValue(ds, f); };
    FDBGrid1->OnDefaultValue = suggest;
    Tabs->FDBGrid2->OnDefaultValue = suggest;
    for (lib::TFDBEdit* e : rows_->Edits)
        if (e->DataField() == QLatin1String("Datum"))
            e->OnDefaultValue = suggest;
    StatusBar1->SetHint(2, QStringLiteral("Konečný stav bankovního účtu"));
    balance_ = std::make_unique<TBalancePanel>(*this, *Series, kAgenda);
    // After the balance is shown, the record count is set for the grid of the current tab. A grid
    // that has no source yet gives null.
    balance_->AfterShow = [this] {
        db::TDataSource* shown = (Tabs->Tab() == 0 ? FDBGrid1 : Tabs->FDBGrid2)->DataSource();
        ShowRecordCount(shown ? shown->DataSet() : nullptr);
    };
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares them.
TfmLBanka::~TfmLBanka() = default;

// --- the chain ------------------------------------------------------------------------------------

void TfmLBanka::FormCreate()
{
    // Both sources are registered before the inherited FormCreate, which works with what it finds
    // bound.
    BindMainSource(*this, Source("Banka"));
    db::TDataSource& items = Source("BankaP");
    DataSources.AddDataSource(&items);
    // The items' grid is bound before the views are applied: its stored
    // columns are shown, and the close finds them stored as they stand.
    Tabs->Bind(items);
    TSeriesWindow::FormCreate();
    // Every change of both tables, the deletes included: the balance is
    // shown again after a statement or an item is deleted.
    for (const char* hub : {"neBanka", "neBankaP"})
        if (data::TNotifyEvents* events = ledger::dmL->Notify(QLatin1String(hub)))
            AddHooks(*events, data::kHookAll);
    // Run while building_ is still true: FirmChanged fills the series tree, and a SeriesChanged
    // that comes from it reads no balance. One ShowBalance follows when the firm, its options and
    // the series are settled.
    FirmChanged();
    ApplyFirmOptions();
    building_ = false;
    ShowBalance();
}

void TfmLBanka::FormDestroy()
{
    // Set before the inherited teardown, during which events may still arrive. Off alone would not
    // last, because ShowBalance works it out again from going_.
    going_ = true;
    balance_->Off = true;
    TSeriesWindow::FormDestroy();
}

void TfmLBanka::ReadIni(const ini::TIniFile& ini)
{
    TSeriesWindow::ReadIni(ini);
    // The date and the folder share the window's own section with the inherited keys; WriteIni
    // must use the same names.
    LastDate.Read(ini, GetIniSection());
    ImportDir = ini.ReadString(GetIniSection(), QStringLiteral("ImportDir"));
}

void TfmLBanka::WriteIni(ini::TIniFile& ini)
{
    TSeriesWindow::WriteIni(ini);
    LastDate.Write(ini, GetIniSection());
    ini.WriteString(GetIniSection(), QStringLiteral("ImportDir"), ImportDir);
}

void TfmLBanka::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    const bool podvojne = ledger::dmL && ledger::dmL->IsPodvojne();
    // The focus is looked up before the panel is hidden, because hiding a focused control makes Qt
    // move the focus elsewhere. If the account edit had it and the new firm keeps no double-entry
    // books, "Doklad" gets it.
    QWidget* focused = focusWidget();
    const bool hadFocus = focused && paPU->isAncestorOf(focused);
    paPU->setVisible(podvojne);
    if (hadFocus && !podvojne)
        if (QWidget* doklad = findChild<QWidget*>(QStringLiteral("fedDoklad")))
            doklad->setFocus(Qt::OtherFocusReason);
    // The tree is filled again here, since the series belong to the firm.
    Series->Fill();
}

void TfmLBanka::ApplyFirmOptions()
{
    TSeriesWindow::ApplyFirmOptions();
    const TFirmOptions o = ReadFirmOptions();
    paCiziMeny->setVisible(o.PouzitCiziMeny);
    laKurz->SetCaption(o.PrepMenyPomerem ? QStringLiteral("Kurz") : QStringLiteral("Kurz Eura"));
    // Asked before BaseWidth is replaced. With foreign currencies switched on, a window at its
    // base width of 487 grows to 608; a resized window stays as it is.
    const bool wasBase = shell::IsInBaseSize(*this);
    BaseWidth = o.PouzitCiziMeny ? 608 : 487;
    if (wasBase && SubWindow())
        SetBaseSize();
}

void TfmLBanka::DataChange(db::TDataSource& sender, db::TField* field)
{
    TSeriesWindow::DataChange(sender, field);
    // Both tables report here, so the field's table is compared: a date typed in an item must not
    // become the date suggested for statements.
    if (field && &field->DataSet() == &ledger::dmL->taBanka())
        LastDate.DataChange(field);
    // The rows were read again (F9, a move, another station's saves with
    // them): the balance is read again too.
    if (!field)
        balance_->ShowLater();
}

void TfmLBanka::StateChange(db::TDataSource& sender)
{
    TSeriesWindow::StateChange(sender);
    // Statements in edit or insert are passed over, so the balance is read after a post or a
    // cancel, not at the start of typing. Changes of the items' state come here too, but the state
    // of the statements decides.
    if (ledger::dmL && ledger::dmL->taBanka().State() == db::TDataSetState::dsBrowse)
        ShowBalance();
}

void TfmLBanka::AfterInsert(db::TDataSet& dataSet)
{
    TSeriesWindow::AfterInsert(dataSet);
    // Called for both tables; the tab set gets the table and sorts out what concerns it.
    Tabs->ItemInserted(dataSet);
}

void TfmLBanka::AfterDelete(db::TDataSet& dataSet)
{
    TSeriesWindow::AfterDelete(dataSet);
    // The balance after a statement (or an item) is deleted.
    ShowBalance();
}

void TfmLBanka::FormActivate()
{
    TSeriesWindow::FormActivate();
    ShowBalance();
}

void TfmLBanka::SeriesChanged()
{
    // The tree may report a selection during FormCreate, before the window is ready to show a
    // balance.
    if (!building_)
        ShowBalance();
}

void TfmLBanka::ShowFieldHint()
{
    TSeriesWindow::ShowFieldHint();
    // Written after the inherited hint, so that the balance stands in part 2 of the status bar
    // whatever the inherited method put there.
    StatusBar1->SetText(2, balance_->Text());
}

QString TfmLBanka::GetReportKey() const
{
    return QStringLiteral("Banka");
}

shell::TfmAbs* TfmLBanka::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    // Both results are set before the first return, so the caller finds them defined on each path.
    // With double-entry books, or without the ledger module, the class stays unknown and null is
    // returned.
    wasOpen = false;
    known = false;
    if (!ledger::dmL || ledger::dmL->IsPodvojne())
        return nullptr;
    return shell::AsForm(shell::OpenCFormByClassName(className, wasOpen, open, known));
}

bool TfmLBanka::FormKeyDown(QKeyEvent* event)
{
    // The tab set gets the key first; true means it was used and the inherited handling is
    // skipped.
    if (Tabs->KeyDown(event))
        return true;
    return TSeriesWindow::FormKeyDown(event);
}

void TfmLBanka::FocusGridColumn(db::TField* field)
{
    // The inherited method steps in when the tab set does not take the field.
    if (!Tabs->FocusGridColumn(field))
        TSeriesWindow::FocusGridColumn(field);
}

void TfmLBanka::ShowPage(int page)
{
    Tabs->ShowTab(page);
}

// --- the balance ----------------------------------------------------------------------------------

void TfmLBanka::ShowBalance()
{
    // Worked out anew on each call, so a balance switched off during construction comes on as soon
    // as building_ is false, and one switched off by FormDestroy stays off.
    balance_->Off = going_ || building_;
    balance_->Show();
}

QString TfmLBanka::BalanceText() const
{
    return balance_->Text();
}

// --- suggestions, import, templates ---------------------------------------------------------------

void TfmLBanka::BankaDefaultValue(db::TDataSet& dataSet, db::TField& field)
{
    QVariant value;
    const bool header = ledger::dmL && &dataSet == &ledger::dmL->taBanka();
    // For a statement the remembered date comes first, and the rules are asked if it has nothing
    // to suggest. An item skips the date and goes straight to its table's rules. If neither fills
    // the value, the field is left untouched.
    if (!(header && LastDate.Suggest(field, value)))
        if (ledger::TRulesBinding* rules = ledger::TRulesBinding::Of(dataSet))
            rules->DefaultValue(field, value);
    if (value.isValid())
        field.SetValue(value);
}

void TfmLBanka::Import1Click()
{
    TImportVypisy choice;
    choice.Rada = Series->SelectedSeries();
    choice.Caption = windowTitle();
    choice.ImportDir = ImportDir;
    // The file dialog is passed in as a function, so the import decides when to ask and with which
    // folder, and the window supplies the dialog.
    choice.OpenFile = [this](const QString& folder) {
        return ui::DialogService().OpenFileName(
            QStringLiteral("Importovat"), folder,
            QStringLiteral("Výpisy z účtů ve formátu ABO (*.GPC) (*.GPC *.gpc);;Všechny soubory (*.*) (*)"));
    };
    ImportVypisy(choice);
    // Taken back from the choice, which the import may have changed. If the import throws, this
    // line is not reached and the earlier folder remains.
    ImportDir = choice.ImportDir;
    ShowBalance();
}

QString TfmLBanka::GetRecordText()
{
    // A closed or empty table gives an empty text.
    if (!ledger::dmL || !ledger::dmL->taBanka().Active() || ledger::dmL->taBanka().IsEmpty())
        return {};
    return DocumentWithItemsText(ledger::dmL->taBanka(), ledger::dmL->taBankaP());
}

void TfmLBanka::InsertFromText(const QString& text)
{
    if (!ledger::dmL)
        return;
    // The tree also allows a selection that stands for no single series; a new statement needs one
    // for its number, so the user is asked to choose.
    if (Series->SelectedSeries().isEmpty()) {
        sys::WarningBox(ledger::NazevBanka(), QStringLiteral("Nový výpis podle vzoru lze uložit pouze do konkrétní "
                                                             "řady dokladů. Vyberte řadu v obsahu (Alt+B)."));
        return;
    }
    TItemsTemplate how;
    how.ItemKept = {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), QStringLiteral("Klic"),
                    QStringLiteral("Uctovano"), QStringLiteral("CastkaVlastni")};
    how.ItemLast = {QStringLiteral("Castka")};
    // The new statement gets today's date instead of the one stored in the template.
    how.HeaderValues = [](db::TDataSet& h) { h.FieldByName(QStringLiteral("Datum")).SetValue(lib::DateTimeToQDate(lib::Today())); };
    // An empty text means success. The balance is shown again in both cases.
    const QString failure = InsertDocumentWithItems(ledger::dmL->taBanka(), ledger::dmL->taBankaP(), text, how);
    if (!failure.isEmpty())
        sys::ErrorBox(windowTitle(), failure);
    ShowBalance();
}

QString TfmLBanka::AskTemplateName()
{
    // Offers the note of the current statement as the template's name.
    return ledger::dmL ? ledger::dmL->taBanka().FieldByName(QStringLiteral("Poznamka")).AsString() : QString();
}

} // namespace orbela::agendas
