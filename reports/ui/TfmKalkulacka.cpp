/*
 * Runs the calculator dialog: a typed number or expression becomes an amount, and a table splits
 * that amount by VAT rate. The amount lives in value_, which Open sets and EvaluateTyped replaces;
 * FillGrid builds the rows from it and from the rates that ReadSazby loads for datumDPH_. The two
 * entry points at the end create the form, call Open, run it modally and read the result only
 * after IDOK, so a cancelled dialog leaves the caller's variables alone. Without an open firm the
 * VAT part cannot be opened.
 */
#include "reports/ui/TfmKalkulacka.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ModalRunner.h"
#include "reports/expr/Evaluate.h"
#include "shell/startup/ProgramData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orbela::reports {

namespace {

constexpr int kDesignWidth = 436;
constexpr int kDesignHeight = 294;

// The VAT grid's cells: the selected row in the highlight colours while the
// grid has the focus, the header row raised in the button colours, the rest
// in the window colours; the text inset 3 pixels left, 4 right and 2 at the
// top, the rate's label left-aligned and the amounts right-aligned.
class TDphCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const bool fixed = index.row() == 0;
        const bool selected = !fixed && (option.state & QStyle::State_Selected) && view && view->hasFocus();
        const QPalette& pal = option.palette;
        QColor fill = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
        if (selected) {
            fill = pal.color(QPalette::Highlight);
            text = pal.color(QPalette::HighlightedText);
        } else if (fixed) {
            fill = pal.color(QPalette::Button);
            text = pal.color(QPalette::ButtonText);
        }
        // The base class's paint is not called, so the style adds no selection or focus frame of
        // its own. Save and restore keep the pen set here from reaching the next cell.
        painter->save();
        painter->fillRect(option.rect, fill);
        if (fixed) {
            const QRect r = option.rect.adjusted(0, 0, -1, -1);
            painter->setPen(pal.color(QPalette::Light));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->drawLine(r.topRight(), r.bottomRight());
        }
        painter->setPen(text);
        const QRect inner = option.rect.adjusted(3, 2, -4, 0);
        const Qt::Alignment align = (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop;
        painter->drawText(inner, int(align), index.data().toString());
        painter->restore();
    }
};

QString Money(double v)
{
    return db::FormatNumber(v, QStringLiteral("#,##0.00"));
}

// Qt marks the numeric block's Enter with KeypadModifier, so that flag is masked out before the
// test. Enter with Shift, Ctrl or Alt does not count.
bool IsEnter(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
           && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Needed because an editable combo box gives the focus to its inner line edit; comparing with the
// combo box alone would miss it. A null w gives false.
bool Within(const QWidget* parent, const QWidget* w)
{
    return w && (w == parent || parent->isAncestorOf(w));
}

} // namespace

