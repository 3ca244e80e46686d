/*
 * Restores files from a backup archive and lets the user choose them by area or one by one.
 * ReadArchive opens the named archive and sets archive_, marks_ and available_, from which the
 * check boxes, the captions and the OK button follow; ClearInfo empties all of this together.
 * NextPage works on the archive whose contents are shown, and goes in a fixed order: check the
 * entries, ask about another firm's data, then DoRestore. The details dialog works on a copy of
 * the marks, which comes back when it is accepted.
 */
#include "admin/ui/TfmZalObnova.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/zip/Zip.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmMain.h"
#include "shell/user/UserRights.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orbela::admin {

using namespace backup;

namespace {

const QString kNotDone = QStringLiteral("Obnovení ze zálohy nebylo dokončeno");
const QString kTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// Gives null for TArea::None. The callers use the result unchecked, so they must go through
// kAreas, which leaves None out.
QCheckBox* AreaBox(TfmZalObnova& w, TArea area)
{
    switch (area) {
    case TArea::FirmData: return w.ckDataFirmy;
    case TArea::UserSettings: return w.ckUsrIni;
    case TArea::ProgramData: return w.ckDataPrg;
    case TArea::None: break;
    }
    return nullptr;
}

constexpr TArea kAreas[] = {TArea::FirmData, TArea::UserSettings, TArea::ProgramData};

} // namespace

TfmZalObnova::TfmZalObnova(QWidget* parent) : TfmAbsZalohy(parent)
{
    setObjectName(QStringLiteral("fmZalObnova"));
    setWindowTitle(QStringLiteral("Obnova"));
    // The comment belongs to the archive and is shown for information, so the memo cannot be
    // edited here, unlike in the backup wizard.
    meZipComment->setReadOnly(true);
    meZipComment->setBackgroundRole(QPalette::Button);
    laPoznamka->setText(QStringLiteral("Poznámka"));
    gbOblast->setTitle(QStringLiteral(" Vyberte oblast pro obnovu ze zálohy"));
    ckCheckedOnly = new QCheckBox(gbOblast);
    ckCheckedOnly->setObjectName(QStringLiteral("ckCheckedOnly"));
    gbOblast->layout()->addWidget(ckCheckedOnly);
    btNacist = new QPushButton(QStringLiteral("&Načíst"), this);
    btNacist->setObjectName(QStringLiteral("btNacist"));
    // In a dialog a push button is an auto-default one unless told otherwise. Turned off, so that
    // Enter is not taken as a press of this button.
    btNacist->setAutoDefault(false);
    loButtons->insertWidget(loButtons->indexOf(btDetaily), btNacist);
    // The read is forced, so a file that was replaced under the same name is opened again and not
    // taken as already shown.
    connect(btNacist, &QPushButton::clicked, this, [this] { ReadArchive(true); });
    connect(btProchazet, &QPushButton::clicked, this, [this] { ReadArchive(true); });
    connect(btDetaily, &QPushButton::clicked, this, [this] { ShowDetails(); });
    // Areas and single marks exclude each other. With the box on, all area boxes are disabled;
    // with it off, available_ tells which may come back. If the archive has firm data alone, just
    // that box is enabled again.
    connect(ckCheckedOnly, &QCheckBox::toggled, this, [this](bool only) {
        for (TArea a : kAreas)
            AreaBox(*this, a)->setEnabled(available_[int(a)] && !only);
        UpdateOK();
    });
    UpdateCaptions();
}

TfmZalObnova::~TfmZalObnova() = default;

void TfmZalObnova::FormCreate()
{
    TfmAbsZalohy::FormCreate();
    laZippedFile->clear();
    // Starts with the archive last used, which is read at once if its drive allows it.
    cbZipName->setCurrentText(History().GetValue().toString());
    ReadOrOffer(true);
}

void TfmZalObnova::ReadOrOffer(bool force)
{
    const QString name = cbZipName->currentText();
    // A file on a fixed or network drive is read straight away. For other drives the page is
    // emptied and the user starts the reading with the button, which needs an existing file.
    if (sys::IsFixedOrRemoteDrive(name)) {
        btNacist->setEnabled(false);
        ReadArchive(force);
    } else {
        ClearInfo();
        btNacist->setEnabled(QFileInfo(name).isFile());
    }
}

