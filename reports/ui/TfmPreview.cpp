/*
 * Shows a prepared report in an MDI child window with page navigation, zoom, export, loading of a
 * saved report and printing. The form shares ownership of the report and listens to its signals:
 * each new page, and the end of preparation, lead to PageAvailable, which refreshes the page box,
 * state text, icon and enabled actions from the report's state. Page and zoom changes go through
 * the preview control, whose signals bring the toolbar back in step. Printing runs in a nested
 * event loop, so closing is negotiated through flags that Print reads between pages. A caller that
 * wants its tables released calls SetPreviewReport before the form is constructed.
 */
#include "reports/ui/TfmPreview.h"

#include "data/paths/Paths.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/report/RpExport.h"
#include "platform/report/ui/RpPreviewControl.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/startup/MainOptions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orbela::reports {

using report::TRpPreparedReport;
using report::TRpPreviewControl;

namespace {

// Holds the one record that waits between SetPreviewReport and the next TfmPreview constructor.
// Being a function-local static, it is constructed on first use.
TPreviewReport& PendingRecord()
{
    static TPreviewReport record;
    return record;
}

const QString kSection = QStringLiteral("Preview");

// Makes an action owned by the window and also adds it to the window's own action list, which its
// shortcut needs to work. The shortcut context limits it to the time when the focus is in the
// window or one of its children. With an empty hint the tool tip falls back to the caption without
// its "&" marks.
QAction* NewAction(QWidget* owner, const char* name, const QString& caption, const QString& hint)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    a->setStatusTip(hint);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

// A tool button named as the window's designers named it.
void AddTool(QToolBar* bar, QAction* action, const char* name)
{
    bar->addAction(action);
    if (QWidget* button = bar->widgetForAction(action))
        button->setObjectName(QLatin1String(name));
}

} // namespace

// Keeps the record for the next preview form to be constructed. There is room for one: a second
// call before that form is made replaces the first record.
void SetPreviewReport(TPreviewReport record)
{
    PendingRecord() = std::move(record);
}

// Gives a reference to one string shared by all preview windows, empty until somebody assigns it.
// Print copies it into its options at the start, so a change applies to the next print and not to
// one already running.
QString& TfmPreview::PrintOutputFile()
{
    static QString file;
    return file;
}

QIcon TfmPreview::Icon(TStateIcon kind)
{
    // The four state icons: a page with a coloured mark (start: amber, ready:
    // blue, finished: green, cancelled: red), made once.
    static const std::array<QIcon, 4> icons = [] {
        // The order of the colours must follow the values of TStateIcon, as the kind is used
        // directly as the index into the finished array.
        const QColor marks[4] = {QColor(230, 160, 0), QColor(40, 100, 200), QColor(30, 150, 60), QColor(200, 40, 40)};
        std::array<QIcon, 4> out;
        for (int i = 0; i < 4; ++i) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setPen(QColor(90, 90, 90));
            p.setBrush(Qt::white);
            p.drawRect(2, 0, 10, 14);
            p.setPen(QColor(150, 150, 150));
            for (int y = 3; y < 12; y += 3)
                p.drawLine(4, y, 10, y);
            p.setPen(Qt::NoPen);
            p.setBrush(marks[i]);
            p.drawEllipse(QRect(8, 8, 8, 8));
            // The painter must end before the pixmap is copied into the icon, since a pixmap
            // should not be copied while it is being painted on.
            p.end();
            out[size_t(i)] = QIcon(pm);
        }
        return out;
    }();
    return icons[size_t(kind)];
}

// Creates the form and shows its frame and then the form itself. The returned pointer is not an
// owning handle: the window can be closed by the user at any later time.
TfmPreview* TfmPreview::CreateMdi(std::shared_ptr<TRpPreparedReport> report)
{
    QMdiArea* area = shell::MdiAreaForChildren();
    // Read before the form is created, because the new window may become the active one. The
    // guarded pointer turns null if the opener is closed first, and it stays null when there is no
    // MDI area or no active window.
    QPointer<QWidget> opener = area ? area->activeSubWindow() : nullptr;
    TfmPreview* form = shell::CreateForm<TfmPreview>(std::move(report));
    form->opener_ = opener;
    form->Frame()->show();
    form->show();
    return form;
}