TfmKalkulacka::TfmKalkulacka(TMode mode, bool firmOpen, QWidget* parent)
    : ui::TDialog(parent), TfmAbs(this), mode_(mode), firmOpen_(firmOpen)
{
    setObjectName(QStringLiteral("fmKalkulacka"));
    setWindowTitle(QStringLiteral("Kalkulačka"));

    paVrsek = new QWidget(this);
    paVrsek->setObjectName(QStringLiteral("paVrsek"));
    auto* top = new QHBoxLayout(paVrsek);
    top->setContentsMargins(0, 0, 0, 0);

    paCalc = new QWidget(paVrsek);
    paCalc->setObjectName(QStringLiteral("paCalc"));
    auto* calc = new QGridLayout(paCalc);
    calc->setContentsMargins(7, 7, 7, 7);
    auto* lbExpr = new QLabel(QStringLiteral("&Výraz"), paCalc);
    cbExpr = new QComboBox(paCalc);
    cbExpr->setObjectName(QStringLiteral("cbExpr"));
    cbExpr->setEditable(true);
    cbExpr->setInsertPolicy(QComboBox::NoInsert);
    cbExpr->setToolTip(QStringLiteral("Výraz k výpočtu, např. 1000+800/2"));
    lbExpr->setBuddy(cbExpr);
    btCalcExpr = new QPushButton(QStringLiteral("="), paCalc);
    btCalcExpr->setObjectName(QStringLiteral("btCalcExpr"));
    btCalcExpr->setToolTip(QStringLiteral("Vyhodnotí zadaný výraz"));
    // Push buttons in a QDialog are auto-default, which would let Enter press this one outside the
    // rules of FormKeyDown.
    btCalcExpr->setAutoDefault(false);
    btCalcExpr->setFixedWidth(btCalcExpr->sizeHint().height() + 8);
    ckVypocetDPH = new QCheckBox(QStringLiteral("&DPH"), paCalc);
    ckVypocetDPH->setObjectName(QStringLiteral("ckVypocetDPH"));
    lbDate = new QLabel(QStringLiteral("D&atum"), paCalc);
    lbDate->setObjectName(QStringLiteral("lbDate"));
    edDatumDPH = new QLineEdit(paCalc);
    edDatumDPH->setObjectName(QStringLiteral("edDatumDPH"));
    edDatumDPH->setMaximumWidth(100);
    lbDate->setBuddy(edDatumDPH);
    calc->addWidget(lbExpr, 0, 0);
    calc->addWidget(cbExpr, 0, 1, 1, 4);
    calc->addWidget(btCalcExpr, 0, 5);
    calc->addWidget(ckVypocetDPH, 1, 1);
    calc->addWidget(lbDate, 1, 2, Qt::AlignRight);
    calc->addWidget(edDatumDPH, 1, 3);
    calc->setColumnStretch(4, 1);
    top->addWidget(paCalc, 1);

    paButtons = new QWidget(paVrsek);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    auto* buttons = new QVBoxLayout(paButtons);
    buttons->setContentsMargins(0, 7, 7, 7);
    btOK = new QPushButton(QStringLiteral("&OK"), paButtons);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Převezme hodnotu nebo výpočet DPH"));
    btStorno = new QPushButton(QStringLiteral("&Storno"), paButtons);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    btStorno->setToolTip(QStringLiteral("Konec bez převzetí hodnoty"));
    buttons->addWidget(btOK);
    buttons->addWidget(btStorno);
    buttons->addStretch();
    top->addWidget(paButtons);
    SetCancelButton(btStorno);
    connect(btOK, &QPushButton::clicked, this, [this] { done(ui::IDOK); });
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });

    paSpodek = new QWidget(this);
    paSpodek->setObjectName(QStringLiteral("paSpodek"));
    auto* bottom = new QVBoxLayout(paSpodek);
    bottom->setContentsMargins(0, 0, 0, 0);
    sgDPH = new QTableWidget(9, 4, paSpodek);
    sgDPH->setObjectName(QStringLiteral("sgDPH"));
    sgDPH->horizontalHeader()->hide();
    sgDPH->verticalHeader()->hide();
    sgDPH->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDPH->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDPH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDPH->setItemDelegate(new TDphCellDelegate(sgDPH));
    const int widths[] = {137, 89, 90, 90};
    for (int c = 0; c < 4; ++c)
        sgDPH->setColumnWidth(c, widths[c]);
    for (int r = 0; r < sgDPH->rowCount(); ++r)
        sgDPH->setRowHeight(r, 18);
    bottom->addWidget(sgDPH);

    connect(btCalcExpr, &QPushButton::clicked, this, [this] { btCalcExprClick(); });
    connect(ckVypocetDPH, &QCheckBox::toggled, this, [this] { ckVypocetDPHClick(); });
    connect(edDatumDPH, &QLineEdit::editingFinished, this, [this] { edDatumDPHExit(); });
    // A double click on a rate accepts the dialog; row 0 holds the headings and is passed over.
    connect(sgDPH, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row > 0)
            done(ui::IDOK);
    });
    // The header row is never the chosen one.
    connect(sgDPH, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // setCurrentCell raises this signal again, now with row 1, and the test on row 0 ends the
        // recursion. The row count is checked so that a table with headings alone is not asked for
        // a row it lacks.
        if (row == 0 && sgDPH->rowCount() > 1)
            sgDPH->setCurrentCell(1, column);
    });

    // The layout is activated first so that the size hint is up to date. The table then gets what
    // the top panel leaves of the design height.
    paVrsek->layout()->activate();
    spodekHeight_ = kDesignHeight - paVrsek->sizeHint().height();
    resize(kDesignWidth, kDesignHeight);
    SetDphShown(false);
}

// --- the panels ---------------------------------------------------------------------------------

void TfmKalkulacka::LayoutPanels()
{
    // The two panels are placed by hand and not by a layout, so each resize has to come through
    // here. With the table open, a dialog 294 high and a top hint of 80 put the table at y 80 with
    // a height of 214, never below 0; with it closed the top panel fills the dialog.
    const int topHeight = paVrsek->sizeHint().height();
    if (dphShown_) {
        paVrsek->setGeometry(0, 0, width(), topHeight);
        paSpodek->setGeometry(0, topHeight, width(), std::max(0, height() - topHeight));
    } else {
        paVrsek->setGeometry(0, 0, width(), height());
    }
}

