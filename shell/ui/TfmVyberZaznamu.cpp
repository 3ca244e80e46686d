/*
 * Builds the dialog's widgets in code and moves a filter between the condition grid, the caller's
 * view part and the filter history. Init must return true before the dialog is shown: it fills the
 * grid from the part and keeps a plain pointer to that part until FormDestroy clears it. OK and
 * Použít both call the grid's FilterCommand first, which comes back through OnFilterCommand and
 * writes the conditions into the part; only then do they touch the history or the dataset.
 * SetMore, ReadIni and WriteIni share the two stored heights, from which the dialog's size is
 * computed. The free functions at the end run the dialog for callers.
 */
#include "shell/ui/TfmVyberZaznamu.h"

#include "lib/filter/FFilter.h"
#include "lib/filter/ui/FDBFilterGrid.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/ControlDataInfo.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/AgendaViews.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/views/Filters.h"
#include "shell/views/Views.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

namespace orbela::shell {

namespace {

const QString kCaption = QStringLiteral("Výběr záznamů");
const QString kMore = QStringLiteral("&Více >>");
const QString kLess = QStringLiteral("<< &Méně");
// The line break of the question about a free expression.
const QString kBreak = QStringLiteral("\n\r");

// The field of the window's focused control. The window keeps its focused
// control while another window (the view editor) is active.
db::TField* FocusedField(TfmAbsDb* window)
{
    // A null window gives null here, so Init may pass on a failed WindowOfPart lookup unchecked.
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus || !window->isAncestorOf(focus))
        return nullptr;
    // GetControlDataInfo reports through its arguments, and only the field is used. It starts as
    // null, so a control for which no field is set yields null, which Init reports as no field
    // chosen.
    lib::TInterfaceToMarkedRows* rows = nullptr;
    lib::TFFieldsInfo* info = nullptr;
    db::TField* field = nullptr;
    lib::GetControlDataInfo(focus, rows, info, field);
    return field;
}

// The agenda window whose views the part belongs to.
TfmAbsDb* WindowOfPart(const TDataPohled& part)
{
    if (!part.Pohled)
        return nullptr;
    // The match is by the address of the view window, not by name or caption, so two open windows
    // of the same kind are kept apart.
    for (TfmAbs* f : Forms())
        if (TfmAbsDb* w = AsAgendaForm(f->Form()); w && w->ViewWindow() == &part.Pohled->Window)
            return w;
    return nullptr;
}

// The table's name for the user; without one, the caption of the window that
// shows it, then the table's own name.
QString DataSetLabel(const db::TDataSet& ds, const QWidget* window)
{
    // A label of blanks only counts as missing, but a usable one is returned untrimmed. Init puts
    // the result into its question about saving the record.
    if (const auto* t = dynamic_cast<const lib::TFTable*>(&ds); t && !t->DisplayLabel.trimmed().isEmpty())
        return t->DisplayLabel;
    if (window && !window->windowTitle().trimmed().isEmpty())
        return window->windowTitle();
    if (const auto* t = dynamic_cast<const db::TTable*>(&ds); t && !t->TableName().isEmpty())
        return t->TableName();
    return ds.Name;
}

} // namespace

