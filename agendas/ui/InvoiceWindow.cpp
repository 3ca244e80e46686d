/*
 * Runs an invoice window over two tables, a header and the items tied to it by document number,
 * with the ledger's rules bound to both. Building goes from BuildColumns, whose result carries the
 * layout, through added rows to FinishPanels, which adds the shared panels and wires the edits.
 * FormCreate then binds the sources and applies the firm's options. Record events arrive through
 * notify hubs and end in UpdateEdits, which decides which VAT edits take input. Parts built on
 * first show follow one pattern: states for their missing controls wait in Later, and PartBuilt
 * wires the new edits.
 */
#include "agendas/ui/InvoiceWindow.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/FieldCaption.h"
#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/WindowTables.h"
#include "data/notify/NotifyEvents.h"
#include "data/schema/Schema.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/ui/EditEnabled.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/UtilsErrors.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Session.h"
#include "shell/ui/LazyPart.h"
#include "shell/forms/FormRegistry.h"
#include "shell/forms/Openers.h"
#include "shell/startup/MainOptions.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// The tree over the rules' series table, whose root lists the window's agenda.
TNavigSpec SeriesSpec(const QString& agenda, const std::function<ledger::TInvoice&()>& invoice)
{
    TNavigSpec spec = TNavigSpec::Series({agenda});
    // The rules object is reached through a function at each call, not by reference, because this
    // spec is made before the object exists.
    spec.SeriesTable = [invoice]() -> db::TTable& { return invoice().Rady(); };
    spec.SeriesSource = [invoice]() -> db::TDataSource& { return invoice().RadySource(); };
    spec.Changing = [invoice](ledger::INavigRadyWindow& tree, int node) { return invoice().NavigChanging(tree, node); };
    return spec;
}

// Every field of the table as the schema declares it, in its order.
QStringList SchemaFields(const char* file)
{
    QStringList names;
    // A table the schema does not know gives an empty list, not an error. Names are copied by
    // length, so they need no terminating zero.
    if (const schema::TableDef* def = schema::FindTable(schema::TableGroup::LS, std::string_view(file)))
        for (const schema::FieldDef& f : def->fields)
            names << QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
    return names;
}

