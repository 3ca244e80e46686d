#include "shell/ui/TfmAbortEdit.h"
#include "lib/sys/ui/FSysBeep.h"
#include "lib/utils/UtilsErrors.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/ScreenArea.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmAbsDb.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QShowEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace orbela::shell {

TfmAbortEdit::TfmAbortEdit(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmAbortEdit"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size dialog

    auto* head = new QHBoxLayout;
    imIcon = new QLabel(this);
    imIcon->setObjectName(QStringLiteral("imIcon"));
    imIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imIcon->setAlignment(Qt::AlignTop);
    head->addWidget(imIcon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Formulář uzamkl větu pro editaci."), this));
    texts->addWidget(new QLabel(QStringLiteral("To může vést k blokování ostatních uživatelů."), this));
    auto* rows = new QGridLayout;
    const std::pair<const char*, const char*> lines[] = {
        {"Uložit:", "uloží rozeditovanou větu"},
        {"Zrušit:", "zruší provedené změny"},
        {"Dále editovat:", "ponechá větu v uzamčeném stavu"},
    };
    int row = 0;
    for (auto [name, meaning] : lines) {
        rows->addWidget(new QLabel(QString::fromUtf8(name), this), row, 0);
        rows->addWidget(new QLabel(QString::fromUtf8(meaning), this), row, 1);
        ++row;
    }
    texts->addLayout(rows);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(new QLabel(QStringLiteral("Do automatického zrušení editace zbývá:"), this));
    laCounter = new QLabel(QStringLiteral("%d s"), this);
    laCounter->setObjectName(QStringLiteral("laCounter"));
    QFont bold = laCounter->font();
    bold.setBold(true);
    laCounter->setFont(bold);
    counterRow->addWidget(laCounter);
    counterRow->addStretch();
    texts->addLayout(counterRow);
    head->addLayout(texts);
    layout->addLayout(head);

    auto button = [this](const char* name, const QString& caption, const QString& hint, int result) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        QObject::connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btUlozit = button("btUlozit", QStringLiteral("&Uložit"), QStringLiteral("Uloží rozeditovanou větu"), ui::IDYES);
    btZrusit = button("btZrusit", QStringLiteral("&Zrušit"), QStringLiteral("Zruší provedené změny"), ui::IDCANCEL);
    btDaleEditovat = button("btDaleEditovat", QStringLiteral("&Dále editovat"),
                            QStringLiteral("Ponechá větu v rozeditovaném stavu"), ui::IDIGNORE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btUlozit);
    buttons->addWidget(btZrusit);
    buttons->addWidget(btDaleEditovat);
    layout->addLayout(buttons);

    SetCancelButton(btDaleEditovat);
    btDaleEditovat->setFocus(Qt::OtherFocusReason);
}

TfmAbortEdit::~TfmAbortEdit()
{
    KillTimer();
}

void TfmAbortEdit::FormCreate()
{
    TfmAbs::FormCreate();
    sys::MessageBeep();
    timerId_ = startTimer(MsPerSecond);
    if (timerId_ == 0)
        throw lib::EOutOfResources(QStringLiteral("Nedostatek zdrojů pro vytvoření časovače"));
}

void TfmAbortEdit::FormDestroy()
{
    KillTimer();
    TfmAbs::FormDestroy();
}

void TfmAbortEdit::KillTimer()
{
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
}

void TfmAbortEdit::Prepare(int seconds, QWidget* window)
{
    countdown_.Prepare(seconds);
    laCounter->setText(countdown_.Text());
    if (!window)
        return;
    setWindowTitle(window->windowTitle());
    // At the window's client top-left corner; over the middle of the main
    // window while the window is minimised or hidden. Whole inside the
    // screen either way: a box out of sight would take every click and end
    // the edit unseen.
    bool hidden = !window->isVisible();
    for (const QWidget* w = window; w && !hidden; w = w->parentWidget())
        hidden = w->isMinimized();
    adjustSize();
    QPoint at = window->mapToGlobal(QPoint(0, 0));
    if (hidden) {
        const QWidget* main = window->window();
        at = main->mapToGlobal(main->rect().center()) - QPoint(width() / 2, height() / 2);
    }
    move(ui::FitIntoArea(QRect(at, size()), ui::AvailableScreenArea(window)).topLeft());
}

void TfmAbortEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::KeepOnScreen(*this); // with its frame, now that it has one
    // Over its own window, in front: a box hidden behind another window
    // would take every click until its countdown ends.
    raise();
    activateWindow();
}

void TfmAbortEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_ || timerId_ == 0) {
        QDialog::timerEvent(event);
        return;
    }
    const bool ended = countdown_.Tick();
    laCounter->setText(countdown_.Text());
    if (ended) {
        KillTimer();
        done(ui::IDCANCEL);
    }
}

// --- the agenda window's edit timer --------------------------------------------------------------

void TfmAbsDb::StartEditTimer()
{
    StopEditTimer();
    const TEditTimeoutSettings settings{MainOptions.TiEdEn, MainOptions.TiToEd, MainOptions.TiToAb};
    const int interval = EditTimerInterval(settings, TfmAbortEdit::MsPerSecond);
    if (interval <= 0)
        return;
    editTimerId_ = startTimer(interval);
    if (editTimerId_ == 0)
        throw lib::EOutOfResources(QStringLiteral("Nedostatek zdrojů pro vytvoření časovače."));
}

void TfmAbsDb::StopEditTimer()
{
    if (editTimerId_ != 0) {
        killTimer(editTimerId_);
        editTimerId_ = 0;
    }
}

void TfmAbsDb::FormKeyUp(QKeyEvent* event)
{
    TfmAbsMdiData::FormKeyUp(event);
    // Only keys restart the wait: a record being inserted locks nothing.
    if (!destroying_ && AnyDataSetInState({db::TDataSetState::dsEdit}))
        lib::RunGuarded([this] { StartEditTimer(); });
}

void TfmAbsDb::timerEvent(QTimerEvent* event)
{
    if (editTimerId_ == 0 || event->timerId() != editTimerId_) {
        TfmAbsMdiData::timerEvent(event);
        return;
    }
    lib::RunGuarded([this] { EditTimerFired(); });
}

void TfmAbsDb::EditTimerFired()
{
    StopEditTimer();
    if (destroying_ || !AnyDataSetInState({db::TDataSetState::dsEdit}))
        return;
    // A box open over the program (a refusal's, the close question, any
    // dialog) is the user's to answer: the record under it is not taken from
    // under the box, and the wait begins again.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        StartEditTimer();
        return;
    }
    int result = ui::IDCANCEL;
    {
        TFormPtr<TfmAbortEdit> dialog(CreateForm<TfmAbortEdit>(this));
        dialog->Prepare(MainOptions.TiToAb, this);
        result = ui::RunModal(*dialog);
    }
    std::vector<db::TDataSource*> sources;
    for (int i = 0; i < DataSources.Count(); ++i)
        sources.push_back(DataSources.GetDataSource(i));
    // A refused save raises here, after its message; the timer then waits for
    // the next key.
    if (ApplyAbortEditResult(result, sources))
        StartEditTimer();
}

} // namespace orbela::shell
