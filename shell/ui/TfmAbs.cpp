#include "shell/ui/TfmAbs.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmBarvy.h"
#include "shell/ui/TfmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>

namespace orbela::shell {

namespace {

QList<TfmAbs*>& Registry()
{
    static QList<TfmAbs*> forms;
    return forms;
}

} // namespace

// The key preview and the window's other watches: an event filter on the form,
// every widget inside it (also those added later) and its frame.
class TfmAbs::TKeyPreview final : public QObject {
public:
    explicit TKeyPreview(TfmAbs& owner) : owner_(owner) {}

    void Watch(QObject* object)
    {
        if (!object->isWidgetType())
            return;
        object->installEventFilter(this);
        for (QObject* child : object->children())
            Watch(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched != owner_.Frame() || watched == owner_.form_)
                Watch(static_cast<QChildEvent*>(event)->child());
            return false;
        case QEvent::ShortcutOverride:
            previewed_ = nullptr;
            // A key the window claims comes to it as a key press, not to a
            // shortcut of the same key elsewhere (the main window's).
            if (watched != owner_.Frame() || watched == owner_.form_)
                if (owner_.FormClaimsKey(static_cast<QKeyEvent*>(event))) {
                    event->accept();
                    return true;
                }
            return false;
        case QEvent::KeyRelease:
            previewed_ = nullptr;
            // An ignored release travels up through the parents: seen once.
            if (event != released_ && !(watched == owner_.Frame() && watched != owner_.form_)) {
                released_ = event;
                owner_.FormKeyUp(static_cast<QKeyEvent*>(event));
            }
            return false;
        case QEvent::KeyPress:
            released_ = nullptr;
            return KeyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ToolTip:
            return !owner_.showHint_; // no hint display: no tool tip
        case QEvent::DeferredDelete:
            // Closed with delete-on-close or deleteLater: the settings go first.
            if (watched == owner_.Frame() || watched == owner_.form_)
                owner_.FormDestroy();
            return false;
        default:
            return false;
        }
    }

private:
    bool KeyPress(QObject* watched, QKeyEvent* event)
    {
        if (watched == owner_.Frame() && watched != owner_.form_)
            return false; // the subwindow itself: keys of the frame, not of the form
        // A key the receiver ignored travels up to its parents and passes here
        // again; the preview sees it once, at its first receiver.
        if (event == previewed_) {
            // A dialog's own Esc (reject) is the key handler's business.
            return watched == owner_.form_ && event->key() == Qt::Key_Escape && qobject_cast<QDialog*>(owner_.form_);
        }
        previewed_ = event;
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            QAbstractButton* cancel = owner_.cancelButton_;
            if (cancel && cancel->isVisible() && cancel->isEnabled()) {
                cancel->click();
                return true;
            }
        }
        if (owner_.FormKeyDown(event))
            return true;
        return watched == owner_.form_ && event->key() == Qt::Key_Escape && qobject_cast<QDialog*>(owner_.form_);
    }

    TfmAbs& owner_;
    const QEvent* previewed_ = nullptr;
    const QEvent* released_ = nullptr;
};

TfmAbs::TfmAbs(QWidget* form) : form_(form)
{
    Registry().append(this);
}

TfmAbs::~TfmAbs()
{
    preview_.reset(); // no event reaches a half-destroyed window
    Registry().removeOne(this);
}

QString TfmAbs::Name() const
{
    return form_->objectName();
}

QString TfmAbs::ClassName() const
{
    return FormClassName(form_);
}

void TfmAbs::FormCreate()
{
    DesignColor = Color;
    LoadSettings();
}

void TfmAbs::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    SaveSettings();
}

bool TfmAbs::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && CanCloseByEsc()) {
        Close();
        return true;
    }
    return false;
}

void TfmAbs::Close()
{
    Frame()->close();
}

void TfmAbs::Free()
{
    FormDestroy();
    delete Frame();
}

