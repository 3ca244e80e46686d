/*
 * Drives the making of a report from a timer while its preview window is already open, so the user
 * can read early pages as later ones are added. RpPreview owns the run: it starts the preparation,
 * hands the shared report to the current preview interface, steps it between events and throws any
 * failure once the waiting is over. For a non-modal preview an application-wide filter judges user
 * input for as long as the local loop runs. The report is held by shared_ptr, so the window can
 * outlive the call that made it.
 */
#include "platform/report/ui/RpPreview.h"

#include "platform/report/RpExport.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/report/ui/RpPreviewControl.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/ScreenArea.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace orbela::report {

namespace {

// Holds the pointer as a function-local static and gives it out by reference, so the setter can
// assign through it. The pointer is not owned: nothing here deletes the interface, and whoever
// installs one must keep it alive until it is replaced.
IRpPreviewInterface*& Installed()
{
    static IRpPreviewInterface* previews = nullptr;
    return previews;
}

// A count and not a flag, because the local event loop can let a second run start inside the
// first: the inner one raises it to 2, and its end leaves 1, so RpPreviewRunning still answers
// true.
int& Running()
{
    static int running = 0;
    return running;
}

// The window of the default preview: the control following the report.
class TDefaultWindow : public QDialog {
public:
    explicit TDefaultWindow(std::shared_ptr<TRpPreparedReport> report) : report_(std::move(report))
    {
        setObjectName(QStringLiteral("RpDefaultPreview"));
        setWindowTitle(QStringLiteral("Náhled - %1").arg(report_->Title()));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        control_ = new TRpPreviewControl(this);
        layout->addWidget(control_);
        // The control keeps a QPointer, which does not own the report; the shared_ptr of this
        // window is what keeps it alive while the window is open.
        control_->SetReport(report_.get());
        // The first page to arrive moves the control from 0 to page 1. Later arrivals find a
        // number above 0 and leave the page the user is reading alone.
        connect(report_.get(), &TRpPreparedReport::pageAdded, this, [this](int) {
            if (control_->PageNumber() == 0)
                control_->SetPageNumber(1);
        });
        resize(700, 900);
        ui::KeepOnScreenWhenShown(*this);
    }
    // Closing the window during the preparation also cancels it, so the run does not go on for a
    // window that is gone. In other states the report is left as it is.
    void closeEvent(QCloseEvent* e) override
    {
        if (report_->State() == TRpPreparedReport::TState::Preparing)
            report_->Cancel();
        QDialog::closeEvent(e);
    }
private:
    std::shared_ptr<TRpPreparedReport> report_;
    TRpPreviewControl* control_;
};

// Input while a report is made goes only to its preview, dialogs and menus.
class TInputFilter : public QObject {
public:
    explicit TInputFilter(QWidget* preview) : preview_(preview) {}
    QPointer<QWidget> RepeatClose;

    // The order of the tests matters. The preview and its children pass first; then the rest of
    // the window around it is refused, even if that window is itself a dialog. What remains
    // belongs to other windows and is judged by window type.
    bool Allowed(QWidget* w) const
    {
        if (!preview_)
            return true;   // the preview is gone: nothing to protect it from
        if (w == preview_ || preview_->isAncestorOf(w))
            return true;
        QWidget* top = w->window();
        if (top == preview_->window())
            return false;   // another child or control of the window the preview lives in
        // isAncestorOf stays within one window, so a dialog or menu opened from the preview is not
        // recognised above and gets through here by its type.
        const Qt::WindowType type = top->windowType();
        return type == Qt::Dialog || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Sheet || top->isModal();
    }

