/*
 * Builds the log book window: the constructor hands the base a tree of vehicles and the
 * notifications to take, lays the trip's fields out in two columns, chooses the grid's columns and
 * attaches the rules' suggestions. The base class does the binding, hooking and counting
 * afterwards. A new trip can also start from template text, which leaves a fixed list of fields
 * alone.
 */
#include "office/ui/TfmKJizdy.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/ui/FDBGrid.h"
#include "office/ui/OfficeWindows.h"
#include "shell/forms/Openers.h"
#include "shell/forms/RecordTemplates.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace orbela::office {

TfmKJizdy::TfmKJizdy(QWidget* parent)
    : TOfficeTreeWindow(OfficeTree(QStringLiteral("Kauta.DB"), QStringLiteral("Vozidlo"),
                                   QStringLiteral("Výběr vozidla (Alt+B) [F12 - otevřít seznam]"),
                                   [] { shell::OpenKAuta(); }),
                        QStringLiteral("Jizdy"),
                        // Without the after-delete notification: activation shows the count again.
                        data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                            | data::kHookAfterInsert,
                        parent)
{
    setObjectName(QStringLiteral("fmKJizdy"));
    setWindowTitle(QStringLiteral("Kniha jízd"));
    // OfficeSource throws while dmK is null, so the module has to exist before this window is
    // constructed.
    db::TDataSource& source = OfficeSource(QStringLiteral("Jizdy"));

    auto* layout = new QVBoxLayout(ScrollBox1->widget());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral(" Jízda "), ScrollBox1->widget());
    group->setObjectName(QStringLiteral("gbJizda"));
    layout->addWidget(group);
    Rows = std::make_unique<agendas::TDetailRows>(*group, source);
    agendas::TDetailRows& r = *Rows;
    auto row = [&](const char* caption, QStringList fields) { r.Row(QString::fromUtf8(caption), fields); };
    row("&Vozidlo", {QStringLiteral("Vozidlo"), QStringLiteral("CaNazevAuta")});
    row("Da&tum", {QStringLiteral("Datum")});
    row("Řid&ič", {QStringLiteral("Ridic"), QStringLiteral("CaJmenoRidice")});
    row("&Cesta", {QStringLiteral("Cesta")});
    row("&Odkud", {QStringLiteral("Odkud")});
    row("K&am", {QStringLiteral("Kam")});
    row("Úč&el", {QStringLiteral("Ucel")});
    row("Vzdá&lenost", {QStringLiteral("Vzdalenost")});
    row("&Počátek", {QStringLiteral("PocStavTachometru")});
    row("&Konec", {QStringLiteral("KonStavTachometru")});
    // The ten rows from Vozidlo to KonStavTachometru stay on the left; whatever is added after
    // this call lands in the right column.
    r.NextColumn();
    r.CheckRow(QStringLiteral("&Soukromá jízda"), QStringLiteral("Soukrome"));
    row("Pozn.", {QStringLiteral("Poznamka")});
    row("Dokla&d", {QStringLiteral("CisloVyuctovani")});
    row("Další &náklady", {QStringLiteral("Naklady")});
    row("Čerpáno P&HM", {QStringLiteral("PHM")});
    row("Placeno PH&M", {QStringLiteral("PlacenoPHM")});
    // The theoretical fuel values, calculated.
    row("Teoretické hodnoty PHM:  Spotřeba", {QStringLiteral("CaSpotreba")});
    row("Cena litru PHM", {QStringLiteral("caCenaPaliva")});
    resize(860, 600);
    // Taken after the last row, since the size hint depends on the rows; a hint of 300 gives a
    // split of 308.
    DefaultSplit = group->sizeHint().height() + 8;
    DesignNavWidth = 150;

    agendas::SetGridColumns(*FDBGrid1,
                            {QStringLiteral("Vozidlo"), QStringLiteral("Datum"), QStringLiteral("Odkud"),
                             QStringLiteral("Kam"), QStringLiteral("Ucel"), QStringLiteral("Vzdalenost"),
                             QStringLiteral("PocStavTachometru"), QStringLiteral("KonStavTachometru"),
                             QStringLiteral("PHM"), QStringLiteral("PlacenoPHM"), QStringLiteral("Ridic")});
    // An edit has one DataField, so it matches at most one of the six names and enters the list
    // once. A name without an edit in the panel adds nothing.
    QList<lib::TFDBEdit*> suggested;
    for (lib::TFDBEdit* e : r.Edits)
        for (const char* f : {"Odkud", "Ucel", "PocStavTachometru", "KonStavTachometru", "Kam", "Vzdalenost"})
            if (e->DataField() == QLatin1String(f))
                suggested << e;
    // The grid's handler serves whichever column it is called for, while in the panel only the
    // listed edits get one.
    SuggestFromRules(*FDBGrid1, suggested);
}

// Does nothing while the table is missing or closed. The list names what the template may not
// overwrite, so a new column that belongs to a single trip has to be added to it. Odkud, Kam and
// Ucel, for example, are not listed and can come from the template, while both tachometer readings
// stay as the new trip got them.
void TfmKJizdy::InsertFromText(const QString& text)
{
    db::TDataSet* ds = MainDataSet();
    if (!ds || !ds->Active())
        return;
    // The fields named here keep what the new trip got (its key, today).
    shell::InsertTemplateText(*ds, text,
                              QStringLiteral("Vozidlo;Datum;Stanice;Klic;PocStavTachometru;KonStavTachometru;"
                                             "CisloVyuctovani;PHM;PlacenoPHM"));
}

} // namespace orbela::office
