#include "lib/ctrls/ui/FMainStatusBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusTipEvent>

namespace orbela::lib {

std::optional<TLockKeys> PlatformLockKeys(); // LockKeys.cpp

namespace {
TLockKeySource& InstalledSource()
{
    static TLockKeySource source;
    return source;
}

bool IsLockKey(int key)
{
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}
} // namespace

std::optional<TLockKeys> ReadLockKeys()
{
    if (const TLockKeySource& source = InstalledSource())
        return source();
    return PlatformLockKeys();
}

TLockKeySource SetLockKeySource(TLockKeySource source)
{
    TLockKeySource previous = std::move(InstalledSource());
    InstalledSource() = std::move(source);
    return previous;
}

TFMainStatusBar::TFMainStatusBar(QWidget* owner) : QStatusBar(owner), owner_(owner)
{
    setObjectName(QStringLiteral("sbMain"));
    // Panel 0 takes what the others leave (the owner's width less 200).
    SetPanels({-1, 35, 35, 35, 95}, {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft});
    SetShowKeyStatus(true);
}

TFMainStatusBar::~TFMainStatusBar()
{
    // The hints go back to where they went before.
    if (filtering_)
        qApp->removeEventFilter(this);
}

void TFMainStatusBar::SetPanels(const QList<int>& widths, const QList<Qt::Alignment>& alignments)
{
    qDeleteAll(panels_);
    panels_.clear();
    // The panels stand in their order: those up to the one that takes the
    // free width from the left, those after it at the right edge.
    const qsizetype free = widths.indexOf(-1);
    for (int i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(alignments.value(i, Qt::AlignLeft) | Qt::AlignVCenter);
        if (widths[i] >= 0) {
            panel->setFixedWidth(widths[i]);
            if (i < free)
                addWidget(panel);
            else
                addPermanentWidget(panel);
        } else {
            panel->setMinimumWidth(0);
            addWidget(panel, 1);
        }
        panels_ << panel;
    }
}

void TFMainStatusBar::ReplacePanels(const QList<int>& widths)
{
    SetPanels(widths, {});
    ownLayout_ = false;
}

void TFMainStatusBar::SetShowAppHint(bool value)
{
    showAppHint_ = value;
    hintHooked_ = value;
    UpdateFilter();
}

void TFMainStatusBar::SetShowKeyStatus(bool value)
{
    showKeyStatus_ = value;
    if (value) {
        UpdateKeyStatus();
    } else if (ownLayout_) {
        for (int i = 1; i <= 3; ++i)
            panels_[i]->clear();
    }
    UpdateFilter();
}

void TFMainStatusBar::UpdateFilter()
{
    const bool wanted = hintHooked_ || showKeyStatus_;
    if (wanted == filtering_)
        return;
    filtering_ = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TFMainStatusBar::UpdateKeyStatus()
{
    // Panels 1 to 3 belong to the bar's own layout; once the owner has put in
    // its own panels there is nothing to write.
    if (!showKeyStatus_ || !ownLayout_)
        return;
    const TLockKeys keys = ReadLockKeys().value_or(TLockKeys{});
    panels_[1]->setText(keys.caps ? QStringLiteral("CAPS") : QString());
    panels_[2]->setText(keys.scroll ? QStringLiteral("SCRL") : QString());
    panels_[3]->setText(keys.num ? QStringLiteral("NUM") : QString());
}

bool TFMainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        if (hintHooked_ && !panels_.isEmpty()) {
            QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            tip.replace(QLatin1String("\r\n"), QLatin1String(" "));
            tip.replace(QLatin1Char('\n'), QLatin1Char(' '));
            tip.replace(QLatin1Char('\r'), QLatin1Char(' '));
            panels_[0]->setText(tip);
            return true; // the hint is the bar's
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys of the owner window pass on; the lock keys update the panels.
        if (showKeyStatus_ && watched->isWidgetType() && IsLockKey(static_cast<QKeyEvent*>(event)->key())
            && static_cast<QWidget*>(watched)->window() == owner_->window())
            UpdateKeyStatus();
        return false;
    default:
        return false;
    }
}

} // namespace orbela::lib
