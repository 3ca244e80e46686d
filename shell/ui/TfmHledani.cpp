/*
 * Runs an incremental search over one data source while the user edits its conditions. Init ties
 * the dialog to the caller's command and bookmarks the current row; after that each change
 * reported by the grid goes through SearchChanged, which updates the command and moves the
 * dataset's cursor. The option boxes and the history list feed the same path through
 * OptionsClicked. The filling_ counter mutes that path while code, not the user, fills the
 * controls. Closing with anything but OK goes back to the bookmarked row.
 */
#include "shell/ui/TfmHledani.h"

#include "lib/filter/FFilter.h"
#include "lib/filter/ui/FDBFilterGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/views/Hledani.h"
#include "shell/views/Views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

// The fields the search offers: the columns of the data source's part of the
// window's present state in list order; without views the dataset's fields.
std::vector<lib::TFilterFieldName> OfferedFields(TfmAbsDb& window, db::TDataSource* source)
{
    // A view part found for the source decides alone, even when it yields no fields; the dataset's
    // own fields serve only when there is no such part. Entries without a field object are
    // skipped, and a source without a dataset gives an empty list.
    std::vector<lib::TFilterFieldName> fields;
    if (IViewWindow* viewWindow = window.ViewWindow()) {
        TFormPohled view(*viewWindow);
        view.Capture(1);
        if (const TDataPohled* part = view.DataPohledOf(source)) {
            for (const auto& [name, field] : part->FieldList())
                if (field)
                    fields.push_back({name, field});
            return fields;
        }
    }
    if (db::TDataSet* ds = source ? source->DataSet() : nullptr)
        for (int i = 0; i < ds->FieldCount(); ++i)
            fields.push_back({ds->Fields(i).FieldName(), &ds->Fields(i)});
    return fields;
}

} // namespace

TfmHledani::TfmHledani(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmHledani"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(5, 5, 5, 5);
    auto* left = new QVBoxLayout;
    sbFilter = new QScrollArea(this);
    sbFilter->setObjectName(QStringLiteral("sbFilter"));
    sbFilter->setWidgetResizable(true);
    FilterGrid = new lib::TFDBFilterGrid;
    FilterGrid->setObjectName(QStringLiteral("FilterGrid"));
    FilterGrid->SetFunctionMode(lib::TFunctionMode::fmSearch);
    // The scroll area takes ownership of the grid here, which is why the grid was created without
    // a parent.
    sbFilter->setWidget(FilterGrid);
    left->addWidget(sbFilter, 1);
    laHistorie = new QLabel(QStringLiteral("&Historie"), this);
    cbHistorie = new QComboBox(this);
    cbHistorie->setObjectName(QStringLiteral("cbHistorie"));
    laHistorie->setBuddy(cbHistorie);
    left->addWidget(laHistorie);
    left->addWidget(cbHistorie);
    auto* options = new QHBoxLayout;
    cbCaseSensitive = new QCheckBox(QStringLiteral("&malá a VELKÁ"), this);
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));
    cbFullCompare = new QCheckBox(QStringLiteral("&celé údaje"), this);
    cbFullCompare->setObjectName(QStringLiteral("cbFullCompare"));
    options->addWidget(cbCaseSensitive);
    options->addWidget(cbFullCompare);
    options->addStretch();
    left->addLayout(options);
    body->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btStorno = new QPushButton(QStringLiteral("&Storno"), this);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    // Without this, Storno would become the default button on getting the focus, and Enter would
    // cancel instead of confirming.
    btStorno->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btStorno);
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    SetCancelButton(btStorno);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    laPanel0 = new QLabel(StatusBar1);
    StatusBar1->addWidget(laPanel0, 1);
    layout->addWidget(StatusBar1);

    FilterGrid->OnSearchChanged = [this](std::unique_ptr<lib::TFFilter>& f) { SearchChanged(f); };
    // Moves the focus to OK without pressing it, so the user still has to confirm.
    FilterGrid->OnSearchCommand = [this](bool) { btOK->setFocus(Qt::OtherFocusReason); };
    connect(btOK, &QPushButton::clicked, this, [this] { lib::RunGuarded([this] { OkClick(); }); });
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
    // The clicked signal comes from the user's action and not from setChecked, so Init and
    // HistorieChosen can set the boxes without starting a search. The same holds for activated on
    // the history list.
    connect(cbCaseSensitive, &QCheckBox::clicked, this, [this] { lib::RunGuarded([this] { OptionsClicked(); }); });
    connect(cbFullCompare, &QCheckBox::clicked, this, [this] { lib::RunGuarded([this] { OptionsClicked(); }); });
    connect(cbHistorie, &QComboBox::activated, this,
            [this](int index) { lib::RunGuarded([&] { HistorieChosen(index); }); });
    resize(480, 220);
}

TfmHledani::~TfmHledani() = default;

// Gives 0 when there is no source, no dataset or the dataset is closed.
int TfmHledani::RecNo() const
{
    db::TDataSet* ds = source_ ? source_->DataSet() : nullptr;
    return ds && ds->Active() ? ds->RecNo() : 0;
}

