/*
 * Adds two commands to the functions menu, hands out the grid's marked rows and colours the days.
 * Both commands work on the table taKalendar of the global data module, looked up by name at the
 * moment of use, so that module must exist before either runs. The date of today comes from one
 * helper, which serves the jump to today's row as well as a pick that brings no date.
 */
#include "agendas/ui/TfmGKalendar.h"

#include "agendas/NovyRok.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/Field.h"
#include "shell/ui/AgendaCommands.h"

#include <QAction>
#include <QMenu>

namespace orbela::agendas {

namespace {

constexpr lib::TColor kWeekend = 0xF0F0F0;

lib::TFTable& Kalendar()
{
    return data::dmG->Table(QStringLiteral("taKalendar"));
}

QDate Today()
{
    return lib::DateTimeToQDate(lib::Today());
}

} // namespace

TfmGKalendar::TfmGKalendar(QWidget* parent) : TCodeListWindow(parent)
{
    QMenu* functions = Commands->miFunkce;
    miNovyRok = functions->addAction(QStringLiteral("&Nový rok"));
    miNovyRok->setObjectName(QStringLiteral("miNovyRok"));
    miNovyRok->setStatusTip(QStringLiteral("Vytvořit záznamy pro další rok"));
    miNovyRok->setToolTip(miNovyRok->statusTip());
    miDnes = functions->addAction(QStringLiteral("&Dnes"));
    miDnes->setObjectName(QStringLiteral("miDnes"));
    miDnes->setStatusTip(QStringLiteral("Nastavit na dnešní datum"));
    miDnes->setToolTip(miDnes->statusTip());
    functions->menuAction()->setVisible(true);
    // NovyRok guards itself; Dnes lets an exception through, so the menu wraps that call.
    connect(miNovyRok, &QAction::triggered, this, [this] { NovyRok(); });
    connect(miDnes, &QAction::triggered, this, [this] { lib::RunGuarded([this] { Dnes(); }); });
}

bool TfmGKalendar::NovyRok()
{
    // Assigned only after the call has returned, so an error caught by the guard leaves false as
    // the result.
    bool ok = false;
    lib::RunGuarded([&] {
        ok = agendas::NovyRok(Kalendar(), data::dmG->Table(QStringLiteral("taSvatky"))).Ok;
        ShowRecordCount(MainDataSet());
    });
    return ok;
}

bool TfmGKalendar::Dnes()
{
    return Kalendar().Locate(QStringLiteral("Datum"), Today());
}

lib::TInterfaceToMarkedRows* TfmGKalendar::GridMarkedRows()
{
    return &FDBGrid1->MarkedRowsAdapter();
}

void TfmGKalendar::LocateValue(const QString& fields, const QVariant& value)
{
    // A variant that holds an empty string is valid, so the text is tested as well.
    const bool empty = !value.isValid() || value.isNull() || value.toString().isEmpty();
    TCodeListWindow::LocateValue(fields, empty ? QVariant(Today()) : value);
}

void TfmGKalendar::GridCalcCellColor(lib::TFDBGrid& grid, int dataCol, int dataRow, lib::TCellPaintState& state)
{
    db::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    if (ds && !state.Highlighted) {
        // Qt numbers the days from Monday 1 to Sunday 7, so 6 and 7 pass; an invalid date gives 0
        // and stays uncoloured.
        if (ds->FieldByName(QStringLiteral("Datum")).AsDate().dayOfWeek() >= Qt::Saturday)
            state.Brush = lib::ToQColor(kWeekend, grid.palette());
        // Tested after the weekend, so a holiday on a Saturday ends up green, not grey.
        if (ds->FieldByName(QStringLiteral("Svatek")).AsBoolean())
            state.Brush = lib::ToQColor(lib::clMoneyGreen, grid.palette());
    }
    TCodeListWindow::GridCalcCellColor(grid, dataCol, dataRow, state);
}

} // namespace orbela::agendas
