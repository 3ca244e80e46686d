/*
 * Builds the price list window: the item's box, six detail pages under a lower tab bar, and two
 * grids under the upper one. Pages other than the prices, and the second grid, are created late,
 * so code that reaches for their controls must expect null. The pages and the prices' grid pass
 * through BuildPage and SetUpPricesGrid, whether they come early or late. Values typed into an
 * item are collected by DataChange in one store, and CenikDefaultValue offers them before it asks
 * the ledger module.
 */
#include "agendas/ui/TfmLCenik.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/TdmL.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/LazyPart.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// A box beside the edits that is bound to no field: read-only and empty.
QLineEdit* UnboundBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // Keeps the box out of the Tab order and out of reach of a click.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

TCenikLastValues& TfmLCenik::LastValues()
{
    // One store for the whole program: it is created at the first call and shared by the windows,
    // so a value typed in one is offered in another.
    static TCenikLastValues values;
    return values;
}

TfmLCenik::TfmLCenik(QWidget* parent) : TfmLAbsD(parent)
{
    setObjectName(QStringLiteral("fmLCenik"));
    setWindowTitle(QStringLiteral("Ceníkové položky "));
    // Fetched first, since the rows built below need a source to bind to.
    db::TDataSource& source = LedgerModule().DataSource(QStringLiteral("Cenik"));

    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* group = new QGroupBox(QStringLiteral("Skladová položka"), content);
    group->setObjectName(QStringLiteral("gbPolozka"));
    layout->addWidget(group);
    // These rows stand outside the tabbed pages and stay in view whichever page is shown.
    polozka_ = std::make_unique<TDetailRows>(*group, source);
    TDetailRows& p = *polozka_;
    p.Row(QStringLiteral("Položka"), {QStringLiteral("PolozkaSkladu")});
    p.Row(QStringLiteral("&Typ"), {QStringLiteral("TypPolozky"), QStringLiteral("CaTypPolozky")});
    p.Row(QStringLiteral("Čárový &kód"), {QStringLiteral("CarovyKod")});
    p.Row(QStringLiteral("Objed.&číslo"), {QStringLiteral("ObjednCislo")});
    p.NextColumn();
    p.Row(QStringLiteral("M&ěr.jedn."), {QStringLiteral("Jednotka")});
    p.Row(QStringLiteral("&Název"), {QStringLiteral("Nazev")});
    p.Row(QStringLiteral("Skup&ina"), {QStringLiteral("Skupina")});

    auto* pages = new QWidget(content);
    pages->setObjectName(QStringLiteral("paPages"));
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    // The page the window opens with is built with it; the others when
    // first shown.
    static const char* const kPageNames[kCenikPageCount] = {"paCeny", "paBaleni", "paMnozstvi",
                                                            "paPS",   "paObrazek", "paUctovani"};
    // The names above are in the order of the page numbers, because the index serves for both. A
    // page added to one must be added to the other at the same place.
    for (int i = 0; i < kCenikPageCount; ++i) {
        if (i == paCeny) {
            Pages[i] = new QWidget(pages);
            Pages[i]->setObjectName(QLatin1String(kPageNames[i]));
            BuildPage(i, *Pages[i]);
        } else {
            // The index is captured by value: the builder runs long after the loop has ended.
            Pages[i] = AddLazyPart(pages, kPageNames[i], [this, i](QWidget& page) { BuildPage(i, page); });
        }
        pagesLayout->addWidget(Pages[i]);
    }

    TabSet2 = new QTabBar(content);
    TabSet2->setObjectName(QStringLiteral("TabSet2"));
    TabSet2->setShape(QTabBar::RoundedSouth);
    TabSet2->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(TabSet2);
    layout->addStretch(1);
    // Starts with the tabs for a firm without single-entry books; FirmChanged adjusts them. They
    // are added before the signal is connected, so the first tab does not switch pages during
    // construction.
    for (const QString& tab : CenikDetailTabs(false))
        TabSet2->addTab(tab);
    connect(TabSet2, &QTabBar::currentChanged, this, [this](int tab) { ShowDetailPage(tab); });

    resize(820, 600);
    DefaultSplit = content->sizeHint().height() + 8;

    SetGridColumns(*FDBGrid1, {QStringLiteral("PolozkaSkladu"), QStringLiteral("Nazev"), QStringLiteral("Jednotka"),
                               QStringLiteral("NakupniCena"), QStringLiteral("ProdejniCena"),
                               QStringLiteral("Mnozstvi"), QStringLiteral("CaTypPolozky"),
                               QStringLiteral("CarovyKod")});
    // The prices' grid is built when the prices are first shown.
    pricesPart_ = AddLazyPart(FDBGrid1->parentWidget(), "paFDBGrid2", [this](QWidget& part) {
        auto* layout = new QVBoxLayout(&part);
        layout->setContentsMargins(0, 0, 0, 0);
        // FDBGrid2 is set here and not before; other methods must allow for null until the part is
        // built.
        FDBGrid2 = new lib::TFDBGrid(&part);
        FDBGrid2->setObjectName(QStringLiteral("FDBGrid2"));
        layout->addWidget(FDBGrid2);
        // The part may be built before or after FormCreate knows the source. SetUpPricesGrid is
        // called from both places, and the later call does the work.
        SetUpPricesGrid();
    });
    // The part has no content at first, so it is told to claim the space that the hidden list
    // leaves.
    pricesPart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    fiCenikC = new lib::TFFieldsInfo(this);
    fiCenikC->setObjectName(QStringLiteral("fiCenikC"));
    // Registered by name, because the grid does not exist yet; FormCreate repeats the call with
    // the source.
    AddLateGrid(*pricesPart_, QStringLiteral("FDBGrid2"));
    // Put right after the list, so the two grids take turns in the same place.
    if (QLayout* gridLayout = FDBGrid1->parentWidget()->layout())
        if (auto* box = qobject_cast<QBoxLayout*>(gridLayout))
            box->insertWidget(box->indexOf(FDBGrid1) + 1, pricesPart_);
    TabSet1->addTab(QStringLiteral("&Seznam"));
    TabSet1->addTab(QStringLiteral("Ceny"));
    TabSet1->show();
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int tab) { TabSet1Change(tab); });

    // The list and the item's box get the suggestion here; the edits of the pages get it in
    // BuildPage, when they come into being.
    FDBGrid1->OnDefaultValue = Suggestion();
    for (lib::TFDBEdit* e : polozka_->Edits)
        e->OnDefaultValue = Suggestion();
    // Hides the other five pages.
    ShowDetailPage(paCeny);
}