// The widgets hang on Qt parents that delete them, which is why the members are plain pointers. No
// data is shown until Init connects a part.
TfmVyberZaznamu::TfmVyberZaznamu(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmVyberZaznamu"));
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    // Upper half: the conditions and the history on the left, the buttons on the right.
    paUpper = new QWidget(Splitter1);
    paUpper->setObjectName(QStringLiteral("paUpper"));
    auto* upper = new QHBoxLayout(paUpper);
    upper->setContentsMargins(5, 5, 5, 5);
    auto* left = new QVBoxLayout;
    sbFilter = new QScrollArea(paUpper);
    sbFilter->setObjectName(QStringLiteral("sbFilter"));
    sbFilter->setWidgetResizable(true);
    FilterGrid = new lib::TFDBFilterGrid;
    FilterGrid->setObjectName(QStringLiteral("FilterGrid"));
    FilterGrid->SetFunctionMode(lib::TFunctionMode::fmFilter);
    FilterGrid->SetHideUnused(true);
    // The grid was created without a parent; setWidget makes the scroll area its owner.
    sbFilter->setWidget(FilterGrid);
    left->addWidget(sbFilter, 1);
    laHistorie = new QLabel(QStringLiteral("&Historie"), paUpper);
    cbHistorie = new QComboBox(paUpper);
    cbHistorie->setObjectName(QStringLiteral("cbHistorie"));
    laHistorie->setBuddy(cbHistorie);
    left->addWidget(laHistorie);
    left->addWidget(cbHistorie);
    upper->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, paUpper);
        b->setObjectName(QLatin1String(name));
        // Qt gives buttons in a dialog autoDefault, by which a focused button takes over Enter.
        // Switched off, Enter stays with btOK, the default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btNovy = button("btNovy", QStringLiteral("&Nový"));
    btPouzit = button("btPouzit", QStringLiteral("&Použít"));
    btOK = button("btOK", QStringLiteral("&OK"));
    btOK->setDefault(true);
    btStorno = button("btStorno", QStringLiteral("&Storno"));
    btVice = button("btVice", kMore);
    buttons->addStretch();
    upper->addLayout(buttons);
    SetCancelButton(btStorno);

    // Lower half: the options above the records.
    paLower = new QWidget(Splitter1);
    paLower->setObjectName(QStringLiteral("paLower"));
    auto* lower = new QVBoxLayout(paLower);
    lower->setContentsMargins(5, 5, 5, 0);
    auto* options = new QHBoxLayout;
    gbZobrazit = new QGroupBox(QStringLiteral("Zobrazit údaje"), paLower);
    auto* zobrazit = new QVBoxLayout(gbZobrazit);
    rbVsechny = new QRadioButton(QStringLiteral("vš&echny"), gbZobrazit);
    rbVsechny->setObjectName(QStringLiteral("rbVsechny"));
    rbPouzite = new QRadioButton(QStringLiteral("po&užité"), gbZobrazit);
    rbPouzite->setObjectName(QStringLiteral("rbPouzite"));
    // Has to agree with SetHideUnused(true) given to the grid above: setChecked emits no clicked
    // signal, so PouziteClick does not run here.
    rbPouzite->setChecked(true);
    zobrazit->addWidget(rbVsechny);
    zobrazit->addWidget(rbPouzite);
    options->addWidget(gbZobrazit);
    gbRozlisovat = new QGroupBox(QStringLiteral("Rozlišovat"), paLower);
    auto* rozlisovat = new QVBoxLayout(gbRozlisovat);
    cbCaseSensitive = new QCheckBox(QStringLiteral("m&alá a VELKÁ"), gbRozlisovat);
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));
    cbCaseSensitive->setChecked(true);
    cbFullCompare = new QCheckBox(QStringLiteral("&celé údaje"), gbRozlisovat);
    cbFullCompare->setObjectName(QStringLiteral("cbFullCompare"));
    rozlisovat->addWidget(cbCaseSensitive);
    rozlisovat->addWidget(cbFullCompare);
    options->addWidget(gbRozlisovat);
    gbPodminka = new QGroupBox(QStringLiteral("Podmínka"), paLower);
    auto* podminka = new QVBoxLayout(gbPodminka);
    meVyraz = new QPlainTextEdit(gbPodminka);
    meVyraz->setObjectName(QStringLiteral("meVyraz"));
    meVyraz->setReadOnly(true);
    meVyraz->setMaximumHeight(60);
    podminka->addWidget(meVyraz);
    options->addWidget(gbPodminka, 1);
    lower->addLayout(options);
    dbgZaznamy = new lib::TFDBGrid(paLower);
    dbgZaznamy->setObjectName(QStringLiteral("dbgZaznamy"));
    dbgZaznamy->ReadOnly = true;
    dbgZaznamy->SetOptions((dbgZaznamy->Options() | lib::dgRowSelect) & ~lib::dgEditing);
    // The records can't take the keyboard focus, by Tab or by click, so typing stays with the
    // conditions.
    dbgZaznamy->setFocusPolicy(Qt::NoFocus);
    lower->addWidget(dbgZaznamy, 1);
    // The closed state has three signs that must agree: this hidden half, more_ being false and
    // kMore on btVice. Later only SetMore changes them, together.
    paLower->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    laPanel0 = new QLabel(QStringLiteral("Vše"), StatusBar1);
    laPanel0->setFixedWidth(90);
    laPanel1 = new QLabel(StatusBar1);
    laPanel1->setMinimumWidth(50);
    StatusBar1->addWidget(laPanel0);
    StatusBar1->addWidget(laPanel1, 1);
    layout->addWidget(StatusBar1);

    // Both callbacks get the grid's unique_ptr by reference. FilterChanged only reads the filter,
    // while FilterCommand moves it out and leaves the pointer null.
    FilterGrid->OnFilterChanged = [this](std::unique_ptr<lib::TFFilter>& f) { FilterChanged(f); };
    FilterGrid->OnFilterCommand = [this](std::unique_ptr<lib::TFFilter>& f) { FilterCommand(f); };
    // Turns a member handler into a slot that runs inside RunGuarded. The handler is captured by
    // value because the slot runs long after guarded has returned.
    auto guarded = [this](void (TfmVyberZaznamu::*handler)()) {
        return [this, handler] { lib::RunGuarded([&] { (this->*handler)(); }); };
    };
    connect(btOK, &QPushButton::clicked, this, guarded(&TfmVyberZaznamu::OkClick));
    connect(btPouzit, &QPushButton::clicked, this, guarded(&TfmVyberZaznamu::PouzitClick));
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
    connect(btNovy, &QPushButton::clicked, this, guarded(&TfmVyberZaznamu::NovyClick));
    connect(btVice, &QPushButton::clicked, this, guarded(&TfmVyberZaznamu::ViceClick));
    connect(rbVsechny, &QRadioButton::clicked, this, guarded(&TfmVyberZaznamu::VsechnyClick));
    connect(rbPouzite, &QRadioButton::clicked, this, guarded(&TfmVyberZaznamu::PouziteClick));
    connect(cbCaseSensitive, &QCheckBox::clicked, this, [this] { lib::RunGuarded([this] { FilterGrid->FilterChanged(); }); });
    connect(cbFullCompare, &QCheckBox::clicked, this, [this] { lib::RunGuarded([this] { FilterGrid->FilterChanged(); }); });
    // activated is emitted for a choice by the user only, so the clear and setCurrentIndex calls
    // in FillHistory don't lead back into HistorieChosen.
    connect(cbHistorie, &QComboBox::activated, this,
            [this](int index) { lib::RunGuarded([&] { HistorieChosen(index); }); });
    // The lower half is hidden, so only the upper height and the status bar count: 190 and a hint
    // of, say, 22 give 212.
    resize(560, upperHeight_ + StatusBar1->sizeHint().height());
}

