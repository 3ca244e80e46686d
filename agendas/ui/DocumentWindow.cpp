/*
 * Joins the detail rows of a document window to its suggestions, focus rules, VAT calculator and
 * templates. The panels are built first and WireEdits then hooks the edits that exist; edits of a
 * page built later get the same hooks through PartBuilt. A code-list pick runs through three calls
 * that share state: StartPick notes the asking control, CopyPickedValues chooses the next one, and
 * FocusControlField moves there. Overrides that add to a base step mostly call the base first.
 */
#include "agendas/ui/DocumentWindow.h"

#include "agendas/DocumentLayout.h"
#include "agendas/DocumentTemplate.h"
#include "agendas/VatCalculator.h"
#include "agendas/ui/DetailRows.h"
#include "agendas/ui/DocumentLayoutApply.h"
#include "data/global/ui/DataEditCompletion.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DataSet.h"
#include "shell/ui/LazyPart.h"

#include <QApplication>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace orbela::agendas {

// Only the address of a shared date is kept, so the shared object has to outlive the window. With
// nullptr the pointer leads to the window's own member, and the rest of the code never needs to
// tell the two apart.
TDocumentWindow::TDocumentWindow(const QStringList& agendas, TLastDate* sharedLastDate, QWidget* parent)
    : TSeriesWindow(agendas, parent), lastDate_(sharedLastDate ? sharedLastDate : &ownLastDate_)
{
}

TDocumentWindow::~TDocumentWindow() = default;

// --- building ------------------------------------------------------------------------------------

TDetailRows& TDocumentWindow::AddRows(QWidget& panel, db::TDataSource& source, const QString& suffix)
{
    // Held by unique_ptr so that references handed out earlier stay valid when the vector grows.
    rows_.push_back(std::make_unique<TDetailRows>(panel, source, suffix));
    return *rows_.back();
}