void TfmZalObnova::ZipNameChanged()
{
    TfmAbsZalohy::ZipNameChanged();
    ReadOrOffer(false);
}

// Runs while the name is being typed, so it reads no archive. As soon as the text differs from the
// archive shown, the contents are cleared, so that they never stand under another file's name.
void TfmZalObnova::ZipNameEdited()
{
    if (archive_ && !ShowsNamedArchive()) {
        ClearInfo();
        laZippedFile->clear();
    }
    if (!archive_)
        btNacist->setEnabled(QFileInfo(cbZipName->currentText()).isFile());
}

void TfmZalObnova::ZipNameCommitted()
{
    // Leaving the field without a change must not read again, since that would drop the marks the
    // user has set.
    if (!ShowsNamedArchive())
        ReadOrOffer(false);
}

bool TfmZalObnova::ShowsNamedArchive() const
{
    // The path is compared as plain text, so another spelling of the same file counts as a
    // different archive. Without an archive the answer is false.
    return archive_ && archive_->Path() == cbZipName->currentText();
}

void TfmZalObnova::ClearInfo()
{
    // The archive and the marks go first, because UpdateCaptions below counts both and must show
    // zeros.
    archive_.reset();
    marks_.clear();
    meZipComment->clear();
    pbZipping->setValue(0); // a run of the former archive is no part of this one
    for (TArea a : kAreas) {
        // Must be cleared before ckCheckedOnly is unchecked: its toggled handler enables the area
        // boxes from available_, and old values would enable them for an archive that is gone.
        available_[int(a)] = false;
        // The box is disabled but stays checked, so the user's choice of areas carries over to the
        // next archive that contains them.
        AreaBox(*this, a)->setEnabled(false);
    }
    ckCheckedOnly->setChecked(false);
    ckCheckedOnly->setEnabled(false);
    btDetaily->setEnabled(false);
    UpdateCaptions();
    UpdateOK();
}

void TfmZalObnova::UpdateCaptions()
{
    for (TArea a : kAreas)
        AreaBox(*this, a)->setText(AreaCaption(a, true) + QStringLiteral(" (%1)").arg(archive_ ? archive_->Count(a) : 0));
    ckCheckedOnly->setText(QStringLiteral("jen o&značené soubory") + QStringLiteral(" (%1)").arg(CountMarked()));
}

void TfmZalObnova::ReadArchive(bool force)
{
    const QString name = cbZipName->currentText();
    // The same archive is already shown. Returning here keeps its marks, which ClearInfo would
    // throw away.
    if (!force && archive_ && archive_->Path() == name)
        return;
    ClearInfo();
    laZippedFile->clear();
    // No name yet is nothing to read and nothing to complain about.
    if (name.trimmed().isEmpty())
        return;
    // The object is kept even when the file cannot be read. ShowsNamedArchive then holds for it,
    // and its error text and comment can still be shown.
    archive_ = std::make_unique<TRestoreArchive>(name);
    // The question is asked when the archive is incomplete and more than one volume file is found.
    // Storno, the default, leads to choosing another file; OK goes on with what could be read.
    if (archive_->Incomplete() && zip::VolumeFiles(name).size() > 1
        && sys::InfoBox(windowTitle(),
                        QStringLiteral("Tento zip soubor není úplný.\nMůže to být pouze část archivu uloženého ve více "
                                       "souborech.\nStisknete-li tlačítko Storno, můžete vložit poslední disk/soubor "
                                       "archivu.\nMůže to být také porušený zip soubor.\nStisknete-li tlačítko OK, "
                                       "provede se pokus přečtení tohoto souboru."),
                        ui::MB_OKCANCEL | ui::MB_DEFBUTTON2)
               == ui::IDCANCEL) {
        // The missing piece may be chosen; the set is read again from there.
        if (BrowseZipName()) {
            // The new name is read by a fresh call, and the return keeps this one from filling the
            // page by the old name. If the browsing is given up, the incomplete archive is shown
            // after all.
            ReadArchive(true);
            return;
        }
    }
    // An archive may open well and still be refused, so both must hold before any box is offered.
    // The reason is shown in the label.
    const bool readable = archive_->Readable() && archive_->Refusal().isEmpty();
    if (!archive_->Readable())
        laZippedFile->setText(archive_->Error());
    else if (!archive_->Refusal().isEmpty())
        laZippedFile->setText(archive_->Refusal());
    meZipComment->setPlainText(archive_->Comment());
    // One mark per entry, at the same index as in Entries(). Choice and the details dialog both
    // rely on this match.
    marks_.assign(archive_->Entries().size(), false);
    for (TArea a : kAreas) {
        const int count = archive_->Count(a);
        // Without an open firm nothing goes into a firm's folders.
        const bool possible = a != TArea::FirmData || shell::IsFirmaOpen();
        // With 12 firm files but no open firm the caption still shows 12, while the box is
        // disabled and unchecked.
        const bool on = readable && count > 0 && possible;
        available_[int(a)] = on;
        QCheckBox* box = AreaBox(*this, a);
        box->setEnabled(on);
        if (!on)
            box->setChecked(false);
    }
    // Enabled without looking at the marks, so it can be checked before any file is marked;
    // UpdateOK waits for the first mark.
    ckCheckedOnly->setEnabled(readable);
    btDetaily->setEnabled(readable);
    UpdateCaptions();
    UpdateOK();
}

