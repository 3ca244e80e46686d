/*
 * Builds the single page shared by the backup and restore wizards and runs their archive work
 * while the window goes on handling events. FormCreate restores the name history, Start puts it
 * into the combo and FormDestroy stores it again, so they have to run in that order. A name picked
 * from the list or browsed goes into the history first and then comes back to the combo through
 * FillHistory. RunOnWorker feeds the page's progress bar and status line through TDisplay and
 * returns only when the run is over; until then CancelWizard stops the run instead of closing the
 * window.
 */
#include "admin/ui/TfmAbsZalohy.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/RunningCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orbela::admin {

namespace {

// How this system tells file names apart.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;
#endif

// Returns the widget it has named, so each control can be created, named and assigned in one
// expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// pbZipping and laZippedFile as the run's display; the rest of a progress
// window has no place here.
class TfmAbsZalohy::TDisplay : public IProgressDisplay {
public:
    // Keeps only a reference to the form, so a display must not outlive it; RunOnWorker makes one
    // on its stack for each run.
    explicit TDisplay(TfmAbsZalohy& form) : form_(form) {}
    void SetModuleEnabled(int, bool) override {}
    void SetModuleCaption(int, const QString&, bool) override {}
    void SetModuleTick(int, bool) override {}
    void SetGroupCaption(const QString&) override {}
    void SetRecordRowVisible(bool) override {}
    void SetTableMaximum(int) override {}
    void SetTablePosition(int) override {}
    void SetTableCounter(const QString&) override {}
    // Only the top of the range moves, the bottom stays at the 0 set in the constructor: with a
    // maximum of 250, position 125 shows half. A maximum of 0 would turn the bar into Qt's busy
    // indicator.
    void SetRecordMaximum(int maximum) override { form_.pbZipping->setMaximum(maximum); }
    void SetRecordPosition(int position) override { form_.pbZipping->setValue(position); }
    void SetRecordCounter(const QString&, const QString&) override {}
    void SetText(const QString& text) override { form_.laZippedFile->setText(text); }
    // The first flag is ignored. The second one reaches the OK button, which is why RunOnWorker
    // enables that button itself at the end.
    void SetButtons(bool, bool okEnabled) override { form_.bibDalsi->setEnabled(okEnabled); }
private:
    TfmAbsZalohy& form_;
};

TfmAbsZalohy::TfmAbsZalohy(QWidget* parent) : TfmAbsPruv(parent)
{
    setObjectName(QStringLiteral("fmAbsZalohy"));
    // With a single page there is no step back, and the wizard's forward button serves as OK.
    bibZpet->hide();
    bibNapoveda->hide();
    bibDalsi->setText(QStringLiteral("&OK"));
    paPicture->hide();
    setFixedSize(QSize(500, 460));

    auto* page = new QWidget(paMain);
    auto* l = new QVBoxLayout(page);
    laZipName = Named(new QLabel(QStringLiteral("U&místění zálohy"), page), "laZipName");
    l->addWidget(laZipName);
    auto* nameRow = new QHBoxLayout;
    cbZipName = Named(new QComboBox(page), "cbZipName");
    cbZipName->setEditable(true);
    // By default an editable combo adds the typed text to its list on Enter. Here the list is
    // filled from the history alone, in FillHistory.
    cbZipName->setInsertPolicy(QComboBox::NoInsert);
    // The name typed is the name used: the history is offered as a list under
    // the field, never completed into the typing, and two names that differ
    // only in case are two files here (Enter matches the list the same way).
    auto* completer = new QCompleter(cbZipName->model(), cbZipName);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(kFileNameCase);
    cbZipName->setCompleter(completer);
    laZipName->setBuddy(cbZipName);
    nameRow->addWidget(cbZipName, 1);
    l->addLayout(nameRow);
    // The layout stays reachable through loButtons, so buttons can be added to this row after
    // construction.
    auto* buttonRow = loButtons = new QHBoxLayout;
    buttonRow->addStretch();
    btProchazet = Named(new QPushButton(QStringLiteral("&Procházet ..."), page), "btProchazet");
    btDetaily = Named(new QPushButton(QStringLiteral("&Detaily ..."), page), "btDetaily");
    for (QPushButton* b : {btProchazet, btDetaily}) {
        // In a dialog push buttons are auto-default, and Enter pressed elsewhere could then click
        // one of these instead of OK.
        b->setAutoDefault(false);
        buttonRow->addWidget(b);
    }
    l->addLayout(buttonRow);

    gbOblast = Named(new QGroupBox(QStringLiteral(" Vyberte oblast zálohování "), page), "gbOblast");
    auto* g = new QVBoxLayout(gbOblast);
    ckDataFirmy = Named(new QCheckBox(backup::AreaCaption(backup::TArea::FirmData, false), gbOblast), "ckDataFirmy");
    ckDataPrg = Named(new QCheckBox(backup::AreaCaption(backup::TArea::ProgramData, false), gbOblast), "ckDataPrg");
    ckUsrIni = Named(new QCheckBox(backup::AreaCaption(backup::TArea::UserSettings, false), gbOblast), "ckUsrIni");
    ckDataFirmy->setToolTip(QStringLiteral("Informace o firmě z dialogu Parametry firmy a pořízené tiskopisy."));
    ckDataPrg->setToolTip(QStringLiteral("Tabulky obcí, PSČ, UTO, banky.\r\nUživatelem definované pohledy a filtry."));
    ckUsrIni->setToolTip(QStringLiteral("Nastavení barev, velikosti a umístění oken.\r\nHistorie výpočtů v kalkulačce. "
                                        "Poslední\r\nzpracovávaná firma apod."));
    for (QCheckBox* ck : {ckDataFirmy, ckDataPrg, ckUsrIni}) {
        g->addWidget(ck);
        // toggled also fires for setChecked, so AreaClicked runs while ReadIni loads the boxes and
        // not just on a user's click. It does not fire when the state stays the same.
        connect(ck, &QCheckBox::toggled, this, [this] { AreaClicked(); });
    }
    l->addWidget(gbOblast);

    laPoznamka = Named(new QLabel(QStringLiteral("Poznám&ka"), page), "laPoznamka");
    l->addWidget(laPoznamka);
    meZipComment = Named(new QPlainTextEdit(page), "meZipComment");
    laPoznamka->setBuddy(meZipComment);
    l->addWidget(meZipComment, 1);
    laZippedFile = Named(new QLabel(page), "laZippedFile");
    // A refusal names the archive and its entry, longer than the window is wide.
    laZippedFile->setWordWrap(true);
    l->addWidget(laZippedFile);
    pbZipping = Named(new QProgressBar(page), "pbZipping");
    pbZipping->setRange(0, 100);
    pbZipping->setValue(0);
    l->addWidget(pbZipping);
    paMain->addWidget(page);

    connect(btProchazet, &QPushButton::clicked, this, [this] { BrowseZipName(); });
    // activated comes from a user's choice only, so the refill done by ZipNameChanged cannot call
    // it again.
    connect(cbZipName, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ZipNameChanged(); });
    // This one fires for text set by the program too: a browsed name reaches ZipNameEdited this
    // way, while FillHistory keeps quiet by blocking the combo's signals.
    connect(cbZipName, &QComboBox::editTextChanged, this, [this] { ZipNameEdited(); });
    connect(cbZipName->lineEdit(), &QLineEdit::editingFinished, this, [this] { ZipNameCommitted(); });
}