    // Installed on the application, so it sees an event before its target does; returning true
    // swallows it.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel: case QEvent::ContextMenu:
        case QEvent::ShortcutOverride: case QEvent::TouchBegin: case QEvent::TabletPress:
            // Qt delivers input to the native window object before the widget. That first delivery
            // is no QWidget and passes; the decision falls when the event reaches the widget.
            if (auto* w = qobject_cast<QWidget*>(o))
                return !Allowed(w);
            return false;
        case QEvent::Shortcut:
            if (auto* a = qobject_cast<QAction*>(o)) {
                // An action may be attached to several widgets, and one allowed owner is enough.
                // An action attached to no widget is held back.
                for (QObject* owner : a->associatedObjects())
                    if (auto* w = qobject_cast<QWidget*>(owner); w && Allowed(w))
                        return false;
                return true;
            }
            if (auto* s = qobject_cast<QShortcut*>(o)) {
                auto* owner = qobject_cast<QWidget*>(s->parent());
                return owner && !Allowed(owner);
            }
            return false;
        case QEvent::Close: {
            // The window that holds the preview (the main window) is closing: the
            // preview answers first; the window closes once the run has returned.
            auto* w = qobject_cast<QWidget*>(o);
            // The preview's own close passes here. For a preview that is a top-level window,
            // window() is the preview itself, so the interception below applies just to an
            // embedded one.
            if (!w || !preview_ || w == preview_ || !w->isWindow() || w != preview_->window())
                return false;
            // Both halves are needed: ignore() makes the window's close() report a refusal, and
            // returning true keeps the event from its closeEvent.
            e->ignore();
            QWidget* frame = preview_;
            // An MDI child sits in a frame; closing the frame takes the preview with it, where
            // closing the inner widget could leave the frame behind. This nested close passes the
            // filter because the frame is not a window.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(preview_->parentWidget()))
                frame = sub;
            if (frame->close())
                RepeatClose = w;
            return true;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> preview_;
};

} // namespace

IRpPreviewInterface& RpPreviewInterface()
{
    static TRpDefaultPreview fallback;
    return Installed() ? *Installed() : fallback;
}

// Returns the former pointer so that a caller can put it back later; null brings back the default
// preview.
IRpPreviewInterface* SetRpPreviewInterface(IRpPreviewInterface* previews)
{
    IRpPreviewInterface* old = Installed();
    Installed() = previews;
    return old;
}

// The window deletes itself on close, so the returned pointer is good just until then. RpPreview
// therefore hands it to a filter that keeps it in a QPointer.
QWidget* TRpDefaultPreview::Show(std::shared_ptr<TRpPreparedReport> report)
{
    auto* w = new TDefaultWindow(std::move(report));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void TRpDefaultPreview::ShowModal(std::shared_ptr<TRpPreparedReport> report)
{
    TDefaultWindow w(std::move(report));
    ui::RunModal(w);
}

bool RpPreviewRunning()
{
    return Running() > 0;
}

std::shared_ptr<TRpPreparedReport> RpPreview(const TRpReport& report, TRpDatasetResolver& resolver,
                                             IRpTextMeasurer& measurer, bool modal)
{
    auto prepared = std::make_shared<TRpPreparedReport>();
    prepared->Prepare(report, resolver, measurer);   // throws on a template that does not compile

    QEventLoop loop;
    QString failure;
    QTimer slices;
    slices.setInterval(0);
    // An exception must not travel through Qt's event loop, so the message is kept in failure and
    // thrown again after the loop has ended.
    QObject::connect(&slices, &QTimer::timeout, &loop, [&] {
        try {
            if (!prepared->StepFor(kRpPreviewSliceMs))
                loop.quit();
        } catch (const ERpError& e) {
            failure = e.Message();
            prepared->Cancel();
            loop.quit();
        }
    });
    ++Running();
    // Lowers the count on each way out, including the throws further down.
    struct TLeave {
        ~TLeave() { --Running(); }
    } leave;
    // The window the report was asked from waits in the loops below: its end
    // waits for them.
    const ui::TCommandOrigin origin(nullptr);

    if (modal) {
        // The modal window's own loop steps the preparation; what is left after
        // it closes is cancelled.
        slices.start();
        RpPreviewInterface().ShowModal(prepared);
        slices.stop();
        // This last step runs outside the timer's try block, so an ERpError from it goes straight
        // to the caller.
        if (prepared->State() == TRpPreparedReport::TState::Preparing) {
            prepared->Cancel();
            prepared->StepFor(kRpPreviewSliceMs);
        }
    } else {
        QWidget* window = RpPreviewInterface().Show(prepared);
        TInputFilter filter(window);
        qApp->installEventFilter(&filter);
        if (prepared->State() == TRpPreparedReport::TState::Preparing) {
            slices.start();
            loop.exec();
            slices.stop();
        }
        // The filter goes before the close is repeated, or it would intercept that close again.
        // Queuing the call lets this function unwind first, and the QPointer covers a window
        // deleted in the meantime.
        qApp->removeEventFilter(&filter);
        if (filter.RepeatClose)
            QMetaObject::invokeMethod(filter.RepeatClose.data(), "close", Qt::QueuedConnection);
    }
    if (!failure.isEmpty())
        throw ERpError(failure);
    // Covers a failure that the report recorded itself instead of throwing from a step. A
    // cancelled run without an error text is returned like a finished one.
    if (!prepared->Error().isEmpty())
        throw ERpError(prepared->Error());
    return prepared;
}

void RpRegisterPictureExports()
{
    TRpExportFilters::Instance().Register({QStringLiteral("Dokument PDF"), QStringLiteral("pdf"), RpExportPdf});
    TRpExportFilters::Instance().Register(
        {QStringLiteral("Obrázky PNG"), QStringLiteral("png"), [](TRpPreparedReport& r, const QString& path) {
             // One file a page: the name without its extension, "-", the page in three digits.
             const QFileInfo f(path);
             // "out/Sales.v2.PNG" gives the base "out/Sales.v2" and so "out/Sales.v2-001.png". A
             // path with another ending or none is used whole.
             const QString base = f.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0
                                      ? f.path() + QLatin1Char('/') + f.completeBaseName()
                                      : path;
             RpExportPng(r, base);
         }});
}

} // namespace orbela::report