int TfmZalObnova::CountMarked() const
{
    return int(std::count(marks_.begin(), marks_.end(), true));
}

void TfmZalObnova::UpdateOK()
{
    bool ok = false;
    for (TArea a : kAreas) {
        QCheckBox* box = AreaBox(*this, a);
        // The enabled test matters here: with ckCheckedOnly on, the area boxes are disabled, so an
        // area still checked does not enable OK when no file is marked.
        ok = ok || (box->isEnabled() && box->isChecked() && archive_ && archive_->Count(a) > 0);
    }
    ok = ok || (ckCheckedOnly->isEnabled() && ckCheckedOnly->isChecked() && CountMarked() > 0);
    bibDalsi->setEnabled(ok && !Running());
}

// Repeats the enabled test of UpdateOK, so a box that is checked but disabled asks for nothing.
// CheckEntries, NextPage and DoRestore each build the choice here, and the page must not change
// between them.
TRestoreChoice TfmZalObnova::Choice() const
{
    TRestoreChoice c;
    c.Areas[int(TArea::FirmData)] = ckDataFirmy->isChecked() && ckDataFirmy->isEnabled();
    c.Areas[int(TArea::UserSettings)] = ckUsrIni->isChecked() && ckUsrIni->isEnabled();
    c.Areas[int(TArea::ProgramData)] = ckDataPrg->isChecked() && ckDataPrg->isEnabled();
    c.OnlyMarked = ckCheckedOnly->isChecked();
    c.Marks = marks_;
    return c;
}

