/*
 * Builds the meter reading window: a tree of consumption types, a panel of four side-by-side
 * parts, and the grid. The parts are filled by separate row helpers and then merged into one set,
 * which field lookup, the suggestions and the Enter order all rely on. Unlike the log book, this
 * window takes all notifications and so counts again right after a delete. A template gives a new
 * reading only two fields.
 */
#include "office/ui/TfmKSpotreby.h"

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/ui/FDBGrid.h"
#include "office/ui/OfficeWindows.h"
#include "platform/db/DataSet.h"
#include "shell/forms/Openers.h"
#include "shell/forms/RecordTemplates.h"

#include <QGroupBox>
#include <QHBoxLayout>

namespace orbela::office {

TfmKSpotreby::TfmKSpotreby(QWidget* parent)
    : TOfficeTreeWindow(OfficeTree(QStringLiteral("KTypySP.DB"), QStringLiteral("Spotreba"),
                                   QStringLiteral("Výběr typu spotřeby (Alt+B) [F12 - otevřít seznam]"),
                                   [] { shell::OpenKTypySpotreb(); }),
                        QStringLiteral("Spotreby"), data::kHookAll, parent)
{
    setObjectName(QStringLiteral("fmKSpotreby"));
    setWindowTitle(QStringLiteral("Spotřeby"));
    db::TDataSource& source = OfficeSource(QStringLiteral("Spotreby"));

    QWidget* content = ScrollBox1->widget();
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(content);
    auto* sazby = new QGroupBox(QStringLiteral(" Sazby "), content);
    sazby->setObjectName(QStringLiteral("gbSazby"));
    auto* zakladni = new QGroupBox(QStringLiteral("v základní sazbě"), content);
    auto* snizena = new QGroupBox(QStringLiteral("ve snížené sazbě"), content);
    // The reading's own fields widest, then each tariff's readings, the rates narrowest.
    layout->addWidget(panel, 4);
    // The stretches 4, 2, 4 and 3 add up to 13: of 1300 pixels to share out, the parts get about
    // 400, 200, 400 and 300, as far as their minimum sizes allow.
    layout->addWidget(sazby, 2);
    layout->addWidget(zakladni, 4);
    layout->addWidget(snizena, 3);
    // This set outlives the constructor, and DetailControlFor asks it for a field's control; the
    // three helpers made below are locals and end with the constructor.
    Rows = std::make_unique<agendas::TDetailRows>(*panel, source);
    agendas::TDetailRows& r = *Rows;
    auto row = [](agendas::TDetailRows& rows, const char* caption, QStringList fields) {
        rows.Row(QString::fromUtf8(caption), fields);
    };
    row(r, "&Spotřeba", {QStringLiteral("Spotreba")});
    row(r, "&Datum", {QStringLiteral("Datum")});
    row(r, "Pa&ušál", {QStringLiteral("Pausal")});
    row(r, "Zá&loha", {QStringLiteral("Zaloha")});
    row(r, "Středis&ko", {QStringLiteral("Stredisko")});
    row(r, "Pozn.", {QStringLiteral("Poznamka")});
    row(r, "Celkem", {QStringLiteral("caCelkovaCastka")});
    row(r, "Rozdíl", {QStringLiteral("caRozdil")});
    // The rates and each tariff's readings sit in their groups; their edits
    // belong to the same rows (one control per field).
    agendas::TDetailRows rates(*sazby, source, QString());
    row(rates, "Zá&kladní", {QStringLiteral("Sazba")});
    row(rates, "Sní&žená", {QStringLiteral("SazbaSnizena")});
    agendas::TDetailRows basic(*zakladni, source, QString());
    row(basic, "Poč.stav", {QStringLiteral("PocStav")});
    row(basic, "Kon.s&tav", {QStringLiteral("KonStav")});
    row(basic, "Odebráno", {QStringLiteral("caSpotrebovano"), QStringLiteral("caJednotka")});
    agendas::TDetailRows reduced(*snizena, source, QString());
    row(reduced, "Poč.stav", {QStringLiteral("PocStavSnizena")});
    row(reduced, "Kon.stav", {QStringLiteral("KonStavSnizena")});
    row(reduced, "Odebráno", {QStringLiteral("caSpotrebovanoSnizena")});
    // Has to come before the loop over r.Edits: without the merge, Sazba, PocStav and the
    // reduced-rate fields would get no suggestion and konStav would stay null.
    r.Edits << rates.Edits << basic.Edits << reduced.Edits;
    r.Labels << rates.Labels << basic.Labels << reduced.Labels;
    resize(900, 560);
    // Measured on the whole content, not on one group, so the tallest of the four parts decides
    // the height.
    DefaultSplit = content->sizeHint().height() + 8;
    DesignNavWidth = 150;

    agendas::SetGridColumns(*FDBGrid1, {QStringLiteral("Spotreba"), QStringLiteral("Datum"),
                                        QStringLiteral("PocStav"), QStringLiteral("KonStav"),
                                        QStringLiteral("caSpotrebovano"), QStringLiteral("Sazba"),
                                        QStringLiteral("Zaloha"), QStringLiteral("caCelkovaCastka"),
                                        QStringLiteral("caRozdil")});
    // One pass does two jobs: it gathers the edits that get a suggestion and picks out the three
    // that form the Enter order. Datum is in both. KonStav gets no suggestion in the panel, as the
    // end reading is what the user types.
    QList<lib::TFDBEdit*> suggested;
    lib::TFDBEdit* spotreba = nullptr;
    lib::TFDBEdit* datum = nullptr;
    lib::TFDBEdit* konStav = nullptr;
    for (lib::TFDBEdit* e : r.Edits) {
        const QString f = e->DataField();
        for (const char* s : {"Datum", "Sazba", "PocStav", "Stredisko", "Zaloha", "Pausal", "PocStavSnizena",
                              "SazbaSnizena"})
            if (f == QLatin1String(s))
                suggested << e;
        if (f == QLatin1String("Spotreba"))
            spotreba = e;
        else if (f == QLatin1String("Datum"))
            datum = e;
        else if (f == QLatin1String("KonStav"))
            konStav = e;
    }
    SuggestFromRules(*FDBGrid1, suggested);
    // A new reading is typed type, date, end reading.
    auto enterTo = [](lib::TFDBEdit* from, lib::TFDBEdit* to) {
        // The state is checked at each key press, so the jump happens only while a reading is
        // being inserted. When an existing one is edited, next is left as it came and Enter keeps
        // its usual target.
        from->OnKeyEnterPress = [from, to](QWidget*, QWidget*& next) {
            db::TDataSource* s = from->DataSource();
            if (s && s->DataSet() && s->DataSet()->State() == db::TDataSetState::dsInsert)
                next = to;
        };
    };
    // Both calls need the loop to have found its edits, because enterTo uses its first argument
    // without a null check. The names compared there must therefore stay the same as in the rows
    // above.
    enterTo(spotreba, datum);
    enterTo(datum, konStav);
}

// The base handles the deletion first, and the count is then taken from the main table without
// waiting for the window to be activated.
void TfmKSpotreby::AfterDelete(db::TDataSet& dataSet)
{
    TOfficeTreeWindow::AfterDelete(dataSet);
    ShowRecordCount(MainDataSet());
}

void TfmKSpotreby::InsertFromText(const QString& text)
{
    db::TDataSet* ds = MainDataSet();
    if (!ds || !ds->Active())
        return;
    // Every field but the note and the cost centre keeps the new reading's value.
    QStringList kept;
    // The kept list is built from the table's own fields, so a column added later is kept without
    // a change here; the log book's fixed list works the other way round. With the fields
    // Spotreba, Datum, Poznamka and Stredisko the result is "Spotreba;Datum".
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const QString name = ds->Fields(i).FieldName();
        if (name != QLatin1String("Poznamka") && name != QLatin1String("Stredisko"))
            kept << name;
    }
    shell::InsertTemplateText(*ds, text, kept.join(QLatin1Char(';')));
}

} // namespace orbela::office
