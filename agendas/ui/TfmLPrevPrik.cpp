/*
 * Runs the payment orders window over two ledger tables, the orders and their items, the items
 * having a grid on tabs of their own. FormCreate binds both tables before the base applies the
 * views and hooks the events of both. Suggestions for the two grids and some edits pass through
 * PrevPrikDefaultValue, which takes the account name from NazevUctu and the rest from the rules.
 * NazevUctu is the window's memory: the ini file, typing and the order shown set it, and WriteIni
 * stores it. Export and templates work on the same two tables.
 */
#include "agendas/ui/TfmLPrevPrik.h"

#include "agendas/DocumentTemplate.h"
#include "agendas/PaymentExport.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/PrevPrikRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "shell/forms/Openers.h"
#include "shell/ui/AgendaCommands.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

const QString kAgenda = QStringLiteral("PP");
const QString kExportHint = QStringLiteral("Export příkazu k úhradě do souboru pro homebanking.");
// Serves as the field name in the orders table and also as the key in the ini file. Changing it
// would lose the remembered account.
const QString kNazevUctu = QStringLiteral("NazevUctu");

// Gives the source by name, here "PrevPrik" or "PrevPrikP", and throws without a module. The name
// is read as Latin-1.
db::TDataSource& Source(const char* name)
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QLatin1String(name));
}

// True while a record is being changed or added, that is, while there is something to post.
bool Pending(const db::TDataSet& ds)
{
    return ds.State() == db::TDataSetState::dsEdit || ds.State() == db::TDataSetState::dsInsert;
}

// The name of the firm's account that is the firm record's own account.
QString FirmAccountName()
{
    // Every miss on the way ends in an empty name: no module, no firm record, or no account
    // matching the firm's.
    if (!ledger::dmL)
        return {};
    const auto firm = ledger::ReadFirst(ledger::dmL->taFirma());
    if (!firm)
        return {};
    // Both fields make up the key, because the same account number may exist at two banks.
    const auto row = ledger::ReadByKey(ledger::dmL->taFirmaUct(), {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")},
                                       {firm->AsString(QStringLiteral("BaUcet")),
                                        firm->AsString(QStringLiteral("KodBanky"))});
    return row ? row->AsString(kNazevUctu) : QString();
}

} // namespace