void TfmZalObnova::NextPage()
{
    // Only the archive whose contents are shown is restored: a name typed
    // since is read first and shown, and nothing is restored yet.
    if (!ShowsNamedArchive()) {
        // Not forced, and OK must be pressed again once the contents are shown.
        ReadOrOffer(false);
        return;
    }
    // Every entry the restore will read is checked before anything is asked
    // or closed: a damaged archive costs no window its typing.
    if (!CheckEntries()) {
        laZippedFile->setText(kNotDone);
        bibDalsi->setEnabled(true);
        return;
    }
    const TAreaRoots roots = TAreaRoots::Current();
    // Asked when the archive's firm data is not the open firm's and the choice includes it. The
    // second button is the default, so Enter does not overwrite the open firm; any answer but yes
    // ends the step with the page unchanged.
    if (HasForeignFirmData(*archive_, roots, Choice())
        && sys::QuestionBox(windowTitle(),
                            QStringLiteral("Záloha obsahuje data %1.").arg(archive_->Firma()) + QLatin1Char('\n')
                                + QStringLiteral("Nyní je aktivní firma %1.").arg(roots.Firma) + QLatin1Char('\n')
                                + QStringLiteral("Chcete přepsat data %1?").arg(roots.Firma),
                            ui::MB_YESNO | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return;
    // The files are counted from the choice before the run, for the closing message. A wanted
    // entry without a Group means settings are restored, which brings the question about a
    // restart.
    const TRestoreChoice choice = Choice();
    int files = 0;
    bool settings = false;
    for (size_t i = 0; i < archive_->Entries().size(); ++i) {
        const TEntryInfo& e = archive_->Entries()[i];
        files += choice.Wanted(i, e) ? 1 : 0;
        settings = settings || (choice.Wanted(i, e) && !e.Group);
    }
    // Copied before the run, so the closing message names the archive that was used.
    const QString archive = archive_->Path();
    if (DoRestore()) {
        // The end of the run says what was done.
        sys::InfoBox(windowTitle(), QStringLiteral("Obnovení ze zálohy %1 bylo dokončeno.\nObnoveno souborů: %2.")
                                        .arg(QDir::toNativeSeparators(archive))
                                        .arg(files));
        // The running program no longer writes the restored settings files
        // (what it holds would undo them): they are its own from the next start.
        const bool restart =
            settings
            && sys::QuestionBox(windowTitle(), QStringLiteral("Obnovená nastavení se projeví po novém spuštění programu; "
                                                              "do té doby je program nepřepíše.\n"
                                                              "Ukončit program nyní?"),
                                ui::MB_YESNO)
                   == ui::IDYES;
        // The wizard is closed before the main window is. The close is queued and so runs later
        // from the event loop, not inside this method, and the pointer is tested again because the
        // window may be gone by then.
        done(QDialog::Accepted);
        if (restart && shell::fmMain)
            QMetaObject::invokeMethod(shell::fmMain.data(), [] { if (shell::fmMain) shell::fmMain->close(); },
                                      Qt::QueuedConnection);
        return;
    }
    // Reached after an error, after a stop and when an open window kept its unsaved record. The
    // page stays as it was, so the restore can be tried again.
    laZippedFile->setText(kNotDone);
    bibDalsi->setEnabled(true);
}

namespace {
// The run's end by a failure: a stop is told, an error shown.
void ShowRunEnd(const TIeDBThread& run, const QString& caption, const QString& error)
{
    // A cancel can come from the zip library without a stop request on the run, so its text is
    // compared as well.
    if (run.StopRequested() || error == zip::CancelledText())
        sys::InfoBox(caption, error);
    else
        sys::ErrorBox(caption, error);
}
} // namespace

// Goes through the same entries as the restore would, by the same roots and choice, but without
// any hooks for progress. Returns false after a stop or a bad entry, with the message already
// shown.
bool TfmZalObnova::CheckEntries()
{
    const QString caption = windowTitle();
    const TAreaRoots roots = TAreaRoots::Current();
    const TRestoreChoice choice = Choice();
    return RunOnWorker(
        [&](TIeDBThread& run, const data::TProgressCallback&, const data::TProgressCallback&) {
            QString error;
            // The stop request is handed in as a callback, so a long check can be ended before the
            // last entry.
            if (CheckRestoreEntries(*archive_, roots, choice, [&run] { return run.StopRequested(); }, error))
                return true;
            ShowRunEnd(run, caption, error);
            return false;
        },
        kNotDone, false);
}

// Returns true when the archive was restored. False also covers an open window that keeps its
// unsaved record, in which case nothing has been written.
bool TfmZalObnova::DoRestore()
{
    // The archive was checked and the restore's own question answered: the
    // open windows are asked last, and one that keeps its typing stops the
    // restore before anything of it is done.
    if (!shell::EndUnsavedRecords())
        return false;
    const QString caption = windowTitle();
    const TAreaRoots roots = TAreaRoots::Current();
    const TRestoreChoice choice = Choice();
    // Found from the single entries and not from the area box, because a file of the program data
    // may also be wanted by its mark alone.
    bool programData = false;
    for (size_t i = 0; i < archive_->Entries().size(); ++i)
        programData = programData
                      || (archive_->Entries()[i].Area == TArea::ProgramData && choice.Wanted(i, archive_->Entries()[i]));
    const bool ok = RunOnWorker(
        [&](TIeDBThread& run, const data::TProgressCallback& tables, const data::TProgressCallback& records) {
            // AreaStarted sets the text and Percent repeats it, since the percent hook is given no
            // area.
            QString area;
            records(0, 100, QString());
            TRestoreHooks hooks; // the run closes and reopens the datasets
            hooks.AreaStarted = [&](TArea a) {
                area = AreaStatusText(a, true);
                tables(1, 1, area);
            };
            hooks.Percent = [&](int percent) { records(percent, 100, area); };
            hooks.Cancelled = [&] { return run.StopRequested(); };
            QString error;
            if (RestoreArchive(data::dmG->Session(), *archive_, roots, choice, hooks, error))
                return true;
            ShowRunEnd(run, caption, error);
            return false;
        },
        kNotDone, true);
    // The restored firm list may place the open firm elsewhere: the firm is
    // closed and opened anew from it, so that the list and the connection agree.
    if (ok && programData && shell::IsFirmaOpen())
        shell::ReopenFirma();
    return ok;
}

void TfmZalObnova::ShowDetails()
{
    if (!archive_)
        return;
    shell::TFormPtr<TfmZalObnovaDetail> detail(shell::CreateForm<TfmZalObnovaDetail>(this));
    // The marks set earlier are passed in, so opening the dialog a second time shows the former
    // selection.
    detail->Init(*archive_, TAreaRoots::Current(), marks_);
    if (ui::RunModal(*detail) == QDialog::Accepted) {
        // The new marks change the count in the caption and may enable OK, hence both updates.
        // They count for the restore only while ckCheckedOnly is checked.
        marks_ = detail->Marks();
        UpdateCaptions();
        UpdateOK();
    }
}

// ---------------------------------------------------------------------------

namespace {
// The order is that of the header labels, and the values serve as column numbers throughout.
enum TColumn { cName, cDisk, cSize, cTime, cDiskSize, cDiskTime };
// Three hidden roles are used in a row: the entry's index and the difference flag in the name
// column, and the sort value at UserRole + 2 in the columns for disk, size and time.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kDifferentRole = Qt::UserRole + 1;

// Numbers in the program's "%.0n" form.
QString Thousands(qint64 n)
{
    QString s = data::FormatThousands(n);
    // Cuts the decimal part at the last comma, so a text like "1 234,00" becomes "1 234"; a text
    // without a comma is returned whole.
    const int comma = s.lastIndexOf(QLatin1Char(','));
    return comma >= 0 ? s.left(comma) : s;
}

// Sorts the size and time columns by their values, not their texts.
class TEntryItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // The column comes from the tree, so one comparison serves every order. An item outside a
        // tree compares by name.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const int role = column == cName ? Qt::DisplayRole : Qt::UserRole + 2;
        if (column == cName)
            return text(cName) < other.text(cName);
        // Compared as texts, "1 200" would come before "900"; the hidden numbers put 900 first.
        return data(column, role).toLongLong() < other.data(column, role).toLongLong();
    }
};
} // namespace

