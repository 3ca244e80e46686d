/*
 * Runs the backup wizard and the dialog for its compression and block settings. NextPage takes the
 * archive name and calls MakeBackup, which gathers the options from the page, does the work
 * through RunOnWorker and tells the user about a failure itself, so NextPage has just to close the
 * wizard or leave it open. The settings live in the wizard's public fields: ReadIni and WriteIni
 * keep them between sessions, and ShowDetails replaces them after the details dialog has accepted
 * its input.
 */
#include "admin/ui/TfmZalArchivace.h"

#include "admin/backup/BackupAreas.h"

#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/zip/Zip.h"
#include "shell/startup/MainOptions.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

namespace orbela::admin {

using namespace backup;

TfmZalArchivace::TfmZalArchivace(QWidget* parent) : TfmAbsZalohy(parent)
{
    setObjectName(QStringLiteral("fmZalArchivace"));
    setWindowTitle(QStringLiteral("Zálohování"));
    connect(btDetaily, &QPushButton::clicked, this, [this] { ShowDetails(); });
}

// The base class goes first, and the default name then replaces whatever it left in the combo. The
// name is also put into the history, so the wizard opens with the proposed archive and not with
// the last one used.
void TfmZalArchivace::FormCreate()
{
    TfmAbsZalohy::FormCreate();
    const QString name = shell::MainOptions.GetDefaultBackupName();
    History().SetValue(name);
    cbZipName->setCurrentText(name);
    laZippedFile->clear();
}

void TfmZalArchivace::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsZalohy::ReadIni(ini);
    const QString section = GetIniSection();
    Blocks = ini.ReadBool(section, QStringLiteral("Multi"), false);
    FirstBlock = ini.ReadInteger(section, QStringLiteral("First"), 1457600);
    Block = ini.ReadInteger(section, QStringLiteral("Block"), 1457600);
    // The clamp keeps a hand-edited ini within the slider's range: 0 becomes 1 and 12 becomes 9.
    Level = std::clamp(ini.ReadInteger(section, QStringLiteral("Level"), 3), 1, 9);
    // The boxes' own keys are read last and decide.
    ckDataFirmy->setChecked(ini.ReadBool(section, QStringLiteral("ckDataFirmy"), ckDataFirmy->isChecked()));
    ckDataPrg->setChecked(ini.ReadBool(section, QStringLiteral("ckDataPrg"), ckDataPrg->isChecked()));
    ckUsrIni->setChecked(ini.ReadBool(section, QStringLiteral("ckUsrIni"), ckUsrIni->isChecked()));
    // Called once all three boxes hold their saved state, so the button and the generated comment
    // header both match it, even where a setChecked changed nothing.
    AreaClicked();
}

void TfmZalArchivace::WriteIni(ini::TIniFile& ini)
{
    TfmAbsZalohy::WriteIni(ini);
    const QString section = GetIniSection();
    ini.WriteBool(section, QStringLiteral("Multi"), Blocks);
    // The sizes are 64-bit but the ini takes an int. A larger size is capped, so 3000000000 is
    // stored as 2147483647 and does not wrap to a negative number.
    ini.WriteInteger(section, QStringLiteral("First"), int(std::min<qint64>(FirstBlock, INT_MAX)));
    ini.WriteInteger(section, QStringLiteral("Block"), int(std::min<qint64>(Block, INT_MAX)));
    ini.WriteInteger(section, QStringLiteral("Level"), Level);
    ini.WriteBool(section, QStringLiteral("ckDataFirmy"), ckDataFirmy->isChecked());
    ini.WriteBool(section, QStringLiteral("ckDataPrg"), ckDataPrg->isChecked());
    ini.WriteBool(section, QStringLiteral("ckUsrIni"), ckUsrIni->isChecked());
}

void TfmZalArchivace::UpdatePage()
{
    // At least one area must be checked, and a run in progress keeps the button disabled so that a
    // second one cannot be started from it.
    bibDalsi->setEnabled(!Running()
                         && (ckDataFirmy->isChecked() || ckDataPrg->isChecked() || ckUsrIni->isChecked()));
}