TfmPreview::TfmPreview(std::shared_ptr<TRpPreparedReport> report, QWidget* parent)
    : QWidget(parent), TfmAbsMdi(this), report_(std::move(report))
{
    setObjectName(QStringLiteral("fmPreview"));
    resize(760, 620);
    // Taking the record leaves an empty one behind, so a later preview opened without
    // SetPreviewReport cannot release the tables that belong to this one.
    record_ = std::exchange(PendingRecord(), TPreviewReport{});
    title_ = report_->Title();

    acOpen = NewAction(this, "acOpen", QStringLiteral("&Otevřít ..."), QStringLiteral("Otevřít dříve uloženou sestavu "));
    acSave = NewAction(this, "acSave", QStringLiteral("&Uložit ..."), QStringLiteral("Uložit sestavu na disk"));
    acPrint = NewAction(this, "acPrint", QStringLiteral("&Tisk"), QStringLiteral("Vytisknout sestavu"));
    acPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    acPrintPageSetup = NewAction(this, "acPrintPageSetup", QStringLiteral("&Nastavit výběr stran před tiskem"),
                                 QStringLiteral("Zobrazit dialog pro výběr stran před tiskem"));
    acPrintFromPage = NewAction(this, "acPrintFromPage", QStringLiteral("Tisk od &aktuální strany"),
                                QStringLiteral("Zahájit tisk od aktuální strany"));
    acZoomToFit = NewAction(this, "acZoomToFit", QStringLiteral("Zobrazit &celou stranu"),
                            QStringLiteral("Zobrazit v okně celou stranu"));
    acZoomToWidth = NewAction(this, "acZoomToWidth", QStringLiteral("Zobrazit &podle šířky okna"),
                              QStringLiteral("Zobrazit stranu podle šířky okna"));
    acZoomToFit->setCheckable(true);
    acZoomToWidth->setCheckable(true);
    acFirstPage = NewAction(this, "acFirstPage", QStringLiteral("&První"), QStringLiteral("Zobrazit první stranu sestavy"));
    acPriorPage = NewAction(this, "acPriorPage", QStringLiteral("Př&edchozí"),
                            QStringLiteral("Zobrazit předchozí stranu sestavy"));
    acNextPage = NewAction(this, "acNextPage", QStringLiteral("D&alší"),
                           QStringLiteral("Zobrazit následující stranu sestavy"));
    acLastPage = NewAction(this, "acLastPage", QStringLiteral("Po&slední"),
                           QStringLiteral("Zobrazit poslední stranu sestavy"));
    acZvetsit = NewAction(this, "acZvetsit", QStringLiteral("&Zvětšit"), QStringLiteral("Zvětšit zobrazení strany"));
    acZmensit = NewAction(this, "acZmensit", QStringLiteral("Z&menšit"), QStringLiteral("Zmenšit zobrazení strany"));
    acCancelPreview = NewAction(this, "acCancelPreview", QStringLiteral("Ukončit přípravu &náhledu"),
                                QStringLiteral("Přerušit přípravu náhledu"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    AddTool(ToolBar1, acOpen, "tbOpen");
    AddTool(ToolBar1, acPrint, "tbPrint");
    if (QWidget* tbPrint = ToolBar1->widgetForAction(acPrint))
        tbPrint->setToolTip(QStringLiteral("Vytisknout sestavu"));   // the tool button's own hint
    AddTool(ToolBar1, acPrintPageSetup, "tbPrintSetup");
    AddTool(ToolBar1, acSave, "tbSave");
    auto* pageLabel = new QLabel(QStringLiteral("&Strana"), ToolBar1);
    sePage = new QSpinBox(ToolBar1);
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->setToolTip(QStringLiteral("Pořadové číslo zobrazované strany"));
    // Zero stands for "no page yet". PageAvailable widens the range to start at 1 once pages
    // exist.
    sePage->setRange(0, 0);
    // Without keyboard tracking, valueChanged comes when the entry is committed and not after each
    // digit. Typing 12 therefore goes straight to page 12 instead of showing page 1 on the way.
    sePage->setKeyboardTracking(false);
    pageLabel->setBuddy(sePage);
    ToolBar1->addWidget(pageLabel);
    ToolBar1->addWidget(sePage);
    AddTool(ToolBar1, acFirstPage, "tbFirstPage");
    AddTool(ToolBar1, acPriorPage, "tbPriorPage");
    AddTool(ToolBar1, acNextPage, "tbNextPage");
    AddTool(ToolBar1, acLastPage, "tbLastPage");
    AddTool(ToolBar1, acCancelPreview, "tbCancelPreview");
    auto* zoomLabel = new QLabel(QStringLiteral("&Lupa"), ToolBar1);
    cbZoom = new QComboBox(ToolBar1);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(QStringLiteral("Procento zvětšení/zmenšení"));
    cbZoom->setEditable(true);
    // Typed percentages are applied but not added to the drop-down list, which keeps just the
    // preset values.
    cbZoom->setInsertPolicy(QComboBox::NoInsert);
    cbZoom->addItems({"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"});
    cbZoom->setEditText(QStringLiteral("100%"));
    zoomLabel->setBuddy(cbZoom);
    ToolBar1->addWidget(zoomLabel);
    ToolBar1->addWidget(cbZoom);
    AddTool(ToolBar1, acZoomToFit, "tbZoomToFit");
    AddTool(ToolBar1, acZoomToWidth, "tbZoomToWidth");

    QRPreview1 = new TRpPreviewControl(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    PageText = new QLabel(StatusBar1);
    PageText->setObjectName(QStringLiteral("PageText"));
    PageText->setMinimumWidth(90);
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximumWidth(160);
    StateText = new QLabel(StatusBar1);
    StateText->setObjectName(QStringLiteral("StateText"));
    StatusBar1->addWidget(PageText);
    StatusBar1->addWidget(ProgressBar1);
    StatusBar1->addWidget(StateText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(QRPreview1, 1);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({acOpen, acSave});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acPrint, acPrintFromPage, acPrintPageSetup});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acFirstPage, acPriorPage, acNextPage, acLastPage, acCancelPreview});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acZvetsit, acZmensit, acZoomToFit, acZoomToWidth});
    // The same menu replaces the standard context menus of the page and zoom boxes. The position
    // arrives in the coordinates of the widget clicked, so each lambda keeps its own widget for
    // the mapping to the screen.
    for (QWidget* w : {static_cast<QWidget*>(QRPreview1), static_cast<QWidget*>(sePage), static_cast<QWidget*>(cbZoom)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); });
    }
    sePage->installEventFilter(this);
    // The filter sits on the combo box and on its inner line edit, because the edit receives the
    // focus and double-click events that eventFilter looks for.
    cbZoom->lineEdit()->installEventFilter(this);
    cbZoom->installEventFilter(this);

    // Whatever the system temporary folder holds is other programs' business:
    // old spools are swept from this process's own work folder only.
    sys::DeleteFilesByMask(data::ProcessTempDir(), QStringLiteral("QRP*.tmp"));

    // These stay disabled until PageAvailable has seen the report's state. A report that was
    // finished before this form existed is caught up with in showEvent.
    for (QAction* a : {acPrint, acPrintFromPage, acPrintPageSetup, acOpen, acSave})
        a->setEnabled(false);
    Connect();
    QRPreview1->SetReport(report_.get());
    setWindowTitle(Caption());
    sys::WaitCursorOff();
}

