/*
 * Prepares a report for the designer dialog and later undoes what that changed. Prepare gathers
 * the tables and queries the definition names, lets the type's routine shape the data or filters
 * the table itself, and then hands names, a resolver and hooks to the one shared dialog. Work
 * datasets, their database, the resolver and an automatic layout belong to the record and go with
 * it in Release. Window tables are only borrowed: their filters are saved before the report
 * filters them, and given back together with the record position and the controls.
 */
#include "reports/prepare/ReportPrepare.h"

#include "data/forms/FormRegistry.h"
#include "data/modules/DataModule.h"
#include "data/paths/Paths.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Query.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDesignerDialogCore.h"
#include "platform/report/RpDataset.h"
#include "platform/report/RpModel.h"
#include "reports/builder/AutoReport.h"
#include "reports/prepare/ReportAsk.h"
#include "reports/prepare/ReportConditions.h"
#include "reports/prepare/ReportTables.h"
#include "reports/prepare/ReportTypes.h"
#include "reports/routines/RoutineTable.h"
#include "shell/startup/MainOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>

namespace orbela::reports {

namespace {

const QString kNastaveni = QStringLiteral("Nastaveni");
// A larger logo file is left out instead of being read whole into memory.
constexpr qint64 kMaxLogoBytes = 8 * 1024 * 1024;

// The single dialog of the process, which every preparation shares. It stays empty until first
// used or set.
std::unique_ptr<report::TReportDesignerDialogCore>& DialogSlot()
{
    static std::unique_ptr<report::TReportDesignerDialogCore> dialog;
    return dialog;
}

report::TRpLength Mm(double mm)
{
    return report::TRpLength(std::lround(mm * report::kRpMm));
}

// The table of a used-table entry now: its object, else found again by name (a
// window's table; nullptr once the window has closed).
db::TTable* TableOf(const TReportRec::TUsedTable& used)
{
    return used.Table ? used.Table : FindTableComponent(used.Name);
}

// Names are compared without case, so one dataset is not offered twice; the order of the first
// offers is kept.
void Offer(QStringList& names, const QString& name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names << name;
}


QString DuplicateNameText(const QString& name)
{
    return QStringLiteral("Datová sada s názvem %1 již existuje.").arg(name);
}

} // namespace

// Creates the plain core dialog when none has been set. The reference lasts only until
// SetReportDesignerDialog replaces the dialog, which destroys the old one.
report::TReportDesignerDialogCore& ReportDesignerDialog1()
{
    auto& d = DialogSlot();
    if (!d)
        d = std::make_unique<report::TReportDesignerDialogCore>();
    return *d;
}

void SetReportDesignerDialog(std::unique_ptr<report::TReportDesignerDialogCore> dialog)
{
    DialogSlot() = std::move(dialog);
}

void FirmLogoHook(report::TRpReport& report)
{
    auto* logo = report.Find<report::TRpImage>(QStringLiteral("LogoFirmy"));
    if (!logo)
        return;
    // Cleared first, so a missing, oversized or unreadable file leaves an empty picture and not
    // the one stored in the template.
    logo->Picture.clear();
    QString path;
    if (!ledger::GetLogoPath(path) || !QFileInfo(path).isFile())
        return;
    QFile f(path);
    if (f.size() <= kMaxLogoBytes && f.open(QIODevice::ReadOnly))
        logo->Picture = f.readAll();
}

// --- TReportRec: preparation ---------------------------------------------------------------------

void TReportRec::BeginPrepare()
{
    // Must come first: it needs the used tables and saved filters of the previous run to undo
    // them, and the next lines empty those lists.
    Release();
    WorkDatasets.clear();
    UsedTables.clear();
    SavedFilters.clear();
    DataSet = nullptr;
    DataSetNames.clear();
    TemplatePath.clear();
    OwnTemplate = false;
    AfterLoad = nullptr;
    CurrentOnly = false;
    Caption.clear();
}

// Records the present filter and position of the used tables. The old list is dropped, so a call
// made after the report has filtered a table would lose the user's filter.
void TReportRec::SaveFilters()
{
    SavedFilters.clear();
    for (const TUsedTable& u : UsedTables)
        if (db::TTable* t = TableOf(u)) {
            // A bookmark is taken only from an open table in browse state that has rows. Otherwise
            // it stays empty, which tells RestoreFilters to leave the position alone.
            const bool positioned = t->Active() && t->State() == db::TDataSetState::dsBrowse && !t->IsEmpty();
            SavedFilters.push_back({u.Name, u.Table, t->Filter(), t->Filtered(),
                                    positioned ? t->GetBookmark() : QByteArray()});
        }
}

void TReportRec::RestoreFilters()
{
    // Last first: a table used twice ends with what it had before the first use.
    for (auto it = SavedFilters.rbegin(); it != SavedFilters.rend(); ++it) {
        // A table saved by name is looked up again; if its window has closed meanwhile, there is
        // nothing to restore.
        db::TTable* t = it->Table ? it->Table : FindTableComponent(it->Name);
        if (!t)
            continue;
        if (t->Filter() != it->Filter || t->Filtered() != it->Filtered) {
            try {
                t->SwitchFilter(it->Filter, it->Filtered);
            } catch (const std::exception& e) {
                // The filter it had was accepted before; a table that cannot take it
                // again goes unfiltered rather than stay with the report's filter.
                t->SwitchFilter(QString(), false);
            }
        }
        // The window stands again on the record it stood on, wherever the
        // report's filter and run left it.
        try {
            // The position comes after the filter, because the record may be hidden while the
            // report's filter is still on.
            if (!it->Bookmark.isEmpty() && t->Active() && t->State() == db::TDataSetState::dsBrowse
                && t->BookmarkValid(it->Bookmark) && t->GetBookmark() != it->Bookmark)
                t->GotoBookmark(it->Bookmark);
        } catch (const std::exception&) {
            // A record deleted meanwhile: the table stays where it is.
        }
    }
}

// Refuses a table with an unsaved record before its filter is touched, so the edit stays as the
// user left it. The exception reaches Prepare, which shows it and returns false; the message names
// the window when its caption is known.
void TReportRec::FilterSource(db::TDataSet& dataset, const QString& filter)
{
    const db::TDataSetState state = dataset.State();
    if (state == db::TDataSetState::dsEdit || state == db::TDataSetState::dsInsert) {
        const data::TFormEntry* form = nullptr;
        FindTableComponent(dataset.Name, &form);
        const QString caption = form && form->Caption ? form->Caption() : QString();
        throw db::EDatabaseError(
            (caption.isEmpty() ? QStringLiteral("Ve formuláři je neuložený záznam.")
                               : QStringLiteral("Ve formuláři %1 je neuložený záznam.").arg(caption))
            + QStringLiteral("\nZáznam uložte nebo zrušte editaci. Potom můžete pokračovat."));
    }
    dataset.SwitchFilter(filter, true);
}

void TReportRec::ReleaseTables()
{
    if (UsedTables.empty() && SavedFilters.empty())
        return;
    // Filters go back before the controls are enabled, so windows whose controls are still off do
    // not follow the steps in between.
    RestoreFilters();
    for (TUsedTable& u : UsedTables)
        if (u.ControlsDisabled) {
            // The flag pairs each DisableControls with one EnableControls. A table named in two
            // sections has two entries and is enabled twice, as it was disabled twice.
            u.ControlsDisabled = false;
            if (db::TTable* t = TableOf(u))
                t->EnableControls();
        }
    UsedTables.clear();
    SavedFilters.clear();
}

void TReportRec::FreeWorkDatasets()
{
    // The dialog's resolver reads these datasets: it goes first.
    if (Resolver) {
        auto& dialog = ReportDesignerDialog1();
        // The dialog is shared, and another record may have set its own resolver since; only this
        // record's resolver is taken out.
        if (dialog.Resolver() == Resolver.get())
            dialog.SetResolver(nullptr);
        Resolver.reset();
    }
    DataSet = nullptr;
    for (auto& ds : WorkDatasets) {
        // The shared data source must not keep pointing at a dataset that is destroyed a few lines
        // below.
        if (shell::MainOptions.dsAux.DataSet() == ds.get())
            shell::MainOptions.dsAux.SetDataSet(nullptr);
        DropWorkDatasetName(*ds);
        // Only tables in the record's own work database are deleted from disk. Queries and tables
        // of other databases just lose their object.
        if (auto* t = dynamic_cast<db::TTable*>(ds.get()); t && WorkDatabase && t->Database() == WorkDatabase.get()) {
            try {
                t->Close();
                t->DeleteTable();
            } catch (const std::exception&) {
                // A work table left behind goes with the process's work folder.
            }
        }
        ds.reset();
    }
    WorkDatasets.clear();
    // Goes after the tables, which were attached to it and needed it for their deletion.
    WorkDatabase.reset();
    if (!AutoTemplate.isEmpty()) {
        QFile::remove(AutoTemplate);
        AutoTemplate.clear();
    }
}

void TReportRec::Release()
{
    ReleaseTables();
    FreeWorkDatasets();
}

// Sets up a report that takes just this caption and these margins: with both format flags off,
// AfterReportLoaded applies the margins as given, whatever an earlier Prepare read from a
// definition.
void TReportRec::SetCaptionAndMargins(const QString& caption, const QMarginsF& margins)
{
    CurrentOnly = false;
    MarginsFromTemplate = false;
    Margins = margins;
    SmallFormat = false;
    Caption = caption;
}

// Gives the columns of a query the label, width and format of the fields with the same name in the
// used tables. When several tables have the field, the last one in the list wins.
void TReportRec::ApplyFieldLooks(db::TDataSet& dataset)
{
    for (const TUsedTable& u : UsedTables) {
        db::TTable* table = TableOf(u);
        if (!table || table == &dataset)
            continue;
        for (int i = 0; i < dataset.FieldCount(); ++i) {
            db::TField& f = dataset.Fields(i);
            const db::TField* from = table->FindField(f.FieldName());
            if (!from)
                continue;
            // The display format is taken over only for numbers, dates and times; a field of
            // another type keeps its own.
            switch (f.DataType()) {
            case db::TFieldType::ftFloat:
            case db::TFieldType::ftInteger:
            case db::TFieldType::ftSmallint:
            case db::TFieldType::ftDate:
            case db::TFieldType::ftTime:
            case db::TFieldType::ftDateTime:
                f.DisplayFormat = from->DisplayFormat;
                break;
            default:
                break;
            }
            f.SetDisplayLabel(from->DisplayLabel());
            f.SetDisplayWidth(from->DisplayWidth());
        }
    }
}

void TReportRec::AdoptWorkDataset(db::TDataSet& dataset)
{
    auto it = std::find_if(WorkDatasets.begin(), WorkDatasets.end(), [&](const auto& p) { return p.get() == &dataset; });
    // Moves the adopted dataset to the front and keeps the order of the rest: with A, B, C held,
    // adopting C gives C, A, B. A dataset that the record does not hold skips this step but is
    // still made current.
    if (it != WorkDatasets.end())
        std::rotate(WorkDatasets.begin(), it, it + 1);
    shell::MainOptions.dsAux.SetDataSet(&dataset);
    dataset.DisableControls();   // freed with the preparation
    ApplyFieldLooks(dataset);
    DataSet = &dataset;
    Offer(DataSetNames, dataset.Name);
}

QString TReportRec::BuildAutoLayout(db::TDataSet* dataset)
{
    // An empty path tells the caller that no layout was made.
    if (!dataset)
        return QString();
    const TDefinitionFile& def = Definition();
    const QString folder = data::ProcessWorkDir();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/_%1.qr2").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // Column captions only for what is not a data-module table held with its object.
    const bool moduleTable = std::any_of(UsedTables.begin(), UsedTables.end(),
                                         [&](const TUsedTable& u) { return u.Table && u.Table == dataset; });
    if (!moduleTable)
        for (const QString& line : def.ReadSectionValues(QStringLiteral("Nazev2Navesti"))) {
            const auto [field, caption] = SplitKeyLine(line);
            if (db::TField* f = dataset->FindField(field))
                f->SetDisplayLabel(caption);
        }
    TAutoReportOptions options = AutoReportOptionsOf(def);
    options.Title = GetTitle();
    options.Condition = Caption;
    options.Margins = Margins;
    options.LayoutOnly = CurrentOnly;
    dataset->DisableControls();
    // The guard enables the controls again on every way out, also when building the layout throws.
    struct TEnable {
        db::TDataSet* d;
        ~TEnable() { db::EnableControlsQuietly(*d); }
    } enable{dataset};
    report::TRpDbDataset adapter(dataset->Name, *dataset);
    ReadSplitValues(adapter, options);
    BuildAutoReport(path, adapter, options);
    // Remembered so that FreeWorkDatasets removes the file with the rest of the preparation.
    AutoTemplate = path;
    return path;
}

// Runs when the dialog has loaded a template and fits it to this preparation: first the caption,
// then the page, and the type's own hook last.
void TReportRec::AfterReportLoaded(report::TRpReport& report)
{
    if (auto* label = report.Find<report::TRpLabel>(QStringLiteral("PodminkaVyberu")))
        label->Caption = Caption;
    if (CurrentOnly)
        report.DataSet.clear();
    auto& page = report.Page;
    if (SmallFormat) {
        // The detail band takes the height of the small form, but no more than the page has.
        if (report::TRpBand* detail = report.DetailBand())
            detail->Height = std::min(Mm(SmallHeight), page.Height());
        const report::TRpLength width = page.Width(), length = page.Height();
        // The smaller form lies on the page: never taller or wider than it.
        const report::TRpLength h = std::min(Mm(SmallHeight), length), w = std::min(Mm(SmallWidth), width);
        const auto rest = [](report::TRpLength v) { return std::max<report::TRpLength>(0, v); };
        // The margins push the form to one place on the page. For a form 148 wide and 105 high on
        // a page of 210 by 297 mm, position 1 gives left 62 and bottom 192 (top right), position 2
        // left 62 with 96 above and below (right edge, middle), and position 3 top 192 and right
        // 62 (bottom left). Any other position leaves the template's margins.
        switch (SmallPosition) {
        case 1:
            page.TopMargin = 0;
            page.LeftMargin = rest(width - w);
            page.BottomMargin = rest(length - h);
            page.RightMargin = 0;
            break;
        case 2:
            page.TopMargin = page.BottomMargin = rest((length - h) / 2);
            page.LeftMargin = rest(width - w);
            page.RightMargin = 0;
            break;
        case 3:
            page.TopMargin = rest(length - h);
            page.RightMargin = rest(width - w);
            page.LeftMargin = 0;
            page.BottomMargin = 0;
            break;
        default:
            break;
        }
    } else if (!MarginsFromTemplate) {
        page.LeftMargin = Mm(Margins.left());
        page.TopMargin = Mm(Margins.top());
        page.RightMargin = Mm(Margins.right());
        page.BottomMargin = Mm(Margins.bottom());
    }
    // Called last, so the hook sees the final page and its changes are not overwritten here.
    if (AfterLoad)
        AfterLoad(report);
}

namespace {

// A definition's query of a [Data*] section, opened as a work dataset. The
// query runs behind the progress dialog, whose Storno stops it. False when it
// failed or was stopped: the user has been told why, once.
bool OpenDefinitionQuery(TReportRec& rec, const TDefinitionFile& def, const QString& section, const QString& name,
                         const QString& sql, const TReportConditions& cond)
{
    try {
        db::TSession* session = ReportSession();
        if (!session)
            throw db::EDatabaseError(QStringLiteral("Data sestavy nejsou připojena."));
        // Checked before the query is created: datasets are looked up by name, and a second one
        // under the same name could not be told apart.
        if (FindWorkDataset(name))
            throw db::EDatabaseError(DuplicateNameText(name));
        auto query = std::make_unique<db::TQuery>(*session);
        query->Name = name;
        query->SetReportSql(true);
        const QString database = def.ReadString(section, QStringLiteral("Database"));
        if (!database.isEmpty()) {
            db::TDatabase* d = session->FindDatabase(database);
            if (!d)
                throw db::EDatabaseError(QStringLiteral("Databáze %1 není známa.").arg(database));
            query->SetDatabase(d);
        }
        query->SetSQL(sql);
        // The parameters stand in a section named after the query: "Faktury" reads
        // "FakturyParametry". An open end of the period is passed as a null value, and a parameter
        // of another kind is not set here.
        for (const QString& line : def.ReadSectionValues(name + QStringLiteral("Parametry"))) {
            const auto [param, kind] = SplitKeyLine(line);
            if (kind.compare(QLatin1String("Od"), Qt::CaseInsensitive) == 0)
                query->ParamsByName[param] = cond.PeriodStart.isValid() ? QVariant(cond.PeriodStart) : QVariant();
            else if (kind.compare(QLatin1String("Do"), Qt::CaseInsensitive) == 0)
                query->ParamsByName[param] = cond.PeriodEnd.isValid() ? QVariant(cond.PeriodEnd) : QVariant();
        }
        // The flag lives on this function's stack, and the query gets only its address. That
        // address is taken out again after the run, since the query outlives the function.
        std::atomic<bool> cancel{false};
        query->ReportOptions.Cancel = &cancel;
        db::TQuery* opening = query.get();
        // RunBehindProgress returns only when its worker has ended, so the plain pointer and the
        // flag stay valid for the whole run. An SQL error raised on the worker comes back through
        // this call to the catch below.
        const bool opened = RunBehindProgress(*session, QStringLiteral("Příprava dat"), [opening] { opening->Open(); },
                                              cancel);
        query->ReportOptions.Cancel = nullptr;
        // A stopped query has not been registered anywhere yet, so it simply ends with its local
        // owner.
        if (!opened) {
            sys::InfoBox(QString(), InterruptedPreparationText());
            return false;
        }
        db::TQuery& q = *query;
        // The name is held and the record takes ownership only after the query has opened, so a
        // failed one leaves no name behind.
        HoldWorkDatasetName(q);
        rec.WorkDatasets.push_back(std::move(query));
        shell::MainOptions.dsAux.SetDataSet(&q);
        q.DisableControls();   // freed with the preparation
        rec.ApplyFieldLooks(q);
        rec.DataSet = &q;
        Offer(rec.DataSetNames, name);
        return true;
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return false;
    }
}

} // namespace

// Carries out the whole preparation in a fixed order: conditions, data sections, saving of
// filters, routine or filter, layout, dialog. On false the user has a message unless a routine
// ended quietly, as on a cancelled question. What was taken until then stays with the record until
// Release or the next Prepare.
bool TReportRec::Prepare(int mode, int range, const QString& periodStart, const QString& periodEnd,
                         int smallPosition, const QMarginsF& margins)
{
    BeginPrepare();
    Mode = mode;
    try {
        const TDefinitionFile& def = Definition();
        MarginsFromTemplate = def.ReadBool(kNastaveni, QStringLiteral("OkrajeZPredlohy"), false);
        // May be null, when no table of that name is found; the period then limits nothing, and
        // only captions are formed.
        lib::TFTable* source = FindTableComponent(def.ReadString(kNastaveni, QStringLiteral("ZdrojOznacenychZaznamu")));
        // A definition without the entry counts as a full page, so the small form has to be asked
        // for.
        SmallFormat = !def.ReadBool(kNastaveni, QStringLiteral("A4"), true);
        // The limits are applied here, before the number is turned into page lengths, so a
        // negative or huge entry cannot reach the layout.
        SmallHeight = std::clamp(def.ReadInteger(kNastaveni, QStringLiteral("MensiA4Vyska"), 0), 0, kMaxSmallFormMm);
        SmallWidth = std::clamp(def.ReadInteger(kNastaveni, QStringLiteral("MensiA4Sirka"), 0), 0, kMaxSmallFormMm);
        SmallPosition = smallPosition;
        // The period fields' texts are read as dates once, here, for every kind
        // of report; a text that is no date refuses the report.
        const TReportConditions cond =
            BuildReportConditions(def, source, range, ReadReportPeriod(periodStart, periodEnd));
        TemplatePath = GetTemplatePath();

        for (const QString& section : def.Sections()) {
            if (!section.startsWith(QLatin1String("Data"), Qt::CaseInsensitive))
                continue;
            const QString name = def.ReadString(section, QStringLiteral("Zdroj"));
            const QStringList tables = def.ReadString(section, QStringLiteral("Tabulky")).split(QLatin1Char(';'));
            // Read from the end so that the table named first is the last to set DataSet: "A;B;C"
            // visits C, B, A and leaves A as the report's source. A query in the same section then
            // takes its place.
            for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
                const QString table = it->trimmed();
                const data::TFormEntry* form = nullptr;
                lib::TFTable* t = FindTableComponent(table, &form);
                if (!t)
                    continue;
                DataSet = t;
                t->DisableControls();
                // Noted right after the controls were disabled, so that a later failure still
                // finds the entry and enables them. A table that sits on a form is kept by name
                // only.
                UsedTables.push_back({table, form ? nullptr : t, true});
                Offer(DataSetNames, table);
            }
            const QString sql = name.isEmpty()
                ? QString()
                : ApplyRangeMacro(def.ReadRawSection(name).join(QLatin1Char('\r')), cond.RangeAndPeriodSql);
            // A query that failed ends the preparation: there is nothing to report on.
            if (!sql.trimmed().isEmpty() && !OpenDefinitionQuery(*this, def, section, name, sql, cond))
                return false;
        }

        const TReportType* type = ReportTypes().Find(GetType());
        // Placed after the loop, because it goes through the complete list of used tables, and
        // before the routine, which may filter them.
        SaveFilters();
        CurrentOnly = range == 1;
        Caption = cond.Caption;
        QMarginsF m = margins;
        if (type) {
            // The logo is the default for the known types; a routine that needs another hook
            // replaces it.
            AfterLoad = FirmLogoHook;
            TReportRoutineArgs args{*this, DataSet, DataSetNames, mode, TemplatePath, cond, m, Caption};
            if (!type->Routine(args))
                return false;
        } else if (DataSet && range != 1) {
            // Without a known type the table itself is filtered, by the same rule as in
            // SourceTableData. Range 1 does not get here, so the table keeps its filter and its
            // current record.
            const QString filter = range == 2 ? cond.RangeFilter : AndConditions(cond.RangeFilter, cond.Period.Filter);
            FilterSource(*DataSet, filter);
        }
        Margins = m;
        // Decided before the automatic layout is built, so that a generated file does not count as
        // a template of the report's own.
        OwnTemplate = !TemplatePath.isEmpty();
        if (TemplatePath.isEmpty() && !UsesTemplate())
            TemplatePath = BuildAutoLayout(DataSet);

        auto& dialog = ReportDesignerDialog1();
        QStringList names = DataSetNames;
        // Offered through the copied list only: the firm's table can be used in a template, but it
        // does not become one of the preparation's own datasets.
        Offer(names, QStringLiteral("taFirma"));
        Resolver = std::make_unique<report::TRpDatasetResolver>();
        for (const QString& n : names) {
            // A work dataset comes before a window's table of the same name, so the template reads
            // the data prepared for this report.
            db::TDataSet* ds = FindWorkDataset(n);
            if (!ds)
                ds = FindTableComponent(n);
            // The preparation keeps the controls of what it offers itself.
            if (ds)
                Resolver->Add(std::make_unique<report::TRpDbDataset>(n, *ds, DataSetNames.contains(n, Qt::CaseInsensitive)));
        }
        dialog.DataSetNames = names;
        // The dialog gets a plain pointer while the record keeps ownership, which is why
        // FreeWorkDatasets detaches it before it destroys the resolver.
        dialog.SetResolver(Resolver.get());
        // The hook holds this record by address, so the record must exist for as long as the
        // dialog can load a report with it.
        dialog.OnAfterLoad = [this](report::TRpReport& r) { AfterReportLoaded(r); };
        dialog.OnNewReport = BuildNewReportTemplate;

        // Detail tables follow their master while the report runs.
        for (const QString& n : names) {
            auto* t = dynamic_cast<db::TTable*>(FindTableComponent(n));
            if (!t || !t->MasterSource() || !t->MasterSource()->DataSet())
                continue;
            db::TDataSet* master = t->MasterSource()->DataSet();
            for (TUsedTable& u : UsedTables)
                if (u.ControlsDisabled && TableOf(u) == master) {
                    // Cleared together with the early enabling, so that ReleaseTables does not
                    // enable the master a second time.
                    u.ControlsDisabled = false;
                    master->EnableControls();
                    break;
                }
        }
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return false;
    }
    return true;
}

} // namespace orbela::reports