// Defined here because the header only declares TFilterHist and TFFilter, and unique_ptr needs the
// complete types to delete them.
TfmVyberZaznamu::~TfmVyberZaznamu() = default;

// The questions that can refuse the dialog come first, so a false return leaves part_ and the grid
// as they were. After that the part is only pointed to, and the caller must keep it alive while
// the dialog uses it.
bool TfmVyberZaznamu::Init(TDataPohled& part, bool optionsFromIni, TfmAbsDb* window)
{
    db::TDataSet* ds = part.DataSet();
    if (!window)
        window = WindowOfPart(part);
    // A record being edited is saved (or not) first; the dialog stays closed.
    if (ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert)) {
        const QString text = QStringLiteral("Před výběrem záznamů je třeba nejprve uložit změny \nv %1. Chcete uložit "
                                            "změny?")
                                 .arg(DataSetLabel(*ds, window));
        if (sys::InfoBox(QString(), text, ui::MB_YESNO) == ui::IDYES)
            lib::RunGuarded([ds] { ds->Post(); });
        return false;
    }
    meVyraz->clear();
    if (part.Filter.HasText()) {
        const QString text = QStringLiteral("Na tabulku je již aplikován výběr") + kBreak + part.Filter.GetText() + kBreak
                             + kBreak + QStringLiteral("Provedení následujícího dialogu může tento výběr zrušit")
                             + kBreak + QStringLiteral("Přejete si pokračovat?");
        // Any answer other than Yes ends Init with the part's filter untouched.
        if (sys::QuestionBox(windowTitle(), text, ui::MB_YESNO) != ui::IDYES)
            return false;
    }
    ++filling_;
    struct TFilled {
        int& n;
        ~TFilled() { --n; }
    } filled{filling_};

    part_ = &part;
    std::unique_ptr<lib::TFFilter> conditions = part.ToFFilter();
    // Taken before a condition may be added from the focused field, so that a suggested condition
    // doesn't move columns on opening. For an empty filter and a usable focused field this stays
    // false, while hasConditions_ below becomes true.
    arrangeColumns_ = conditions && conditions->Count() > 0;
    if (conditions && conditions->Count() == 0) {
        // No conditions: the window's focused field makes the first one.
        db::TField* field = FocusedField(window);
        // A usable field gives a condition prefilled with its current value. In the two other
        // cases the user gets a message and the dialog still opens, with no condition.
        if (field && sys::CanFilterField(field))
            conditions->Add(field->FieldName(), 0, field->AsString(), sys::IsQuotedField(field), lib::fcEnd);
        else if (field)
            sys::InfoBox(windowTitle(),
                         QStringLiteral("Údaj %1 nelze použít pro výběr záznamů").arg(field->DisplayLabel()));
        else
            sys::InfoBox(windowTitle(), QStringLiteral("Není vybrán žádný údaj"));
    }
    std::vector<lib::TFilterFieldName> fields;
    for (const auto& [name, field] : part.FieldList())
        if (field)
            fields.push_back({name, field});
    FilterGrid->SetFieldNames(fields);
    FilterGrid->LoadFilter(conditions.get());
    // Has to be read before the move in the next statement, which leaves conditions null.
    hasConditions_ = conditions && conditions->Count() > 0;
    conditions_ = std::move(conditions);

    dbgZaznamy->SetDataSource(part.DataSource);
    history_ = std::make_unique<TFilterHist>(TFilterSource{part.DataSource, part.DataName()});
    history_->Load();
    FillHistory();
    ShowStatus();

    if (optionsFromIni) {
        const ini::TIniFile ini(GetUserIniFileName());
        // A key that was never written reads as false and replaces the state set in the
        // constructor.
        cbCaseSensitive->setChecked(ini.ReadBool(GetIniSection(), QStringLiteral("CS"), false));
        cbFullCompare->setChecked(ini.ReadBool(GetIniSection(), QStringLiteral("FC"), false));
    } else {
        cbCaseSensitive->setChecked(part.CaseSensitive());
        cbFullCompare->setChecked(part.FullCompare());
    }

    dbgZaznamy->SetColumnsCustomized();
    TViewGrid grid(*dbgZaznamy);
    part.ApplyColumnsTo(&grid);
    // Comes after ApplyColumnsTo because ArrangeColumns looks the columns up in the grid by field
    // name.
    if (arrangeColumns_)
        ArrangeColumns();
    // Set last, as WriteIni erases the section only when this is true. A dialog refused by Init
    // therefore leaves the saved CS and FC alone.
    initialised_ = true;
    return true;
}

