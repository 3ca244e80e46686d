/*
 * Shows how a worker run is getting on and keeps the window open until that run has ended. A
 * subclass builds the run with this window as its display and gives it to StartRun, which owns it
 * from then on. The run reports back through the IProgressDisplay setters, which only change
 * widgets. Storno, Esc and the close box all ask a running run to stop; closing becomes possible
 * once Finished() is true. The subclasses supply the texts and the kind of run, and the
 * maintenance window also its position.
 */
#include "admin/ui/TfmPrgs.h"

#include "admin/run/Maintenance.h"
#include "admin/ui/TfmUdrzba.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orbela::admin {

// Shortens the part before the last slash character by character until the text fits. With room
// for 12 characters of a fixed-width font, "/data/firms/a.db" keeps "/a.db" and the dots, which
// leaves 4 for the start: "/dat.../a.db".
QString PathEllipsis(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    // A text with no slash, or with its only slash at the start, has no folder part to shorten and
    // goes straight to the plain cut at the end.
    if (slash > 0) {
        const QString last = text.mid(slash);
        for (int keep = slash - 1; keep > 0; --keep) {
            const QString cut = text.left(keep) + dots + last;
            if (metrics.horizontalAdvance(cut) <= width)
                return cut;
        }
        if (metrics.horizontalAdvance(dots + last) <= width)
            return dots + last;
    }
    // The last part alone is too wide here, so the cut may fall inside the file name too.
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

TfmPrgsAbs::TfmPrgsAbs(const QString& name, const QString& caption, const TRunTexts& texts,
                       const QString& tableCaption)
    : ui::TDialog(nullptr), TfmAbs(this)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Zpracovávané moduly"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    // A slot used in texts.Captions must have an entry here, because names.at() throws for a
    // missing one.
    static const std::map<int, const char*> names = {{kModuleG, "G"}, {kModuleL, "L"}, {kModuleUC, "UC"},
                                                     {kModuleM, "M"}, {kModuleS, "S"},  {kModuleJ, "J"},
                                                     {kModuleK, "K"}};
    const QPixmap tick = style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16);
    int row = 0;
    // One row for a module in the caption map: tick in column 0, caption in column 1. A row starts
    // greyed and without its tick; the run changes that through SetModuleEnabled and
    // SetModuleTick.
    for (const auto& [slot, caption] : texts.Captions) {
        auto* label = new QLabel(caption, GroupBox1);
        label->setObjectName(QStringLiteral("la") + QLatin1String(names.at(slot)));
        label->setEnabled(false);
        auto* image = new QLabel(GroupBox1);
        image->setObjectName(QStringLiteral("im") + QLatin1String(names.at(slot)));
        image->setPixmap(tick);
        image->hide();
        grid->addWidget(image, row, 0);
        grid->addWidget(label, row, 1);
        ++row;
        // The labels belong to GroupBox1 as their parent; the map merely points at them.
        modules_[slot] = {label, image};
    }
    grid->setColumnStretch(1, 1);
    laTable = new QLabel(tableCaption, GroupBox1);
    laTable->setObjectName(QStringLiteral("laTable"));
    laTable->setMinimumWidth(360);
    grid->addWidget(laTable, row++, 0, 1, 3);
    pbRecNo = new QProgressBar(GroupBox1);
    pbRecNo->setObjectName(QStringLiteral("pbRecNo"));
    pbRecNo->setTextVisible(false);
    // The counters start empty, wide enough for most counts.
    const QString widest = QStringLiteral("99999/99999");
    laRecNo = new QLabel(GroupBox1);
    laRecNo->setObjectName(QStringLiteral("laRecNo"));
    laRecNo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laRecNo->setMinimumWidth(laRecNo->fontMetrics().horizontalAdvance(widest));
    grid->addWidget(pbRecNo, row, 0, 1, 2);
    grid->addWidget(laRecNo, row++, 2);
    pbTabNo = new QProgressBar(GroupBox1);
    pbTabNo->setObjectName(QStringLiteral("pbTabNo"));
    pbTabNo->setTextVisible(false);
    laTabNo = new QLabel(GroupBox1);
    laTabNo->setObjectName(QStringLiteral("laTabNo"));
    laTabNo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laTabNo->setMinimumWidth(laTabNo->fontMetrics().horizontalAdvance(widest));
    grid->addWidget(pbTabNo, row, 0, 1, 2);
    grid->addWidget(laTabNo, row++, 2);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btStorno = new QPushButton(QStringLiteral("&Storno"), this);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    // Enter means Storno until SetButtons enables OK and makes it the default.
    btStorno->setDefault(true);
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setEnabled(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btStorno);
    layout->addLayout(buttons);
    adjustSize();
    connect(btStorno, &QPushButton::clicked, this, [this] { Storno(); });
    // The test holds the window open as long as a run is going, since that run still writes to it
    // as its display. A window with no run may close at once.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (!run_ || run_->Finished())
            done(QDialog::Accepted);
    });
}

