/*
 * Describes the list of consumption types as data for the shared code list, with the types' own
 * settings open to editing and their totals read-only. Once created, the window also runs the firm
 * change step itself, without waiting for a firm to change.
 */
#include "office/ui/TfmKTypySpotreb.h"

namespace orbela::office {

// Thirteen rows break at (13 + 1) / 2 = 7, so Zaloha ends the left column and Stredisko opens the
// right. The last four rows put several fields side by side under one caption and are read-only,
// since the readings add into the stored totals among them.
TfmKTypySpotreb::TfmKTypySpotreb(QWidget* parent)
    : TOfficeCodeList(QStringLiteral("TypySP"),
                      {QStringLiteral("Spotreba"), QStringLiteral("Nazev"), QStringLiteral("Jednotka"),
                       QStringLiteral("Sazba"), QStringLiteral("SazbaSnizena"), QStringLiteral("Pausal"),
                       QStringLiteral("PoslStav"), QStringLiteral("CelkemOdebrano"), QStringLiteral("caCelkemVse"),
                       QStringLiteral("CelkemZalohy"), QStringLiteral("caCelkemRozdil")},
                      {{"&Spotřeba", {QStringLiteral("Spotreba")}},
                       {"&Název", {QStringLiteral("Nazev")}},
                       {"&Jednotka", {QStringLiteral("Jednotka")}},
                       {"Sazba &základní", {QStringLiteral("Sazba")}},
                       {"Sazba sní&žená", {QStringLiteral("SazbaSnizena")}},
                       {"Pa&ušál", {QStringLiteral("Pausal")}},
                       {"Zá&loha", {QStringLiteral("Zaloha")}},
                       {"Středis&ko", {QStringLiteral("Stredisko")}},
                       {"Pozn&ámka", {QStringLiteral("Poznamka")}},
                       {"Poslední stav", {QStringLiteral("PoslStav"), QStringLiteral("PoslStavSniz")}, true},
                       {"Odebráno", {QStringLiteral("CelkemOdebrano"), QStringLiteral("CelkemOdebranoSniz"),
                                     QStringLiteral("caCelkemOdebranoVse")},
                        true},
                       {"Celkem", {QStringLiteral("Celkem"), QStringLiteral("CelkemSnizena"),
                                   QStringLiteral("caCelkemVse")},
                        true},
                       {"Zálohy, rozdíl", {QStringLiteral("CelkemZalohy"), QStringLiteral("caCelkemRozdil")}, true}},
                      parent)
{
    setObjectName(QStringLiteral("fmKTypySpotreb"));
    setWindowTitle(QStringLiteral("Typy spotřeb"));
    resize(780, 480);
}

void TfmKTypySpotreb::FormCreate()
{
    TOfficeCodeList::FormCreate();
    // Follows the base creation because that binds the main source and hooks the table; called
    // earlier, the step would run on a window without its table.
    FirmChanged();
}

} // namespace orbela::office
