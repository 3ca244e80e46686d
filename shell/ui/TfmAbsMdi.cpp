/*
 * Gives a form its life as a child of an MDI area: AttachFrame wraps it in a QMdiSubWindow, and
 * from then on its place, size and activation are handled through that frame. FormCreate takes the
 * base size from the designed geometry, lets the inherited creation run, and records the outcome
 * as the saved rectangle; SetBaseSize and RestoreSize switch between the two. Event filter and
 * state signal report movement and activation to the main window while one exists. Size changes
 * that could push the window out end in KeepInside, measured against the area's viewport.
 */
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmMain.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <algorithm>
#include <stdexcept>

namespace orbela::shell {

namespace {
// A QPointer empties itself when the area is deleted, so MdiAreaForChildren then falls back to the
// main window's area.
QPointer<QMdiArea> g_area;
} // namespace

QMdiArea* MdiAreaForChildren()
{
    if (g_area)
        return g_area;
    return fmMain ? fmMain->MdiArea() : nullptr;
}

void SetMdiAreaForChildren(QMdiArea* area)
{
    g_area = area;
}

// Tells the main window when the child was moved or resized.
class TfmAbsMdi::TFrameWatch final : public QObject {
public:
    explicit TFrameWatch(TfmAbsMdi& owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            owner_.NoteNormalPlace();
            if (fmMain)
                emit fmMain->ChildMovedOrResized(owner_.Form());
        }
        // The event is only observed; returning true would keep the move or resize from the
        // subwindow itself.
        return false;
    }

private:
    TfmAbsMdi& owner_;
};

TfmAbsMdi::TfmAbsMdi(QWidget* form) : TfmAbs(form) {}

TfmAbsMdi::~TfmAbsMdi()
{
    // The filter goes first: it holds a reference to this object, and no frame event may reach it
    // while the rest is being torn down.
    watch_.reset();
    // The main window rebuilds its menus, unless it is going itself (then
    // fmMain is already empty).
    if (fmMain)
        emit fmMain->ChildDestroyed();
}

void TfmAbsMdi::NoteNormalPlace()
{
    // Maximising sets the state before the frame grows: only a normal
    // frame's place is noted.
    if (sub_ && !(sub_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        normal_ = sub_->geometry();
}

QRect TfmAbsMdi::NormalFormGeometry() const
{
    if (sub_ && (sub_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        && normal_.isValid())
        return normal_;
    return FormGeometry();
}

QWidget* TfmAbsMdi::Frame() const
{
    return sub_ ? static_cast<QWidget*>(sub_) : Form();
}

void TfmAbsMdi::AttachFrame()
{
    QMdiArea* area = MdiAreaForChildren();
    if (!area)
        throw std::runtime_error("Okno se otevírá v hlavním okně programu, které není vytvořeno.");
    // Read before addSubWindow, which may lay the form out to another size.
    const QSize designed = Form()->size();
    sub_ = area->addSubWindow(Form());
    sub_->setAttribute(Qt::WA_DeleteOnClose); // an MDI child frees itself when closed
    // The designed size is the client's; the frame adds its borders and title.
    sub_->ensurePolished();
    // With margins of 4, 24, 4 and 4, a 600 x 400 form gets a 608 x 428 frame.
    sub_->resize(designed.grownBy(sub_->contentsMargins()));
    // Watching starts after the first resize, so that one is not announced; the normal place is
    // therefore noted by hand below.
    watch_ = std::make_unique<TFrameWatch>(*this);
    sub_->installEventFilter(watch_.get());
    NoteNormalPlace();
    QObject::connect(sub_, &QMdiSubWindow::windowStateChanged, sub_,
                     [this](Qt::WindowStates before, Qt::WindowStates now) {
                         // Only the change from inactive to active counts; other state changes of
                         // an active window, such as maximising, are not announced as an
                         // activation.
                         if (fmMain && (now & Qt::WindowActive) && !(before & Qt::WindowActive))
                             emit fmMain->ChildActivated(Form());
                     });
}

void TfmAbsMdi::PlaceColorCommand(QAction* command)
{
    if (sub_ && sub_->systemMenu())
        sub_->systemMenu()->addAction(command);
    else
        TfmAbs::PlaceColorCommand(command);
}

void TfmAbsMdi::FormCreate()
{
    const QRect designed = FormGeometry();
    BaseWidth = designed.width();
    BaseHeight = designed.height();
    TfmAbs::FormCreate();
    const QRect r = FormGeometry();
    SavedTop = r.top();
    SavedLeft = r.left();
    SavedWidth = r.width();
    SavedHeight = r.height();
}

void TfmAbsMdi::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    KeepInside();
}

void TfmAbsMdi::RestoreSize()
{
    QRect r = FormGeometry();
    r.setSize(QSize(SavedWidth, SavedHeight));
    SetFormGeometry(r);
}

void TfmAbsMdi::SetBaseSize()
{
    // The present rectangle has to be stored before the base size replaces it. Called again in the
    // base size, this stores the base size, and RestoreSize then goes back to that.
    const QRect r = FormGeometry();
    SavedTop = r.top();
    SavedLeft = r.left();
    SavedWidth = r.width();
    SavedHeight = r.height();
    SetFormGeometry(QRect(r.topLeft(), QSize(BaseWidth, BaseHeight)));
    KeepInside();
}

void TfmAbsMdi::SetCaption(const QString& text)
{
    SetBaseCaption(text);
    Form()->setWindowTitle(text);
}

void TfmAbsMdi::KeepInside()
{
    SetFormGeometry(shell::KeepInside(FormGeometry(), PlacingSize()));
}

QSize TfmAbsMdi::PlacingSize() const
{
    const QMdiArea* area = sub_ ? sub_->mdiArea() : MdiAreaForChildren();
    return area ? area->viewport()->size() : QSize();
}

void TfmAbsMdi::GrowBy(QSize lack)
{
    QRect r = FormGeometry();
    // In an 800 x 600 area, a 780 x 400 window lacking 50 x 30 has room for 20 x 200 and grows by
    // 20 x 30. A window already larger than the area has negative room, which the clamp turns into
    // no growth; without a valid area the whole lack is granted.
    const QSize room = PlacingSize().isValid() ? PlacingSize() - r.size() : lack;
    const QSize grow(std::clamp(room.width(), 0, std::max(0, lack.width())),
                     std::clamp(room.height(), 0, std::max(0, lack.height())));
    if (grow.isNull())
        return;
    r.setSize(r.size() + grow);
    SetFormGeometry(r);
    KeepInside();
}

void TfmAbsMdi::FitIntoPlacingArea()
{
    const QSize area = PlacingSize();
    if (!area.isValid() || area.isEmpty())
        return;
    QRect r = FormGeometry();
    r.setSize(r.size().boundedTo(area));
    SetFormGeometry(r);
    KeepInside();
}

QRect TfmAbsMdi::PlacingArea() const
{
    return QRect(QPoint(0, 0), PlacingSize());
}

void TfmAbsMdi::RestoreOrBringToFront()
{
    if (!sub_)
        return;
    if (sub_->isMinimized())
        sub_->showNormal();
    if (QMdiArea* area = sub_->mdiArea())
        area->setActiveSubWindow(sub_);
}

bool IsInBaseSize(const TfmAbsMdi& form)
{
    return IsInBaseSize(form.FormGeometry(), QSize(form.BaseWidth, form.BaseHeight), form.PlacingSize());
}

} // namespace orbela::shell
