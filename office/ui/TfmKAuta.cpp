/*
 * Describes the vehicle list as data for the shared code list: ten grid columns and fourteen panel
 * rows. Binding, notifications and the tree refresh on leaving come from the base template, so
 * showing another field takes only an entry in these lists.
 */
#include "office/ui/TfmKAuta.h"

namespace orbela::office {

// The base breaks the panel after half the rows, rounded up: (14 + 1) / 2 = 7, so Sazba ends the
// left column and PrumSpotreba opens the right. Adding or moving rows shifts that break. The four
// rows marked true are read-only because the trips maintain their values.
TfmKAuta::TfmKAuta(QWidget* parent)
    : TOfficeCodeList(QStringLiteral("Auta"),
                      {QStringLiteral("Vozidlo"), QStringLiteral("Nazev"), QStringLiteral("SPZ"),
                       QStringLiteral("Palivo"), QStringLiteral("PrumSpotreba"), QStringLiteral("PocStavKm"),
                       QStringLiteral("KonStavTach"), QStringLiteral("CelkemUjeteKm"),
                       QStringLiteral("CelkemCerpano"), QStringLiteral("Celkem")},
                      {{"&Vozidlo", {QStringLiteral("Vozidlo")}},
                       {"&Název", {QStringLiteral("Nazev")}},
                       {"&SPZ", {QStringLiteral("SPZ")}},
                       {"Číslo &motoru", {QStringLiteral("CisMotoru")}},
                       {"&Obsah válců", {QStringLiteral("ObsahValcu")}},
                       {"&Palivo", {QStringLiteral("Palivo")}},
                       {"Sa&zba", {QStringLiteral("Sazba")}},
                       {"Průměrná spot&řeba", {QStringLiteral("PrumSpotreba")}},
                       {"Počáteční s&tav km", {QStringLiteral("PocStavKm")}},
                       {"Stav tachometru", {QStringLiteral("KonStavTach")}, true},
                       {"Celkem ujeto km", {QStringLiteral("CelkemUjeteKm")}, true},
                       {"Celkem čerpáno PHM", {QStringLiteral("CelkemCerpano")}, true},
                       {"Celkem placeno", {QStringLiteral("Celkem")}, true},
                       {"Pozn&ámka", {QStringLiteral("Poznamka")}}},
                      parent)
{
    setObjectName(QStringLiteral("fmKAuta"));
    setWindowTitle(QStringLiteral("Seznam vozidel"));
    resize(760, 460);
}

} // namespace orbela::office