void TfmZalArchivace::AreaClicked()
{
    UpdatePage();
    UpdateComment();
}

void TfmZalArchivace::UpdateComment()
{
    // The header depends on the user, the time, the firm and the checked areas, so it is built
    // anew on each change of an area. The memo's present text is passed along, so that the header
    // is exchanged within it.
    const QString header = CommentHeader(shell::CurrentUser.UserName(), QDateTime::currentDateTime(), shell::Firma(),
                                         ckDataFirmy->isChecked(), ckUsrIni->isChecked(), ckDataPrg->isChecked());
    meZipComment->setPlainText(ReplaceCommentHeader(meZipComment->toPlainText(), header));
}

// On success the wizard closes with Accepted. A refused overwrite, a stop and an error all come
// back from MakeBackup as false and leave the page open for another try.
void TfmZalArchivace::NextPage()
{
    // The name is read once, before the history list is refilled, so the run and the closing
    // message speak of the same file.
    const QString name = cbZipName->currentText();
    History().SetValue(name);
    FillHistory();
    if (MakeBackup(name)) {
        // The end of the run says what was done.
        QStringList areas;
        // The captions carry an ampersand as the keyboard mark of a check box; a message box would
        // print it, so it is taken out.
        if (ckDataFirmy->isChecked())
            areas << AreaCaption(TArea::FirmData, false).remove(QLatin1Char('&')) + QLatin1Char(' ') + shell::Firma();
        if (ckUsrIni->isChecked())
            areas << AreaCaption(TArea::UserSettings, false).remove(QLatin1Char('&'));
        if (ckDataPrg->isChecked())
            areas << AreaCaption(TArea::ProgramData, false).remove(QLatin1Char('&'));
        // Both texts go into one arg call, which replaces the places in a single pass. A path that
        // itself contains %2 is therefore shown as it is.
        sys::InfoBox(windowTitle(), QStringLiteral("Záloha byla uložena do souboru %1.\nZálohováno: %2.")
                                        .arg(QDir::toNativeSeparators(name), areas.join(QStringLiteral(", "))));
        done(QDialog::Accepted);
        return;
    }
    laZippedFile->setText(QStringLiteral("Záloha nebyla provedena"));
    bibDalsi->setEnabled(true);
}