TfmPreview::~TfmPreview() = default;

// Wires report, control and actions to the methods. It must run after all widgets and actions are
// created, since the pointers are used at once. The form is the context object of each connection,
// so the lambdas are disconnected when it is destroyed.
void TfmPreview::Connect()
{
    connect(report_.get(), &TRpPreparedReport::pageAdded, this, [this](int) { PageAvailable(); });
    connect(report_.get(), &TRpPreparedReport::finished, this, [this] { PageAvailable(); });
    connect(report_.get(), &TRpPreparedReport::progress, this, [this](int p) { ProgressChanged(p); });
    connect(QRPreview1, &TRpPreviewControl::pageChanged, this, [this](int) { UpdatePageState(); });
    connect(QRPreview1, &TRpPreviewControl::zoomChanged, this, [this](int) { SetZoomText(); });
    // The comparison ends the circle between page box and control: a value that only mirrors the
    // page already shown asks for nothing. UpdatePageState and PageAvailable block the box's
    // signals as well when they adjust it.
    connect(sePage, &QSpinBox::valueChanged, this, [this](int n) {
        if (n != QRPreview1->PageNumber())
            ShowPage(n);
    });
    // The signal activated comes only from a choice by the user, so the texts written by
    // SetZoomText do not lead back here. A preset such as "75%" takes the same path as typed text.
    connect(cbZoom, &QComboBox::activated, this, [this](int i) { ApplyZoomText(cbZoom->itemText(i)); });
    connect(acOpen, &QAction::triggered, this, [this] { Open(); });
    connect(acSave, &QAction::triggered, this, [this] { Save(); });
    connect(acPrint, &QAction::triggered, this, [this] { Print(); });
    connect(acPrintFromPage, &QAction::triggered, this, [this] { Print(true); });
    connect(acPrintPageSetup, &QAction::triggered, this, [this] { Print(false, true); });
    connect(acFirstPage, &QAction::triggered, this, [this] { ShowPage(1); });
    connect(acPriorPage, &QAction::triggered, this, [this] { ShowPage(QRPreview1->PageNumber() - 1); });
    connect(acNextPage, &QAction::triggered, this, [this] { ShowPage(QRPreview1->PageNumber() + 1); });
    connect(acLastPage, &QAction::triggered, this, [this] { ShowPage(QRPreview1->PageCount()); });
    connect(acCancelPreview, &QAction::triggered, this, [this] { CancelPreview(); });
    connect(acZvetsit, &QAction::triggered, this, [this] { ZoomIn(); });
    connect(acZmensit, &QAction::triggered, this, [this] { ZoomOut(); });
    connect(acZoomToFit, &QAction::triggered, this, [this] { ZoomToFit(); });
    connect(acZoomToWidth, &QAction::triggered, this, [this] { ZoomToWidth(); });
}

// The plain title without progress. ProgressChanged puts the percentage in front of it while the
// window is minimized, and the other callers use it to take that percentage away again.
QString TfmPreview::Caption() const
{
    return QStringLiteral("Náhled - %1").arg(title_);
}

// Catches up with a report that already had pages, or had finished, before the window was
// connected or shown; no further signal might come for those.
void TfmPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Page number 0 means that the control shows no page yet, so the first one still has to be set
    // up.
    if (!firstPagePending_ && QRPreview1->PageNumber() == 0)
        firstPagePending_ = true;
    if (report_->PageCount() > 0 || report_->State() == TRpPreparedReport::TState::Finished)
        PageAvailable();
}

