/*
 * Opens the window of the document a journal row came from and moves that window's tables to it.
 * The row's agenda picks the description, whose opener, page and locate steps are then carried out
 * in turn. A false result can also come after the window has opened, when its tree refuses the
 * root or a record is not found.
 */
#include "agendas/ui/PrimaryDocumentJump.h"

#include "agendas/PrimaryDocument.h"
#include "agendas/ui/SeriesTree.h"
#include "agendas/ui/WindowTables.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Table.h"
#include "shell/forms/FormRegistry.h"
#include "shell/ui/TfmAbsDb.h"

namespace orbela::agendas {

bool OpenPrimaryDocument(db::TDataSet& journal)
{
    if (!journal.Active() || journal.IsEmpty())
        return false;
    db::TField* agenda = journal.FindField(QStringLiteral("Agenda"));
    const TPrimaryDocument* document = agenda ? PrimaryDocumentOf(agenda->AsString()) : nullptr;
    if (!document || !shell::FormRegistry().IsRegistered(document->ClassName))
        return false;
    // The row's keys, read before another window moves anything.
    QVariantMap keys;
    // A key field the journal lacks is left out and later reaches Locate as an invalid QVariant.
    for (const QString& f : PrimaryKeyFields(*document))
        if (db::TField* field = journal.FindField(f))
            keys.insert(f, field->Value());

    document->Opener();
    auto* window = shell::AsAgendaForm(shell::FormRegistry().Instance(document->ClassName));
    if (!window)
        return false;
    if (TSeriesTree* tree = TSeriesTree::Of(window); tree && !tree->SelectRoot())
        return false;
    if (document->Page >= 0)
        if (auto* pages = dynamic_cast<IDocumentPages*>(window))
            pages->ShowPage(document->Page);
    bool located = true;
    lib::RunGuarded([&] {
        for (const TPrimaryLocate& step : document->Locates) {
            db::TTable* table = WindowTable(*window, step.TableName);
            QVariantList values;
            for (const QString& f : step.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                values << keys.value(f);
            // Locate gets a bare value for one key field and a list for several, so "A;B" passes
            // two values in that order. The first failed step ends the rest.
            if (!table || !table->Locate(step.KeyFields, values.size() == 1 ? values.first() : QVariant(values))) {
                located = false;
                return;
            }
        }
    });
    return located;
}

} // namespace orbela::agendas
