/*
 * Lays out the issued invoices window and keeps its totals, posting controls and partner pages in
 * step with the invoice and the firm. The constructor builds the panels and ends in FinishPanels.
 * After that FirmChanged, ApplyFirmOptions and UpdateEdits run the base class step first and then
 * set what differs here, so that order has to stay. A click on a partner tab goes through
 * currentChanged to ShowPartnerPage, which swaps the two pages and carries the focus along.
 */
#include "agendas/ui/TfmLVydaneDokl.h"

#include "agendas/ui/DetailRows.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FTable.h"
#include "lib/utils/UtilsErrors.h"
#include "shell/ui/LazyPart.h"

#include <QApplication>
#include <QGroupBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

TfmLVydaneDokl::TfmLVydaneDokl(QWidget* parent)
    : TInvoiceWindow(ledger::TInvoiceOptions::Vydane(), QStringLiteral("TabSet3"), parent)
{
    setObjectName(QStringLiteral("fmLVydaneDokl"));
    setWindowTitle(QStringLiteral("Vystavené faktury"));
    const TColumns c = BuildColumns({QStringLiteral("CelkemVlastni")});
    paFaktura = Group(c.Content, "paFaktura", QStringLiteral(" Faktura "));
    c.Left->addWidget(paFaktura);
    TDetailRows& d = AddRows(*paFaktura);
    d.Row(QStringLiteral("Doklad"), {QStringLiteral("DokladS"), QStringLiteral("TypDokladu")});
    d.Row(QStringLiteral("PZ"), {QStringLiteral("ParovaciZnak")});
    d.Row(QStringLiteral("Výdejka"), {QStringLiteral("DokladSkladu")});
    d.Row(QStringLiteral("&Var.sym"), {QStringLiteral("VarSym")});
    d.Row(QStringLiteral("Da&tum"), {QStringLiteral("Datum")});
    d.Row(QStringLiteral("Splatnost"), {QStringLiteral("DatumSpl")});
    d.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    d.Row(QStringLiteral("&Doprava"), {QStringLiteral("ZpusobDopravy")});
    d.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    d.Row(QStringLiteral("&Objedn."), {QStringLiteral("Objednavka")});

    paOdberatelGroup = Group(c.Content, "paOdberatelGroup", QStringLiteral(" Odběratel "));
    c.Left->addWidget(paOdberatelGroup);
    auto* partner = new QVBoxLayout(paOdberatelGroup);
    partner->setContentsMargins(2, 2, 2, 2);
    TabSet2 = new QTabBar(paOdberatelGroup);
    TabSet2->setObjectName(QStringLiteral("TabSet2"));
    // As the tab bar takes no focus, a click on a tab leaves it in the edit the user was in, and
    // that is what ShowPartnerPage looks at to decide whether to move it.
    TabSet2->setFocusPolicy(Qt::NoFocus);
    // QTabBar makes the first tab added current and sends currentChanged for it. The signal is
    // connected further down, when both pages exist, so ShowPartnerPage does not run on page
    // pointers that are not yet set.
    TabSet2->addTab(QStringLiteral("&Odběratel"));
    TabSet2->addTab(QStringLiteral("P&říjemce"));
    partner->addWidget(TabSet2);
    paOdberatel = DetailPart(paOdberatelGroup, "paOdberatel", partner);
    TDetailRows& o = AddRows(*paOdberatel);
    AddPartnerRows(o, QStringLiteral("Firma"), true);
    o.Row(QStringLiteral("Sle&va"), {QStringLiteral("TypCeny")});
    o.Row(QStringLiteral("Penále"), {QStringLiteral("ProcPenale")});
    // The recipient's rows are given as a callback, so code in this constructor must not count on
    // the Prijemce edit being there. ShowPartnerPage looks it up after showing the page and
    // accepts null.
    paPrijemce = LazyRows(paOdberatelGroup, "paPrijemce", partner,
                          [this](TDetailRows& rows) { AddPartnerRows(rows, QStringLiteral("Prijemce"), false); });
    connect(TabSet2, &QTabBar::currentChanged, this, [this](int tab) { ShowPartnerPage(tab); });

    TDetailRows& m = AddRows(*DetailPart(c.Content, "paStred", c.Middle));
    m.CheckRow(QStringLiteral("Vývoz"), QStringLiteral("DovozVyvoz"));
    m.CheckRow(QStringLiteral("Ceny SD"), QStringLiteral("CenySDPH"));
    // The check box is built and then hidden, so the field has a control in the window that the
    // user does not see.
    m.CheckRow(QStringLiteral("Rezervace"), QStringLiteral("Rezervovat"))->hide();
    m.Row(QStringLiteral("Zp.&úhr"), {QStringLiteral("ZpusobUhrady"), QStringLiteral("CaNazevZpUhrady")});
    m.Row(QStringLiteral("Zp.ú&čt"), {QStringLiteral("ZpusobUctovani"), QStringLiteral("CaZpusobUct")});
    m.Row(QStringLiteral("Účet"), {QStringLiteral("Ucet")});
    AddCostRows(m);
    // The firm's own account by default, under the pages.
    AddRows(*DetailPart(c.Content, "paBanka", c.Right))
        .Row(QStringLiteral("Banka"), {QStringLiteral("BaUcet"), QStringLiteral("KodBanky"), QStringLiteral("SpecSym"),
                                       QStringLiteral("KonSym")});

    FinishPanels(c,
                 {QStringLiteral("Zalohy"), QStringLiteral("Celkem"), QStringLiteral("CaKUhradeCizi"),
                  QStringLiteral("CaKUhradeVlastni"), QStringLiteral("ZalohyVlastni"), QStringLiteral("CelkemVlastni")},
                 {QStringLiteral("PolozkaSkladu"), QStringLiteral("Text"), QStringLiteral("Mnozstvi"),
                  QStringLiteral("Jednotka"), QStringLiteral("JednCena"), QStringLiteral("ProcSlevy"),
                  QStringLiteral("Zaloha"), QStringLiteral("ZkrDPH"), QStringLiteral("CaCelkem")},
                 820);
}

