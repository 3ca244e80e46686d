/*
 * Ties a master tree, a detail table and that table's notifications into one window life cycle.
 * Creation binds the table's source, runs the series window's own creation and then hooks the
 * notifications; destruction removes the hooks before the base tears down. The record count is
 * shown again on activation and on a state change that ends in browse.
 */
#include "office/ui/OfficeTreeWindow.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "office/modules/TdmK.h"
#include "office/ui/OfficeWindows.h"

namespace orbela::office {

TOfficeTreeWindow::TOfficeTreeWindow(agendas::TNavigSpec tree, QString table, int hooks, QWidget* parent)
    : TSeriesWindow(std::move(tree), parent), table_(std::move(table)), hooks_(hooks)
{
}

TOfficeTreeWindow::~TOfficeTreeWindow() = default;

void TOfficeTreeWindow::FormCreate()
{
    agendas::BindMainSource(*this, OfficeSource(table_));
    TSeriesWindow::FormCreate();
    if (data::TNotifyEvents* hub = dmK ? dmK->Notify(QStringLiteral("ne") + table_) : nullptr)
        AddHooks(*hub, hooks_);
}

void TOfficeTreeWindow::FormDestroy()
{
    RemoveHooks();
    TSeriesWindow::FormDestroy();
}

void TOfficeTreeWindow::FirmChanged()
{
    TSeriesWindow::FirmChanged();
    // The base takes the new firm first; only then is the tree filled again.
    Series->Fill();
}

void TOfficeTreeWindow::StateChange(db::TDataSource& sender)
{
    TSeriesWindow::StateChange(sender);
    if (sender.State() == db::TDataSetState::dsBrowse)
        ShowRecordCount(MainDataSet());
}

void TOfficeTreeWindow::FormActivate()
{
    TSeriesWindow::FormActivate();
    ShowRecordCount(MainDataSet());
}

QWidget* TOfficeTreeWindow::DetailControlFor(db::TField* field) const
{
    // Rows stays empty until a derived constructor creates it, and a lookup before that gets null.
    return Rows ? Rows->ControlFor(field) : nullptr;
}

shell::TfmAbs* TOfficeTreeWindow::OpenFormByClassName(const QString& className, bool& wasOpen, bool& known,
                                                      bool open)
{
    return OpenOfficeFormByClassName(className, wasOpen, known, open);
}

} // namespace orbela::office
