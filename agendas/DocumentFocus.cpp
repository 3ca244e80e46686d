/*
 * Decides where focus jumps in a document window by searching small rule tables built for each
 * window and event. The table functions only put together rows whose conditions are closures over
 * the live datasets; nothing is evaluated until NextFocus asks, so a table built once still sees
 * the current record. The closures hold references, so the document and address datasets must
 * outlive the table.
 */
#include "agendas/DocumentFocus.h"

#include "data/utils/LocateNoMove.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace orbela::agendas {

// A missing condition counts as true and a missing shown test accepts the first target. When a
// partner is found on "fedFirma" and "fedDatumDPH" is hidden, the answer is "fedKurz" if that is
// shown.
QString NextFocus(const TFocusTable& table, const QString& from, const std::function<bool(const QString&)>& shown)
{
    for (const TFocusRow& row : table) {
        if (!row.From.contains(from) || (row.When && !row.When()))
            continue;
        for (const QString& to : row.To)
            if (!shown || shown(to))
                return to;
        // The first row that holds ends the search even when all its targets are hidden; later
        // rows for the same control are not tried.
        return {};
    }
    return {};
}

std::function<bool()> PartnerFound(db::TDataSet& document, db::TTable& adresy, const QString& field, bool orEmpty)
{
    return [&document, &adresy, field, orEmpty] {
        const QString code = document.FieldByName(field).AsString();
        // An empty code is settled before the address book is touched, so orEmpty works even while
        // that table is closed. A code that is not empty counts as not found in a closed table.
        if (code.isEmpty())
            return orEmpty;
        return adresy.Active() && data::LocateNoMove(adresy, QStringLiteral("Firma"), code);
    };
}

std::function<bool()> FieldEmpty(db::TDataSet& document, const QString& field)
{
    return [&document, field] {
        const db::TField& f = document.FieldByName(field);
        return f.IsNull() || f.AsString().isEmpty();
    };
}

std::function<bool()> FieldFilled(db::TDataSet& document, const QString& field)
{
    // Keeps its own copy of the empty test, so the two conditions stay exact opposites.
    return [empty = FieldEmpty(document, field)] { return !empty(); };
}

// An empty partner code also lets the focus jump here, since PartnerFound is called with orEmpty
// true; the pick table below passes false.
TFocusTable CashEnterFocus(db::TDataSet& cash, db::TTable& adresy)
{
    const QString firma = QStringLiteral("Firma");
    return {
        {{QStringLiteral("fedFirma")}, PartnerFound(cash, adresy, firma, true),
         {QStringLiteral("fedDatumDPH"), QStringLiteral("fedKurz")}},
        {{QStringLiteral("fedDatumDPH")}, FieldEmpty(cash, QStringLiteral("DatumDPH")), {QStringLiteral("fedCastka")}},
        {{QStringLiteral("fedDruhH")}, FieldFilled(cash, QStringLiteral("Druh")), {QStringLiteral("fedTextH")}},
        {{QStringLiteral("fedFirmaH")}, PartnerFound(cash, adresy, firma, true), {QStringLiteral("fedCastkaH")}},
        {{QStringLiteral("fedCastkaH")}, FieldFilled(cash, QStringLiteral("Druh")), {QStringLiteral("fedStrediskoH")}},
    };
}

TFocusTable CashPickFocus(db::TDataSet& cash, db::TTable& adresy, bool household)
{
    const QStringList afterPartner = household ? QStringList{QStringLiteral("fedCastkaH")}
                                               : QStringList{QStringLiteral("fedDatumDPH"), QStringLiteral("fedKurz")};
    // Both partner controls share one row, and the household flag has already chosen the targets.
    // An empty VAT date leads to "fedSmerPlatby" here, but to "fedCastka" after Enter.
    return {
        {{QStringLiteral("fedFirma"), QStringLiteral("fedFirmaH")},
         PartnerFound(cash, adresy, QStringLiteral("Firma"), false), afterPartner},
        {{QStringLiteral("fedDatumDPH")}, FieldEmpty(cash, QStringLiteral("DatumDPH")), {QStringLiteral("fedSmerPlatby")}},
        {{QStringLiteral("fedDruh")}, FieldFilled(cash, QStringLiteral("Druh")), {QStringLiteral("fedText")}},
        {{QStringLiteral("fedDruhH")}, FieldFilled(cash, QStringLiteral("Druh")), {QStringLiteral("fedTextH")}},
    };
}

// Unlike the cash book's Enter table, an empty partner code causes no jump here. The two partner
// controls need separate rows because no household flag is passed in to choose the targets.
TFocusTable ReceivablesEnterFocus(db::TDataSet& pz, db::TTable& adresy)
{
    const QString firma = QStringLiteral("Firma");
    return {
        {{QStringLiteral("fedFirma")}, PartnerFound(pz, adresy, firma, false),
         {QStringLiteral("fedDatumDPH"), QStringLiteral("fedKurz")}},
        {{QStringLiteral("fedFirmaH")}, PartnerFound(pz, adresy, firma, false), {QStringLiteral("fedCelkemVlastniH")}},
        {{QStringLiteral("fedDatumDPH")}, FieldEmpty(pz, QStringLiteral("DatumDPH")), {QStringLiteral("fedCelkemVlastni")}},
        {{QStringLiteral("fedDruh")}, FieldFilled(pz, QStringLiteral("Druh")), {QStringLiteral("fedText")}},
        {{QStringLiteral("fedDruhH")}, FieldFilled(pz, QStringLiteral("Druh")), {QStringLiteral("fedTextH")}},
    };
}

// There is no row for the VAT date, so a pick there gives an empty answer and the ordinary next
// control stays.
TFocusTable ReceivablesPickFocus(db::TDataSet& pz, db::TTable& adresy, bool household)
{
    const QStringList afterPartner = household ? QStringList{QStringLiteral("fedCelkemVlastniH")}
                                               : QStringList{QStringLiteral("fedDatumDPH"), QStringLiteral("fedKurz")};
    return {
        {{QStringLiteral("fedFirma"), QStringLiteral("fedFirmaH")},
         PartnerFound(pz, adresy, QStringLiteral("Firma"), false), afterPartner},
        {{QStringLiteral("fedDruh")}, FieldFilled(pz, QStringLiteral("Druh")), {QStringLiteral("fedText")}},
        {{QStringLiteral("fedDruhH")}, FieldFilled(pz, QStringLiteral("Druh")), {QStringLiteral("fedTextH")}},
    };
}

} // namespace orbela::agendas
