/*
 * Builds the internal documents window and fits it to the firm. The constructor creates the
 * document's panels in three columns, each panel with its own TDetailRows kept in rows_, and
 * chooses the grid's columns. FormCreate binds the data source, runs the base's creation, adds the
 * hooks and ends with FirmChanged. FirmChanged applies the layout for the firm's organisation type
 * and refills the series tree, both at the opening and on a later change of firm. DetailControlFor
 * looks through the same rows_ to find the edit of a field.
 */
#include "agendas/ui/TfmLIntDokl.h"

#include "agendas/ReceivablesLayout.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/DocumentLayoutApply.h"
#include "agendas/ui/WindowTables.h"
#include "data/notify/NotifyEvents.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/IntDoklRules.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/utils/UtilsErrors.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

db::TDataSource& IntDoklSource()
{
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return ledger::dmL->DataSource(QStringLiteral("IntDokl"));
}

constexpr int kHooks = data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll | data::kHookAfterInsert;

} // namespace

TfmLIntDokl::TfmLIntDokl(QWidget* parent) : TSeriesWindow({QStringLiteral("ID")}, parent)
{
    setObjectName(QStringLiteral("fmLIntDokl"));
    setWindowTitle(ledger::kIntDoklCaption);
    // Fetched before any control is built, so a missing ledger module ends the construction here.
    db::TDataSource& source = IntDoklSource();
    QWidget* content = ScrollBox1->widget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    paDoklad = new QGroupBox(QStringLiteral("Interní doklad"), content);
    paDoklad->setObjectName(QStringLiteral("paDoklad"));
    layout->addWidget(paDoklad);
    layout->addStretch(1);
    auto* row = new QHBoxLayout(paDoklad);
    row->setContentsMargins(4, 2, 4, 2);
    // Adds the rows object for one panel and returns a reference to it. The references a, c, pu
    // and d stay valid while rows_ grows, because the vector moves only the unique_ptrs and not
    // the objects they own; storing TDetailRows by value would break this.
    auto rows = [&](QWidget* panel) -> TDetailRows& {
        rows_.push_back(std::make_unique<TDetailRows>(*panel, source));
        return *rows_.back();
    };

    QVBoxLayout* left = DetailColumn(row);
    TDetailRows& a = rows(DetailPart(paDoklad, "paHlavicka", left));
    a.Row(QStringLiteral("Dok&lad"), {QStringLiteral("Doklad")});
    a.Row(QStringLiteral("SD"), {QStringLiteral("DokladS")})->setToolTip(QStringLiteral("Související doklad"));
    a.Row(QStringLiteral("Da&tum"), {QStringLiteral("Datum")});
    a.Row(QStringLiteral("Te&xt"), {QStringLiteral("Text")});
    a.Row(QStringLiteral("D&ruh"), {QStringLiteral("Druh")});
    a.Row(QStringLiteral("&Firma"), {QStringLiteral("Firma"), QStringLiteral("CaFirmaNazev")});
    a.Row(QStringLiteral("PZ"), {QStringLiteral("ParZnak")})->setToolTip(QStringLiteral("Párovací znak"));
    a.Row(QStringLiteral("Var.sy."), {QStringLiteral("VarSym")})->setToolTip(QStringLiteral("Variabilní symbol"));
    left->addStretch(1);

    QVBoxLayout* middle = DetailColumn(row);
    TDetailRows& c = rows(DetailPart(paDoklad, "paCastka", middle));
    c.Row(QStringLiteral("Č&ástka"), {QStringLiteral("Castka")});
    c.Row(QStringLiteral("Směr"), {QStringLiteral("SmerPlatby")});
    c.Row(QStringLiteral("Zp&ůsob"), {QStringLiteral("ZpusobUctovani")})
        ->setToolTip(QStringLiteral("Způsob zaúčtování"));
    // One label serves three edits, so its tool tip has to name all three.
    lib::TFLabel* svz = c.Row(QStringLiteral("S"), {QStringLiteral("Stredisko"), QStringLiteral("Vykon"),
                                                     QStringLiteral("Zakazka")});
    svz->setObjectName(QStringLiteral("laSVZ"));
    svz->setToolTip(QStringLiteral("Středisko, výkon zakázka"));
    c.Row(QStringLiteral("Účtováno"), {QStringLiteral("Uctovano")}, true);
    // The accounts and the journal column get panels of their own, apart from the amount's rows,
    // so that the layout for the organisation type can treat each as a unit. Both are members for
    // the same reason, unlike the other panels of this column.
    paPU = DetailPart(paDoklad, "paPU", middle);
    TDetailRows& pu = rows(paPU);
    pu.Row(QStringLiteral("Účet"), {QStringLiteral("UcetMD")});
    pu.Row(QStringLiteral("/"), {QStringLiteral("UcetD")});
    paJU = DetailPart(paDoklad, "paJU", middle);
    rows(paJU).Row(QStringLiteral("Sloupe&c"), {QStringLiteral("Sloupec")});
    middle->addStretch(1);

    QVBoxLayout* right = DetailColumn(row);
    auto* vat = new QGroupBox(QStringLiteral("DPH"), paDoklad);
    vat->setObjectName(QStringLiteral("gbDPH"));
    right->addWidget(vat);
    auto* vatLayout = new QVBoxLayout(vat);
    vatLayout->setContentsMargins(2, 2, 2, 2);
    TDetailRows& d = rows(DetailPart(vat, "paDPH", vatLayout));
    d.Row(QStringLiteral("Dat&um DPH"), {QStringLiteral("DatumDPH")});
    d.Row(QStringLiteral("T&yp"), {QStringLiteral("TypDPH")});
    d.Row(QStringLiteral("Základ, DPH"), {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz")});
    d.Row(QStringLiteral("Základ, DPH"), {QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs")});
    d.Row(QStringLiteral("Bez daně"), {QStringLiteral("BezDane")});
    right->addStretch(1);

    resize(760, 520);
    DesignNavWidth = 140;
    // Taken once all three columns are filled, as the tallest of them decides the height; a hint
    // of 200 gives a split of 208.
    DefaultSplit = content->sizeHint().height() + 8;
    SetGridColumns(*FDBGrid1, {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("Druh"),
                               QStringLiteral("Text"), QStringLiteral("SmerPlatby"), QStringLiteral("Castka"),
                               QStringLiteral("Firma"), QStringLiteral("DokladS"), QStringLiteral("VarSym"),
                               QStringLiteral("Uctovano")});
}

// Needs the complete TDetailRows to destroy the elements of rows_, which the header only
// forward-declares.
TfmLIntDokl::~TfmLIntDokl() = default;

void TfmLIntDokl::FormCreate()
{
    // The source is bound first, so the base's creation already finds it in place. This call also
    // throws when the module is missing, which is why dmL is used below without a test.
    BindMainSource(*this, IntDoklSource());
    TSeriesWindow::FormCreate();
    if (data::TNotifyEvents* hub = ledger::dmL->Notify(QStringLiteral("neIntDokl")))
        AddHooks(*hub, kHooks);
    // Gives the window its first layout and fills the tree; it comes last because it needs what
    // the base's creation has set up.
    FirmChanged();
}

void TfmLIntDokl::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    // Unlike FormCreate, this accepts a missing module and then asks for the layout of an empty
    // organisation type.
    ApplyDocumentLayout(*this, IntDoklTypeLayout(ledger::dmL ? ledger::dmL->GetTypOrganizace() : QString()));
    Series->Fill();
}

QString TfmLIntDokl::GetReportKey() const
{
    return QStringLiteral("InterniDoklady");
}

QWidget* TfmLIntDokl::DetailControlFor(db::TField* field) const
{
    // The edits of the panels shown; with no field the first that takes input.
    if (QWidget* e = ShownDetailEdit(*this, rows_, field))
        return e;
    // A field without an edit on the shown panels is left to the base. With no field the answer is
    // nullptr, and the base is not asked.
    return field ? TSeriesWindow::DetailControlFor(field) : nullptr;
}

} // namespace orbela::agendas