TfmPrgsAbs::~TfmPrgsAbs() = default;

// Looks the slot up without adding it, so the setters below can ignore a slot this window does not
// show.
QLabel* TfmPrgsAbs::ModuleLabel(int slot) const
{
    auto it = modules_.find(slot);
    return it == modules_.end() ? nullptr : it->second.first;
}

QLabel* TfmPrgsAbs::ModuleTick(int slot) const
{
    auto it = modules_.find(slot);
    return it == modules_.end() ? nullptr : it->second.second;
}

// The run is stored before it starts, so Storno, reject and closeEvent find it from its first
// moment. A second call destroys the run held before, so it must not come while that one is going.
void TfmPrgsAbs::StartRun(std::unique_ptr<TIeDBThread> run, quint8 modules)
{
    run_ = std::move(run);
    run_->Start(modules);
}

// Only asks for the stop and does not close the window; the run still has to end first.
void TfmPrgsAbs::Storno()
{
    if (run_)
        run_->Stop();
}

void TfmPrgsAbs::reject()
{
    // Esc is Storno while the run goes; afterwards it closes like OK.
    if (run_ && !run_->Finished()) {
        Storno();
        return;
    }
    // A stopped run closes with Accepted as well, so the result of the dialog does not tell
    // whether the work was completed.
    done(QDialog::Accepted);
}

void TfmPrgsAbs::closeEvent(QCloseEvent* event)
{
    // Closing while the run goes is Storno; the window stays until OK.
    if (run_ && !run_->Finished()) {
        Storno();
        event->ignore();
        return;
    }
    // The base handler calls reject(), which by now ends in done(Accepted).
    QDialog::closeEvent(event);
}

void TfmPrgsAbs::SetModuleEnabled(int slot, bool enabled)
{
    if (QLabel* label = ModuleLabel(slot))
        label->setEnabled(enabled);
}

void TfmPrgsAbs::SetModuleCaption(int slot, const QString& caption, bool bold)
{
    if (QLabel* label = ModuleLabel(slot)) {
        label->setText(caption);
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
    }
}

void TfmPrgsAbs::SetModuleTick(int slot, bool shown)
{
    if (QLabel* tick = ModuleTick(slot))
        tick->setVisible(shown);
}

void TfmPrgsAbs::SetGroupCaption(const QString& caption)
{
    GroupBox1->setTitle(caption);
}

void TfmPrgsAbs::SetRecordRowVisible(bool visible)
{
    pbRecNo->setVisible(visible);
    laRecNo->setVisible(visible);
}

void TfmPrgsAbs::SetTableMaximum(int maximum)
{
    pbTabNo->setMaximum(maximum);
}

void TfmPrgsAbs::SetTablePosition(int position)
{
    pbTabNo->setValue(position);
}