// Runs once for each report loaded, when its first page exists, and applies the zoom kept in the
// fields that ReadIni fills. Fitting the page wins over fitting the width, and both win over the
// fixed percentage.
void TfmPreview::InitFirstPage()
{
    firstPagePending_ = false;
    // Changing the range or the value would otherwise emit valueChanged and call ShowPage in the
    // middle of the setup.
    QSignalBlocker block(sePage);
    sePage->setRange(1, std::max(1, report_->PageCount()));
    sePage->setValue(1);
    if (QRPreview1->PageNumber() == 0)
        QRPreview1->SetPageNumber(1);
    if (zoomToFit_) {
        ZoomToFit();
    } else if (zoomToWidth_) {
        ZoomToWidth();
    } else {
        QRPreview1->SetZoom(zoom_);
        acZoomToFit->setChecked(false);
        acZoomToWidth->setChecked(false);
        SetZoomText();
    }
}

// The central refresh, called for each page added, at the end of preparation, on showing, after a
// file is loaded and when a print ends or cannot begin. It derives everything from the report's
// current state, so repeated calls do no harm.
void TfmPreview::PageAvailable()
{
    const int count = report_->PageCount();
    if (firstPagePending_ && count > 0)
        InitFirstPage();
    {
        // setRange can move the value to fit the new limits. The inner block keeps that from
        // turning the page, and it ends the blocking before the state is handled.
        QSignalBlocker block(sePage);
        sePage->setRange(count > 0 ? 1 : 0, count);
    }
    switch (report_->State()) {
    case TRpPreparedReport::TState::Ready:
        SetState(QStringLiteral("Náhled připraven"), TStateIcon::Ready);
        break;
    case TRpPreparedReport::TState::Preparing:
        if (count <= 1)
            SetState(QStringLiteral("Probíhá příprava náhledu"), TStateIcon::Start);
        // Returns to the page remembered from the last session as soon as it is prepared. With 5
        // stored, the arrival of the fifth page shows it, and -1 then prevents a second jump that
        // would pull the user away. A report ending after 3 pages drops the wish in the Finished
        // branch.
        if (jumpPage_ > 0 && count == jumpPage_) {
            ShowPage(jumpPage_);
            jumpPage_ = -1;
        }
        break;
    case TRpPreparedReport::TState::Finished:
        setWindowTitle(Caption());
        if (cancelled_)
            SetState(QStringLiteral("Příprava náhledu byla přerušena"), TStateIcon::Cancelled);
        else
            SetState(QStringLiteral("Náhled je připraven"), TStateIcon::Finished);
        ProgressBar1->setValue(0);
        jumpPage_ = -1;
        acCancelPreview->setEnabled(false);
        // Brings the remembered print range within the report. With 12 pages the default upper
        // limit of 2147483647 becomes 12; with no pages both limits come down to at most 1, so the
        // range never reaches 0 through this.
        print_.From = std::min(print_.From, std::max(1, count));
        print_.To = std::min(print_.To, std::max(1, count));
        ReleaseRecord();
        break;
    }
    // The bar is shown only while the preview is being prepared: beside a
    // state that says it is ready, "0%" would say the opposite.
    ProgressBar1->setVisible(report_->State() == TRpPreparedReport::TState::Preparing);
    UpdatePageState();
    // Printing and saving need a finished report with at least one page. While a print runs they
    // stay off, which is why Print calls this method again after clearing its printing mark.
    const bool available = report_->State() == TRpPreparedReport::TState::Finished && count > 0;
    for (QAction* a : {acPrint, acPrintFromPage, acPrintPageSetup, acSave})
        a->setEnabled(available && !Printing());
    acOpen->setEnabled(report_->State() != TRpPreparedReport::TState::Preparing && !Printing());
}

void TfmPreview::ReleaseRecord()
{
    // Only the MDI preview releases, once, and only while the record lives.
    if (released_ || record_.Record.expired() || !record_.ReleaseTables)
        return;
    // Set before the callback, so that a call coming back here from within it finds the release
    // already done.
    released_ = true;
    record_.ReleaseTables();
}

// Sets the text and icon together. When the form sits in a separate frame, the frame needs the
// icon as well; when Frame is the form itself, the second call is left out.
void TfmPreview::SetState(const QString& text, TStateIcon icon)
{
    StateText->setText(text);
    stateIcon_ = icon;
    const QIcon i = Icon(icon);
    setWindowIcon(i);
    if (Frame() != this)
        Frame()->setWindowIcon(i);
}

void TfmPreview::ProgressChanged(int percent)
{
    progress_ = percent;
    // The progress bar cannot be seen in a minimized window, so the percentage goes into the
    // title: 42 with the title "Faktury" gives "42% Náhled - Faktury". The bar keeps its old value
    // until the next progress signal after restoring.
    if (Frame()->isMinimized()) {
        setWindowTitle(QStringLiteral("%1% %2").arg(percent).arg(Caption()));
    } else {
        setWindowTitle(Caption());
        ProgressBar1->setValue(percent);
    }
}

void TfmPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Restoring the window removes the percentage at once, without waiting for another progress
    // signal.
    if (event->type() == QEvent::WindowStateChange && !Frame()->isMinimized())
        setWindowTitle(Caption());
}

// Brings the page label, navigation actions and page box in line with the control. On page 3 of 12
// the label reads "3 z 12" and all four directions are enabled; with no pages the label is empty
// and both 0 < 0 and 0 > 1 fail, so all four are disabled.
void TfmPreview::UpdatePageState()
{
    const int n = QRPreview1->PageNumber(), count = QRPreview1->PageCount();
    PageText->setText(count > 0 ? QStringLiteral("%1 z %2").arg(n).arg(count) : QString());
    acFirstPage->setEnabled(n > 1);
    acPriorPage->setEnabled(n > 1);
    acNextPage->setEnabled(n < count);
    acLastPage->setEnabled(n < count);
    if (n > 0 && sePage->value() != n) {
        QSignalBlocker block(sePage);
        sePage->setValue(n);
    }
}

// The common way to a page for the box, the actions and the keys. It does nothing without pages,
// and it refreshes the toolbar itself rather than relying on pageChanged.
void TfmPreview::ShowPage(int n)
{
    if (QRPreview1->PageCount() == 0)
        return;
    QRPreview1->SetPageNumber(n);
    UpdatePageState();
}

void TfmPreview::SetZoomText()
{
    cbZoom->setEditText(QStringLiteral("%1%").arg(QRPreview1->Zoom()));
}

// Accepts a number with or without the percent sign and blanks around it: " 75 % " becomes 75,
// while "12.5" is refused as it is no integer. A refused text is replaced by the zoom in force,
// and the result is then false. An accepted one ends the two fitting modes.
bool TfmPreview::ApplyZoomText(const QString& text)
{
    bool ok = false;
    const int z = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
    // Outside 10-500 % is refused like any invalid text: 0 would divide by
    // zero, a negative zoom mirror the page, a huge one give useless scrolling.
    if (!ok || z < TRpPreviewControl::kMinZoom || z > TRpPreviewControl::kMaxZoom) {
        SetZoomText();
        return false;
    }
    QRPreview1->SetZoom(z);
    acZoomToFit->setChecked(false);
    acZoomToWidth->setChecked(false);
    SetZoomText();
    return true;
}

// Goes through ApplyZoomText so that a fitting mode is switched off too. The limit is applied
// first, since a value beyond it would be refused: from 498 the step gives 500, not 503.
void TfmPreview::ZoomIn()
{
    ApplyZoomText(QString::number(std::min(TRpPreviewControl::kMaxZoom, QRPreview1->Zoom() + 5)));
}

// Limited from below for the same reason: from 12 the step gives 10, not 7.
void TfmPreview::ZoomOut()
{
    ApplyZoomText(QString::number(std::max(TRpPreviewControl::kMinZoom, QRPreview1->Zoom() - 5)));
}

void TfmPreview::ZoomToFit()
{
    QRPreview1->ZoomToFit();
    // Clicking a checkable action toggles it, so choosing the active mode again would leave it
    // unchecked. Setting both marks explicitly keeps them true to the mode, and setChecked does
    // not emit triggered, so this does not call itself.
    acZoomToFit->setChecked(true);
    acZoomToWidth->setChecked(false);
    SetZoomText();
}

void TfmPreview::ZoomToWidth()
{
    QRPreview1->ZoomToWidth();
    acZoomToWidth->setChecked(true);
    acZoomToFit->setChecked(false);
    SetZoomText();
}

