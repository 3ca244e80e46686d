#include "shell/ui/TfmUvodni.h"
#include "data/paths/Paths.h"
#include "shell/startup/Startup.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orbela::shell {

TfmUvodni::TfmUvodni(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), bvRaised_(new QFrame(this)),
      progress_(new QProgressBar(bvRaised_))
{
    setObjectName(QStringLiteral("fmUvodni"));
    bvRaised_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bvRaised_->setLineWidth(2);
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
    // The client area is the bevel's size.
    setFixedSize(bvRaised_->size());

    // Centred where the main window was left, else on the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    const orbela::ini::TIniFile userIni(LastUserIniFile());
    move(SplashPosition(userIni, screenSize, size()));
}

void TfmUvodni::StepIt()
{
    progress_->setValue(std::min(progress_->maximum(), progress_->value() + progress_->property("step").toInt()));
}

} // namespace orbela::shell
