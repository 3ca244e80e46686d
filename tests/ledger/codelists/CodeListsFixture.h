#pragma once
// The ledger module's code lists on the firm "ALFA", with scripted dialogs, a
// few rows written behind the module's back and the stored messages read back.

#include "ledger/LedgerFixture.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"

namespace orbela::test {

class CodeListsFixture : public LedgerFixture {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        LedgerFixture::TearDown();
    }

    // The firm's organisation type changed on its record, as the firm window saves it.
    void SetType(const QString& type)
    {
        auto& firma = dmL->taFirma();
        firma.First();
        firma.Edit();
        firma.FieldByName("TypOrganizace").SetAsString(type);
        firma.Post();
        dmL->FirmChanged();
    }
    // A value set past the field's validation, as the save's checks still see it.
    static void Quiet(db::TField& field, const QVariant& value)
    {
        lib::TStoreEvents quiet(field.DataSet());
        quiet.Detach(lib::seOnValidate);
        field.SetValue(value);
    }
    // Stored messages of a window class as "type:code:text:field" lines.
    QStringList Stored(const QString& formClass)
    {
        db::TStmt st(*session,
                     QStringLiteral("SELECT Typ, Kod, Text, FieldName FROM %1 WHERE FormClass = ? ORDER BY Typ, _rid")
                         .arg(ledger::StoredTableName(sys->taMsg())));
        st.Bind(1, formClass);
        QStringList lines;
        while (st.Step())
            lines << QStringLiteral("%1:%2:%3:%4").arg(st.Int64(0)).arg(st.Text(1), st.Text(2), st.Text(3));
        return lines;
    }
    // One stored value of the firm's shared file, read fresh (%1 the file's schema).
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return OtherValue(sql, params); }

    // Saves the record, answering the discrepancy dialog when one is expected;
    // true when it was saved.
    static bool TryPost(lib::TFTable& t)
    {
        try {
            t.Post();
            return true;
        } catch (const db::EAbort&) {
            return false;
        }
    }

    ui::TScriptedDialogService dialogs;
};

} // namespace orbela::test
