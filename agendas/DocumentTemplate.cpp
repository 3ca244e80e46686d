#include "agendas/DocumentTemplate.h"

#include "platform/db/Field.h"
#include "shell/forms/RecordTemplates.h"

namespace orbela::agendas {

const QStringList& DocumentTemplateKept()
{
    static const QStringList kept{QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("DoklRada"),
                                  QStringLiteral("DoklCislo"), QStringLiteral("Uctovano")};
    return kept;
}

const QStringList& ReceivablesTemplateKept()
{
    static const QStringList kept{QStringLiteral("DokladS"),      QStringLiteral("DoklSRada"),
                                  QStringLiteral("DoklSCislo"),   QStringLiteral("Datum"),
                                  QStringLiteral("DatumSpl"),     QStringLiteral("VarSym"),
                                  QStringLiteral("ParovaciZnak"), QStringLiteral("Uhrazeno"),
                                  QStringLiteral("UhrazVlastni"), QStringLiteral("UhrazenoVse")};
    return kept;
}

void InsertDocumentFromTemplate(db::TDataSet& dataSet, const QString& text, const QStringList& kept)
{
    shell::InsertTemplateText(dataSet, text,
                              [&kept](const db::TField& f) { return kept.contains(f.FieldName(), Qt::CaseInsensitive); });
}

} // namespace orbela::agendas