void TfmPrgsAbs::SetTableCounter(const QString& text)
{
    laTabNo->setText(text);
}

void TfmPrgsAbs::SetRecordMaximum(int maximum)
{
    pbRecNo->setMaximum(maximum);
}

void TfmPrgsAbs::SetRecordPosition(int position)
{
    pbRecNo->setValue(position);
}

// Both counters take the width of the widest text, so the two bars stay equally long and do not
// jump as the numbers grow. An empty widest leaves the widths as they are.
void TfmPrgsAbs::SetRecordCounter(const QString& text, const QString& widest)
{
    laRecNo->setText(text);
    if (!widest.isEmpty()) {
        const int width = laRecNo->fontMetrics().horizontalAdvance(widest);
        laRecNo->setMinimumWidth(width);
        laTabNo->setMinimumWidth(width);
    }
}

void TfmPrgsAbs::SetText(const QString& text)
{
    // As wide as the record bar and its counter together.
    const int width = std::max(pbRecNo->width() + laRecNo->width(), laTable->width());
    // The tooltip keeps the whole text, because the label may show it cut.
    laTable->setToolTip(text);
    laTable->setText(PathEllipsis(laTable->fontMetrics(), text, width));
}

void TfmPrgsAbs::SetButtons(bool stornoEnabled, bool okEnabled)
{
    btStorno->setEnabled(stornoEnabled);
    btOK->setEnabled(okEnabled);
    // Once OK is on, it takes the default and the focus over from Storno, so Enter closes the
    // window.
    if (okEnabled) {
        btOK->setDefault(true);
        btOK->setFocus();
    }
}

// --- the two windows ------------------------------------------------------------------------------

TfmPrgsImport::TfmPrgsImport()
    : TfmPrgsAbs(QStringLiteral("fmPrgsImport"), QStringLiteral("Import "), ImportTexts(),
                 QStringLiteral("Importovaná tabulka"))
{
}

// The phases are added in the order of the vector, and before StartRun, which starts the run at
// once. The data module must exist, as its session is used without a test.
void TfmPrgsImport::Start(quint8 modules, std::vector<TRunPhase> phases)
{
    auto run = std::make_unique<TIeDBThread>(data::dmG->Session(), *this, ImportTexts());
    for (TRunPhase& phase : phases)
        run->AddPhase(std::move(phase));
    StartRun(std::move(run), modules);
}

void TfmPrgsImport::StartImport(quint8 modules, const TImportParams& params)
{
    StartRun(std::make_unique<TImportRun>(data::dmG->Session(), *this, params), modules);
}

TfmPrgsRebuild::TfmPrgsRebuild()
    : TfmPrgsAbs(QStringLiteral("fmPrgsRebuild"), QStringLiteral("Údržba dat"), MaintenanceTexts(),
                 QStringLiteral("Tabulka"))
{
}

// The actions go to the run itself and the modules to StartRun. Both are quint8, so the compiler
// would not notice them being swapped.
void TfmPrgsRebuild::Start(quint8 actions, quint8 modules)
{
    StartRun(std::make_unique<TRegenDBThread>(data::dmG->Session(), *this, actions), modules);
}

int TfmPrgsRebuild::DefaultTop() const
{
    // With the maintenance dialog at top 100 and 400 high, a window 200 high gets 100 + (400 -
    // 200) / 2 = 200. A window higher than the dialog starts above it: at 500 high the result is
    // 50.
    if (fmUdrzba)
        return fmUdrzba->geometry().top() + (fmUdrzba->height() - height()) / 2;
    return TfmPrgsAbs::DefaultTop();
}

int TfmPrgsRebuild::DefaultLeft() const
{
    // The same sum across the width; without the maintenance dialog the base class decides.
    if (fmUdrzba)
        return fmUdrzba->geometry().left() + (fmUdrzba->width() - width()) / 2;
    return TfmPrgsAbs::DefaultLeft();
}

} // namespace orbela::admin
