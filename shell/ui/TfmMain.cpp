#include "shell/ui/TfmMain.h"
#include "lib/sys/FSysUtils.h"
#include "shell/startup/ProgramData.h"
#include "shell/forms/FormClass.h"
#include "shell/startup/Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace orbela::shell {

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)), userPanel_(new QLabel(this))
{
    setObjectName(QStringLiteral("fmMain"));
    setCentralWidget(mdi_);
    statusBar()->addPermanentWidget(userPanel_);
    resize(800, 573);
    // Centred on the screen until its own settings place it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    Firma = shell::Firma();
    RefreshCaption();
    FirmaHooks().FirmChanged = [this] {
        Firma = shell::Firma();
        RefreshCaption();
    };
}

TfmMain::~TfmMain()
{
    FirmaHooks().FirmChanged = nullptr;
    if (fmMain == this)
        fmMain = nullptr;
}

bool TfmMain::OpenFirma(const QString& code, bool showManager)
{
    return shell::OpenFirma(code, showManager);
}

void TfmMain::SetFirma(const QString& code)
{
    shell::SetFirma(code);
}

void TfmMain::CloseFirma()
{
    shell::CloseFirma();
}

void TfmMain::RefreshCaption()
{
    const QString title = orbela::sys::ApplicationTitle();
    setWindowTitle(Firma.isEmpty() ? title : title + QStringLiteral(", ") + Firma);
}

void TfmMain::BringAppToFront()
{
    if (isMinimized())
        showNormal();
    if (!isVisible())
        return; // not shown yet (start-up still runs): nothing to bring forward
    raise();
    activateWindow();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Every window open now is reopened at the next start: the main window
    // itself, its MDI children and the other top-level windows.
    QStringList classes;
    classes << FormClassName(this);
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (QWidget* w = sub->widget())
            classes << FormClassName(w);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isWindow() && w->isVisible() && w->windowType() != Qt::ToolTip
            && w->windowType() != Qt::Popup)
            classes << FormClassName(w);
    QString active;
    if (QMdiSubWindow* sub = mdi_->activeSubWindow(); sub && sub->widget())
        active = FormClassName(sub->widget());
    classes.removeDuplicates();
    SaveStartUpAndLogout(classes, active, Firma);
    event->accept();
    emit Closed();
}

} // namespace orbela::shell