void TfmAbs::RestoreOrBringToFront()
{
    QWidget* w = Frame();
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

void TfmAbs::ShowColorDialog()
{
    RunColorDialog<TfmBarvy>(*this);
}

void TfmAbs::ResetSystemMenu()
{
    delete colorCommand_;
    colorCommand_ = nullptr;
}

void TfmAbs::SetCancelButton(QAbstractButton* button)
{
    cancelButton_ = button;
}

QAbstractButton* TfmAbs::CancelButton() const
{
    return cancelButton_;
}

QRect TfmAbs::FormGeometry() const
{
    const QWidget* w = Frame();
    // A top-level window keeps its place in one pair of coordinates
    // (geometry), its normal place while maximised or minimised.
    if (w->isWindow() && (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        && w->normalGeometry().isValid())
        return w->normalGeometry();
    return w->geometry();
}

void TfmAbs::SetFormGeometry(const QRect& rect)
{
    Frame()->setGeometry(rect);
}

int TfmAbs::FormWindowState() const
{
    const Qt::WindowStates s = Frame()->windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return wsMaximized;
    return wsNormal;
}

void TfmAbs::SetFormWindowState(int state)
{
    QWidget* w = Frame();
    Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == wsMinimized)
        s |= Qt::WindowMinimized;
    else if (state == wsMaximized)
        s |= Qt::WindowMaximized;
    w->setWindowState(s);
}

QRect TfmAbs::PlacingArea() const
{
    if (fmMain) {
        const QWidget* bevel = fmMain->MdiArea()->viewport();
        return QRect(bevel->mapToGlobal(QPoint(0, 0)), bevel->size());
    }
    const QScreen* screen = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

std::optional<TColor> TfmAbs::MainRootFormColor() const
{
    if (!fmMain)
        return std::nullopt;
    return MainOptions.clRForm;
}

void TfmAbs::PaintFormColor(TColor color)
{
    const QColor c = lib::ToQColor(color);
    if (!c.isValid())
        return;
    QPalette p = form_->palette();
    p.setColor(QPalette::Window, c);
    form_->setPalette(p);
    form_->setAutoFillBackground(true);
}

void TfmAbs::AddColorCommand()
{
    colorCommand_ = new QAction(QStringLiteral("Z&měnit barvu ..."), form_);
    colorCommand_->setObjectName(QStringLiteral("acZmenitBarvu"));
    colorCommand_->setData(cmChangeColor);
    QObject::connect(colorCommand_, &QAction::triggered, colorCommand_, [this] { ShowColorDialog(); });
    PlaceColorCommand(colorCommand_);
}

void TfmAbs::PlaceColorCommand(QAction* command)
{
    form_->addAction(command);
    if (form_->contextMenuPolicy() == Qt::DefaultContextMenu)
        form_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfmAbs::InstallKeyPreview()
{
    preview_ = std::make_unique<TKeyPreview>(*this);
    preview_->Watch(form_);
    if (Frame() != form_)
        Frame()->installEventFilter(preview_.get());
}

void TfmAbs::Construct()
{
    try {
        AttachFrame();
        try {
            FormCreate();
        } catch (const std::exception& e) {
            ShowConstructionError(ClassName(), ".FormCreate", Name(), QString::fromUtf8(e.what()));
            throw;
        }
        SetColorDefaults();
        AddColorCommand();
        InstallKeyPreview();
    } catch (const std::exception& e) {
        ShowConstructionError(ClassName(), ".Create", Name(), QString::fromUtf8(e.what()));
        destroyed_ = true; // a window that was never made writes no settings
        delete Frame();
        throw;
    }
    if (fmMain)
        SetShowHint(fmMain->ShowHint());
    AfterCreate();
}

TfmAbs* AsForm(QObject* object)
{
    return dynamic_cast<TfmAbs*>(object);
}

QList<TfmAbs*> Forms()
{
    return Registry();
}

void ShowConstructionError(const QString& className, const char* step, const QString& name, const QString& message)
{
    ui::MessageService().MessageBox(
        QStringLiteral("%1%2 <%3>: %4").arg(className, QLatin1String(step), name, message), sys::ApplicationTitle(),
        ui::MB_OK);
}

QHBoxLayout* AddOkCancelRow(QDialog& dialog, TfmAbs& form, QBoxLayout& layout, QPushButton*& ok,
                            QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Storno"), &dialog);
    cancel->setObjectName(QStringLiteral("btStorno"));
    form.SetCancelButton(cancel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    QDialog* d = &dialog;
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->done(ui::IDOK); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(ui::IDCANCEL); });
    return row;
}

} // namespace orbela::shell
