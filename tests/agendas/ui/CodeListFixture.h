#pragma once
// The firm's and the program's code-list windows over the agenda windows'
// firm: the field dictionary shows every field of their tables, the partner's
// "Misto" and "PSC" are picked from the municipalities, and the program data
// holds a few municipalities.

#include "AgendaWindowFixture.h"

#include "agendas/CodeLists.h"
#include "shell/ui/TfmAbsDb.h"

namespace orbela::test {

class CodeListFixture : public AgendaWindowFixture {
protected:
    void OpenCodeLists(const QString& type = QStringLiteral("J"))
    {
        OpenFirm(type);
        std::vector<lib::TFTable*> tables;
        for (const agendas::TCodeListRow& row : agendas::CodeListRows())
            for (const QString& source : row.Sources)
                tables.push_back(row.Module == agendas::TListModule::Ledger
                                     ? &dmL->TableByName("ta" + source)
                                     : &dmG->Table("ta" + source));
        DictionaryOf(tables);
        Lookup("LAdresy.DB", "Misto", "TfmGObce", "Obec");
        Lookup("LAdresy.DB", "PSC", "TfmGObce", "PSC");
        Lookup("LAdros.DB", "Misto", "TfmGObce", "Obec");
        lib::TFTable& obce = dmG->Table("taObce");
        session->ExecSQL("DELETE FROM " + ledger::StoredTableName(obce));
        session->ExecSQL("INSERT INTO " + ledger::StoredTableName(obce)
                         + "(PSC, Obec, UTO, Okres) VALUES ('11000', 'Praha 1', '3100', 'Praha'),"
                           " ('60200', 'Brno', '6200', 'Brno-město'), ('73801', 'Frýdek-Místek', '8102', 'Frýdek')");
        obce.Refresh();
        dmG->Table("taFields").Refresh();
    }
    void DictionaryOf(const std::vector<lib::TFTable*>& tables)
    {
        lib::TFTable& fields = dmG->Table("taFields");
        QStringList rows;
        QVariantList values;
        for (lib::TFTable* t : tables) {
            if (!t->Active())
                t->Open();
            for (int i = 0; i < t->FieldCount(); ++i) {
                rows << QStringLiteral("(?, ?, '', ?, 1)");
                values << data::TableFileName(*t) << t->Fields(i).FieldName() << t->Fields(i).FieldName();
            }
        }
        session->ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel, Visible) VALUES %2")
                             .arg(ledger::StoredTableName(fields), rows.join(QLatin1Char(','))),
                         values);
        fields.Refresh();
    }
    // Opens the window of the class through its registered creator.
    shell::TfmAbsDb* OpenWindow(const QString& className)
    {
        shell::FormRegistry().Create(className);
        TKeyDriver::Settle();
        return Window<shell::TfmAbsDb>(className);
    }
};

} // namespace orbela::test