void TfmKalkulacka::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutPanels();
}

// Only the dialog's height changes with the VAT part.
void TfmKalkulacka::SetDphShown(bool shown)
{
    // Must precede the change of dphShown_: the present height is remembered so that reopening
    // restores what the user set by resizing. isVisibleTo(this) also answers while the dialog
    // itself is not yet on screen.
    if (dphShown_ && paSpodek->isVisibleTo(this))
        spodekHeight_ = paSpodek->height();
    dphShown_ = shown;
    lbDate->setVisible(shown);
    edDatumDPH->setVisible(shown);
    paSpodek->setVisible(shown);
    sgDPH->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
    // Read after the date's label and field were shown or hidden, since that can change the top
    // panel's height.
    const int topHeight = paVrsek->sizeHint().height();
    resize(width(), shown ? topHeight + spodekHeight_ : topHeight);
    // Called directly as well, because resize sends no event when the size stays the same and puts
    // it off while the dialog is hidden.
    LayoutPanels();
    // setChecked emits toggled, which would come back here through ckVypocetDPHClick and move the
    // focus too; the flag stops that.
    settingCheck_ = true;
    ckVypocetDPH->setChecked(shown);
    settingCheck_ = false;
}

void TfmKalkulacka::ckVypocetDPHClick()
{
    if (settingCheck_)
        return;
    SetDphShown(ckVypocetDPH->isChecked());
    if (dphShown_)
        sgDPH->setFocus();
    else
        cbExpr->setFocus();
}

// --- settings -----------------------------------------------------------------------------------

void TfmKalkulacka::FormCreate()
{
    TfmAbs::FormCreate();
    hist_.Restore();
}

void TfmKalkulacka::FormDestroy()
{
    // Stored before the base class's own teardown, in the reverse order of FormCreate.
    hist_.Store();
    TfmAbs::FormDestroy();
}

void TfmKalkulacka::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    const QString section = GetIniSection();
    // The defaults here are the present values, so a missing key leaves the height and the column
    // widths as they were.
    spodekHeight_ = ini.ReadInteger(section, QStringLiteral("SplA"), spodekHeight_);
    const bool more = ini.ReadBool(section, QStringLiteral("More"), false);
    for (int c = 0; c < 4; ++c)
        sgDPH->setColumnWidth(c, ini.ReadInteger(section, QStringLiteral("W%1").arg(c), sgDPH->columnWidth(c)));
    // The saved row may lie beyond the table, so it is capped at the last one: with 9 rows a saved
    // 12 becomes 8. SelectRow itself ignores anything below 1.
    SelectRow(std::min(ini.ReadInteger(section, QStringLiteral("AR"), 1), sgDPH->rowCount() - 1));
    // Clearing the flag first keeps SetDphShown from replacing the height just read with the
    // panel's present one.
    dphShown_ = false;
    SetDphShown(firmOpen_ && (mode_ == TMode::Dph || more));
}

void TfmKalkulacka::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    const QString section = GetIniSection();
    // An open panel is measured now; a closed one has no meaningful height, so the remembered
    // value is saved.
    ini.WriteInteger(section, QStringLiteral("SplA"), dphShown_ ? paSpodek->height() : spodekHeight_);
    // In Dph mode ReadIni opens the table whatever this key says, so a state saved there would
    // tell nothing about the user's choice for the plain calculator.
    if (mode_ == TMode::Plain)
        ini.WriteBool(section, QStringLiteral("More"), dphShown_);
    for (int c = 0; c < 4; ++c)
        ini.WriteInteger(section, QStringLiteral("W%1").arg(c), sgDPH->columnWidth(c));
    ini.WriteInteger(section, QStringLiteral("AR"), SelectedRow());
}

// --- opening ------------------------------------------------------------------------------------