TfmLPrevPrik::TfmLPrevPrik(QWidget* parent) : TSeriesWindow({kAgenda}, parent)
{
    setObjectName(QStringLiteral("fmLPrevPrik"));
    setWindowTitle(ledger::NazevPrevPrik());
    db::TDataSource& prikaz = Source("PrevPrik");
    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    paPrikaz = new QGroupBox(QStringLiteral("Převodní příkaz"), content);
    paPrikaz->setObjectName(QStringLiteral("paPrikaz"));
    layout->addWidget(paPrikaz);
    layout->addStretch(1);
    auto* row = new QHBoxLayout(paPrikaz);
    row->setContentsMargins(4, 2, 4, 2);
    auto* main = new QWidget(paPrikaz);
    main->setObjectName(QStringLiteral("paPrikazUdaje"));
    row->addWidget(main, 1);

    // Kept as a member, and its Edits are gone through at the end of the constructor to attach the
    // suggestions.
    rows_ = std::make_unique<TDetailRows>(*main, prikaz);
    TDetailRows& r = *rows_;
    r.Row(QStringLiteral("Doklad"), {QStringLiteral("Doklad")});
    r.Row(QStringLiteral("Vys&tavení"), {QStringLiteral("Datum")});
    r.Row(QStringLiteral("Splat&nosti"), {QStringLiteral("DatumSpl")});
    r.Row(QStringLiteral("Te&xt"), {QStringLiteral("ProVnitPotreby")});
    r.Row(QStringLiteral("Částka"), {QStringLiteral("Celkem")}, true);
    r.Row(QStringLiteral("Počet položek"), {QStringLiteral("PocetPolozek")}, true);
    r.NextColumn();
    r.Row(QStringLiteral("&Účet"), {kNazevUctu});
    r.Row(QStringLiteral("&Číslo"), {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")});
    r.Row(QStringLiteral("Banka"), {QStringLiteral("Banka")});
    r.Row(QStringLiteral("Spec. symbol"), {QStringLiteral("SpecSym")});
    r.Row(QStringLiteral("M&ěna"), {QStringLiteral("Mena")});
    r.CheckRow(QStringLiteral("Příkaz k inkasu"), QStringLiteral("Inkaso"));

    btExport = new QPushButton(QStringLiteral("&Export"), paPrikaz);
    btExport->setObjectName(QStringLiteral("btExport"));
    btExport->setToolTip(kExportHint);
    // A click leaves the focus in the control being used, so pressing the button does not by
    // itself count as leaving an edit.
    btExport->setFocusPolicy(Qt::NoFocus);
    auto* side = new QVBoxLayout;
    side->addWidget(btExport);
    side->addStretch(1);
    row->addLayout(side);
    // The button and the menu item below run the same method. Exceptions must not pass through a
    // Qt signal, hence the guard around both calls.
    connect(btExport, &QPushButton::clicked, this, [this] { lib::RunGuarded([this] { btExportClick(); }); });
    miExport = Commands->miFunkce->addAction(QStringLiteral("&Export"));
    miExport->setObjectName(QStringLiteral("miExport"));
    miExport->setStatusTip(kExportHint);
    miExport->setToolTip(kExportHint);
    // Shows the menu, now that it has an entry.
    Commands->miFunkce->menuAction()->setVisible(true);
    connect(miExport, &QAction::triggered, this, [this] { lib::RunGuarded([this] { btExportClick(); }); });

    // The items' grid is built when its tab first shows it.
    Tabs = new TItemsTabs(*this, QStringLiteral("fiPrevPrikP"), true);
    // Entering the items saves the order being typed (a refusal is the
    // rules'); an item being typed carries its order with its own save.
    Tabs->ItemsEntered = [] {
        // With an order in dsInsert and the items in dsBrowse, the order is posted. With an item
        // in dsInsert or dsEdit too, nothing is posted here.
        if (ledger::dmL && Pending(ledger::dmL->taPrevPrik()) && !Pending(ledger::dmL->taPrevPrikP()))
            ledger::dmL->taPrevPrik().Post();
    };

    resize(640, 520);
    BaseWidth = 640;
    DesignNavWidth = 140;
    // Measured after the rows have been added, or the hint would be too small. A hint of 200 gives
    // a split at 208.
    DefaultSplit = content->sizeHint().height() + 8;
    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("DatumSpl"),
                               QStringLiteral("Celkem"), QStringLiteral("PocetPolozek"), kNazevUctu,
                               QStringLiteral("ProVnitPotreby")});
    // One handler for both grids and the chosen edits. It receives the data set, by which
    // PrevPrikDefaultValue tells an order from an item.
    auto suggest = [this](db::TDataSet& ds, db::TField& f) { PrevPrikDefaultValue(ds, f); };
    FDBGrid1->OnDefaultValue = suggest;
    // The items' grid is made after the constructor has ended, so suggest is captured by value; a
    // reference to the local would dangle by then.
    Tabs->SetUpGrid = [suggest](lib::TFDBGrid& grid) {
        SetGridColumns(grid, {QStringLiteral("DokladS"), QStringLiteral("Firma"), QStringLiteral("CaNazevFirmy"),
                              QStringLiteral("BaUcet"), QStringLiteral("KodBanky"), QStringLiteral("Castka"),
                              QStringLiteral("VarSym"), QStringLiteral("KonSym"), QStringLiteral("SpecSym"),
                              QStringLiteral("Poznamka")});
        grid.OnDefaultValue = suggest;
    };
    // Of the single edits, just these four fields get the handler. The comparison is
    // case-sensitive, so the names must match DataField exactly.
    for (lib::TFDBEdit* e : rows_->Edits)
        if (QStringList{kNazevUctu, QStringLiteral("Datum"), QStringLiteral("Mena"), QStringLiteral("DatumSpl")}.contains(
                e->DataField()))
            e->OnDefaultValue = suggest;
}

