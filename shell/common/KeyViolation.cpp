/*
 * Answers a failed post by picking the duplicate-key entries out of the engine's error list. For
 * each one the message is put through the session, then the caller's action is set, then the focus
 * moves. No state is kept between calls.
 */
#include "shell/common/KeyViolation.h"

#include "lib/table/FTable.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"

namespace orbela::shell {

QString KeyViolationText()
{
    return QStringLiteral("Hodnota klíčového údaje je již použitá v jiném záznamu. Zadejte jinou hodnotu klíčového údaje.");
}

void KeyViolationHandler(db::TDataSet& dataSet, db::EDatabaseError& error, db::TDataAction& action)
{
    auto* engine = dynamic_cast<db::EDBEngineError*>(&error);
    if (!engine)
        return;
    auto* table = dynamic_cast<db::TTable*>(&dataSet);
    auto* labelled = dynamic_cast<lib::TFTable*>(&dataSet);
    const QString caption = QStringLiteral("Nesrovnalosti - ") + (labelled ? labelled->DisplayLabel : dataSet.Name);
    // Stays null for a dataset that is no TTable or has no database; the dialog then opens
    // directly.
    db::TSession* session = table && table->Database() ? &table->Database()->Session() : nullptr;
    for (int i = 0; i < engine->ErrorCount(); ++i) {
        if (engine->Errors(i).ErrorCode != db::kErrKeyViol)
            continue;
        auto show = [caption] {
            int index = -1;
            bool isWarning = false;
            ui::ShowCheckMessages(caption, {KeyViolationText()}, {}, index, isWarning);
            return true; // the answer is not used
        };
        // The dataset's address in hex and the entry's index keep questions apart: entry 1 at
        // address 0x5a0 asks under "KeyViol:5a0:1".
        if (session)
            session->Ask(QStringLiteral("KeyViol:%1:%2").arg(quintptr(&dataSet), 0, 16).arg(i), show);
        else
            show();
        // A deferred question leaves Ask by an exception, so action and focus change only once it
        // has returned.
        action = db::TDataAction::daAbort;
        if (table && table->IndexDefs().Count() > 0) {
            // For the index fields "a;b" this gives "a".
            const QString first = table->IndexDefs()[0].Fields.section(QLatin1Char(';'), 0, 0).trimmed();
            if (db::TField* field = dataSet.FindField(first))
                field->FocusControl();
        }
    }
}

} // namespace orbela::shell