void TfmKalkulacka::Open(double value, lib::TDateTime datumDPH, bool snizena, bool slovensko)
{
    // Without an open firm only the expression part is set up, as the return below skips the date,
    // the rates and the rows.
    value_ = value;
    FillExprList();
    ckVypocetDPH->setEnabled(firmOpen_);
    edDatumDPH->setEnabled(firmOpen_);
    slovensko_ = mode_ == TMode::Dph && slovensko;
    if (!firmOpen_)
        return;
    datumDPH_ = mode_ == TMode::Dph ? datumDPH : lib::Today();
    edDatumDPH->setText(lib::DateToStr(datumDPH_));
    // The headings plus four rows when slovensko_ is set, plus eight otherwise.
    const int rows = slovensko_ ? 5 : 9;
    sgDPH->setRowCount(rows);
    // Replaces the constructor's fixed 18 by a height that suits the font: one of 15 pixels gives
    // rows of 19. The delegate's top inset uses two of the four extra pixels.
    const int rowHeight = fontMetrics().height() + 4;
    for (int r = 0; r < rows; ++r)
        sgDPH->setRowHeight(r, rowHeight);
    const char16_t* header[] = {u"Sazba", u"Základ", u"DPH", u"Celkem"};
    for (int c = 0; c < 4; ++c)
        sgDPH->setItem(0, c, new QTableWidgetItem(QString::fromUtf16(header[c])));
    ReadSazby();
    // Done after the rows are filled. An answer outside the table leaves the selection as it is,
    // because SelectRow ignores it.
    SelectRow(PreselectedDphRow(snizena, slovensko_, ledger::ReadDphFirma().Nahoru));
}

void TfmKalkulacka::FillExprList()
{
    // The typed text gives way to value_, so after "2+3" the box shows 5 and the next expression
    // can build on it. setEditText has to come last, since adding items to an empty combo box
    // selects the first and puts it into the edit.
    cbExpr->clear();
    cbExpr->addItems(hist_.History());
    cbExpr->setEditText(KalkulackaValueText(value_));
}

void TfmKalkulacka::ReadSazby()
{
    // The rates depend on the date, so this runs after datumDPH_ is set or changed; when only
    // value_ changes, FillGrid alone is enough.
    sazby_ = ReadDphSazby(datumDPH_);
    FillGrid();
}

void TfmKalkulacka::FillGrid()
{
    if (!firmOpen_)
        return;
    radky_ = DphRadky(value_, sazby_, slovensko_);
    // Row 0 holds the headings, so radky_[0] goes into table row 1. The second test stops at the
    // table's end should the list be longer than the table.
    for (size_t i = 0; i < radky_.size() && int(i) + 1 < sgDPH->rowCount(); ++i) {
        const TDphRadek& r = radky_[i];
        const QString texts[] = {r.Label, Money(r.Zaklad), Money(r.Dph), Money(r.Celkem)};
        for (int c = 0; c < 4; ++c)
            sgDPH->setItem(int(i) + 1, c, new QTableWidgetItem(texts[c]));
    }
}

void TfmKalkulacka::SelectRow(int row)
{
    if (row < 1 || row >= sgDPH->rowCount())
        return;
    sgDPH->setCurrentCell(row, 0);
}

int TfmKalkulacka::SelectedRow() const
{
    // Without a current cell currentRow is -1, which becomes 0; that is the heading row and so
    // means that no rate is chosen.
    return std::max(0, sgDPH->currentRow());
}

std::optional<double> TfmKalkulacka::ResultValue()
{
    // A plain number needs no evaluator and goes to the caller directly, without an entry in the
    // history: "250" gives 250. Other text passes through EvaluateTyped, which leaves its result
    // in value_.
    double v = 0;
    const QString text = cbExpr->currentText();
    if (KalkulackaValueOfText(text, v))
        return v;
    // An expression whose error was shown gives nothing again without a
    // second box; one typed without "=" is evaluated now.
    if (text == failedText_ || !EvaluateTyped())
        return std::nullopt;
    return value_;
}

// --- evaluating ---------------------------------------------------------------------------------

void TfmKalkulacka::btCalcExprClick()
{
    EvaluateTyped();
}

bool TfmKalkulacka::EvaluateTyped()
{
    // Returns true only when a number came out, which is then in value_. A parse error, an empty
    // result and a result that is no number all leave value_ as it was. After a parse error the
    // typed text stays in the box to be corrected; in the other two cases value_ takes its place.
    const QString typed = cbExpr->currentText();
    // A decimal comma becomes a point, so commas cannot separate arguments.
    QString text = typed;
    // "1,5*2" is evaluated as "1.5*2".
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    TExprValue result;
    if (!EvaluateExpression(text, result)) {
        // Kept as typed, with its commas, because ResultValue compares it with the text in the
        // box.
        failedText_ = typed;   // the parser has shown where
        return false;
    }
    failedText_.clear();
    // Added once the text has parsed, even if it yields no value, so that it can be picked from
    // the list again after the box is overwritten below.
    hist_.AddHistory(typed);
    const std::optional<double> number = ValueAsFloat(result);
    bool computed = false;
    if (result.IsEmpty()) {
        // A failed computation (1/0, an unknown name) has no value: the
        // value stays rather than become 0.
        sys::ErrorBox(QString(), QStringLiteral("Výraz nelze vyhodnotit."));
    } else if (!number) {
        sys::ErrorBox(QString(), QStringLiteral("'%1' není platné číslo").arg(ValueAsText(result)));
    } else {
        value_ = *number;
        computed = true;
    }
    FillExprList();
    FillGrid();
    return computed;
}

