/*
 * Lays out the panels of the received invoices window and reacts to two changes: another firm and
 * a VAT date being typed. The constructor takes its columns from the base class, puts the document
 * and the supplier on the left and the flags, posting and cost rows in the middle, then passes the
 * total fields and the grid's columns to FinishPanels. The options given to TInvoiceWindow choose
 * the kind of invoice; nothing here reads or saves a record.
 */
#include "agendas/ui/TfmLPrijateDokl.h"

#include "agendas/ui/DetailRows.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace orbela::agendas {

TfmLPrijateDokl::TfmLPrijateDokl(QWidget* parent)
    : TInvoiceWindow(ledger::TInvoiceOptions::Prijate(), QStringLiteral("TabSet2"), parent)
{
    setObjectName(QStringLiteral("fmLPrijateDokl"));
    setWindowTitle(QStringLiteral("Přijaté faktury"));
    const TColumns c = BuildColumns(
        {QStringLiteral("CelkemVlastni"), QStringLiteral("ZalohyVlastni"), QStringLiteral("CaKUhradeVlastni")});
    paDoklad = Group(c.Content, "paDoklad", QStringLiteral(" Přijatý doklad "));
    c.Left->addWidget(paDoklad);
    TDetailRows& d = AddRows(*paDoklad);
    d.Row(QStringLiteral("Doklad"), {QStringLiteral("DokladS"), QStringLiteral("TypDokladu")});
    d.Row(QStringLiteral("PZ"), {QStringLiteral("ParovaciZnak")});
    d.Row(QStringLiteral("Příjemka"), {QStringLiteral("DokladSkladu")});
    d.Row(QStringLiteral("&Var.Sym"), {QStringLiteral("VarSym")});
    d.Row(QStringLiteral("Vyst."), {QStringLiteral("Datum")});
    d.Row(QStringLiteral("Splat."), {QStringLiteral("DatumSpl")});
    d.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh"), QStringLiteral("CaNazevDruhu")});
    d.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    d.Row(QStringLiteral("&Objednávka"), {QStringLiteral("Objednavka")});
    paDodavatel = Group(c.Content, "paDodavatel", QStringLiteral(" Dodavatel "));
    c.Left->addWidget(paDodavatel);
    TDetailRows& f = AddRows(*paDodavatel);
    AddPartnerRows(f, QStringLiteral("Firma"), true);
    f.Row(QStringLiteral("Ban&ka"), {QStringLiteral("BaUcet"), QStringLiteral("KodBanky"), QStringLiteral("SpecSym"),
                                     QStringLiteral("KonSym")});

    TDetailRows& m = AddRows(*DetailPart(c.Content, "paStred", c.Middle));
    m.CheckRow(QStringLiteral("Dovoz"), QStringLiteral("DovozVyvoz"));
    m.CheckRow(QStringLiteral("Položky s DPH"), QStringLiteral("CenySDPH"));
    m.Row(QStringLiteral("Zp."), {QStringLiteral("ZpusobUctovani"), QStringLiteral("CaZpusobUct")});
    m.Row(QStringLiteral("Úč."), {QStringLiteral("Ucet")});
    AddCostRows(m);

    FinishPanels(c,
                 {QStringLiteral("Zalohy"), QStringLiteral("CaKUhradeCizi"), QStringLiteral("CelkemVlastni"),
                  QStringLiteral("ZalohyVlastni"), QStringLiteral("CaKUhradeVlastni")},
                 {QStringLiteral("PolozkaSkladu"), QStringLiteral("Text"), QStringLiteral("Mnozstvi"),
                  QStringLiteral("Jednotka"), QStringLiteral("JednCena"), QStringLiteral("Zaloha"),
                  QStringLiteral("CaCelkem"), QStringLiteral("ZkrDPH")},
                 780);
    // DatumDPH is not among the rows added above, so the connection has to stay after the base
    // class calls that build the panels. textEdited is sent for the user's typing and not for
    // setText, so a value put into the edit by program does not come through here.
    connect(Edit(QStringLiteral("DatumDPH")), &QLineEdit::textEdited, this,
            [this](const QString& text) { fedDatumDPHChange(text); });
}

TfmLPrijateDokl::~TfmLPrijateDokl() = default;

void TfmLPrijateDokl::FirmChanged()
{
    TInvoiceWindow::FirmChanged();
    // The names follow the fields of the rows built in the constructor: the row of ZpusobUctovani
    // and CaZpusobUct has one label, laZpusobUctovani, and two edits. Renaming a field there means
    // renaming it here too.
    ShowControls({QStringLiteral("laZpusobUctovani"), QStringLiteral("fedZpusobUctovani"),
                  QStringLiteral("fedCaZpusobUct"), QStringLiteral("laUcet"), QStringLiteral("fedUcet")},
                 Layout().Uctovani);
}

void TfmLPrijateDokl::fedDatumDPHChange(const QString& text)
{
    // The typed text decides, before it reaches the field.
    const bool set = !text.trimmed().isEmpty();
    // Anything but blanks counts as a date: the first digit typed, such as "1", already passes
    // true to both updates, while spaces alone pass false.
    UpdateTypDPHEdit(set);
    UpdateDPHEdits(set);
}

} // namespace orbela::agendas
