/*
 * Configures the route list entirely through constructor arguments to its base class, then sets
 * its object name, title and initial size; it adds no behaviour of its own.
 */
#include "office/ui/TfmKcesty.h"

namespace orbela::office {

// Captions carry diacritics, field names do not: "&Vzdálenost" goes with Vzdalenost. The letters
// after & (C, O, K, V, P) must stay distinct.
TfmKcesty::TfmKcesty(QWidget* parent)
    : TOfficeCodeList(QStringLiteral("Cesty"),
                      {QStringLiteral("Cesta"), QStringLiteral("Odkud"), QStringLiteral("Kam"),
                       QStringLiteral("Vzdalenost"), QStringLiteral("Poznamka")},
                      {{"&Cesta", {QStringLiteral("Cesta")}},
                       {"&Odkud", {QStringLiteral("Odkud")}},
                       {"&Kam", {QStringLiteral("Kam")}},
                       {"&Vzdálenost", {QStringLiteral("Vzdalenost")}},
                       {"&Poznámka", {QStringLiteral("Poznamka")}}},
                      parent)
{
    setObjectName(QStringLiteral("fmKcesty"));
    setWindowTitle(QStringLiteral("Seznam cest"));
    resize(700, 420);
}

} // namespace orbela::office