TfmAbsZalohy::~TfmAbsZalohy() = default;

void TfmAbsZalohy::FormCreate()
{
    history_.Restore();
    TfmAbsPruv::FormCreate();
}

void TfmAbsZalohy::FormDestroy()
{
    history_.Store();
    TfmAbsPruv::FormDestroy();
}

void TfmAbsZalohy::Start()
{
    TfmAbsPruv::Start();
    // Needs the history restored by FormCreate; without it the stored names would be missing from
    // the list.
    FillHistory();
}

void TfmAbsZalohy::FillHistory()
{
    // Clearing an editable combo empties its field, and adding items to an empty one selects the
    // first. With a.zip typed and b.zip at the top of the history, the field would end up showing
    // b.zip, so the text is saved here and put back last.
    const QString text = cbZipName->currentText();
    // Hides the passing texts from ZipNameEdited, which would otherwise see the field emptied and
    // refilled as if the user had edited it.
    const QSignalBlocker quiet(cbZipName);
    cbZipName->clear();
    cbZipName->addItems(history_.History());
    cbZipName->setCurrentText(text);
}

void TfmAbsZalohy::ZipNameChanged()
{
    const QString text = cbZipName->currentText();
    // The history is changed before the refill, so the list shows the new order; FillHistory
    // leaves the chosen name in the field.
    history_.SetValue(text);
    FillHistory();
}