// Returns true when the archive was written. Failures are shown here, so a caller must not report
// them a second time.
bool TfmZalArchivace::MakeBackup(const QString& archive)
{
    const QString caption = windowTitle();
    // The second button is the default, so pressing Enter does not agree to overwriting an
    // existing archive.
    if (QFileInfo::exists(archive)
        && sys::QuestionBox(caption, QStringLiteral("Soubor %1 již existuje.\nChcete jej přepsat?").arg(archive),
                            ui::MB_YESNO | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return false;
    // The old archive stays until the new one is complete and takes its name.
    TBackupOptions options;
    options.Archive = archive;
    options.FirmData = ckDataFirmy->isChecked();
    options.UserSettings = ckUsrIni->isChecked();
    options.ProgramData = ckDataPrg->isChecked();
    // The memo gives its lines separated by a bare line feed; the archive comment gets carriage
    // return and line feed pairs.
    options.Comment = ArchiveComment(shell::Firma(), meZipComment->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    options.Level = Level;
    // A removable drive is written as any other: no spanning over disks.
    options.Blocks = Blocks;
    options.FirstBlock = FirstBlock;
    options.Block = Block;
    const TAreaRoots roots = TAreaRoots::Current();
    // The lambda holds the options, roots and caption by reference, so these locals have to live
    // until the run has ended.
    const bool ok = RunOnWorker(
        [&](TIeDBThread& run, const data::TProgressCallback& tables, const data::TProgressCallback& records) {
            // The percent callback gets a number and no area, so the text set by AreaStarted is
            // kept here and repeated with every percent.
            QString area;
            records(0, 100, QString());
            TBackupProgress progress;
            progress.AreaStarted = [&](TArea a) {
                area = AreaStatusText(a, false);
                tables(1, 1, area);
            };
            progress.Percent = [&](int percent) { records(percent, 100, area); };
            progress.Cancelled = [&] { return run.StopRequested(); };
            QString error;
            // The namespace must be written out: inside this method a plain MakeBackup would find
            // the class's own member and not the function in backup.
            if (backup::MakeBackup(roots, options, progress, error))
                return true;
            // A stop may show as a request on the run or as the zip library's own cancel text.
            // Either is told as information, not as an error.
            if (run.StopRequested() || error == zip::CancelledText())
                sys::InfoBox(caption, error);
            else
                sys::ErrorBox(caption, error);
            return false;
        },
        QStringLiteral("Záloha nebyla provedena"), false);
    // The name enters the history here as well, so a caller that does not come through NextPage
    // still gets it remembered, but only for an archive that was made.
    if (ok) {
        History().SetValue(archive);
        FillHistory();
    }
    return ok;
}

void TfmZalArchivace::ShowDetails()
{
    shell::TFormPtr<TfmZalArchivaceDetail> detail(shell::CreateForm<TfmZalArchivaceDetail>(this));
    detail->Init(*this);
    // Storno leaves all four fields as they were, since nothing is copied before the dialog is
    // accepted.
    if (ui::RunModal(*detail) != QDialog::Accepted)
        return;
    Level = detail->GetPackLevel();
    Blocks = detail->ckBlocks->isChecked();
    // No check is needed here, because accept() has already refused a text that is not a whole
    // number above zero.
    FirstBlock = detail->edFirstBlock->text().toLongLong();
    Block = detail->edNextBlock->text().toLongLong();
}

// ---------------------------------------------------------------------------

TfmZalArchivaceDetail::TfmZalArchivaceDetail(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmZalArchivaceDetail"));
    setWindowTitle(QStringLiteral("Detaily archivace"));
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    tbPackLevel = new QSlider(Qt::Vertical, this);
    tbPackLevel->setObjectName(QStringLiteral("tbPackLevel"));
    tbPackLevel->setRange(1, 9);
    tbPackLevel->setPageStep(1);
    tbPackLevel->setTickInterval(1);
    tbPackLevel->setTickPosition(QSlider::TicksBothSides);
    // The first position at the top, and Up goes toward it.
    tbPackLevel->setInvertedAppearance(true);
    tbPackLevel->setInvertedControls(true);
    // A position a line high, so the nine read apart.
    tbPackLevel->setMinimumHeight(9 * fontMetrics().height());
    laLevel = new QLabel(this);
    laLevel->setObjectName(QStringLiteral("laLevel"));
    laLevel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("99")));
    auto* level = new QHBoxLayout;
    level->addWidget(tbPackLevel);
    level->addWidget(laLevel);
    level->addStretch();
    auto* laPackLevel = new QLabel(QStringLiteral("&Kvalita komprese"), this);
    laPackLevel->setBuddy(tbPackLevel);
    form->addRow(laPackLevel, level);
    ckBlocks = new QCheckBox(QStringLiteral("&Rozdělit na bloky"), this);
    ckBlocks->setObjectName(QStringLiteral("ckBlocks"));
    form->addRow(ckBlocks);
    edFirstBlock = new QLineEdit(this);
    edFirstBlock->setObjectName(QStringLiteral("edFirstBlock"));
    edNextBlock = new QLineEdit(this);
    edNextBlock->setObjectName(QStringLiteral("edNextBlock"));
    // The width follows the font and the style's frame, so ten digits fit under other fonts and
    // themes too.
    for (QLineEdit* edit : {edFirstBlock, edNextBlock}) {
        // Room for a size of ten digits between the frame and the margins.
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("9999999999")) + 2 * frame + 8);
    }
    form->addRow(QStringLiteral("&První blok"), edFirstBlock);
    form->addRow(QStringLiteral("&Další blok"), edNextBlock);
    l->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    auto* cancel = buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btStorno"));
    // accept is virtual, so this connection reaches the override below and its checks, although it
    // names QDialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
    // The first size is the one the controls need.
    adjustSize();
    // Connected last, because UpdateControls uses the label, the check box and both edits.
    connect(tbPackLevel, &QSlider::valueChanged, this, [this] { UpdateControls(); });
    connect(ckBlocks, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void TfmZalArchivaceDetail::Init(const TfmZalArchivace& wizard)
{
    // The slider runs opposite to the level: level 3 stands at position 7, and GetPackLevel turns
    // 7 back into 3. With the inverted appearance position 1 is at the top, so level 9 is the
    // highest mark.
    tbPackLevel->setValue(10 - wizard.Level);
    edFirstBlock->setText(QString::number(wizard.FirstBlock));
    edNextBlock->setText(QString::number(wizard.Block));
    ckBlocks->setChecked(wizard.Blocks);
    // setValue and setChecked emit nothing when the value stays the same. For level 9 the slider
    // already stands at 1 after setRange, and without this call the label would stay empty.
    UpdateControls();
}

int TfmZalArchivaceDetail::GetPackLevel() const
{
    return 10 - tbPackLevel->value();
}

void TfmZalArchivaceDetail::UpdateControls()
{
    edFirstBlock->setEnabled(ckBlocks->isChecked());
    edNextBlock->setEnabled(ckBlocks->isChecked());
    laLevel->setText(QString::number(GetPackLevel()));
}

void TfmZalArchivaceDetail::accept()
{
    // Both sizes are checked even when splitting is off, because ShowDetails stores both either
    // way. The first bad text gets the focus and keeps the dialog open: "12a" is no number, while
    // "0" is one but too small.
    for (QLineEdit* edit : {edFirstBlock, edNextBlock}) {
        bool number = false;
        const qint64 value = edit->text().trimmed().toLongLong(&number);
        if (!number || value <= 0) {
            // A size of no bytes or fewer is a number, but no volume can have it.
            sys::ErrorBox(windowTitle(), number ? QStringLiteral("Velikost bloku musí být větší než nula.")
                                                : QStringLiteral("Hodnota %1 není číslo").arg(edit->text()));
            edit->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// Gives null when the parent is not the backup wizard or its button is not visible; the two
// position methods then fall back to the base class.
const QPushButton* TfmZalArchivaceDetail::WizardButton() const
{
    const auto* wizard = dynamic_cast<const TfmZalArchivace*>(parentWidget());
    return wizard && wizard->btDetaily->isVisible() ? wizard->btDetaily : nullptr;
}

int TfmZalArchivaceDetail::DefaultLeft() const
{
    // The button's corner is mapped to screen coordinates. A button at 300 that is 90 wide puts
    // the dialog's left edge at 390.
    if (const QPushButton* button = WizardButton())
        return button->mapToGlobal(QPoint(0, 0)).x() + button->width();
    return TfmAbs::DefaultLeft();
}

int TfmZalArchivaceDetail::DefaultTop() const
{
    // Ten pixels are left under the button: one at 500 that is 25 high puts the top edge at 535.
    if (const QPushButton* button = WizardButton())
        return button->mapToGlobal(QPoint(0, 0)).y() + button->height() + 10;
    return TfmAbs::DefaultTop();
}

void ShowZalArchivace()
{
    // The archive holds every firm's books and every user's password hash.
    if (!shell::CheckCommandRight(shell::TCommand::Backup))
        return;
    // Reached only with the backup right, so without it no wizard is created and no setting is
    // read.
    shell::TFormPtr<TfmZalArchivace> wizard(shell::CreateForm<TfmZalArchivace>());
    wizard->Start();
    ui::RunModal(*wizard);
}

} // namespace orbela::admin