TfmZalObnovaDetail::TfmZalObnovaDetail(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmZalObnovaDetail"));
    resize(700, 420);
    auto* l = new QVBoxLayout(this);
    lbFiles = new QTreeWidget(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setRootIsDecorated(false);
    lbFiles->setHeaderLabels({QStringLiteral("Soubor"), QStringLiteral("Disk"), QStringLiteral("Velikost"),
                              QStringLiteral("Datum"), QStringLiteral("Současná velikost"),
                              QStringLiteral("Současné datum")});
    // Five widths for six columns: the last section of a tree view stretches over the space that
    // is left.
    const int widths[] = {150, 33, 70, 100, 100};
    for (int c = 0; c < 5; ++c)
        lbFiles->setColumnWidth(c, widths[c]);
    lbFiles->header()->setSectionsClickable(true);
    // Sorting is offered for the three columns where the comparison has a name or a hidden value
    // to use. The columns for the present file on the disk have no hidden value.
    connect(lbFiles->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == cName || column == cSize || column == cTime)
            lbFiles->sortItems(column, Qt::AscendingOrder);
    });
    lbFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // The numbers are SetAll's codes: 1 marks all, 0 clears all and 2 inverts.
        menu.addAction(QStringLiteral("&Označit vše"), this, [this] { SetAll(1); });
        menu.addAction(QStringLiteral("Zrušit označení"), this, [this] { SetAll(0); });
        menu.addAction(QStringLiteral("&Negovat označení"), this, [this] { SetAll(2); });
        // A scroll area reports the point in its viewport's coordinates; mapping from the tree
        // itself would shift the menu by the header. exec returns after the menu has closed, so it
        // can live on the stack.
        menu.exec(lbFiles->viewport()->mapToGlobal(at));
    });
    l->addWidget(lbFiles, 1);
    auto* row = new QHBoxLayout;
    auto* btPoradi = new QPushButton(QStringLiteral("Pořadí v archivu"), this);
    btPoradi->setObjectName(QStringLiteral("btPoradi"));
    btPoradi->setAutoDefault(false);
    connect(btPoradi, &QPushButton::clicked, this, [this] {
        // The archive's own order: the entry number kept in each row.
        lbFiles->sortItems(cDisk, Qt::AscendingOrder);
    });
    ckCheckDifferent = new QCheckBox(QStringLiteral("odlišit &rozdílné"), this);
    ckCheckDifferent->setObjectName(QStringLiteral("ckCheckDifferent"));
    ckCheckDifferent->setChecked(true);
    connect(ckCheckDifferent, &QCheckBox::toggled, this, [this] { Paint(); });
    row->addWidget(btPoradi);
    row->addWidget(ckCheckDifferent);
    row->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOK"));
    buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    l->addLayout(row);
    auto* status = new QHBoxLayout;
    laDatum = new QLabel(this);
    laPocet = new QLabel(this);
    laVelikost = new QLabel(this);
    for (QLabel* label : {laDatum, laPocet, laVelikost})
        status->addWidget(label, 1);
    l->addLayout(status);
}