bool TfmAbsZalohy::BrowseZipName()
{
    // The dialog starts on the combo's name, its folder and file name, as the
    // work takes it (a relative name from the working folder).
    const QString start = QFileInfo(cbZipName->currentText().trimmed()).absoluteFilePath();
    // The second pattern matches split parts such as .001. Its backslash keeps the two question
    // marks and the bracket from being read as a trigraph.
    const QString filter =
        QStringLiteral("Zip soubory (*.zip);;Dělené zip soubory (*.0?\?);;Všechny soubory (*)");
    QString file;
    if (NamesNewArchive()) {
        // A new archive may be named; the backup asks itself before it
        // replaces an existing one.
        QString selectedFilter;
        file = ui::DialogService().SaveFileName(windowTitle(), start, filter, selectedFilter, false);
    } else {
        file = ui::DialogService().OpenFileName(windowTitle(), start, filter);
    }
    if (file.isEmpty())
        return false;
    // The history takes the name before the combo does, so a ZipNameEdited raised by the next line
    // already finds it there.
    history_.SetValue(file);
    cbZipName->setCurrentText(file);
    FillHistory();
    return true;
}

void TfmAbsZalohy::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsPruv::ReadIni(ini);
    const QString section = GetIniSection();
    // A box without a stored value comes up checked, so a first start offers all three areas.
    ckDataFirmy->setChecked(ini.ReadBool(section, QStringLiteral("DaFir"), true));
    ckDataPrg->setChecked(ini.ReadBool(section, QStringLiteral("DaPrg"), true));
    ckUsrIni->setChecked(ini.ReadBool(section, QStringLiteral("DaUsrIni"), true));
}

void TfmAbsZalohy::WriteIni(ini::TIniFile& ini)
{
    TfmAbsPruv::WriteIni(ini);
    const QString section = GetIniSection();
    ini.WriteBool(section, QStringLiteral("DaFir"), ckDataFirmy->isChecked());
    ini.WriteBool(section, QStringLiteral("DaPrg"), ckDataPrg->isChecked());
    ini.WriteBool(section, QStringLiteral("DaUsrIni"), ckUsrIni->isChecked());
}

// The command stopped here is the one RunOnWorker registers for this window. The first Storno
// during a run therefore leaves the wizard open.
void TfmAbsZalohy::CancelWizard()
{
    // Storno while the work runs stops it only.
    if (ui::StopCommand(this))
        return;
    TfmAbsPruv::CancelWizard();
}

bool TfmAbsZalohy::RunOnWorker(const TZipWork& work, const QString& failText, bool closeData)
{
    TDisplay display(*this);
    TRunTexts texts;
    texts.Stopped = failText;
    texts.Failed = failText;
    TIeDBThread run(data::dmG->Session(), display, texts);
    // Empty hooks replace the run's own, so the datasets stay open during the work.
    if (!closeData)
        run.SetDataHooks({}, {});
    TRunPhase phase;
    // The whole archive work is a single step of module G; any other module gets an empty list.
    // The lambdas hold work and run by reference, which is sound because this method waits for the
    // end before its locals go.
    phase.StepsOf = [&](int module) {
        std::vector<TRunStep> steps;
        if (module == kModuleG)
            steps.push_back({QString(), [&](const data::TProgressCallback& tables, const data::TProgressCallback& records) {
                                 return work(run, tables, records);
                             }});
        return steps;
    };
    run.AddPhase(std::move(phase));
    pbZipping->setValue(0);
    laZippedFile->clear();
    laZippedFile->show();
    // Running() answers true from here until the pointer is cleared after the wait.
    run_ = &run;
    {
        // Its events pass while the run goes: an end of the wizard waits for
        // it, and Storno stops it.
        const ui::TRunningCommand running(this, [&run] { run.Stop(); });
        // The argument is a bit mask of modules in eight bits, with only the bit of module G set
        // here.
        if (run.Start(quint8(1u << kModuleG)))
            run.Wait();
    }
    // The registration ended with the block above, so Storno closes the wizard again.
    run_ = nullptr;
    bibDalsi->setEnabled(true);
    return !run.Failed() && !run.StoppedByUser();
}

} // namespace orbela::admin
