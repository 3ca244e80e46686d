/*
 * Maps a journal row's agenda code to the window and the records that show its document, from one
 * constant table. PrimaryDocumentOf hands out pointers into that table, which stay valid until the
 * program ends, and PrimaryKeyFields derives from an entry the fields to read.
 */
#include "agendas/PrimaryDocument.h"

#include "shell/forms/Openers.h"

namespace orbela::agendas {

namespace {

const QString kDoklad = QStringLiteral("DoklRada;DoklCislo");

const std::vector<TPrimaryDocument>& Documents()
{
    // Built on the first call. Locates are listed header first, because they are carried out in
    // this order.
    static const std::vector<TPrimaryDocument> documents{
        {QStringLiteral("P"), QStringLiteral("TfmLPokladna"), shell::OpenLPokladna, -1,
         {{QStringLiteral("LPokl.DB"), kDoklad}}},
        // A bank row is one item of a statement: its items page, the
        // statement, then the item.
        {QStringLiteral("B"), QStringLiteral("TfmLBanka"), shell::OpenLBanka, 1,
         {{QStringLiteral("LBanka.DB"), kDoklad}, {QStringLiteral("LBankap.DB"), kDoklad + QStringLiteral(";Klic")}}},
        {QStringLiteral("ID"), QStringLiteral("TfmLIntDokl"), shell::OpenLIntDokl, -1,
         {{QStringLiteral("LIntdokl.DB"), kDoklad}}},
    };
    return documents;
}

} // namespace

const TPrimaryDocument* PrimaryDocumentOf(const QString& agenda)
{
    for (const TPrimaryDocument& d : Documents())
        if (d.Agenda == agenda)
            return &d;
    return nullptr;
}

QStringList PrimaryKeyFields(const TPrimaryDocument& document)
{
    QStringList fields;
    // Fields shared by several locates are taken once, in order of first appearance: "B" gives
    // DoklRada, DoklCislo, Klic.
    for (const TPrimaryLocate& l : document.Locates)
        for (const QString& f : l.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!fields.contains(f))
                fields << f;
    return fields;
}

} // namespace orbela::agendas