// Must run before the dialog is shown. The command is held by pointer and edited in place, so it
// has to outlive the dialog's use of it.
bool TfmHledani::Init(THledani& search, TfmAbsDb& window, db::TDataSource* source)
{
    search_ = &search;
    source_ = source;
    db::TDataSet* ds = source ? source->DataSet() : nullptr;
    // A closed or empty dataset has no row to return to, so no bookmark is taken and cancelling
    // leaves the cursor alone.
    keeping_ = ds && ds->Active() && !ds->IsEmpty();
    kept_ = keeping_ ? ds->GetBookmark() : db::TBookmark();
    history_ = std::make_unique<THledaniHist>(TFilterSource{source, window.DataSourceName(source)});
    if (search.DataName.isEmpty())
        search.DataName = history_->DataName;

    // Raised from 0 to 1 before the grid is touched, so SearchChanged ignores whatever loading
    // reports and the record stays put. The guard's destructor lowers it again on every exit,
    // exceptions included.
    ++filling_;
    struct TFilled {
        int& n;
        ~TFilled() { --n; }
    } filled{filling_};
    FilterGrid->SetFieldNames(OfferedFields(window, source));
    if (!FilterGrid->FieldNames().empty())
        FilterGrid->LoadFilter(search.ToFFilter().get());
    history_->Load();
    cbHistorie->clear();
    for (int i = 0; i < history_->Count(); ++i)
        cbHistorie->addItem(history_->GetHledani(i)->DisplayText());
    // A combo box selects the first item added to an empty list; -1 undoes that, so no history
    // entry looks chosen.
    cbHistorie->setCurrentIndex(-1);
    laPanel0->setText(QStringLiteral("Záznam %1").arg(RecNo()));
    cbCaseSensitive->setChecked(search.CaseSensitive());
    cbFullCompare->setChecked(search.FullCompare());
    setWindowTitle(QStringLiteral("Hledání ve formuláři ") + window.windowTitle());
    return true;
}

void TfmHledani::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (search_ && !search_->IsEmpty())
        FilterGrid->FocusLastValue();
    else
        FilterGrid->FocusLastField();
}

QString TfmHledani::StatusText() const
{
    return laPanel0->text();
}

void TfmHledani::SearchChanged(std::unique_ptr<lib::TFFilter>& filter)
{
    if (filling_ > 0 || !search_ || !filter)
        return;
    // The case and whole-value options come from the check boxes, so they must be set before the
    // filter is copied into the command; the Filtered state is passed back unchanged. RecNo is
    // read after Locate to show the row reached.
    filter->SetOptions(cbCaseSensitive->isChecked(), cbFullCompare->isChecked(), filter->Filtered());
    search_->AssignFFilter(*filter);
    search_->Locate();
    laPanel0->setText(QStringLiteral("Záznam  %1").arg(RecNo()));
}

void TfmHledani::OptionsClicked()
{
    // Has the grid report its conditions again, so that SearchChanged picks up the new box states.
    // With no fields offered there is nothing to search.
    if (!FilterGrid->FieldNames().empty())
        FilterGrid->SearchChanged();
}

void TfmHledani::HistorieChosen(int index)
{
    if (!search_ || !history_)
        return;
    const auto entry = history_->GetHledani(index);
    if (!entry)
        return;
    {
        // The block ends before OptionsClicked on purpose: filling_ goes 0, 1 and back to 0, and
        // only at 0 does SearchChanged run the search. Calling it inside the block would load the
        // entry without moving the record.
        ++filling_;
        struct TFilled {
            int& n;
            ~TFilled() { --n; }
        } filled{filling_};
        search_->Assign(*entry);
        cbCaseSensitive->setChecked(search_->CaseSensitive());
        cbFullCompare->setChecked(search_->FullCompare());
        if (!FilterGrid->FieldNames().empty())
            FilterGrid->LoadFilter(search_->ToFFilter().get());
    }
    // The record moves at once.
    OptionsClicked();
}

void TfmHledani::OkClick()
{
    if (search_ && history_)
        history_->Add(*search_);
    // Dropping the bookmark before done leaves End nothing to return to, so the found record stays
    // current.
    keeping_ = false;
    kept_.clear();
    done(ui::IDOK);
}

void TfmHledani::ReturnToKept()
{
    db::TDataSet* ds = source_ ? source_->DataSet() : nullptr;
    // A row deleted meanwhile (by another station) leaves the cursor where it is.
    if (ds && ds->Active() && !kept_.isEmpty() && ds->GetBookmark() != kept_ && ds->BookmarkValid(kept_))
        ds->GotoBookmark(kept_);
}

void TfmHledani::End(int result)
{
    if (result != ui::IDOK && keeping_) {
        // Cleared first, so a repeated End cannot move the cursor a second time; kept_ must last
        // until ReturnToKept has used it.
        keeping_ = false;
        lib::RunGuarded([this] { ReturnToKept(); });
        kept_.clear();
    }
    QDialog::done(result);
}

void TfmHledani::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    // A missing key reads as -1, and only positive values are applied, so the grid otherwise keeps
    // its own splitter position.
    const int splitter = ini.ReadInteger(GetIniSection(), QStringLiteral("SplA"), -1);
    if (splitter > 0)
        FilterGrid->SetSplitterPos(splitter);
}

void TfmHledani::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("SplA"), FilterGrid->SplitterPos());
}

void TfmHledani::FormDestroy()
{
    TfmAbs::FormDestroy();
    history_.reset();
    // The command belongs to the caller, who may free it afterwards. The handlers test search_ for
    // null and do nothing from here on.
    search_ = nullptr;
}

void ShowSearchDialog(THledani& search, TfmAbsDb& window, db::TDataSource* source)
{
    TFormPtr<TfmHledani> dialog(CreateForm<TfmHledani>(window.window()));
    // Init has to come before the modal run, since showEvent picks the focus from the command.
    // Edits reach the caller's command directly: cancelling restores the record, not the command's
    // earlier conditions.
    dialog->Init(search, window, source);
    ui::RunModal(*dialog);
}

} // namespace orbela::shell