// With conditions loaded the user goes on at the last value, otherwise at the last field. The
// choice rests on what Init found, not on later edits.
void TfmVyberZaznamu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (hasConditions_)
        FilterGrid->FocusLastValue();
    else
        FilterGrid->FocusLastField();
}

// Brings the columns of the conditions to the left in the order of the conditions; k counts those
// placed, so positions 0 to k-1 are final. For columns A B C D and conditions on C, A, C: C moves
// from 2 to 0, A is then already at 1, and the second C is found at 0, below k, and skipped. The
// result is C A B D.
void TfmVyberZaznamu::ArrangeColumns()
{
    if (!conditions_)
        return;
    TViewGrid grid(*dbgZaznamy);
    grid.BeginUpdate();
    int k = 0;
    for (int i = 0; i < conditions_->Count(); ++i) {
        const int column = grid.FindColumn(conditions_->Item(i).FieldName);
        if (column < k)
            continue; // not shown, or placed already by an earlier condition
        // A column already in its place isn't moved but still counts as placed.
        if (column != k)
            grid.MoveColumn(column, k);
        ++k;
    }
    grid.EndUpdate();
}

// Adds one item for each history entry, so an index in the combo box is also an index in the
// history, as HistorieChosen requires. An entry that yields no filter gets an empty text rather
// than being left out, which would shift all the later ones.
void TfmVyberZaznamu::FillHistory()
{
    cbHistorie->clear();
    if (!history_)
        return;
    for (int i = 0; i < history_->Count(); ++i) {
        const auto f = history_->GetFilter(i);
        cbHistorie->addItem(f ? f->DisplayText() : QString());
    }
    // The first item added to an empty combo box becomes current; this takes the selection away
    // again, as no entry has been chosen.
    cbHistorie->setCurrentIndex(-1);
}

void TfmVyberZaznamu::ShowStatus()
{
    const db::TDataSet* ds = part_ ? part_->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    const int count = int(const_cast<db::TDataSet*>(ds)->RecordCount());
    // The dataset decides between the two forms, as a filter counts only when it is switched on
    // and not empty. With 12 records counted the panel reads "Výběr 12" or "Vše 12". The text
    // beside it comes from the part, so Použít applies the filter before it calls ShowStatus.
    if (ds->Filtered() && !ds->Filter().isEmpty()) {
        laPanel0->setText(QStringLiteral("Výběr %1").arg(count));
        laPanel1->setText(part_->FilterDisplayText());
    } else {
        laPanel0->setText(QStringLiteral("Vše %1").arg(count));
        laPanel1->clear();
    }
}