TfmLPrevPrik::~TfmLPrevPrik() = default;

// --- the chain ------------------------------------------------------------------------------------

void TfmLPrevPrik::FormCreate()
{
    // Source() throws without a module, which covers the unchecked use of dmL below.
    BindMainSource(*this, Source("PrevPrik"));
    db::TDataSource& items = Source("PrevPrikP");
    // The items' source is added by hand, since BindMainSource is given the orders alone.
    DataSources.AddDataSource(&items);
    // The items are bound before the views are applied: their grid shows its
    // stored columns as it is built, and the close finds them stored as they
    // stand.
    Tabs->Bind(items);
    TSeriesWindow::FormCreate();
    // Data change, state change, after scroll and after insert of both tables.
    constexpr int kMask = 15;
    // One mask for both tables; a hub that is not there is passed over.
    for (const char* hub : {"nePrevPrik", "nePrevPrikP"})
        if (data::TNotifyEvents* events = ledger::dmL->Notify(QLatin1String(hub)))
            AddHooks(*events, kMask);
    // Fills the tree while building_ is still set, so a SeriesChanged raised by it returns at
    // once. The direct call after the flag falls then does that work once, on the finished window.
    FirmChanged();
    building_ = false;
    SeriesChanged();
}

void TfmLPrevPrik::ReadIni(const ini::TIniFile& ini)
{
    TSeriesWindow::ReadIni(ini);
    // The firm's own account is read only for an ini that remembers none: an
    // empty name remembered stays empty.
    const QString section = GetIniSection();
    // Asking ValueExists first spares the two table reads of FirmAccountName when the ini already
    // has the key.
    NazevUctu = ini.ValueExists(section, kNazevUctu) ? ini.ReadString(section, kNazevUctu) : FirmAccountName();
}

void TfmLPrevPrik::WriteIni(ini::TIniFile& ini)
{
    TSeriesWindow::WriteIni(ini);
    // Written even when empty, so the next ReadIni finds the key and does not fall back to the
    // firm's account.
    ini.WriteString(GetIniSection(), kNazevUctu, NazevUctu);
}

void TfmLPrevPrik::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    // The tree is filled after the base has taken over the new firm.
    Series->Fill();
}

void TfmLPrevPrik::DataChange(db::TDataSource& sender, db::TField* field)
{
    TSeriesWindow::DataChange(sender, field);
    // Items report here as well, so the table is compared by address, and a change without a field
    // is ignored. Typing an account name into one order makes it the suggestion for the next new
    // order.
    if (field && ledger::dmL && &field->DataSet() == &ledger::dmL->taPrevPrik()
        && field->FieldName().compare(kNazevUctu, Qt::CaseInsensitive) == 0)
        NazevUctu = field->AsString();
}

// Inserts into both tables arrive here, as both are hooked; the data set is passed on to tell them
// apart.
void TfmLPrevPrik::AfterInsert(db::TDataSet& dataSet)
{
    TSeriesWindow::AfterInsert(dataSet);
    Tabs->ItemInserted(dataSet);
}

void TfmLPrevPrik::SeriesChanged()
{
    if (building_ || !ledger::dmL)
        return;
    // The account name follows the order shown.
    lib::TFTable& t = ledger::dmL->taPrevPrik();
    // An empty series leaves the former name in place, so its first order still gets a suggestion.
    if (t.Active() && !t.IsEmpty())
        NazevUctu = t.FieldByName(kNazevUctu).AsString();
}

QString TfmLPrevPrik::GetReportKey() const
{
    // No key for double-entry books or without the module; a household's books and a firm's have
    // one each.
    if (!ledger::dmL || ledger::dmL->IsPodvojne())
        return {};
    return ledger::dmL->IsDomaci() ? QStringLiteral("PrikazyKUhrade") : QStringLiteral("PrevodniPrikazy");
}

shell::TfmAbs* TfmLPrevPrik::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    wasOpen = false;
    known = false;
    // The opener takes open before known, the reverse of this method's own parameters; being both
    // bool, a swap would go unnoticed.
    return shell::AsForm(shell::OpenLFormByClassName(className, wasOpen, open, known));
}

