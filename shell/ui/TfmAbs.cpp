#include "shell/ui/TfmAbs.h"
#include "shell/ui/LiveForms.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "lib/ctrls/ui/FocusInView.h"
#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Session.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RunningCommands.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/ScreenArea.h"
#include "shell/ui/TfmBarvy.h"
#include "shell/ui/TfmMain.h"
#include "shell/user/UserRights.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPointer>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>

namespace orbela::shell {

namespace {

// A text the user can edit has the focus: an editable line (a field, a grid
// cell's editor, a combo box's text), text area or spin box.
bool EditsText(const QObject* focused)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(focused))
        return !line->isReadOnly();
    if (const auto* area = qobject_cast<const QTextEdit*>(focused))
        return !area->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focused))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focused))
        return !spin->isReadOnly();
    return false;
}

QList<TfmAbs*>& Registry()
{
    static QList<TfmAbs*> forms;
    return forms;
}

// A window leaves the list of forms when it is destroyed, before any of its
// parts goes: no walk over the list reaches it any more.
void Unregister(TfmAbs& form)
{
    Registry().removeAll(&form);
}

} // namespace

// The key preview and the window's other watches: an event filter on the form,
// every widget inside it (also those added later) and its frame.
//
// The filter sits on every widget that is a child of the form, also on popup
// menus, message boxes and other windows made with the form as parent, and on
// the controls of a window nested in it (an MDI child inside the main window).
// The preview takes only the keys of its own controls (OwnsKey): a popup menu,
// the menu bar and a modal box answer their own Esc and Enter, and while a
// popup or another modal window is up no key is the window's.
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
        case QEvent::ShortcutOverride: {
            previewed_ = nullptr;
            if (!OwnsKey(watched))
                return false;
            // A key the window claims comes to it as a key press, not to a
            // shortcut of the same key elsewhere (the main window's); so do
            // the window's own accelerators while it is active.
            auto* key = static_cast<QKeyEvent*>(event);
            if (owner_.FormClaimsKey(key) || Accelerator(key)) {
                event->accept();
                return true;
            }
            // A key of the program's menus is theirs: no control's own
            // editing shortcut keeps it from them. The event is taken here
            // unanswered, so the control never claims it and the menu's
            // shortcut runs. Select-all (Ctrl+A, also the address book's
            // key) is the one exception: in a text being edited it selects
            // the text, as in every program of the desktop.
            if (key->matches(QKeySequence::SelectAll) && EditsText(watched))
                return false;
            if (MenuKey(key)) {
                event->ignore();
                return true;
            }
            return false;
        }
        case QEvent::KeyRelease:
            previewed_ = nullptr;
            // An ignored release travels up through the parents: seen once.
            if (event != released_ && OwnsKey(watched)) {
                released_ = event;
                owner_.FormKeyUp(static_cast<QKeyEvent*>(event));
            }
            return false;
        case QEvent::KeyPress:
            released_ = nullptr;
            if (!OwnsKey(watched))
                return false;
            return KeyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ToolTip:
            return !owner_.showHint_; // no hint display: no tool tip
        case QEvent::Close:
            // Not under its own running command: the close waits for it. A
            // dialog's close is its reject, whose end waits (ui::TDialog).
            if ((watched == owner_.Frame() || watched == owner_.form_) && !qobject_cast<QDialog*>(owner_.form_))
                return owner_.CloseWaitsForCommand(event);
            return false;
        case QEvent::DeferredDelete:
            // Closed with delete-on-close or deleteLater: the settings go first.
            if (watched == owner_.Frame() || watched == owner_.form_) {
                owner_.closing_ = true;
                owner_.FormDestroy();
                Unregister(owner_);
            }
            return false;
        default:
            return false;
        }
    }