QString TfmVyberZaznamu::StatusText(int panel) const
{
    return panel == 0 ? laPanel0->text() : laPanel1->text();
}

// Shows the conditions as text together with the two compare options, without taking the filter
// from the grid.
void TfmVyberZaznamu::FilterChanged(std::unique_ptr<lib::TFFilter>& filter)
{
    if (!filter || filter->Count() == 0) {
        meVyraz->clear();
        return;
    }
    meVyraz->setPlainText(lib::FilterHistoryText(filter->GetHistoryString(true), cbCaseSensitive->isChecked(),
                                                 cbFullCompare->isChecked()));
}

// Moves the grid's conditions into the part but leaves the dataset alone. Without a filter the
// part keeps what it had.
void TfmVyberZaznamu::FilterCommand(std::unique_ptr<lib::TFFilter>& filter)
{
    if (!part_ || !filter)
        return;
    part_->AssignFFilter(*filter);
    part_->SetFilterOptions(cbCaseSensitive->isChecked(), cbFullCompare->isChecked());
    // Comes after AssignFFilter, since the move empties filter. ArrangeColumns then works with
    // these conditions instead of those from Init.
    conditions_ = std::move(filter);
    btOK->setFocus(Qt::OtherFocusReason);
}

void TfmVyberZaznamu::OkClick()
{
    if (!part_)
        return;
    // Must run first: the history entry is made from the part, which until now holds the earlier
    // filter. An exception here or in the history call skips done, so the dialog isn't closed with
    // OK.
    FilterGrid->FilterCommand();
    if (history_)
        part_->AddFilterToHistory(*history_);
    done(ui::IDOK);
}

void TfmVyberZaznamu::PouzitClick()
{
    if (!part_)
        return;
    FilterGrid->FilterCommand();
    // Applied before it is recorded, so a filter whose application throws doesn't reach the
    // history.
    part_->ApplyFilter();
    if (history_)
        part_->AddFilterToHistory(*history_);
    // The list is filled again to include the entry just added. The columns are arranged here
    // whatever arrangeColumns_ says.
    FillHistory();
    ShowStatus();
    ArrangeColumns();
}

void TfmVyberZaznamu::NovyClick()
{
    FilterGrid->ClearRows();
    // With all fields shown, clearing would leave the grid without its field rows, so they are
    // added again.
    if (rbVsechny->isChecked())
        VsechnyClick();
}

void TfmVyberZaznamu::VsechnyClick()
{
    FilterGrid->SetHideUnused(false);
    FilterGrid->AddAllFieldRows();
}

void TfmVyberZaznamu::PouziteClick()
{
    FilterGrid->SetHideUnused(true);
}

void TfmVyberZaznamu::HistorieChosen(int index)
{
    if (!part_ || !history_ || index < 0 || index >= history_->Count())
        return;
    const auto f = history_->GetFilter(index);
    if (!f)
        return;
    // The chosen filter goes into the part at once, though not to the dataset, so a caller that
    // wants to undo it needs its own copy. conditions_ isn't changed until the next FilterCommand.
    part_->AssignFilter(*f);
    const auto conditions = part_->ToFFilter();
    FilterGrid->LoadFilter(conditions.get());
    cbCaseSensitive->setChecked(f->CaseSensitive());
    cbFullCompare->setChecked(f->FullCompare());
}

void TfmVyberZaznamu::ViceClick()
{
    SetMore(!more_);
}

// Saves the heights of the state being left, then sizes the dialog for the new one. With heights
// of 190 and 220, a handle of 5 and a status bar of 22, the open dialog is 437 high and the closed
// one 212.
void TfmVyberZaznamu::SetMore(bool more)
{
    const int status = StatusBar1->sizeHint().height();
    if (more_ && !more) {
        const QList<int> sizes = Splitter1->sizes();
        // Both heights must be positive, otherwise a splitter without a proper layout would
        // overwrite the remembered values with zero.
        if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0) {
            upperHeight_ = sizes[0];
            lowerHeight_ = sizes[1];
        }
    } else if (!more_ && paUpper->height() > 0 && isVisible()) {
        // Measured only while visible, so that ReadIni can open the lower half before the first
        // show without losing the height it has just read.
        upperHeight_ = paUpper->height();
    }
    more_ = more;
    btVice->setText(more ? kLess : kMore);
    paLower->setVisible(more);
    if (more) {
        resize(width(), upperHeight_ + Splitter1->handleWidth() + lowerHeight_ + status);
        Splitter1->setSizes({upperHeight_, lowerHeight_});
    } else {
        resize(width(), upperHeight_ + status);
    }
}