bool TfmLPrevPrik::FormKeyDown(QKeyEvent* event)
{
    // The tabs get the key first, and a key they use up does not reach the base.
    if (Tabs->KeyDown(event))
        return true;
    return TSeriesWindow::FormKeyDown(event);
}

void TfmLPrevPrik::FocusGridColumn(db::TField* field)
{
    Tabs->FocusGridColumn(field);
}

// --- suggestions, export, templates ---------------------------------------------------------------

void TfmLPrevPrik::PrevPrikDefaultValue(db::TDataSet& dataSet, db::TField& field)
{
    // Stays invalid until a suggestion is found, and an invalid value leaves the field untouched.
    // An empty NazevUctu is still a valid QVariant, so it is written to the field as an empty
    // text.
    QVariant value;
    // The account name of an order comes from the window's memory and the rules are not asked for
    // it. Other fields go to the rules bound to their data set, if there are such.
    if (ledger::dmL && &dataSet == &ledger::dmL->taPrevPrik()
        && field.FieldName().compare(kNazevUctu, Qt::CaseInsensitive) == 0)
        value = NazevUctu;
    else if (ledger::TRulesBinding* rules = ledger::TRulesBinding::Of(dataSet))
        rules->DefaultValue(field, value);
    if (value.isValid())
        field.SetValue(value);
}

void TfmLPrevPrik::btExportClick()
{
    TPaymentExport how;
    how.Caption = windowTitle();
    // Passes the choice of file to the dialog service. The call needs a variable for the selected
    // filter, whose value is dropped here.
    how.SaveFile = [](const QString& proposed, const QString& filter) {
        QString selected;
        return ui::DialogService().SaveFileName(QString(), proposed, filter, selected, false);
    };
    ExportKPC(how);
}

QString TfmLPrevPrik::GetRecordText()
{
    // Gives an empty text when there is no order to copy; otherwise the order and its items go
    // into one text.
    if (!ledger::dmL || !ledger::dmL->taPrevPrik().Active() || ledger::dmL->taPrevPrik().IsEmpty())
        return {};
    return DocumentWithItemsText(ledger::dmL->taPrevPrik(), ledger::dmL->taPrevPrikP());
}

void TfmLPrevPrik::InsertFromText(const QString& text)
{
    if (!ledger::dmL)
        return;
    // Checked before anything is inserted: a node without a series of its own gives the new order
    // nowhere to be numbered.
    if (Series->SelectedSeries().isEmpty()) {
        sys::WarningBox(ledger::NazevPrevPrik(), QStringLiteral("Nový příkaz podle vzoru lze uložit pouze do konkrétní "
                                                                "řady dokladů. Vyberte řadu v obsahu (Alt+B)."));
        return;
    }
    TItemsTemplate how;
    how.HeaderKept << QStringLiteral("DatumSpl");
    how.ItemKept = {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), QStringLiteral("Klic")};
    how.HeaderValues = [](db::TDataSet& h) {
        // Read once for both fields, so the two dates agree even around midnight. An order made
        // from an old template thus starts with today as issue and due date.
        const QDate today = lib::DateTimeToQDate(lib::Today());
        h.FieldByName(QStringLiteral("Datum")).SetValue(today);
        h.FieldByName(QStringLiteral("DatumSpl")).SetValue(today);
    };
    // An empty result means success; any other text is the reason and is shown under the window's
    // title.
    const QString failure = InsertDocumentWithItems(ledger::dmL->taPrevPrik(), ledger::dmL->taPrevPrikP(), text, how);
    if (!failure.isEmpty())
        sys::ErrorBox(windowTitle(), failure);
}

QString TfmLPrevPrik::AskTemplateName()
{
    // Asks the user nothing: the text field of the current order serves as the name, or an empty
    // one without the module.
    return ledger::dmL ? ledger::dmL->taPrevPrik().FieldByName(QStringLiteral("ProVnitPotreby")).AsString() : QString();
}

} // namespace orbela::agendas