// Gives the page and zoom boxes their own Enter and keypad keys. Returning true consumes the
// event, so a keypad plus or minus acts at once and is not typed into the box.
bool TfmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == sePage) {
            if (enter) {
                // Commits the typed page number first, which emits valueChanged and shows the
                // page, before the focus moves on to the zoom box.
                sePage->interpretText();
                cbZoom->setFocus();
                return true;
            }
            if (keypad && k->key() == Qt::Key_Plus) {
                ShowPage(QRPreview1->PageNumber() + 1);
                return true;
            }
            if (keypad && k->key() == Qt::Key_Minus) {
                ShowPage(QRPreview1->PageNumber() - 1);
                return true;
            }
        } else if (watched == cbZoom->lineEdit() || watched == cbZoom) {
            if (enter) {
                // Enter on a changed text applies it and leaves the focus here. Enter on a text
                // equal to the zoom in force goes back to the page box, so a second Enter after a
                // valid entry moves on.
                const QString typed = cbZoom->currentText();
                if (typed == QStringLiteral("%1%").arg(QRPreview1->Zoom()))
                    sePage->setFocus();
                else
                    ApplyZoomText(typed);
                return true;
            }
            if (keypad && k->key() == Qt::Key_Plus) {
                ZoomIn();
                return true;
            }
            if (keypad && k->key() == Qt::Key_Minus) {
                ZoomOut();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == cbZoom->lineEdit()) {
        // Leaving the box applies a text that was typed without Enter, or restores the current
        // zoom if it is invalid. The comparison avoids ending a fitting mode when nothing was
        // changed.
        if (cbZoom->currentText() != QStringLiteral("%1%").arg(QRPreview1->Zoom()))
            ApplyZoomText(cbZoom->currentText());
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == cbZoom->lineEdit()) {
        ApplyZoomText(cbZoom->currentText());
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// The keypad flag is ignored, but other modifiers are not: Ctrl+Shift+P does not count as the
// print key.
bool IsPrintKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_P && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
} // namespace

// Ctrl+P prints the preview: inside the main window its report manager has the
// same key, and two shortcuts of one key would both be refused.
bool TfmPreview::FormClaimsKey(const QKeyEvent* event) const
{
    return IsPrintKey(event);
}

// Handles the keys of the whole window; true means that the key is used up. Keys without a meaning
// here go on to the base class.
bool TfmPreview::FormKeyDown(QKeyEvent* event)
{
    if (cbZoom->view()->isVisible())
        return false;   // the dropped-down list answers its own keys
    if (IsPrintKey(event)) {
        if (acPrint->isEnabled())
            acPrint->trigger();
        // The key counts as handled even while printing is disabled, so Ctrl+P does not pass on to
        // another handler.
        return true;
    }
    // The page box and the zoom box keep their own Enter and keypad keys.
    if ((sePage->hasFocus() || cbZoom->hasFocus()) && event->modifiers() & Qt::KeypadModifier)
        return TfmAbsMdi::FormKeyDown(event);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    using E = TRpPreviewControl::TEdge;
    switch (event->key()) {
    case Qt::Key_PageUp: ShowPage(ctrl ? 1 : QRPreview1->PageNumber() - 1); return true;
    case Qt::Key_PageDown: ShowPage(ctrl ? QRPreview1->PageCount() : QRPreview1->PageNumber() + 1); return true;
    case Qt::Key_Home:
        if (ctrl)
            ShowPage(1);
        else
            QRPreview1->ScrollTo(E::Top);
        return true;
    case Qt::Key_End:
        if (ctrl)
            ShowPage(QRPreview1->PageCount());
        else
            QRPreview1->ScrollTo(E::Bottom);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // In these two boxes the arrows change the value or move the cursor, so they are not taken
        // for scrolling.
        if (sePage->hasFocus() || cbZoom->hasFocus())
            break;
        const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        const bool horizontal = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
        // With Ctrl the view jumps to the edge, otherwise it moves one step. Right gives the step
        // (1, 0) and Up gives (0, -1).
        if (ctrl)
            QRPreview1->ScrollTo(horizontal ? (back ? E::Left : E::Right) : (back ? E::Top : E::Bottom));
        else
            QRPreview1->ScrollBy(horizontal ? (back ? -1 : 1) : 0, horizontal ? 0 : (back ? -1 : 1));
        return true;
    }
    default:
        break;
    }
    return TfmAbsMdi::FormKeyDown(event);
}

