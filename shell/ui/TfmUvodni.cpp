/*
 * Builds the splash window: a raised panel with the titles and a progress bar. Its place comes
 * from the ini of the last user, with the primary screen's size as the frame for centring. The
 * constructor already gives the window its final size because ReadIni places it by size();
 * FormCreate then fixes that size.
 */
#include "shell/ui/TfmUvodni.h"
#include "shell/startup/Startup.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orbela::shell {

TfmUvodni::TfmUvodni(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), TfmAbs(this), bvRaised_(new QFrame(this)),
      progress_(new QProgressBar(bvRaised_))
{
    setObjectName(QStringLiteral("fmUvodni"));
    bvRaised_->setObjectName(QStringLiteral("bvRaised"));
    bvRaised_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bvRaised_->setLineWidth(2);
    progress_->setObjectName(QStringLiteral("Progress"));
    auto* title = new QLabel(QStringLiteral("Orbela 2000"), bvRaised_);
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 3);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* sub = new QLabel(QStringLiteral("Účetnictví a kancelář"), bvRaised_);
    sub->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(bvRaised_);
    lay->addStretch();
    lay->addWidget(title);
    lay->addWidget(sub);
    lay->addStretch();
    lay->addWidget(progress_);
    progress_->setTextVisible(false);
    bvRaised_->setFixedSize(420, 220);
    resize(bvRaised_->size());
}

void TfmUvodni::FormCreate()
{
    TfmAbs::FormCreate();
    // The client area is the bevel's size.
    setFixedSize(bvRaised_->size());
}

QString TfmUvodni::GetUserIniFileName() const
{
    return LastUserIniFile();
}

QSize TfmUvodni::ScreenSize() const
{
    // Without a primary screen 1024 x 768 is assumed, so the centring still has a size to work
    // with.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

int TfmUvodni::CenterTop() const
{
    return CenterOffset(ScreenSize().height(), height());
}

int TfmUvodni::CenterLeft() const
{
    return CenterOffset(ScreenSize().width(), width());
}

void TfmUvodni::ReadIni(const ini::TIniFile& ini)
{
    move(SplashPosition(ini, ScreenSize(), size()));
}

void TfmUvodni::StepIt()
{
    // The step is the bar's property "step", 0 when unset. The cap matters because QProgressBar
    // ignores a value beyond its maximum: at 95 of 100 a step of 10 gives 100.
    progress_->setValue(std::min(progress_->maximum(), progress_->value() + progress_->property("step").toInt()));
}

} // namespace orbela::shell