private:
    // Whether a key reaching watched is one of the window's own controls: the
    // nearest window up its parents is this one, without leaving the widget's
    // own top-level window or MDI frame and without passing a menu bar; and
    // no popup, nor a modal window other than this one, is up.
    bool OwnsKey(QObject* watched) const
    {
        if (QApplication::activePopupWidget())
            return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != owner_.form_->window())
            return false;
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            if (qobject_cast<QMenuBar*>(w))
                return false;
            if (TfmAbs* form = AsForm(w))
                return form == &owner_;
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
                return false;
        }
        return false;
    }

    // The window's own control whose accelerator (Alt and a letter) the key
    // is: a button, a label's buddy or a shortcut of a control inside it.
    // Only a window inside another (an MDI child) looks for one: there the
    // main window's menu bar has letters of its own, and the active child's
    // come first. A top-level window's own are its window's shortcuts anyway.
    // A form embedded in a window (a page of the firm settings) looks in the
    // whole window: its letters are the window's, and so are the shortcuts
    // its labels bind to the window.
    QObject* Accelerator(const QKeyEvent* event) const
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (owner_.form_->isWindow() || mods != Qt::AltModifier || event->key() == Qt::Key_Alt)
            return nullptr;
        const QKeySequence key(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
        const auto usable = [this](const QWidget* w) {
            return w && w->isVisible() && w->isEnabled() && w->window() == owner_.form_->window();
        };
        QWidget* window = sys::ParentForm(owner_.form_);
        if (!window)
            window = owner_.form_;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->shortcut() == key && usable(b))
                return b;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() && QKeySequence::mnemonic(l->text()) == key && usable(l) && usable(l->buddy()))
                return l;
        for (QShortcut* s : window->findChildren<QShortcut*>())
            if (s->isEnabled() && s->keys().contains(key) && usable(qobject_cast<QWidget*>(s->parent())))
                return s;
        // A tab's letter ("&Položky"): the window's page, not the menu bar's
        // item of the same letter.
        for (QTabBar* bar : window->findChildren<QTabBar*>())
            if (usable(bar) && TabOf(bar, key) >= 0)
                return bar;
        return nullptr;
    }

    static int TabOf(const QTabBar* bar, const QKeySequence& key)
    {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabEnabled(i) && bar->isTabVisible(i) && QKeySequence::mnemonic(bar->tabText(i)) == key)
                return i;
        return -1;
    }

    // Whether the key is one of the program's menus: a shortcut of the window
    // that holds this one (the main window around an MDI child: its menu
    // items and its own keys), enabled and shown. A top-level window has no
    // such host; its own keys are its business.
    bool MenuKey(const QKeyEvent* event) const
    {
        QWidget* host = owner_.form_->window();
        if (host == owner_.form_ || event->key() == Qt::Key_unknown || IsModifierKey(event->key()))
            return false;
        const QKeySequence key(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
        for (QAction* a : host->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            if (a->isEnabled() && a->isVisible() && a->shortcuts().contains(key))
                return true;
        for (QShortcut* s : host->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            if (s->isEnabled() && s->keys().contains(key))
                return true;
        return false;
    }

    static bool IsModifierKey(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
               || key == Qt::Key_AltGr;
    }

    // Alt (without Ctrl, which with Alt is AltGr on some keyboards) and a
    // key that would type a character.
    static bool IsAltLetter(const QKeyEvent* event)
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const int key = event->key();
        const bool letter = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)
                            || (!event->text().isEmpty() && event->text().at(0).isLetterOrNumber());
        return mods == Qt::AltModifier && letter;
    }

    static void PressAccelerator(QObject* accelerator, const QKeyEvent* event)
    {
        if (auto* bar = qobject_cast<QTabBar*>(accelerator)) {
            bar->setCurrentIndex(
                TabOf(bar, QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())))));
        } else if (auto* button = qobject_cast<QAbstractButton*>(accelerator)) {
            button->click();
        } else if (auto* label = qobject_cast<QLabel*>(accelerator)) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
        } else if (auto* shortcut = qobject_cast<QShortcut*>(accelerator)) {
            emit shortcut->activated();
        }
    }

    bool KeyPress(QObject* watched, QKeyEvent* event)
    {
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
        if (QObject* accelerator = Accelerator(event)) {
            PressAccelerator(accelerator, event);
            return true;
        }
        // An Alt letter that no control and no menu took is not typed into
        // the focused field.
        if (IsAltLetter(event))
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
    // Every window shows the control the focus moves to, in its scroll
    // areas too (the search and selection windows' condition lists).
    lib::KeepFocusInView();
}

TfmAbs::~TfmAbs()
{
    preview_.reset(); // no event reaches a half-destroyed window
    Unregister(*this);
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

bool TfmAbs::CloseWaitsForCommand(QEvent* event)
{
    QWidget* frame = Frame();
    QObject* owner = ui::CommandRuns(frame) ? static_cast<QObject*>(frame) : form_;
    const QPointer<QWidget> window(frame);
    const bool kept = ui::DeferWhileCommandRuns(owner, [this, window] {
        if (window && window->isVisible())
            Close();
    });
    if (kept) {
        event->ignore();
        CloseWaits();
    }
    return kept;
}

void TfmAbs::Free()
{
    closing_ = true;
    FormDestroy();
    Unregister(*this);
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

void TfmAbs::ReadIni(const ini::TIniFile& ini)
{
    TRootForm::ReadIni(ini);
    if (Frame()->isWindow())
        SetFormGeometry(ui::FitIntoArea(FormGeometry(), ui::AvailableScreenArea(Frame())));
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
    return ui::AvailableScreenArea(form_);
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
        // One window that could not be made is told once: an error its create
        // step has shown is not shown again here nor by the callers.
        if (!ui::WasReported(std::current_exception()))
            ShowConstructionError(ClassName(), ".Create", Name(), QString::fromUtf8(e.what()));
        destroyed_ = true; // a window that was never made writes no settings
        delete Frame();
        throw;
    }
    if (fmMain)
        SetShowHint(fmMain->ShowHint());
    AfterCreate();
    CloseUnlessUserMayOpen();
}

void TfmAbs::CloseUnlessUserMayOpen()
{
    if (UserMayOpen(ClassName()))
        return;
    QPointer<QWidget> window(form_);
    QMetaObject::invokeMethod(
        form_,
        [this, window] {
            if (window)
                Close();
        },
        Qt::QueuedConnection);
}

TfmAbs* AsForm(QObject* object)
{
    return dynamic_cast<TfmAbs*>(object);
}

QList<TfmAbs*> Forms()
{
    return Registry();
}

bool IsLiveForm(const TfmAbs* form)
{
    return form && Registry().contains(const_cast<TfmAbs*>(form));
}

struct TConstructionReads::TScope {
    explicit TScope(db::TSession& session) : Reads(session) {}
    db::TSession::TReadScope Reads;
};

TConstructionReads::TConstructionReads()
{
    if (data::dmG && data::dmG->Session().IsOwnedByThisThread())
        scope_ = std::make_unique<TScope>(data::dmG->Session());
}

TConstructionReads::~TConstructionReads() = default;

void ShowConstructionError(const QString& className, const char* step, const QString& name, const QString& message)
{
    ui::MessageService().MessageBox(
        QStringLiteral("%1%2 <%3>: %4").arg(className, QLatin1String(step), name, message), sys::ApplicationTitle(),
        ui::MB_OK);
    ui::MarkReported(std::current_exception());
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