std::function<void(db::TDataSet&, db::TField&)> TfmLCenik::Suggestion()
{
    // Holds a plain pointer to the window, so it may be given to the window's own controls and to
    // nothing that outlives them.
    return [this](db::TDataSet& ds, db::TField& f) { CenikDefaultValue(ds, f); };
}

void TfmLCenik::BuildPage(int page, QWidget& panel)
{
    db::TDataSource& source = LedgerModule().DataSource(QStringLiteral("Cenik"));
    // This page has no bound rows. It returns before pages_ is filled, so its entry there stays
    // null and the methods that walk the pages must leave it out or test it.
    if (page == paObrazek) {
        // The picture page, whose buttons have nothing to do yet.
        auto* picture = new QHBoxLayout(&panel);
        Obrazek = new QLabel(&panel);
        Obrazek->setObjectName(QStringLiteral("Obrazek"));
        Obrazek->setFrameShape(QFrame::Box);
        Obrazek->setMinimumSize(120, 60);
        // A label takes no focus by itself; FirstControlOf returns this one as the control to
        // focus on the page.
        Obrazek->setFocusPolicy(Qt::StrongFocus);
        buNacti = new QPushButton(QStringLiteral("Na&čti"), &panel);
        buNacti->setObjectName(QStringLiteral("buNacti"));
        buZobraz = new QPushButton(QStringLiteral("&Zobraz"), &panel);
        buZobraz->setObjectName(QStringLiteral("buZobraz"));
        buNacti->setEnabled(false);
        buZobraz->setEnabled(false);
        picture->addWidget(Obrazek, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(buNacti);
        buttons->addWidget(buZobraz);
        buttons->addStretch(1);
        picture->addLayout(buttons);
        return;
    }
    pages_[page] = std::make_unique<TDetailRows>(panel, source);
    TDetailRows& r = *pages_[page];
    // A box beside the edits that is bound to no field.
    auto addBeside = [&r](const QString& field, QLineEdit* box) {
        // Finds the edit of the field, then looks through its parent's layout for the inner line
        // that contains it, and appends the box there. The row must exist already, so the calls
        // below come after the rows.
        for (lib::TFDBEdit* e : r.Edits) {
            QLayout* grid = e->DataField() == field ? e->parentWidget()->layout() : nullptr;
            for (int i = 0; grid && i < grid->count(); ++i)
                if (auto* line = qobject_cast<QBoxLayout*>(grid->itemAt(i)->layout()); line && line->indexOf(e) >= 0) {
                    line->addWidget(box);
                    return;
                }
        }
    };
    switch (page) {
    case paCeny:
        r.Row(QStringLiteral("Nák&upní"), {QStringLiteral("NakupniCena"), QStringLiteral("SazbaDPHn")});
        r.Row(QStringLiteral("P&rodejní"), {QStringLiteral("ProdejniCena"), QStringLiteral("SazbaDPHp")});
        r.Row(QStringLiteral("MC"), {QStringLiteral("MC")});
        r.NextColumn();
        r.Row(QStringLiteral("Marže"), {QStringLiteral("Marze")});
        r.Row(QStringLiteral("Přirážka"), {QStringLiteral("Prirazka")});
        r.Row(QStringLiteral("Rabat"), {QStringLiteral("Rabat")});
        break;
    case paBaleni:
        r.Row(QStringLiteral("1."), {QStringLiteral("Jednotka1"), QStringLiteral("MnozstviJ1")});
        r.Row(QStringLiteral("2."), {QStringLiteral("Jednotka2"), QStringLiteral("MnozstviJ2")});
        r.NextColumn();
        r.Row(QStringLiteral("Hmotnost"), {QStringLiteral("HmotnostKg")});
        r.Row(QStringLiteral("Záruka"), {QStringLiteral("ObvyklaZaruka")});
        r.Row(QStringLiteral("Obal"), {QStringLiteral("KodObalu")});
        // Stands behind the edit of "KodObalu" in the same line.
        addBeside(QStringLiteral("KodObalu"), UnboundBox(&panel, QStringLiteral("edObal")));
        break;
    case paMnozstvi:
        r.Row(QStringLiteral("Množ."), {QStringLiteral("Mnozstvi")});
        r.Row(QStringLiteral("J.cena"), {QStringLiteral("SkladovaCena")});
        r.Row(QStringLiteral("Rez."), {QStringLiteral("Rezervace")}, true);
        r.NextColumn();
        r.Row(QStringLiteral("Obj."), {QStringLiteral("Objednano")}, true);
        r.Row(QStringLiteral("Min."), {QStringLiteral("MinMnozstvi")});
        r.Row(QStringLiteral("Max."), {QStringLiteral("MaxMnozstvi")});
        // Goes behind the price "SkladovaCena", not at the end of the page.
        addBeside(QStringLiteral("SkladovaCena"), UnboundBox(&panel, QStringLiteral("edCelkem")));
        break;
    case paPS:
        r.Row(QStringLiteral("Poč.st."),
              {QStringLiteral("DatumPocSt"), QStringLiteral("MnozstviPocSt"), QStringLiteral("CenaPocSt")});
        r.Row(QStringLiteral("Nákup"), {QStringLiteral("DatPosNakupu"), QStringLiteral("PosNakcena")});
        r.Row(QStringLiteral("Prodej"), {QStringLiteral("DatPosProdeje"), QStringLiteral("PosProdCena")});
        // Counts the edits in the order they were added: the first row has three, 0 to 2, and the
        // next two rows have two each, 3 to 6. So the purchase and the sale turn grey and the
        // opening balance does not. A field added above shifts these numbers.
        for (int i = 3; i < 7; ++i)
            r.Edits[i]->setStyleSheet(QStringLiteral("background-color: #e0e0e0"));
        break;
    case paUctovani:
        r.Row(QStringLiteral("Posl.úč."),
              {QStringLiteral("PDatumU"), QStringLiteral("PMnozstviU"), QStringLiteral("PSkladovaCenaU")});
        r.Row(QStringLiteral("Účet"), {QStringLiteral("Ucet")});
        break;
    default:
        break;
    }
    // Done here and not in the constructor, where the edits of the late pages do not exist yet.
    for (lib::TFDBEdit* e : r.Edits)
        e->OnDefaultValue = Suggestion();
}

TfmLCenik::~TfmLCenik() = default;

void TfmLCenik::FormCreate()
{
    ledger::TdmL& module = LedgerModule();
    BindMainSource(*this, module.DataSource(QStringLiteral("Cenik")));
    db::TDataSource& prices = module.DataSource(QStringLiteral("CenikC"));
    DataSources.AddDataSource(&prices);
    // Remembered for a grid built later. If the grid exists already, the call of SetUpPricesGrid
    // below binds it; otherwise that call returns and the builder's own call does it.
    prices_ = &prices;
    fiCenikC->SetDataSource(&prices);
    AddLateGrid(*pricesPart_, QStringLiteral("FDBGrid2"), &prices);
    SetUpPricesGrid();
    // Runs when both sources are registered, and before the hooks, which bring events of the
    // module's tables to this window.
    TfmLAbsD::FormCreate();
    // A module without this hub returns null, and the window then goes without its events.
    if (data::TNotifyEvents* hub = module.Notify(QStringLiteral("neCenik")))
        AddHooks(*hub, data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                           | data::kHookAfterInsert);
    // A price typed shows its state (its moves follow the item's, and the
    // count is shown when the prices' tab comes up).
    if (data::TNotifyEvents* hub = module.Notify(QStringLiteral("neCenikC")))
        AddHooks(*hub, data::kHookDataChange | data::kHookStateChange);
    FillSkladTree();
    FirmChanged();
    ShowDetailPage(paCeny);
    // Sends no signal if tab 0 is current already, so TabSet1Change is called directly to set the
    // grids and the focus.
    TabSet1->setCurrentIndex(0);
    TabSet1Change(0);
}

void TfmLCenik::FormDestroy()
{
    TfmLAbsD::FormDestroy();
}

void TfmLCenik::FirmChanged()
{
    TfmLAbsD::FirmChanged();
    const bool jednoduche = ledger::dmL && ledger::dmL->IsJednoduche();
    const QStringList tabs = CenikDetailTabs(jednoduche);
    // Removing or adding tabs can change the current one; without the block each change would
    // switch the page on the way.
    const QSignalBlocker block(TabSet2);
    // The accounting page is left before the tabs are trimmed, and the focus goes to the prices
    // instead of staying on a hidden control.
    if (jednoduche && Pages[paUctovani]->isAncestorOf(QApplication::focusWidget())) {
        ShowDetailPage(paCeny);
        if (QWidget* first = FirstControlOf(paCeny))
            first->setFocus();
    }
    // Tabs come and go at the end of the bar, so the shorter list must be the beginning of the
    // longer one. With six tabs shown and five wanted, the tab with index 5 goes; with five shown
    // and six wanted, tabs[5] is appended.
    while (TabSet2->count() > tabs.size())
        TabSet2->removeTab(TabSet2->count() - 1);
    while (TabSet2->count() < tabs.size())
        TabSet2->addTab(tabs[TabSet2->count()]);
    // The signal is still blocked, so the page has to be shown by the call that follows.
    TabSet2->setCurrentIndex(0);
    ShowDetailPage(paCeny);
}

void TfmLCenik::ReadIni(const ini::TIniFile& ini)
{
    TfmLAbsD::ReadIni(ini);
    // Goes into the store shared by the windows, under this window's section.
    LastValues().Read(ini, GetIniSection());
}

void TfmLCenik::WriteIni(ini::TIniFile& ini)
{
    TfmLAbsD::WriteIni(ini);
    LastValues().Write(ini, GetIniSection());
}

void TfmLCenik::DataChange(db::TDataSource& sender, db::TField* field)
{
    TfmLAbsD::DataChange(sender, field);
    // A null field means that the row changed, not a value. Changes of the prices' table arrive
    // here too and are dropped by comparing the tables, so its fields do not enter the store.
    if (field && ledger::dmL && &field->DataSet() == &ledger::dmL->taCenik())
        LastValues().Take(field->FieldName(), field->Value());
}

void TfmLCenik::RefreshNavigator(db::TDataSet* table)
{
    // The tree is the one warehouse: nothing it is built from changes.
    (void)table;
}

void TfmLCenik::FillSkladTree()
{
    // Emptied first, so that a second call does not double the nodes.
    ClearNavigator();
    auto* root = new QTreeWidgetItem(twNavig, QStringList{QStringLiteral("Vše")});
    auto* sklad = new QTreeWidgetItem(root, QStringList{QStringLiteral("00000 Hlavní sklad")});
    twNavig->expandAll();
    // The warehouse is made current, not the node above it.
    twNavig->setCurrentItem(sklad);
}

void TfmLCenik::ShowDetailPage(int page)
{
    // QTabBar sends -1 when no tab is left.
    if (page < 0 || page >= kCenikPageCount)
        return;
    // Read before the pages change, because hiding the page that holds the focus makes Qt move it.
    const bool focused = DetailFocused();
    for (int i = 0; i < kCenikPageCount; ++i)
        Pages[i]->setVisible(i == page);
    // Needed when the call comes from code and not from a click. The signal is blocked so that the
    // method does not call itself, and a page that has no tab for this firm leaves the bar alone.
    if (TabSet2->currentIndex() != page && page < TabSet2->count()) {
        const QSignalBlocker block(TabSet2);
        TabSet2->setCurrentIndex(page);
    }
    // Moves the focus into the new page if it was in the old one; a user working in the grid or in
    // the item's box keeps his place.
    if (focused)
        if (QWidget* first = FirstControlOf(page))
            first->setFocus();
}

bool TfmLCenik::DetailFocused() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // Looks at the tabbed pages; focus in the item's box above them does not count.
    for (QWidget* page : Pages)
        if (page->isAncestorOf(focus))
            return true;
    return false;
}