void TfmVyberZaznamu::ReadIni(const ini::TIniFile& ini)
{
    const QString s = GetIniSection();
    // The current member is the default and 40 the least height: a missing key keeps 190, a stored
    // 10 becomes 40.
    upperHeight_ = std::max(ini.ReadInteger(s, QStringLiteral("SplA"), upperHeight_), 40);
    lowerHeight_ = std::max(ini.ReadInteger(s, QStringLiteral("SplB"), lowerHeight_), 40);
    const int splitter = ini.ReadInteger(s, QStringLiteral("SplC"), -1);
    if (splitter > 0)
        FilterGrid->SetSplitterPos(splitter);
    const bool more = ini.ReadBool(s, QStringLiteral("More"), false);
    TfmAbs::ReadIni(ini);
    // Comes last because it resizes the dialog from the heights read above, whatever size the base
    // class may have set.
    SetMore(more);
}

void TfmVyberZaznamu::WriteIni(ini::TIniFile& ini)
{
    const QString s = GetIniSection();
    if (initialised_) {
        // Erased before anything else of the section is written.
        ini.EraseSection(s);
        ini.WriteBool(s, QStringLiteral("CS"), cbCaseSensitive->isChecked());
        ini.WriteBool(s, QStringLiteral("FC"), cbFullCompare->isChecked());
    }
    // Measures again as SetMore does, to catch a splitter moved or a dialog resized since the last
    // switch. If nothing can be measured, the remembered heights are written.
    if (more_) {
        const QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0) {
            upperHeight_ = sizes[0];
            lowerHeight_ = sizes[1];
        }
    } else if (paUpper->height() > 0 && isVisible()) {
        upperHeight_ = paUpper->height();
    }
    TfmAbs::WriteIni(ini);
    ini.WriteInteger(s, QStringLiteral("SplA"), upperHeight_);
    ini.WriteInteger(s, QStringLiteral("SplB"), lowerHeight_);
    ini.WriteInteger(s, QStringLiteral("SplC"), FilterGrid->SplitterPos());
    ini.WriteBool(s, QStringLiteral("More"), more_);
}

// With part_ cleared, the handlers that use the part return at once, so a late click can't reach a
// part its owner has already destroyed.
void TfmVyberZaznamu::FormDestroy()
{
    TfmAbs::FormDestroy();
    part_ = nullptr;
    // The records grid lets go of the data source and its columns.
    dbgZaznamy->SetDataSource(nullptr);
    dbgZaznamy->SetColumns({});
}

// --- callers ------------------------------------------------------------------------------------

bool VyberZaznamu(TDataPohled& part, bool optionsFromIni)
{
    TFormPtr<TfmVyberZaznamu> dialog(CreateForm<TfmVyberZaznamu>(QApplication::activeWindow()));
    if (!dialog->Init(part, optionsFromIni))
        return false;
    return ui::RunModal(*dialog) == ui::IDOK;
}

void SelectRecords(TfmAbsDb& window, db::TDataSource* source)
{
    IViewWindow* viewWindow = window.ViewWindow();
    if (!viewWindow || !source)
        return;
    TFormPohled view(*viewWindow);
    view.Capture(1);
    // Copied before the dialog starts, because Použít and a choice from the history change the
    // part inside view.
    const std::unique_ptr<TFormPohled> clone = view.Clone();
    TDataPohled* part = view.DataPohledOf(source);
    if (!part)
        return;
    // Declared after view and so destroyed before it, which matters because the dialog points to a
    // part that view holds.
    TFormPtr<TfmVyberZaznamu> dialog(CreateForm<TfmVyberZaznamu>(window.window()));
    if (!dialog->Init(*part, false, &window))
        return;
    if (ui::RunModal(*dialog) == ui::IDOK) {
        part->ApplyFilter();
        part->ApplyColumns();
    } else {
        // Needed even though Cancel itself applies nothing: Použít may have filtered the dataset
        // meanwhile.
        clone->ApplyFilters();
    }
}

} // namespace orbela::shell