// Fills one row per entry and compares each with the file it would overwrite. The archive is used
// during this call and not kept, so the dialog later works from the rows alone.
void TfmZalObnovaDetail::Init(const TRestoreArchive& archive, const TAreaRoots& roots, const std::vector<bool>& marks)
{
    setWindowTitle(archive.Path());
    lbFiles->clear();
    const auto& entries = archive.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TEntryInfo& e = entries[i];
        auto* item = new TEntryItem(lbFiles);
        // The signs are added to the shown name: # for an encrypted entry, $ for one with a
        // comment, and both for an entry with both.
        QString name = e.Name;
        if (e.Zip.Encrypted)
            name += QLatin1Char('#');
        if (!e.Zip.Comment.isEmpty())
            name += QLatin1Char('$');
        item->setText(cName, name);
        // Sorting moves the rows, so a row's number says nothing about the entry; Marks() finds it
        // by this index.
        item->setData(cName, kIndexRole, qulonglong(i));
        // The archive's own order sorts by this column's hidden value.
        item->setText(cDisk, QStringLiteral("1"));
        item->setData(cDisk, Qt::UserRole + 2, qlonglong(i));
        item->setTextAlignment(cDisk, Qt::AlignCenter);
        item->setText(cSize, Thousands(qint64(e.Zip.Size)));
        // The raw size is stored beside the formatted one, because the text with its separators
        // would not turn back into a number.
        item->setData(cSize, Qt::UserRole + 2, qlonglong(e.Zip.Size));
        item->setTextAlignment(cSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(cTime, e.Zip.Time.toString(kTimeFormat));
        item->setData(cTime, Qt::UserRole + 2, e.Zip.Time.toSecsSinceEpoch());
        item->setTextAlignment(cDiskSize, Qt::AlignRight | Qt::AlignVCenter);
        // Compared with the file on the disk (zip keeps times in two-second steps).
        bool different = true;
        // An entry without a destination, or whose file is not on the disk, leaves the last two
        // columns empty and stays marked as different.
        const QString disk = DestinationOf(e, roots);
        if (!disk.isEmpty() && QFileInfo::exists(disk)) {
            const QFileInfo info(disk);
            item->setText(cDiskSize, Thousands(info.size()));
            item->setText(cDiskTime, info.lastModified().toString(kTimeFormat));
            // The size must match and the times may be two seconds apart: a gap of 2 is the same
            // file, a gap of 3 a different one.
            different = quint64(info.size()) != e.Zip.Size || std::abs(info.lastModified().secsTo(e.Zip.Time)) > 2;
        }
        item->setData(cName, kDifferentRole, different);
        // The length is tested first, so a marks list shorter than the entries leaves the
        // remaining rows unchecked.
        item->setCheckState(cName, i < marks.size() && marks[i] ? Qt::Checked : Qt::Unchecked);
    }
    if (lbFiles->topLevelItemCount() > 0)
        lbFiles->setCurrentItem(lbFiles->topLevelItem(0));
    const QFileInfo file(archive.Path());
    laDatum->setText(QStringLiteral("Datum ") + file.lastModified().toString(kTimeFormat));
    laPocet->setText(QStringLiteral("Počet souborů %1").arg(Thousands(qint64(entries.size()))));
    // An archive without a reader has no total, and zero is shown.
    laVelikost->setText(QStringLiteral("Velikost %1").arg(Thousands(archive.Reader() ? archive.Reader()->TotalBytes() : 0)));
    // Painted last, when all rows carry their difference flag.
    Paint();
}