void TfmKalkulacka::edDatumDPHExit()
{
    if (!firmOpen_)
        return;
    // When the text cannot be completed to a date the assignment does not happen and datumDPH_
    // keeps its former value. The field is then rewritten from it, so it shows the date whose
    // rates are in the table.
    try {
        datumDPH_ = lib::CompleteDateText(edDatumDPH->text(), lib::Today());
    } catch (const lib::EConvertError& e) {
        sys::ErrorBox(QString(), e.Message());
    }
    edDatumDPH->setText(lib::DateToStr(datumDPH_));
    ReadSazby();
}

bool TfmKalkulacka::FormKeyDown(QKeyEvent* event)
{
    if (IsEnter(event)) {
        // Enter moves on according to the focus: the expression is evaluated and the focus goes to
        // the table, or to OK when the table is closed; the date leads to the table; the table
        // accepts the dialog. True means the key is used up, and anything else is left to the base
        // class.
        QWidget* focus = focusWidget();
        if (Within(cbExpr, focus)) {
            if (cbExpr->view()->isVisible())
                return false; // the list takes its own Enter
            btCalcExprClick();
            if (dphShown_)
                sgDPH->setFocus();
            else
                btOK->setFocus();
            return true;
        }
        if (focus == edDatumDPH) {
            // Called before the focus moves, so the table already shows the new date's rates when
            // the user arrives there.
            edDatumDPHExit();
            sgDPH->setFocus();
            return true;
        }
        if (Within(sgDPH, focus)) {
            done(ui::IDOK);
            return true;
        }
    }
    return TfmAbs::FormKeyDown(event);
}

// --- the entry points ---------------------------------------------------------------------------

namespace {

using TKalkulackaPtr = shell::TFormPtr<TfmKalkulacka>;

TKalkulackaPtr Create(TfmKalkulacka::TMode mode)
{
    // Whether a firm is open is asked once, at creation, and the form keeps to that answer.
    return TKalkulackaPtr(shell::CreateForm<TfmKalkulacka>(mode, shell::IsFirmaOpen()));
}

} // namespace

bool ShowKalkulacka(double& value, double startValue)
{
    TKalkulackaPtr form = Create(TfmKalkulacka::TMode::Plain);
    // In plain mode Open takes today instead of the date 0, and the last argument has no effect.
    form->Open(startValue, 0, false, false);
    if (ui::RunModal(*form) != ui::IDOK)
        return false;
    const std::optional<double> result = form->ResultValue();
    if (!result)
        return false;   // the field keeps its value
    value = *result;
    return true;
}

bool ShowKalkulackaDPH(bool& snizena, double& value, bool& dphShown, double amount, lib::TDateTime datumDPH,
                       double& zaklad, double& dph)
{
    TKalkulackaPtr form = Create(TfmKalkulacka::TMode::Dph);
    // The firm's VAT settings are read only when a firm is open; the short-circuit keeps
    // ReadDphFirma from being called otherwise.
    const bool slovensko = form->FirmOpen() && ledger::ReadDphFirma().Slovensko;
    form->Open(amount, datumDPH, snizena, slovensko);
    if (ui::RunModal(*form) != ui::IDOK)
        return false;
    // Must come before the row is read: it may evaluate a typed expression and refill the rows,
    // and the amounts taken below have to belong to that result.
    const std::optional<double> result = form->ResultValue();
    if (!result)
        return false;
    value = *result;
    dphShown = form->DphShown();
    const int row = form->SelectedRow();
    // Rows count from 1 below the headings, so row 3 is Radky()[2]. With no valid row, as without
    // an open firm, value and dphShown are still returned while snizena, zaklad and dph keep what
    // the caller passed.
    if (row >= 1 && size_t(row) <= form->Radky().size()) {
        const TDphRadek& r = form->Radky()[size_t(row) - 1];
        snizena = r.Snizena;
        zaklad = r.Zaklad;
        dph = r.Dph;
    }
    return true;
}

} // namespace orbela::reports