void TDocumentWindow::BuildVatPage(QWidget* parent, QVBoxLayout* column, db::TDataSource& source,
                                   std::function<void(TDetailRows&)> currency)
{
    TabSetDPHCizi = new QTabBar(parent);
    TabSetDPHCizi->setObjectName(QStringLiteral("TabSetDPHCizi"));
    TabSetDPHCizi->addTab(QStringLiteral("DP&H"));
    TabSetDPHCizi->addTab(QStringLiteral("M&ěna"));
    TabSetDPHCizi->setFocusPolicy(Qt::NoFocus);
    column->addWidget(TabSetDPHCizi);
    laDPH = new lib::TFLabel(parent);
    laDPH->setObjectName(QStringLiteral("laDPH"));
    laDPH->SetCaption(QStringLiteral(" DPH "));
    column->addWidget(laDPH);
    paDPH = DetailPart(parent, "paDPH", column);
    TDetailRows& d = AddRows(*paDPH, source);
    d.Row(QStringLiteral("Dat&um DPH"), {QStringLiteral("DatumDPH")});
    d.Row(QStringLiteral("T&yp"), {QStringLiteral("TypDPH"), QStringLiteral("CaNazevTypuDPH")});
    d.Row(QStringLiteral("Základ, DPH"), {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz"), QStringLiteral("CaOznDPHz")});
    d.Row(QStringLiteral("Základ, DPH"), {QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs"), QStringLiteral("CaOznDPHs")});
    d.Row(QStringLiteral("Bez daně"), {QStringLiteral("BezDane"), QStringLiteral("CaOznDPH0")});
    d.Row(QStringLiteral("Celkem"), {QStringLiteral("CaCelkemV")})->setObjectName(QStringLiteral("laCelkem"));
    // The currency page shows on its tab: its rows take their place among
    // the window's rows now (the order the edits are searched in), their
    // controls when the page is first shown.
    const size_t index = rows_.size();
    // The index names the place that AddRows below is about to take: with one set of rows present
    // it is 1, and AddRows then creates rows_[1]. No other rows may be added in between, and the
    // fill must not run before that call.
    paCiziMeny = AddLazyPart(parent, "paCiziMeny",
                             [this, index, fill = std::move(currency)](QWidget&) { fill(*rows_[index]); });
    column->addWidget(paCiziMeny);
    AddRows(*paCiziMeny, source);
}

void TDocumentWindow::WireEdits(const QStringList& suggested)
{
    suggested_ = suggested;
    // Enter walks the fields forward to the end: a rule may send the focus
    // back to a field the walk has passed (the panel's "Text" before its
    // "Druh"), and Enter there goes on after the field the rule left, so the
    // walk never goes round between two fields.
    auto back = std::make_shared<std::pair<QPointer<QWidget>, QPointer<QWidget>>>(); // (to, from)
    // Say Enter on "Druh" is sent back to "Text": back becomes {Text, Druh}. Enter on "Text" then
    // matches the first of the pair and goes on to the control after "Druh". The pair sits behind
    // a shared_ptr because this function is copied into the edits, and the copies must see one
    // memory. Enter on a different control clears it.
    enter_ = [this, back](QWidget* sender, QWidget*& next) {
        if (back->first && back->first == sender && back->second) {
            QWidget* from = back->second;
            *back = {};
            // With nothing after the remembered control the walk falls through to the focus table
            // below.
            if (QWidget* after = sys::NextDataControl(from, sys::fdNext); after && after != from) {
                next = after;
                return;
            }
        }
        *back = {};
        const QString to = NextFocus(EnterFocus, sender->objectName(), [this](const QString& n) { return Shown(n); });
        // Without a table entry, or when the named control is not found, next keeps the value the
        // caller gave it.
        if (QWidget* w = to.isEmpty() ? nullptr : Control(to)) {
            if (!sys::FollowsInTabOrder(sender, w))
                *back = {w, sender};
            next = w;
        }
    };
    // suggested_ and enter_ have to be set by now, as WireEdit reads both. Edits of lazy parts are
    // not in this list yet.
    for (lib::TFDBEdit* e : Edits())
        WireEdit(*e);
    FDBGrid1->OnDefaultValue = [this](db::TDataSet&, db::TField& f) { DocumentDefaultValue(f); };
    if (TabSetDPHCizi)
        connect(TabSetDPHCizi, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });
}

void TDocumentWindow::WireEdit(lib::TFDBEdit& e)
{
    if (suggested_.contains(e.DataField()))
        e.OnDefaultValue = [this](db::TDataSet&, db::TField& f) { DocumentDefaultValue(f); };
    e.OnKeyEnterPress = enter_;
    if (e.DataField() == QLatin1String("Text"))
        connect(&e, &QLineEdit::textEdited, this, [&e] {
            // textEdited comes from the user's typing and not from setText, so text set by a
            // completion does not start another one.
            data::TDataEditCompletion completion(e);
            ledger::AutoCompleteTexty(&completion);
        });
}

void TDocumentWindow::PartBuilt(QWidget& part)
{
    // The part's edits as those built with the window, then the window's own wiring.
    for (lib::TFDBEdit* e : part.findChildren<lib::TFDBEdit*>())
        WireEdit(*e);
    TSeriesWindow::PartBuilt(part);
}

// --- the chain ------------------------------------------------------------------------------------

void TDocumentWindow::ReadIni(const ini::TIniFile& ini)
{
    TSeriesWindow::ReadIni(ini);
    lastDate_->Read(ini, GetIniSection());
}

void TDocumentWindow::WriteIni(ini::TIniFile& ini)
{
    TSeriesWindow::WriteIni(ini);
    lastDate_->Write(ini, GetIniSection());
}

void TDocumentWindow::DataChange(db::TDataSource& sender, db::TField* field)
{
    TSeriesWindow::DataChange(sender, field);
    // Passed on for each sender, a null field included, so telling which change counts is left to
    // lastDate_.
    lastDate_->DataChange(field);
}

void TDocumentWindow::ShowTab(int tab)
{
    ApplyDocumentLayout(*this, DocumentTabLayout(tab));
}

// --- suggestions, focus, calculator, templates ------------------------------------------------

void TDocumentWindow::DocumentDefaultValue(db::TField& field)
{
    QVariant value;
    // Once Suggest returns true the rules are not asked, even if it left the value invalid. An
    // invalid value leaves the field untouched.
    if (!lastDate_->Suggest(field, value))
        RulesDefaultValue(field, value);
    if (value.isValid())
        field.SetValue(value);
}

bool TDocumentWindow::StartPick()
{
    QWidget* focused = QApplication::focusWidget();
    // Noted before the base starts the pick, since the list takes the focus. A focus outside this
    // window counts as none, and the QPointer turns null if the control is destroyed meanwhile.
    pickFrom_ = focused && isAncestorOf(focused) ? focused : nullptr;
    return TSeriesWindow::StartPick();
}

void TDocumentWindow::CopyPickedValues()
{
    TSeriesWindow::CopyPickedValues();
    // The control that asked for the pick (the list has the focus now).
    QWidget* focused = pickFrom_;
    const QString to = focused ? NextFocus(PickFocus, focused->objectName(), [this](const QString& n) { return Shown(n); })
                               : QString();
    // Only remembered here; FocusControlField spends it. Null means the base decides where the
    // focus goes.
    pickNext_ = to.isEmpty() ? nullptr : Control(to);
}

void TDocumentWindow::FocusControlField(QWidget* control, db::TField* field)
{
    if (QPointer<QWidget> next = pickNext_) {
        // Cleared before setFocus, so the choice serves one call and a nested call goes to the
        // base. The local QPointer keeps the target for the queued repeat, which skips it if it
        // has been destroyed or hidden by then.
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

bool TDocumentWindow::CalculateField(db::TField* field)
{
    // Other fields, and a null one, belong to the base's calculation. A VAT amount never falls
    // back to it: without the VAT calculator service the answer is false.
    if (!field || !IsVatAmount(*field))
        return TSeriesWindow::CalculateField(field);
    const auto& show = shell::DataWindowServices().ShowKalkulackaDPH;
    if (!show)
        return false;
    const TVatCalculator calculator = [&show](const TVatCalculatorCall& call, TVatCalculatorResult& r) {
        return show(r.Reduced, r.Value, r.VatShown, call.Amount, call.Date, r.Base, r.Vat);
    };
    // Stays false if CalculateVat throws, so the caller is not told of a value that was not
    // written.
    bool written = false;
    lib::RunGuarded([&] { written = CalculateVat(*field, calculator); });
    return written;
}

QWidget* TDocumentWindow::DetailControlFor(db::TField* field) const
{
    // The edits of the panel the firm's type shows; with no field the first
    // that takes input.
    if (QWidget* e = ShownDetailEdit(*this, Edits(), field))
        return e;
    // With no field and no edit taking input the result is nullptr; the base is asked only about a
    // concrete field.
    return field ? TSeriesWindow::DetailControlFor(field) : nullptr;
}

const QStringList& TDocumentWindow::TemplateKept() const
{
    return DocumentTemplateKept();
}

void TDocumentWindow::InsertFromText(const QString& text)
{
    if (db::TDataSet* ds = MainDataSet(); ds && ds->Active())
        InsertDocumentFromTemplate(*ds, text, TemplateKept());
}

// --- helpers --------------------------------------------------------------------------------------

QList<lib::TFDBEdit*> TDocumentWindow::Edits() const
{
    QList<lib::TFDBEdit*> edits;
    // Panels come in the order of their AddRows calls, which makes that order the search order of
    // the edits. Rows of a page not built yet add nothing.
    for (const auto& r : rows_)
        edits << r->Edits;
    return edits;
}

QWidget* TDocumentWindow::Control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

bool TDocumentWindow::Shown(const QString& name) const
{
    QWidget* w = Control(name);
    // isVisibleTo asks whether the control would show if the window did, so the focus rules work
    // before the window is on screen. An unknown name counts as not shown.
    return w && w->isVisibleTo(this) && w->isEnabled();
}

} // namespace orbela::agendas