// Exports the finished report with the filter selected for the dialog, or the first one when the
// name is not found. It needs at least one registered filter, as the first supplies the
// preselection. An empty file name means that the user cancelled.
void TfmPreview::Save()
{
    auto& filters = report::TRpExportFilters::Instance();
    QString selected = filters.Filters().front().NameFilter();
    const QString chosen = ui::DialogService().SaveFileName(QStringLiteral("Uložit sestavu"), title_,
                                                            filters.DialogFilter(), selected, true);
    if (chosen.isEmpty())
        return;
    const report::TRpExportFilter* filter = filters.ByNameFilter(selected);
    if (!filter)
        filter = &filters.Filters().front();
    const QString path = report::RpExportFileName(chosen, *filter);
    try {
        // Lives inside the try block, so it is destroyed before the handler opens the error box.
        sys::TWaitCursor busy;
        filter->Export(*report_, path);
    } catch (const report::ERpError& e) {
        ui::MessageService().MessageBox(e.Message(), windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
    }
}

// Loads a stored report into the same report object, so everyone who shares it sees the new
// content. A file that cannot be read is reported, and the title and page setup are then left
// alone.
void TfmPreview::Open()
{
    const QString path =
        ui::DialogService().OpenFileName(QStringLiteral("Otevřít sestavu"), QString(), QStringLiteral("Sestavy (*.qrp)"));
    if (path.isEmpty())
        return;
    try {
        report_->LoadFromFile(path);
    } catch (const report::ERpError&) {
        ui::MessageService().MessageBox(QStringLiteral("Soubor %1 nelze přečíst").arg(path), windowTitle(),
                                        ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // A stored report without a title is named after its file, without the folder.
    title_ = report_->Title().isEmpty() ? QFileInfo(path).fileName() : report_->Title();
    // Cleared before PageAvailable runs, or the loaded report would be announced as an interrupted
    // preparation.
    cancelled_ = false;
    QRPreview1->SetReport(report_.get());
    // Makes PageAvailable go through InitFirstPage again. That method sets page 1 only when the
    // control shows none, hence the explicit ShowPage afterwards.
    firstPagePending_ = true;
    PageAvailable();
    ShowPage(1);
    setWindowTitle(Caption());
}

// Prints the finished report and closes the window when the print ends. It returns without effect
// while another print runs or when there is nothing to print. It blocks its caller until the last
// page, yet events are processed meanwhile, so other methods of this form can run in between.
void TfmPreview::Print(bool fromCurrentPage, bool setup)
{
    if (Printing() || report_->State() != TRpPreparedReport::TState::Finished || report_->PageCount() == 0)
        return;
    report::TRpPrintOptions o;
    o.PrinterName = shell::MainOptions.PrinterName();
    o.DriverCopies = shell::TMainOptions::ReadPrinterSettings(o.PrinterName).UmiKopie;
    o.OutputFile = PrintOutputFile();
    o.Copies = std::max(1, print_.Copies);
    o.Collate = print_.Collate;
    // Starting at the current page takes precedence over the remembered range. That range is used
    // only with the setup dialog and only when Range is 1; a plain print leaves the page limits of
    // the options untouched.
    if (fromCurrentPage) {
        o.FromPage = QRPreview1->PageNumber();
        o.ToPage = 0;
    } else if (print_.Range == 1 && setup) {
        o.FromPage = print_.From;
        o.ToPage = print_.To;
    }
    // Created before the dialog, because the dialog works directly on the job's printer.
    // Cancelling returns before the printing mark is set, so nothing has to be undone.
    report::TRpPrintJob job(*report_, o);
    if (setup) {
        // The remembered values preset the dialog; the choices apply to this print.
        QPrintDialog dialog(&job.Printer(), this);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        dialog.setMinMax(1, report_->PageCount());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (ui::RunModal(dialog) != QDialog::Accepted)
            return;
        job.ReadPrinterChoices();
    }
    // Both flags start afresh for each print, so the first attempt to close gets the explanation
    // again and an old request to abort cannot stop this job.
    closeWhenPrinted_ = false;
    abortPrint_ = false;
    // Page by page between events, so the window answers meanwhile: its
    // end waits for the print (CloseWaits).
    printing_.emplace(this);
    acPrint->setEnabled(false);
    acPrintFromPage->setEnabled(false);
    if (!job.Begin()) {
        // The mark must be cleared before PageAvailable, which would otherwise leave the print
        // actions disabled.
        printing_.reset();
        PageAvailable();
        ui::MessageService().MessageBox(QStringLiteral("Sestavu nelze vytisknout: tiskárna %1 není dostupná.")
                                            .arg(o.PrinterName.isEmpty() ? QStringLiteral("(výchozí)") : o.PrinterName),
                                        windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // The nested loop can deliver events that destroy this form. After it ends, members may be
    // touched only if this pointer is still set.
    QPointer<TfmPreview> self(this);
    QEventLoop loop;
    QTimer pages;
    // An interval of 0 fires whenever the event loop comes round, so one page is printed per turn
    // and input is served between pages. The abort flag is looked at before each page, which means
    // that a page already started is completed.
    pages.setInterval(0);
    connect(&pages, &QTimer::timeout, &loop, [&] {
        if (abortPrint_) {
            job.Abort();
            loop.quit();
        } else if (!job.PrintNext()) {
            loop.quit();
        }
    });
    pages.start();
    loop.exec();
    pages.stop();
    if (!self)
        return;
    // Cleared before the final Close, since CanClose would otherwise treat the print as still
    // running and refuse.
    printing_.reset();
    PageAvailable();
    // Printed, or stopped by a close that waited for the print: the window
    // closes now (what waited finds it closed).
    Close();
}

void TfmPreview::CancelPreview()
{
    if (report_->State() != TRpPreparedReport::TState::Preparing)
        return;
    if (sys::QuestionBox(QString(), QStringLiteral("Chcete ukončit přípravu náhledu?")) != ui::IDYES)
        return;
    // Set before Cancel, so that PageAvailable already finds it when the report signals its end
    // and shows the interrupted state.
    cancelled_ = true;
    report_->Cancel();
}

// Answers a close during printing in two steps. The first attempt is refused with an explanation;
// a later one during the same print requests the abort and is accepted. The job itself is stopped
// by Print at its next timer tick, not here.
bool TfmPreview::AnswerCloseWhilePrinting()
{
    if (!closeWhenPrinted_) {
        sys::InfoBox(QString(), QStringLiteral("Náhled nelze ukončit před dokončením tisku.\n"
                                                    "Přerušte tisk nebo prosím vyčkejte."));
        closeWhenPrinted_ = true;
        return false;
    }
    abortPrint_ = true;
    return true;
}

void TfmPreview::CloseWaits()
{
    // The close runs once the print has returned (stopped by a later close).
    if (Printing())
        lastCloseAccepted_ = AnswerCloseWhilePrinting();
}

// Decides whether the window may close: a running print has its own two-step answer, a preview in
// preparation asks the user and cancels the report on yes, and otherwise the close is accepted.
// The answer is also kept in lastCloseAccepted_.
bool TfmPreview::CanClose()
{
    bool accept = true;
    if (Printing()) {
        accept = AnswerCloseWhilePrinting();
    } else if (report_->State() == TRpPreparedReport::TState::Preparing) {
        if (sys::QuestionBox(QString(), QStringLiteral("Probíhá příprava náhledu.\nOpravdu chcete náhled ukončit?"))
            == ui::IDYES) {
            cancelled_ = true;
            report_->Cancel();
        } else {
            accept = false;
        }
    }
    lastCloseAccepted_ = accept;
    return accept;
}

void TfmPreview::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // The control was given a plain pointer that does not own the report, so it is detached while
    // the report is certainly still alive.
    QRPreview1->SetReport(nullptr);
    QWidget::closeEvent(event);
    // The window that opened the preview is the one the user goes back to,
    // not the next in the area's order.
    auto* sub = qobject_cast<QMdiSubWindow*>(Frame());
    auto* opener = qobject_cast<QMdiSubWindow*>(opener_.data());
    // The opener is brought back only if this window was the active one and both are in the same
    // area. Closing a preview in the background must not change the window the user is working in.
    if (event->isAccepted() && sub && opener && opener != sub && sub->mdiArea()
        && sub->mdiArea()->activeSubWindow() == sub && opener->mdiArea() == sub->mdiArea()) {
        QPointer<QMdiSubWindow> back(opener);
        // After the area has activated the next window of its own order.
        QObject::connect(sub, &QObject::destroyed, opener, [back] {
            // The opener is the context of both the connection and the timer, so neither fires
            // once it is gone. The inner test also covers an opener that was hidden or removed
            // from its area meanwhile.
            QTimer::singleShot(0, back, [back] {
                if (back && back->mdiArea() && back->isVisible())
                    back->mdiArea()->setActiveSubWindow(back);
            });
        });
    }
}

// Fills the fields that InitFirstPage, PageAvailable and Print use later; nothing is applied to
// the control here. The keys and their types must match WriteIni.
void TfmPreview::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsMdi::ReadIni(ini);
    jumpPage_ = ini.ReadInteger(kSection, QStringLiteral("PgNo"), 1);
    zoomToFit_ = ini.ReadBool(kSection, QStringLiteral("Z2F"), false);
    zoomToWidth_ = ini.ReadBool(kSection, QStringLiteral("Z2W"), false);
    zoom_ = ini.ReadInteger(kSection, QStringLiteral("Z"), 100);
    print_.Collate = ini.ReadBool(kSection, QStringLiteral("Clt"), false);
    print_.ToFile = ini.ReadBool(kSection, QStringLiteral("File"), false);
    print_.Copies = ini.ReadInteger(kSection, QStringLiteral("Cop"), 1);
    print_.From = ini.ReadInteger(kSection, QStringLiteral("Fr"), 1);
    // The largest int serves as "up to the end" until PageAvailable lowers it to the real page
    // count.
    print_.To = ini.ReadInteger(kSection, QStringLiteral("To"), 2147483647);
    print_.Range = ini.ReadInteger(kSection, QStringLiteral("Rng"), 0);
}

void TfmPreview::WriteIni(ini::TIniFile& ini)
{
    TfmAbsMdi::WriteIni(ini);
    // Page 0, meaning that none is shown, is stored as 1.
    ini.WriteInteger(kSection, QStringLiteral("PgNo"), std::max(1, QRPreview1->PageNumber()));
    // The zoom is taken from the actions and the control rather than from the fields read at the
    // start, so the user's last choice is what gets remembered.
    ini.WriteBool(kSection, QStringLiteral("Z2F"), acZoomToFit->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Z2W"), acZoomToWidth->isChecked());
    ini.WriteInteger(kSection, QStringLiteral("Z"), QRPreview1->Zoom());
    ini.WriteBool(kSection, QStringLiteral("Clt"), print_.Collate);
    ini.WriteBool(kSection, QStringLiteral("File"), print_.ToFile);
    ini.WriteInteger(kSection, QStringLiteral("Cop"), print_.Copies);
    ini.WriteInteger(kSection, QStringLiteral("Fr"), print_.From);
    ini.WriteInteger(kSection, QStringLiteral("To"), print_.To);
    ini.WriteInteger(kSection, QStringLiteral("Rng"), print_.Range);
}

QWidget* TQRMDIPreviewInterface::Show(std::shared_ptr<TRpPreparedReport> report)
{
    return TfmPreview::CreateMdi(std::move(report));
}

void TQRMDIPreviewInterface::ShowModal(std::shared_ptr<TRpPreparedReport> report)
{
    // Designer previews: the engine's own modal window.
    report::TRpDefaultPreview().ShowModal(std::move(report));
}

void InstallPreview()
{
    // Static, because the engine receives a bare pointer to it and goes on using it after this
    // function has returned.
    static TQRMDIPreviewInterface previews;
    report::SetRpPreviewInterface(&previews);
    report::RpRegisterPictureExports();
}

} // namespace orbela::reports
