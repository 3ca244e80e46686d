/*
 * Turns a row of the code-list table into a working window. The template's FormCreate calls
 * BeforeCreate, then the base's creation, then AfterCreate, so data sources and detail exist
 * before the base runs, and hubs and suggestions are attached after it. Source 0 is the main
 * table, which feeds the detail and the grid; the others are only added to the window's sources.
 * The row also decides whether names are resolved in the ledger module or the program's module.
 */
#include "agendas/ui/CodeListWindow.h"

#include "agendas/ui/WindowTables.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/notify/NotifyEvents.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "shell/forms/Openers.h"

namespace orbela::agendas {

namespace {

// The audit and selection fields every table keeps: the program writes them.
bool IsAuditField(const QString& name)
{
    // Whole names are compared in any letter case: "VYBER" matches, "VyberKod" does not. A match
    // keeps the field out of the detail.
    for (const char* audit : {"Uzivatel", "Zmeneno", "Porizeno", "Vyber", "Odeslano", "CisPozn", "Stanice"})
        if (name.compare(QLatin1String(audit), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The table rules' suggestion for the field, written into it.
void SuggestValue(db::TDataSet& dataSet, db::TField& field)
{
    ledger::TRulesBinding* rules = ledger::TRulesBinding::Of(dataSet);
    if (!rules)
        return;
    // The rules start from the present value, and the field is written only if they changed it.
    QVariant value = field.Value();
    rules->DefaultValue(field, value);
    if (value != field.Value())
        field.SetValue(value);
}

} // namespace

// The row is looked up on first use, not in the constructor, where the window's derived class is
// not yet constructed. The pointer is then kept; a failed lookup leaves it null, so the next call
// throws again.
const TCodeListRow& TCodeListPart::Row() const
{
    if (!row_) {
        row_ = FindCodeList(window_.ClassName());
        if (!row_)
            throw lib::EInternalError(QStringLiteral("Okno %1 není číselník").arg(window_.ClassName()));
    }
    return *row_;
}

// The ledger module takes the row's name as it stands, the program's module wants "ta" before it.
// A missing module throws here, whereas Hub answers null.
db::TDataSource& TCodeListPart::Source(int i) const
{
    const TCodeListRow& row = Row();
    const QString name = row.Sources.at(i);
    if (row.Module == TListModule::Ledger) {
        if (!ledger::dmL)
            throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
        return ledger::dmL->DataSource(name);
    }
    if (!data::dmG)
        throw lib::EInternalError(QStringLiteral("Datový modul programu neexistuje"));
    return data::dmG->DataSourceOf(QStringLiteral("ta") + name);
}

// The prefix differs by module: "ne" for the ledger, "ds" for the program. Callers must expect
// null.
data::TNotifyEvents* TCodeListPart::Hub(int i) const
{
    const TCodeListRow& row = Row();
    const QString name = row.Sources.at(i);
    if (row.Module == TListModule::Ledger)
        return ledger::dmL ? ledger::dmL->Notify(QStringLiteral("ne") + name) : nullptr;
    return data::dmG ? data::dmG->Notify(QStringLiteral("ds") + name) : nullptr;
}

void TCodeListPart::BeforeCreate()
{
    const TCodeListRow& row = Row();
    // Drops the first three letters of the class name: "TfmLMeny" becomes "fmLMeny".
    window_.setObjectName(QStringLiteral("fm") + window_.ClassName().mid(3));
    window_.setWindowTitle(CodeListCaption(row));
    db::TDataSource& main = Source(0);
    // Opened before the detail is built, because BuildDetail goes through the dataset's fields.
    if (db::TDataSet* ds = main.DataSet(); ds && !ds->Active())
        ds->Open();
    if (!Detail)
        BuildDetail();
    BindMainSource(window_, main);
    // Starts at 1, since the main source has just been bound.
    for (int i = 1; i < row.Sources.size(); ++i)
        window_.DataSources.AddDataSource(&Source(i));
    // An empty column list leaves the grid's columns alone.
    if (*row.Columns)
        SetGridColumns(*window_.FDBGrid1, QString::fromLatin1(row.Columns).split(QLatin1Char(';')));
}

void TCodeListPart::BuildDetail()
{
    db::TDataSource& main = Source(0);
    QWidget& panel = *window_.ScrollBox1->widget();
    Detail = std::make_unique<TDetailRows>(panel, main);
    db::TDataSet* ds = main.DataSet();
    // Without a dataset the detail stays empty and the default split is not touched.
    if (!ds)
        return;
    QList<db::TField*> fields;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (db::TField& f = ds->Fields(i); !IsAuditField(f.FieldName()))
            fields << &f;
    // Long tables in two columns.
    const int perColumn = fields.size() > 8 ? int(fields.size() + 1) / 2 : int(fields.size());
    // Nine fields give (9 + 1) / 2 = 5, so five rows and then four; with eight the limit is 8,
    // which i never reaches, and they stay in one column.
    for (int i = 0; i < fields.size(); ++i) {
        if (i == perColumn)
            Detail->NextColumn();
        Detail->Row(fields[i]->DisplayLabel(), {fields[i]->FieldName()}, fields[i]->Calculated());
    }
    // Measured after the rows are added, so that the panel's size hint includes them.
    window_.DefaultSplit = panel.sizeHint().height() + 8;
}

void TCodeListPart::AfterCreate()
{
    const TCodeListRow& row = Row();
    for (int i = 0; i < row.Sources.size(); ++i)
        if (data::TNotifyEvents* hub = Hub(i))
            window_.AddHooks(*hub, row.Mask);
    // Reaches only the grids and edits that exist by now, hence after the base's creation.
    if (row.Suggests)
        WireSuggestions();
    // Called on the window, so an override such as the one of TfmLDoklRady runs too.
    if (row.FirmChangedAtCreate)
        window_.FirmChanged();
}

void TCodeListPart::WireSuggestions()
{
    for (lib::TFDBGrid* grid : window_.Grids())
        grid->OnDefaultValue = SuggestValue;
    for (lib::TFDBEdit* edit : window_.findChildren<lib::TFDBEdit*>())
        edit->OnDefaultValue = SuggestValue;
}

void TCodeListPart::FirmChanged()
{
    if (Row().TypeCaption)
        window_.SetCaption(CodeListCaption(Row()));
}

// A negative mode in the row means that it sets none and the base's mode holds.
int TCodeListPart::DefaultViewMode(int inherited) const
{
    return Row().ViewMode < 0 ? inherited : Row().ViewMode;
}

QString TCodeListPart::ReportKey() const
{
    return CodeListReportKey(Row(), ledger::dmL ? ledger::dmL->GetTypOrganizace() : QString());
}

shell::TfmAbs* TCodeListPart::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known,
                                                  bool open) const
{
    // Both answers are reset first, so the caller never reads values left from an earlier call.
    wasOpen = false;
    known = false;
    QObject* form = Row().Group == TListGroup::Firm ? shell::OpenLFormByClassName(className, wasOpen, open, known)
                                                    : shell::OpenFormByClassName(className, wasOpen, open, known);
    return shell::AsForm(form);
}

} // namespace orbela::agendas
