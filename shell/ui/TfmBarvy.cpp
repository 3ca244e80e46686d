#include "shell/ui/TfmBarvy.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "shell/ui/TfmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orbela::shell {

using namespace lib;

namespace {

void ShowColor(QFrame* shape, TColor color)
{
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    shape->setPalette(p);
}

std::optional<TColor> Shared(TColor TMainOptions::*colour)
{
    if (!fmMain)
        return std::nullopt;
    return MainOptions.*colour;
}

} // namespace

TfmBarvy::TfmBarvy(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmBarvy"));
    setWindowTitle(QStringLiteral("Barva formuláře"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    layout->addLayout(grid_);
    checks_ = new QWidget(this);
    auto* checks = new QVBoxLayout(checks_);
    checks->setContentsMargins(0, 0, 0, 0);
    ckPuvodniNastaveni = new QCheckBox(QStringLiteral("&Základní nastavení"), checks_);
    ckPuvodniNastaveni->setObjectName(QStringLiteral("ckPuvodniNastaveni"));
    ckSpolecne = new QCheckBox(QStringLiteral("Po&užívat společné nastavení"), checks_);
    ckSpolecne->setObjectName(QStringLiteral("ckSpolecne"));
    checks->addWidget(ckPuvodniNastaveni);
    checks->addWidget(ckSpolecne);
    layout->addWidget(checks_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btStorno = new QPushButton(QStringLiteral("&Storno"), this);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    buttons->addWidget(btOK);
    buttons->addWidget(btStorno);
    layout->addLayout(buttons);

    TColorRow& form = AddRow(QStringLiteral("&Pozadí "), QStringLiteral("shColorForm"), QStringLiteral("btColorForm"));
    form.get = [](TfmAbs& f) { return f.GetFormColor(); };
    form.set = [](TfmAbs& f, TColor c) { f.SetFormColor(c); };
    form.base = [](TfmAbs& f) { return f.GetDesignColor(); };
    form.shared = [] { return Shared(&TMainOptions::clRForm); };
    shColorForm = form.shape;
    btColorForm = form.button;

    connect(btOK, &QPushButton::clicked, this, [this] { done(ui::IDOK); });
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
    connect(ckPuvodniNastaveni, &QCheckBox::clicked, this, [this] { BaseClicked(); });
    connect(ckSpolecne, &QCheckBox::clicked, this, [this] { SharedClicked(); });
}

TfmBarvy::TColorRow& TfmBarvy::AddRow(const QString& caption, const QString& shapeName, const QString& buttonName)
{
    const int line = static_cast<int>(rows_.size());
    TColorRow row;
    auto* label = new QLabel(caption, this);
    row.label = label;
    row.shape = new QFrame(this);
    row.shape->setObjectName(shapeName);
    row.shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    row.shape->setAutoFillBackground(true);
    row.shape->setFixedSize(40, 20);
    row.button = new QPushButton(QStringLiteral("Změnit ..."), this);
    row.button->setObjectName(buttonName);
    label->setBuddy(row.button);
    grid_->addWidget(label, line, 0);
    grid_->addWidget(row.shape, line, 1);
    grid_->addWidget(row.button, line, 2);
    const size_t index = rows_.size();
    connect(row.button, &QPushButton::clicked, this, [this, index] { ChangeColor(index); });
    rows_.push_back(std::move(row));
    return rows_.back();
}

void TfmBarvy::AfterCreate()
{
    TfmAbs::AfterCreate();
    for (TfmAbs* other : Forms())
        if (other != this && IsFormClass(other->Form(), QStringLiteral("TfmBarvy"))) {
            // Shifted so both can be seen, at most to 10 pixels before the
            // screen's right and bottom edges; no colour command in this one.
            const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
            QRect r = FormGeometry();
            r.moveTo(std::min(r.left() + 10, area.right() + 1 - 10), std::min(r.top() + 10, area.bottom() + 1 - 10));
            SetFormGeometry(r);
            ResetSystemMenu();
            break;
        }
}

void TfmBarvy::SetTargetForm(TfmAbs* form)
{
    target_ = form;
    if (designCaption_.isNull())
        designCaption_ = windowTitle();
    setWindowTitle(designCaption_ + QStringLiteral(" - ") + form->Form()->windowTitle());
    for (TColorRow& row : rows_) {
        const TColor c = row.get(*form);
        row.atOpen = row.beforeBase = row.beforeShared = c;
    }
    rootAtOpen_ = form->RootColors;
    UpdateControls();
}

void TfmBarvy::UpdateControls()
{
    if (!target_)
        return;
    updating_ = true;
    const bool root = target_->RootColors;
    if (!root) {
        bool base = true;
        for (TColorRow& row : rows_)
            base = base && row.get(*target_) == row.base(*target_);
        ckPuvodniNastaveni->setChecked(base);
    }
    for (TColorRow& row : rows_) {
        ShowColor(row.shape, row.get(*target_));
        // Colours the main window shares are its own while they are used.
        row.button->setEnabled(!(root && row.shared));
    }
    ckSpolecne->setChecked(root);
    ckPuvodniNastaveni->setEnabled(!root);
    updating_ = false;
}

void TfmBarvy::ChangeColor(size_t index)
{
    if (!target_)
        return;
    TColorRow& row = rows_[index];
    quint32 color = row.get(*target_);
    if (ui::PickColor(color))
        row.set(*target_, color);
    UpdateControls();
}

void TfmBarvy::BaseClicked()
{
    if (!updating_ && target_)
        BaseSettingsChanged();
}

void TfmBarvy::SharedClicked()
{
    if (!updating_ && target_)
        SharedSettingChanged();
}

void TfmBarvy::BaseSettingsChanged()
{
    if (ckPuvodniNastaveni->isChecked()) {
        for (TColorRow& row : rows_) {
            row.beforeBase = row.get(*target_);
            row.set(*target_, row.base(*target_));
        }
        target_->RootColors = false;
    } else {
        for (TColorRow& row : rows_)
            row.set(*target_, row.beforeBase);
    }
    UpdateControls();
}

void TfmBarvy::SharedSettingChanged()
{
    const bool on = ckSpolecne->isChecked();
    for (TColorRow& row : rows_) {
        if (!row.shared)
            continue; // a colour the main window does not share stays
        if (on) {
            row.beforeShared = row.get(*target_);
            if (const std::optional<TColor> shared = row.shared())
                row.set(*target_, *shared);
        } else {
            row.set(*target_, row.beforeShared);
        }
    }
    target_->RootColors = on;
    UpdateControls();
}

void TfmBarvy::RestoreAtOpen()
{
    if (!target_)
        return;
    for (TColorRow& row : rows_)
        row.set(*target_, row.atOpen);
    target_->RootColors = rootAtOpen_;
}

void TfmBarvy::End(int result)
{
    // Every end but OK puts back what the window had when the dialog opened.
    if (result != ui::IDOK)
        RestoreAtOpen();
    QDialog::done(result);
}

TfmBarvyDb::TfmBarvyDb(QWidget* parent) : TfmBarvy(parent)
{
    setObjectName(QStringLiteral("fmBarvyDb"));
    setWindowTitle(QStringLiteral("Barvy formuláře"));
    Rows().front().label->setText(QStringLiteral("&Pozadí"));
    TColorRow& grid = AddRow(QStringLiteral("&Tabulka"), QStringLiteral("shColorGrid"), QStringLiteral("btColorGrid"));
    grid.get = [](TfmAbs& f) { return f.GridColor; };
    grid.set = [](TfmAbs& f, TColor c) { f.SetGridColor(c); };
    grid.base = [](TfmAbs& f) { return f.DesignGridColor; };
    grid.shared = [] { return Shared(&TMainOptions::clRGrid); };
    shColorGrid = grid.shape;
    btColorGrid = grid.button;
    TColorRow& mark = AddRow(QStringLiteral("Vý&běr záznamu"), QStringLiteral("shColorBaMR"), QStringLiteral("btColorBaMR"));
    mark.get = [](TfmAbs& f) { return f.MarkColor; };
    mark.set = [](TfmAbs& f, TColor c) { f.SetMarkColor(c); };
    mark.base = [](TfmAbs&) { return clYellow; };
    mark.shared = [] { return Shared(&TMainOptions::clRSel); };
    shColorBaMR = mark.shape;
    btColorBaMR = mark.button;
    TColorRow& lkp = AddRow(QStringLiteral("Spojení do &číselníku"), QStringLiteral("shColorFoLK"), QStringLiteral("btColorFoLK"));
    lkp.get = [](TfmAbs& f) { return f.LkpColor; };
    lkp.set = [](TfmAbs& f, TColor c) { f.SetLkpColor(c); };
    lkp.base = [](TfmAbs&) { return clBlue; };
    lkp.shared = [] { return Shared(&TMainOptions::clRLkp); };
    shColorFoLK = lkp.shape;
    btColorFoLK = lkp.button;
    TColorRow& calc = AddRow(QStringLiteral("&Vypočtené údaje"), QStringLiteral("shColorFoCalcFld"), QStringLiteral("btColorFoCalcFld"));
    calc.get = [](TfmAbs& f) { return f.CalcColor; };
    calc.set = [](TfmAbs& f, TColor c) { f.SetCalcColor(c); };
    calc.base = [](TfmAbs&) { return clNavy; };
    calc.shared = [] { return Shared(&TMainOptions::clRCalc); };
    shColorFoCalcFld = calc.shape;
    btColorFoCalcFld = calc.button;
    btOK->setFocus();
}

TfmBarvyMsg::TfmBarvyMsg(QWidget* parent) : TfmBarvyDb(parent)
{
    setObjectName(QStringLiteral("fmBarvyMsg"));
    setWindowTitle(QStringLiteral("Změnit barvy"));
    const struct {
        const char* caption;
        const char* shape;
        const char* button;
        int kind;
        TColor base;
        QPushButton* TfmBarvyMsg::*member;
    } rows[] = {
        {"&Chybová hlášení", "shColorMsgError", "btColorMsgError", IMsgRowColors::mcError, clRed, &TfmBarvyMsg::btColorMsgError},
        {"Va&rování", "shColorMsgWarn", "btColorMsgWarn", IMsgRowColors::mcWarning, clBlue, &TfmBarvyMsg::btColorMsgWarn},
        {"&Tipy", "shColorMsgTip", "btColorMsgTip", IMsgRowColors::mcTip, clGreen, &TfmBarvyMsg::btColorMsgTip},
        {"&Neplatná hlášení", "shColorMsgInvalid", "btColorMsgInvalid", IMsgRowColors::mcInvalid, clBlack, &TfmBarvyMsg::btColorMsgInvalid},
    };
    for (const auto& r : rows) {
        TColorRow& row = AddRow(QString::fromUtf8(r.caption), QLatin1String(r.shape), QLatin1String(r.button));
        const int kind = r.kind;
        row.get = [kind](TfmAbs& f) { return dynamic_cast<IMsgRowColors&>(f).MsgColor(kind); };
        row.set = [kind](TfmAbs& f, TColor c) { dynamic_cast<IMsgRowColors&>(f).SetMsgColor(kind, c); };
        const TColor base = r.base;
        row.base = [base](TfmAbs&) { return base; };
        this->*(r.member) = row.button;
    }
}

void TfmBarvyMsg::SetTargetForm(TfmAbs* form)
{
    if (!dynamic_cast<IMsgRowColors*>(form))
        throw std::logic_error("TfmBarvyMsg: the window has no message row colours");
    TfmBarvyDb::SetTargetForm(form);
}

} // namespace orbela::shell