TfmLVydaneDokl::~TfmLVydaneDokl() = default;

void TfmLVydaneDokl::FirmChanged()
{
    TInvoiceWindow::FirmChanged();
    // One flag drives two opposite sets: true shows the posting controls and hides the three cost
    // labels, false does the reverse.
    const bool uctovani = Layout().Uctovani;
    ShowControls({QStringLiteral("laZpusobUctovani"), QStringLiteral("fedZpusobUctovani"),
                  QStringLiteral("fedCaZpusobUct"), QStringLiteral("laUcet"), QStringLiteral("fedUcet")},
                 uctovani);
    // Single-entry books name the cost centre, activity and job; the edits always show.
    ShowControls({QStringLiteral("laStredisko"), QStringLiteral("laVykon"), QStringLiteral("laZakazka")}, !uctovani);
}

void TfmLVydaneDokl::ApplyFirmOptions()
{
    TInvoiceWindow::ApplyFirmOptions();
    paMena->setEnabled(Layout().MenaPage);
}

void TfmLVydaneDokl::UpdateEdits()
{
    TInvoiceWindow::UpdateEdits();
    UpdateCelkemEdits();
}

void TfmLVydaneDokl::UpdateCelkemEdits()
{
    const bool active = Header().Active() && !Header().IsEmpty();
    // With a closed table or no invoice the field is not read and the count is 0, so the totals
    // get the same state as for an invoice without items.
    const int pocet = active ? int(Header().FieldByName(QStringLiteral("PocetPolozek")).AsInteger()) : 0;
    const TEditState state = CelkemEditsState(pocet);
    ApplyState(QStringLiteral("Celkem"), state);
    ApplyState(QStringLiteral("CelkemVlastni"), state);
}

void TfmLVydaneDokl::ShowPartnerPage(int tab)
{
    // QTabBar sends -1 when no tab is current; such a value leaves both pages as they are.
    if (tab != 0 && tab != 1)
        return;
    // Read before the pages are switched, because Qt takes the focus away from a widget being
    // hidden and the old place could not be told afterwards. With the focus in the Firma edit and
    // tab 1 chosen, paOdberatel is the leaving page and the focus goes to Prijemce. A focus
    // outside the leaving page stays where it is.
    QWidget* focused = QApplication::focusWidget();
    QWidget* leaving = tab == 0 ? paPrijemce : paOdberatel;
    const bool moveFocus = focused && leaving->isAncestorOf(focused);
    paOdberatel->setVisible(tab == 0);
    paPrijemce->setVisible(tab == 1);
    if (moveFocus)
        if (lib::TFDBEdit* to = Edit(tab == 0 ? QStringLiteral("Firma") : QStringLiteral("Prijemce")))
            to->setFocus(Qt::OtherFocusReason);
}

} // namespace orbela::agendas