bool IsField(const db::TField* field, const char* name)
{
    // A null field matches no name, and case does not count: "datumdph" matches "DatumDPH".
    return field && field->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// The base is constructed first, while invoice_ is not yet constructed. The lambda merely captures
// this, so it must not be called until the body below has created the rules.
TInvoiceWindow::TInvoiceWindow(const ledger::TInvoiceOptions& options, const QString& tabSetName, QWidget* parent)
    : TSeriesWindow(SeriesSpec(options.Agenda, [this]() -> ledger::TInvoice& { return *invoice_; }), parent)
{
    ledger::TdmL& m = LedgerModule();
    const QString kind = options.Issued ? QStringLiteral("Vydane") : QStringLiteral("Prijate");
    header_ = std::make_unique<lib::TFTable>(m.Session());
    // The kind goes into the object names: an issued invoice gets "taVydaneFaktH" here,
    // "taVydaneFaktP" for the items and "fiVydaneFaktP" for the tabs.
    header_->Name = QStringLiteral("ta%1FaktH").arg(kind);
    header_->SetDatabase(&m.dbS());
    header_->SetTableName(QStringLiteral("Lpz.DB"));
    headerSource_ = std::make_unique<db::TDataSource>(header_.get());
    items_ = std::make_unique<lib::TFTable>(m.Session());
    items_->Name = QStringLiteral("ta%1FaktP").arg(kind);
    items_->SetDatabase(&m.dbS());
    items_->SetTableName(QStringLiteral("Lpzp.DB"));
    // Master and detail: the items follow the header's current record by series and number. The
    // header's source has to exist before it is set as master.
    items_->SetMasterFields(QStringLiteral("DoklSRada;DoklSCislo"));
    items_->SetMasterSource(headerSource_.get());
    itemsSource_ = std::make_unique<db::TDataSource>(items_.get());
    // The window's own hubs: its two sources' changes reach the window.
    headerHub_ = std::make_unique<data::TNotifyEvents>(*headerSource_);
    itemsHub_ = std::make_unique<data::TNotifyEvents>(*itemsSource_);
    // The rules, bound while the tables are closed.
    invoice_ = std::make_unique<ledger::TInvoice>(m, options, *header_, *items_);
    // Both bindings are made from rules over *invoice_, so they come after it and, in the
    // destructor, go before it.
    headerRules_ = std::make_unique<ledger::TRulesBinding>(m, *header_, ledger::InvoiceRules(m, *invoice_));
    itemsRules_ = std::make_unique<ledger::TRulesBinding>(m, *items_, ledger::InvoiceItemRules(m, *invoice_));
    OwnDataSets << header_.get() << items_.get();

    Tabs = new TItemsTabs(*this, QStringLiteral("fi%1FaktP").arg(kind));
    TabSetDPH = new QTabBar(this);
    TabSetDPH->setObjectName(tabSetName);
    TabSetDPH->setFocusPolicy(Qt::NoFocus);
    // Where the firm's layout has no currency page a tab change still shows page 0, whichever
    // index the tab has.
    connect(TabSetDPH, &QTabBar::currentChanged, this, [this](int tab) {
        lib::RunGuarded([&] { ShowDPHOrMena(layout_.MenaPage ? tab : 0); });
    });
}

TInvoiceWindow::~TInvoiceWindow()
{
    // The rules go before the tables they are bound to.
    itemsRules_.reset();
    // The order of the constructor reversed: the bindings first, then the rules object they were
    // made from. The hubs follow while the sources they were created on still exist.
    headerRules_.reset();
    invoice_.reset();
    itemsHub_.reset();
    headerHub_.reset();
}

// --- building ------------------------------------------------------------------------------------

TDetailRows& TInvoiceWindow::AddRows(QWidget& panel, bool items)
{
    rows_.push_back(std::make_unique<TDetailRows>(panel, items ? *itemsSource_ : *headerSource_));
    return *rows_.back();
}

shell::TLazyPart* TInvoiceWindow::LazyRows(QWidget* parent, const char* name, QVBoxLayout* column,
                                           std::function<void(TDetailRows&)> fill)
{
    // The rows take their place among the window's rows now (the order the
    // edits are searched in), their controls when the part is built.
    const size_t index = rows_.size();
    // The index is the place AddRows takes two lines below, so the part must not be built before
    // that. fill is captured by value because it runs long after this call has returned.
    shell::TLazyPart* part = AddLazyPart(parent, name, [this, index, fill](QWidget&) { fill(*rows_[index]); });
    column->addWidget(part);
    AddRows(*part);
    return part;
}

// Finds the rows by the address of their panel. A part without rows of its own, such as paTexty,
// matches none and goes straight to the base.
void TInvoiceWindow::PartBuilt(QWidget& part)
{
    // What the window's building gave its edits, then what its creation gave
    // them (the states set since follow: TLazyPart::Later).
    for (const auto& r : rows_)
        if (&r->Panel() == &part)
            WireRowEdits(*r);
    TSeriesWindow::PartBuilt(part);
}

QGroupBox* TInvoiceWindow::Group(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Sets up the scroll box's content as a vertical layout with a row of three columns on top. The
// result has to be passed to FinishPanels, which fills Pages and appends the wide panels below the
// row.
TInvoiceWindow::TColumns TInvoiceWindow::BuildColumns(const QStringList& currencyTotals)
{
    TColumns c;
    c.Content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(c.Content);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    c.Left = DetailColumn(row);
    c.Middle = DetailColumn(row);
    c.Right = DetailColumn(row);
    // The pages are built last (the edits' order is the panels' own) but stand first.
    c.Pages = new QVBoxLayout;
    c.Pages->setContentsMargins(0, 0, 0, 0);
    c.Right->addLayout(c.Pages);
    c.CurrencyTotals = currencyTotals;
    return c;
}

void TInvoiceWindow::AddPartnerRows(TDetailRows& rows, const QString& prefix, bool accelerators)
{
    // The prefix is itself a field name and also starts the others: a prefix "X" gives X, XNazev,
    // XJmeno and so on. Where a window has two partner blocks, only one should ask for
    // accelerators, or two labels would claim the same letter.
    auto f = [&prefix](const char* name) { return prefix + QLatin1String(name); };
    rows.Row(accelerators ? QStringLiteral("&Firma") : QStringLiteral("Firma"), {prefix, f("Nazev")});
    rows.Row(QStringLiteral("Jméno"), {f("Jmeno")});
    rows.Row(QStringLiteral("Ulice"), {f("Ulice")});
    rows.Row(QStringLiteral("Místo"), {f("PSC"), f("Misto"), f("Stat")});
    rows.Row(accelerators ? QStringLiteral("&IČO/DIČ") : QStringLiteral("IČO/DIČ"), {f("ICO"), f("DIC")});
}

void TInvoiceWindow::AddCostRows(TDetailRows& rows)
{
    rows.Row(QStringLiteral("Stř."), {QStringLiteral("Stredisko")});
    rows.Row(QStringLiteral("Výk."), {QStringLiteral("Vykon")});
    rows.Row(QStringLiteral("Zak."), {QStringLiteral("Zakazka")});
}

void TInvoiceWindow::FinishPanels(const TColumns& columns, const QStringList& readOnly, const QStringList& itemColumns,
                                  int width)
{
    // Called after the window's own rows are added: the order of AddRows calls is the order in
    // which edits are searched, so the VAT, currency and totals rows come last.
    BuildVatPages(columns.Content, columns.Pages, columns.CurrencyTotals);
    columns.Middle->addStretch(1);
    columns.Right->addStretch(1);
    // Relies on BuildColumns having given Content a QVBoxLayout; another layout type there would
    // make this cast invalid.
    auto* layout = static_cast<QVBoxLayout*>(columns.Content->layout());
    BuildTotals(columns.Content, layout);
    BuildTexty(columns.Content, layout);
    layout->addStretch(1);
    // The warehouse document is not kept by these windows.
    ShowControls({QStringLiteral("laDokladSkladu"), QStringLiteral("fedDokladSkladu")}, false);
    if (lib::TFDBEdit* e = Edit(QStringLiteral("DokladSkladu")))
        e->setEnabled(false);
    // Stored before WireEdits, which reads it, and kept because edits of the lazy currency page
    // are checked against it when they are built.
    readOnly_ = readOnly;
    WireEdits(itemColumns);
    resize(width, 560);
    BaseWidth = width;
    DesignNavWidth = 120;
    // Measured once all panels are in the column, so the default split leaves room for the full
    // detail plus 8 pixels.
    DefaultSplit = columns.Content->sizeHint().height() + 8;
}

void TInvoiceWindow::BuildVatPages(QWidget* parent, QVBoxLayout* column, const QStringList& currencyTotals)
{
    paDPH = DetailPart(parent, "paDPH", column);
    TDetailRows& d = AddRows(*paDPH);
    d.Row(QStringLiteral("Dat."), {QStringLiteral("DatumDPH")});
    d.Row(QStringLiteral("T&yp"), {QStringLiteral("TypDPH")});
    // Each rate's row is headed by its VAT mark valid at the VAT date.
    const QString rate = QStringLiteral("Sazba");
    // Row returns its label, and CaptionFromField takes over the caption from here. While the mark
    // is empty the label reads "Sazba".
    CaptionFromField(*d.Row(rate, {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz")}), *headerSource_,
                     QStringLiteral("CaOznDPHZ"), rate);
    CaptionFromField(*d.Row(rate, {QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs")}), *headerSource_,
                     QStringLiteral("CaOznDphs"), rate);
    CaptionFromField(*d.Row(rate, {QStringLiteral("BezDane")}), *headerSource_, QStringLiteral("CaOznDPH0"), rate);
    // The table's total (bases, VAT and the untaxed amount) on a row of its own.
    d.Row(QStringLiteral("Celkem"), {QStringLiteral("CaCelkemTabDPH")});
    // The currency page shows only with foreign currencies, at a tab.
    paMena = LazyRows(parent, "paMena", column, [this, currencyTotals](TDetailRows& c) {
        c.Row(QStringLiteral("M&ěna"), {QStringLiteral("Mena")});
        laKurz_ = c.Row(QStringLiteral("Kurz Eura"), {QStringLiteral("Kurz")});
        // The caption may come in either order. If the firm's options were applied before this
        // page was built, it is taken here; otherwise ApplyFirmOptions sets it once laKurz_ is
        // there.
        if (firmApplied_)
            laKurz_->SetCaption(layout_.KurzCaption);
        c.Row(QStringLiteral("Množství"), {QStringLiteral("KurzMn")});
        const QStringList captions{QStringLiteral("Celkem"), QStringLiteral("Zálohy"), QStringLiteral("K úhradě")};
        // The totals pair up with the captions by position. With two fields only "Celkem" and
        // "Zálohy" are used; a fourth field would get an empty caption, as value() returns an
        // empty string past the end.
        for (int i = 0; i < currencyTotals.size(); ++i)
            c.Row(captions.value(i), {currencyTotals[i]});
    });
    column->addWidget(TabSetDPH);
    // Adding the first tab makes it current and raises currentChanged, so ShowDPHOrMena runs
    // already here. That is why paDPH and paMena are created above this line.
    TabSetDPH->addTab(QStringLiteral("DP&H"));
    TabSetDPH->addTab(QStringLiteral("M&ěna"));
    BevelDPH = new QFrame(parent);
    BevelDPH->setObjectName(QStringLiteral("BevelDPH"));
    BevelDPH->setFrameShape(QFrame::HLine);
    BevelDPH->setFrameShadow(QFrame::Sunken);
    column->addWidget(BevelDPH);
}

void TInvoiceWindow::BuildTotals(QWidget* parent, QVBoxLayout* column)
{
    auto* totals = DetailPart(parent, "paCelkem", column);
    TDetailRows& t = AddRows(*totals);
    t.Row(QStringLiteral("Celkem bez daně"), {QStringLiteral("CaSumZakladDPH")});
    t.Row(QStringLiteral("s daní"), {QStringLiteral("Celkem")});
    t.NextColumn();
    t.Row(QStringLiteral("Zálohy"), {QStringLiteral("Zalohy")});
    lib::TFLabel* kUhrade = t.Row(QStringLiteral("K úhradě"), {QStringLiteral("CaKUhradeCizi")});
    QFont bold = kUhrade->font();
    bold.setBold(true);
    kUhrade->setFont(bold); // the label's room follows the bold caption
    t.RowEdits.first()->setFont(bold);
    t.CheckRow(QStringLiteral("Stornováno"), QStringLiteral("Stornovano"));
}

void TInvoiceWindow::BuildTexty(QWidget* parent, QVBoxLayout* column)
{
    // The texts above and below the items, built as they are first shown.
    paTexty = AddLazyPart(parent, "paTexty", [](QWidget& part) {
        auto* l = new QVBoxLayout(&part);
        for (const char* caption : {"Text nad položkami", "Text pod položkami"}) {
            // The captions are narrow literals with Czech letters, so they are decoded as UTF-8
            // explicitly.
            l->addWidget(new QLabel(QString::fromUtf8(caption), &part));
            l->addWidget(new QPlainTextEdit(&part));
        }
    });
    column->addWidget(paTexty);
}

// Gives one set of rows its suggestion handler and read-only marks. WireEdits calls it for rows
// built with the window, PartBuilt for those of a lazy part, so something added here reaches both.
void TInvoiceWindow::WireRowEdits(TDetailRows& rows)
{
    for (lib::TFDBEdit* e : rows.Edits) {
        e->OnDefaultValue = [this](db::TDataSet& ds, db::TField& f) { DefaultValue(ds, f); };
        if (readOnly_.contains(e->DataField()))
            e->SetReadOnly(true);
    }
}

void TInvoiceWindow::WireEdits(const QStringList& itemColumns)
{
    auto suggest = [this](db::TDataSet& ds, db::TField& f) { DefaultValue(ds, f); };
    // Rows of parts not built yet have no edits at this point and pass through without effect.
    for (const auto& r : rows_)
        WireRowEdits(*r);
    FDBGrid1->OnDefaultValue = suggest;
    Tabs->FDBGrid2->OnDefaultValue = suggest;
    // Every field of the header, the calculated ones included, and the
    // amount still to pay in the own currency, which no field holds.
    QStringList columns = SchemaFields("Lpz.DB");
    // The calculated fields are taken from the bound rules, so a field added there appears among
    // the header grid's columns without a change here.
    for (const ledger::TCalcField& f : headerRules_->Rules().CalculatedFields)
        columns << f.Name;
    columns << QStringLiteral("CaZbyvaPlatitVlastni");
    SetGridColumns(*FDBGrid1, columns);
    SetGridColumns(*Tabs->FDBGrid2, itemColumns);
}

void TInvoiceWindow::ShowControls(const QStringList& names, bool shown)
{
    for (const QString& n : names) {
        // Control only looks, it does not build: hiding something on a lazy part leaves the part
        // unbuilt.
        if (QWidget* w = Control(n))
            w->setVisible(shown);
        else // a control of a part not built yet takes it when built
            Later(QStringLiteral("shown ") + n, n,
                  [shown](QWidget& control) { control.setVisible(shown); });
    }
}

// Finds a control by name through an index over the rows' labels, edits and checks, which saves a
// walk over the widget tree at each call. The index is mutable state behind a const method and is
// refilled on demand.
QWidget* TInvoiceWindow::Control(const QString& name) const
{
    qsizetype count = 0;
    for (const auto& r : rows_)
        count += r->Edits.size() + r->Checks.size() + r->Labels.size();
    // The number of controls tells whether the index is current. With 40 indexed and a page of 8
    // built since, 48 differs from 40 and the index is refilled. Controls of rows may therefore be
    // added, but not renamed or replaced after a lookup, as that leaves the count equal.
    if (count != indexedControls_) {
        controls_.clear();
        controls_.reserve(count);
        // (Names are unique; the first would be kept.)
        auto add = [this](QWidget* w) {
            if (!controls_.contains(w->objectName()))
                controls_.insert(w->objectName(), w);
        };
        for (const auto& r : rows_) {
            for (QWidget* w : r->Labels)
                add(w);
            for (QWidget* w : r->Edits)
                add(w);
            for (QWidget* w : r->Checks)
                add(w);
        }
        indexedControls_ = count;
    }
    if (QWidget* w = controls_.value(name))
        return w;
    // A control of the window's own, not of its rows.
    return findChild<QWidget*>(name);
}

// --- the chain ------------------------------------------------------------------------------------

void TInvoiceWindow::FormCreate()
{
    // The root chosen until the settings choose a series: the own agenda.
    invoice_->ShowAll();
    // The sources are bound before the base's FormCreate, which then finds the window with its
    // data in place.
    BindMainSource(*this, *headerSource_);
    DataSources.AddDataSource(itemsSource_.get());
    Tabs->Bind(*itemsSource_);
    TSeriesWindow::FormCreate();
    // The window's own hubs bring the full set of events, the ledger's hubs below just four kinds.
    // Events from the latter carry other senders, so the handlers further down compare addresses
    // before they react.
    AddHooks(*headerHub_, data::kHookAll);
    AddHooks(*itemsHub_, data::kHookAll);
    // The ledger's receivables and their items: another window's change of
    // the same rows.
    for (const char* hub : {"nePZ", "nePZP"})
        if (data::TNotifyEvents* events = LedgerModule().Notify(QLatin1String(hub)))
            AddHooks(*events, data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                                  | data::kHookAfterInsert);
    // The firm's layout once: the tree was filled for this firm just now,
    // and the boxes follow the invoice at the end.
    creating_ = true;
    // With creating_ set, FirmChanged stops after reading the layout and ApplyFirmOptions does not
    // read it again. The tree fill and the edit states are thus not done twice.
    FirmChanged();
    ApplyFirmOptions();
    creating_ = false;
    ShowItemsTab(0);
    SetConfirmFlags(shell::MainOptions.ConfPost, shell::MainOptions.ConfDel);
    // Comes after ApplyFirmOptions, so a field on the read-only list ends read-only here even if a
    // firm option has just made it editable.
    for (const QString& f : readOnly_)
        ApplyState(f, kReadOnly);
    ShowDPHOrMena(0);
    // Last, because the VAT boxes depend on the record shown as well as on the steps above.
    UpdateEdits();
}

void TInvoiceWindow::FormDestroy()
{
    TSeriesWindow::FormDestroy();
    lib::RunGuarded([this] {
        // The detail closes before its master, so the items do not have to react to the header
        // closing.
        items_->Close();
        header_->Close();
    });
}

// Handles a change of firm while the window is open: the layout is read anew, the series tree
// refilled, and the edits set from the new options and the current record. The layout comes first
// because ApplyOptionEdits reads it.
void TInvoiceWindow::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    layout_ = InvoiceLayout(invoice_->FirmOptions());
    if (creating_)
        return; // ApplyFirmOptions follows
    Series->Fill();
    ApplyOptionEdits();
    UpdateEdits();
}

void TInvoiceWindow::ApplyFirmOptions()
{
    TSeriesWindow::ApplyFirmOptions();
    if (!creating_) // FirmChanged has just read it
        layout_ = InvoiceLayout(invoice_->FirmOptions());
    {
        // Removing and adding tabs would raise currentChanged in a half-built state. The signals
        // are held for this block, and ShowDPHOrMena(0) below sets the page once instead.
        const QSignalBlocker quiet(TabSetDPH);
        while (TabSetDPH->count() > layout_.Tabs.size())
            TabSetDPH->removeTab(TabSetDPH->count() - 1);
        // Existing tabs are renamed and missing ones added. Going from one tab to two renames tab
        // 0 and adds tab 1; going from two to one, the loop above has already removed tab 1.
        for (int i = 0; i < layout_.Tabs.size(); ++i) {
            if (i < TabSetDPH->count())
                TabSetDPH->setTabText(i, layout_.Tabs[i]);
            else
                TabSetDPH->addTab(layout_.Tabs[i]);
        }
        TabSetDPH->setCurrentIndex(0);
    }
    TabSetDPH->setVisible(layout_.TabsVisible);
    BevelDPH->setVisible(layout_.BevelVisible);
    // Tells the builder of the currency page that layout_ now holds the firm's caption; laKurz_ is
    // null until that page is built.
    firmApplied_ = true;
    if (laKurz_)
        laKurz_->SetCaption(layout_.KurzCaption);
    ShowDPHOrMena(0);
    ApplyOptionEdits();
}

void TInvoiceWindow::ApplyOptionEdits()
{
    ApplyState(QStringLiteral("Stredisko"), layout_.Stredisko ? kEditable : kReadOnly);
    ApplyState(QStringLiteral("Vykon"), layout_.Vykon ? kEditable : kReadOnly);
    ApplyState(QStringLiteral("Zakazka"), layout_.Zakazka ? kEditable : kReadOnly);
}

bool TInvoiceWindow::Own(const db::TDataSource& source) const
{
    // Compared by address, so a ledger table showing the same rows does not count as the window's
    // own.
    return &source == headerSource_.get() || &source == itemsSource_.get();
}

void TInvoiceWindow::DataChange(db::TDataSource& sender, db::TField* field)
{
    TSeriesWindow::DataChange(sender, field);
    if (!Own(sender))
        return;
    // The boxes follow the VAT date, the import flag and the item count, and
    // any new record shown.
    if (!field || IsField(field, "DatumDPH") || IsField(field, "PocetPolozek") || IsField(field, "DovozVyvoz"))
        UpdateEdits();
}

void TInvoiceWindow::StateChange(db::TDataSource& sender)
{
    TSeriesWindow::StateChange(sender);
    if (Own(sender))
        UpdateEdits();
}

void TInvoiceWindow::AfterScroll(db::TDataSet& dataSet)
{
    TSeriesWindow::AfterScroll(dataSet);
    // Only the header matters here: moving between items changes neither the VAT date, the item
    // count nor the import flag.
    if (&dataSet == header_.get())
        UpdateEdits();
}

void TInvoiceWindow::AfterDelete(db::TDataSet& dataSet)
{
    TSeriesWindow::AfterDelete(dataSet);
    // Deleting an item counts too, as the state of the VAT boxes depends on the header's item
    // count.
    if (&dataSet == header_.get() || &dataSet == items_.get())
        UpdateEdits();
}

void TInvoiceWindow::GridCalcCellColor(lib::TFDBGrid& grid, int dataCol, int dataRow, lib::TCellPaintState& state)
{
    // Called first, so the period colours below replace those it may have set. Marked and
    // highlighted cells keep theirs.
    TSeriesWindow::GridCalcCellColor(grid, dataCol, dataRow, state);
    // The rules' own period test: the tables are no module's.
    if (&grid == FDBGrid1 && !state.Marked && !state.Highlighted && header_->Active() && !header_->IsEmpty()
        && !header_->IsInDTInterval()) {
        state.Brush = lib::ToQColor(OutOfPeriodColor, grid.palette());
        state.FontColor = lib::ToQColor(OutOfPeriodFontColor, grid.palette());
    }
}

shell::TfmAbs* TInvoiceWindow::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    // Both results are reset first, so they are defined on each path. With open false the price
    // list is only looked up, not opened, while known is still true.
    wasOpen = false;
    known = false;
    // An item's stock item is picked from the price list, which no dispatch
    // table names.
    const QString cenik = QStringLiteral("TfmLCenik");
    if (className.compare(cenik, Qt::CaseInsensitive) == 0) {
        known = true;
        if (open)
            wasOpen = shell::OpenLCenik();
        return shell::AsForm(shell::FormRegistry().Instance(cenik));
    }
    return shell::AsForm(shell::OpenLFormByClassName(className, wasOpen, open, known));
}

bool TInvoiceWindow::FormKeyDown(QKeyEvent* event)
{
    // The items' tabs see the key first; a key they handle does not reach the base.
    if (Tabs->KeyDown(event))
        return true;
    return TSeriesWindow::FormKeyDown(event);
}

void TInvoiceWindow::FocusGridColumn(db::TField* field)
{
    if (!Tabs->FocusGridColumn(field))
        TSeriesWindow::FocusGridColumn(field);
}

QWidget* TInvoiceWindow::DetailControlFor(db::TField* field) const
{
    // The edits of the panels shown; with no field the first that takes input.
    if (QWidget* e = ShownDetailEdit(*this, rows_, field))
        return e;
    // A concrete field not found among the shown panels goes to the base. With no field the answer
    // is nullptr, meaning no edit takes input.
    return field ? TSeriesWindow::DetailControlFor(field) : nullptr;
}

void TInvoiceWindow::NavigatorAction()
{
    TSeriesWindow::NavigatorAction();
    // F12 on an item's unit: the units of its price list row.
    lib::TFDBGrid* grid = Tabs->FDBGrid2;
    // The base has had its turn already; this adds the unit choice only while the items grid
    // itself has the focus and stands on "Jednotka".
    if (QApplication::focusWidget() != grid || !IsField(grid->SelectedField(), "Jednotka"))
        return;
    // The units come from the price list row, so an item without a stock item has none to choose
    // from.
    if (!items_->Active() || items_->FieldByName(QStringLiteral("PolozkaSkladu")).AsString().isEmpty())
        return;
    lib::RunGuarded([this] { invoice_->VyberJednotky(); });
}

void TInvoiceWindow::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    for (lib::TFTable* t : {header_.get(), items_.get()}) {
        t->ConfirmUsrPost = confirmPost;
        t->ConfirmUsrDelete = confirmDelete;
    }
}

// --- the window's own -----------------------------------------------------------------------------

void TInvoiceWindow::ShowDPHOrMena(int page)
{
    QWidget* focused = QApplication::focusWidget();
    auto* edit = qobject_cast<lib::TFDBEdit*>(focused);
    // The field holding the focus is passed on so that the rule can name its counterpart on the
    // other page. A focus outside this window, or on something that is not an edit, is passed as
    // an empty name.
    const QString field = edit && isAncestorOf(edit) ? edit->DataField() : QString();
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // free function that holds the rule.
    const TDPHOrMena r = agendas::ShowDPHOrMena(Issued(), page, field);
    if (!r.Changed)
        return;
    // The pages are switched before the focus moves, as a widget on a hidden page cannot take it.
    // Edit may build the currency page to find its target.
    paDPH->setVisible(r.ShowDPH);
    paMena->setVisible(r.ShowMena);
    if (!r.FocusTo.isEmpty())
        if (lib::TFDBEdit* to = Edit(r.FocusTo))
            to->setFocus(Qt::OtherFocusReason);
}

void TInvoiceWindow::ApplyState(const QString& field, const TEditState& state)
{
    // BuiltEdit and not Edit, so that setting a state does not build a page. For a missing edit
    // the same call is queued and runs again once the edit is there; the name it waits for is
    // "fed" plus the field.
    lib::TFDBEdit* e = BuiltEdit(field);
    if (!e) {
        // An edit of a part not built yet takes it when built.
        Later(QStringLiteral("state ") + field, QStringLiteral("fed") + field,
              [this, field, state](QWidget&) { ApplyState(field, state); });
        return;
    }
    // Both are set together, the edit's own flag and the ledger's enabled look, so that they do
    // not drift apart.
    e->SetReadOnly(!state.Editable);
    ledger::SetEditEnabled(e, state.Editable);
}

void TInvoiceWindow::UpdateTypDPHEdit(bool datumDPHSet)
{
    ApplyState(QStringLiteral("TypDPH"), TypDPHEditState(datumDPHSet));
}

void TInvoiceWindow::UpdateDPHEdits(bool datumDPHSet)
{
    // A closed or empty header counts as no items and no import, so the fields are not read
    // without a record.
    const bool active = header_->Active() && !header_->IsEmpty();
    const int pocet = active ? int(header_->FieldByName(QStringLiteral("PocetPolozek")).AsInteger()) : 0;
    const bool dovoz = active && header_->FieldByName(QStringLiteral("DovozVyvoz")).AsBoolean();
    const TEditState state = DPHEditsState(datumDPHSet, pocet, dovoz);
    for (const QString& f : DPHEditFields())
        ApplyState(f, state);
}

void TInvoiceWindow::UpdateEdits()
{
    // A closed table counts as having no VAT date. Both updates get the same answer, so the type
    // box and the amount boxes agree.
    const bool datum = header_->Active() && !header_->FieldByName(QStringLiteral("DatumDPH")).IsNull();
    UpdateTypDPHEdit(datum);
    UpdateDPHEdits(datum);
}

lib::TFLabel* TInvoiceWindow::LaKurz()
{
    // Builds the currency page if need be, because its fill is what sets laKurz_. The cast holds
    // as paMena is created by LazyRows.
    static_cast<shell::TLazyPart*>(paMena)->Build();
    return laKurz_;
}

bool TInvoiceWindow::ShowItemsTab(int tab)
{
    return Tabs->ShowTab(tab);
}

// Unlike BuiltEdit this may build: if the edit is not found, each unbuilt part with rows is built
// and the search repeated. Use BuiltEdit where a missing edit is normal, or a mere question
// creates the pages.
lib::TFDBEdit* TInvoiceWindow::Edit(const QString& field) const
{
    if (lib::TFDBEdit* e = BuiltEdit(field))
        return e;
    // Asked for an edit the window does not have: it may be of rows not built yet.
    bool built = false;
    for (const auto& r : rows_)
        if (auto* part = qobject_cast<shell::TLazyPart*>(&r->Panel()); part && !part->IsBuilt()) {
            part->Build();
            built = true;
        }
    // The new controls change the count in Control, so its index is refilled for this second
    // search. If nothing was built, a second search would give the same result and is left out.
    return built ? BuiltEdit(field) : nullptr;
}

lib::TFDBEdit* TInvoiceWindow::BuiltEdit(const QString& field) const
{
    // Edits are named "fed" plus their field, so "DatumDPH" is looked up as "fedDatumDPH". A
    // control of that name but another type gives nullptr.
    return qobject_cast<lib::TFDBEdit*>(Control(QStringLiteral("fed") + field));
}

TEditState TInvoiceWindow::EditState(const lib::TFDBEdit& edit)
{
    TEditState s;
    s.Editable = !edit.isReadOnly();
    // An edit that takes the focus by click alone, or not at all, counts as no tab stop.
    s.TabStop = edit.focusPolicy() == Qt::StrongFocus || edit.focusPolicy() == Qt::TabFocus;
    return s;
}

void TInvoiceWindow::DefaultValue(db::TDataSet& dataSet, db::TField& field)
{
    QVariant value;
    // The table decides which rule is asked. Another data set leaves the value invalid, and so
    // does a rule with nothing to suggest; the field then keeps what it has.
    if (&dataSet == header_.get())
        invoice_->FaktHDefaultValue(field, value);
    else if (&dataSet == items_.get())
        invoice_->FaktPDefaultValue(field, value);
    if (value.isValid())
        field.SetValue(value);
}

} // namespace orbela::agendas
