#include "ledger/modules/NavigRady.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

namespace orbela::ledger {

QString NavigRootText()
{
    return QStringLiteral("Vše");
}

void FillNavigRadyList(INavigRadyWindow& window, const QStringList& agendas)
{
    // The flag and the update end however the filling ends.
    struct TFilling {
        INavigRadyWindow& w;
        explicit TFilling(INavigRadyWindow& window) : w(window)
        {
            w.SetFilling(true);
            w.BeginTreeUpdate();
        }
        ~TFilling()
        {
            w.EndTreeUpdate();
            w.SetFilling(false);
        }
    } filling(window);

    QString remembered;
    bool hasRemembered = false;
    if (const TAuxRada* data = window.SelectedNode() > 0 ? window.NodeData(window.SelectedNode()) : nullptr) {
        remembered = data->Rada;
        hasRemembered = true;
    }
    window.ClearTree();
    window.AddRootNode(NavigRootText());
    // The series as stored, in their key order, read beside the navigator
    // table: its cursor and any link on it stay as they are.
    db::TTable& navig = window.NavigTable();
    const QString from = StoredTableName(navig);
    if (!from.isEmpty() && navig.Database()) {
        const QString key = db::QuoteIdentifier(window.NavigKeyField());
        const QString filter = window.NavigFilterField();
        db::TStmt st(navig.Database()->Session(),
                     QStringLiteral("SELECT %2, \"Nazev\", %3 FROM %1 ORDER BY %2, \"_rid\"")
                         .arg(from, key, filter.isEmpty() ? QStringLiteral("''") : db::QuoteIdentifier(filter)));
        while (st.Step()) {
            if (!filter.isEmpty() && !agendas.contains(st.Text(2)))
                continue;
            const QString rada = st.Text(0);
            window.AddSeriesNode(QStringLiteral("%1 ... %2").arg(rada, st.Text(1)), std::make_unique<TAuxRada>(rada));
        }
    }
    window.ExpandRoot();
    int select = 0;
    if (hasRemembered)
        for (int i = 1; i <= window.SeriesNodeCount(); ++i)
            if (const TAuxRada* data = window.NodeData(i); data && data->Rada == remembered) {
                select = i;
                break;
            }
    window.SelectNode(select);
}

void FillNavigRady(INavigRadyWindow& window, const QString& agenda)
{
    FillNavigRadyList(window, {agenda});
}

bool NavigRadyChanging(INavigRadyWindow& window, int node)
{
    db::TTable& navig = window.NavigTable();
    if (!navig.Active())
        navig.Open();
    navig.Refresh();
    if (window.Filling() || window.Destroying())
        return true;
    if (db::TTable* main = window.MainTable(); main && !PostDataSet(*main))
        return false;
    const int old = window.SelectedNode();
    if (old < 0) {
        if (node > 0)
            NavigShowRada(window);
        else
            NavigShowAll(window);
    } else if (old == 0 && node > 0) {
        NavigShowRada(window);
    } else if (old > 0 && node == 0) {
        NavigShowAll(window);
    }
    return true;
}

TLinkInSteps::TLinkInSteps(db::TTable* table)
    // A record being edited is written from its edits when the link moves:
    // they keep listening.
    : table_(table && table->State() == db::TDataSetState::dsBrowse ? table : nullptr)
{
    if (table_)
        table_->DisableControls();
}

TLinkInSteps::~TLinkInSteps()
{
    if (table_)
        db::EnableControlsQuietly(*table_);
}

void NavigShowRada(INavigRadyWindow& window)
{
    db::TTable* main = window.MainTable();
    if (!main)
        return;
    const TLinkInSteps steps(main);
    // A link to another master (the invoices' own agenda) goes first: the
    // series' key is no field of that master.
    if (main->MasterSource() && main->MasterSource() != &window.NavigSource())
        main->SetMasterSource(nullptr);
    // The details' first key field is their master's key: the primary order.
    main->SetIndexName(QString());
    main->SetMasterFields(window.NavigKeyField());
    main->SetMasterSource(&window.NavigSource());
}

void NavigShowAll(INavigRadyWindow& window)
{
    db::TTable* main = window.MainTable();
    if (!main)
        return;
    const TLinkInSteps steps(main);
    main->SetIndexName(QString());
    main->SetMasterFields(QString());
    main->SetMasterSource(nullptr);
}

} // namespace orbela::ledger