QWidget* TfmLCenik::FirstControlOf(int page) const
{
    if (page == paObrazek)
        return Obrazek;
    // Null for a page not built yet, which gives null here as well; the callers test for it.
    const TDetailRows* rows = pages_[page].get();
    return rows && !rows->Edits.isEmpty() ? rows->Edits.first() : nullptr;
}

QWidget* TfmLCenik::DetailControlFor(db::TField* field) const
{
    // Without a field the item's box decides. With one, its rows are searched first and then the
    // pages; index 4 is missing from the list because the picture page has no bound rows.
    if (!field)
        return polozka_->ControlFor(nullptr);
    // (A page not built yet has no control to show.)
    for (const TDetailRows* rows : {polozka_.get(), pages_[0].get(), pages_[1].get(), pages_[2].get(),
                                    pages_[3].get(), pages_[5].get()})
        for (lib::TFDBEdit* e : rows ? rows->Edits : QList<lib::TFDBEdit*>())
            if (e->Field() == field)
                return e;
    return nullptr;
}

void TfmLCenik::CenikDefaultValue(db::TDataSet& dataSet, db::TField& field)
{
    (void)dataSet;
    // A remembered value wins and is written at once. The module is asked when the store has none
    // for the field, and a suggestion equal to what the field already holds is not written.
    QVariant value = LastValues().Value(field.FieldName());
    if (!value.isValid()) {
        LedgerModule().taCenikDefaultValue(field, value);
        if (value == field.Value())
            return;
    }
    field.SetValue(value);
}

void TfmLCenik::SetUpPricesGrid()
{
    // Needs the grid and the source, which come in either order; with one of them missing it does
    // nothing and waits for the next call.
    if (!FDBGrid2 || !prices_)
        return;
    FDBGrid2->SetDataSource(prices_);
    SetGridColumns(*FDBGrid2, {QStringLiteral("Sklad"), QStringLiteral("PolozkaSkladu"), QStringLiteral("TypCeny"),
                               QStringLiteral("Cena"), QStringLiteral("Sleva"), QStringLiteral("Zaokrouhleni"),
                               QStringLiteral("ZaokrouhlitNahoru"), QStringLiteral("VCenachSDPH"),
                               QStringLiteral("TypCeniku"), QStringLiteral("Uzivatel"), QStringLiteral("Zmeneno")});
}

void TfmLCenik::TabSet1Change(int tab)
{
    // Whatever is not tab 1 counts as the list, -1 included.
    const bool list = tab != 1;
    FDBGrid1->setVisible(list);
    // Must come before the focus call: showing the part for the first time builds FDBGrid2, which
    // the next line dereferences.
    pricesPart_->setVisible(!list);
    FocusShownGrid(list ? *FDBGrid1 : *FDBGrid2);
}

} // namespace orbela::agendas