void TfmZalObnovaDetail::Paint()
{
    for (int r = 0; r < lbFiles->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lbFiles->topLevelItem(r);
        // The flag was stored by Init, so switching the box on and off repaints without touching
        // the disk again.
        const bool flagged = ckCheckDifferent->isChecked() && item->data(cName, kDifferentRole).toBool();
        for (int c = 0; c < lbFiles->columnCount(); ++c) {
            // An empty brush removes the colour set before and gives the cell back its normal
            // look.
            item->setBackground(c, flagged ? QBrush(Qt::gray) : QBrush());
            item->setForeground(c, flagged ? QBrush(Qt::white) : QBrush());
        }
    }
}

void TfmZalObnovaDetail::SetAll(int how)
{
    for (int r = 0; r < lbFiles->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lbFiles->topLevelItem(r);
        const bool checked = item->checkState(cName) == Qt::Checked;
        // With 2 the present state is turned round; otherwise 1 checks and any other value clears.
        // Of three rows with the first checked, 2 leaves the second and third checked.
        const bool mark = how == 2 ? !checked : how == 1;
        item->setCheckState(cName, mark ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<bool> TfmZalObnovaDetail::Marks() const
{
    // The list has one place per row and is filled by the stored index, so it comes out in the
    // archive's order however the rows are sorted. That is the order marks_ needs.
    std::vector<bool> marks(size_t(lbFiles->topLevelItemCount()), false);
    for (int r = 0; r < lbFiles->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = lbFiles->topLevelItem(r);
        const size_t index = size_t(item->data(cName, kIndexRole).toULongLong());
        if (index < marks.size())
            marks[index] = item->checkState(cName) == Qt::Checked;
    }
    return marks;
}

void TfmZalObnovaDetail::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    const QString section = GetIniSection();
    // A width without a saved value falls back to the present one, so the constructor's widths
    // serve on a first run. The keys are c0 to c4, and the stretched last column is not stored.
    for (int c = 0; c < 5; ++c)
        lbFiles->setColumnWidth(c, ini.ReadInteger(section, QStringLiteral("c%1").arg(c), lbFiles->columnWidth(c)));
    ckCheckDifferent->setChecked(ini.ReadBool(section, QStringLiteral("ckCheckDifferent"), true));
}

void TfmZalObnovaDetail::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    const QString section = GetIniSection();
    // Must cover the same columns and keys as ReadIni.
    for (int c = 0; c < 5; ++c)
        ini.WriteInteger(section, QStringLiteral("c%1").arg(c), lbFiles->columnWidth(c));
    ini.WriteBool(section, QStringLiteral("ckCheckDifferent"), ckCheckDifferent->isChecked());
}

bool ShowZalObnovaModal()
{
    // A restore overwrites a whole firm's data: the firm manager's right.
    if (!shell::CheckCommandRight(shell::TCommand::Restore))
        return false;
    shell::TFormPtr<TfmZalObnova> wizard(shell::CreateForm<TfmZalObnova>());
    wizard->Start();
    // True means a restore was completed. A missing right and a wizard closed without restoring
    // both give false, so the caller cannot tell them apart.
    return ui::RunModal(*wizard) == QDialog::Accepted;
}

} // namespace orbela::admin
