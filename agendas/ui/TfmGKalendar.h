#pragma once
// The program-wide calendar "Kalendář" over "GKalend.DB": a row per day with
// its name day, holiday, tax deadlines and the user's own entries and
// reminders. Weekends and holidays are coloured, "&Nový rok" adds the next
// year (agendas/NovyRok.h) and "&Dnes" goes to today's row. Its grid marks
// rows, so the start-up's reminder marks today's.

#include "agendas/ui/CodeListWindow.h"
#include "shell/forms/Openers.h"

class QAction;

namespace orbela::agendas {

class TfmGKalendar : public TCodeListWindow<shell::TfmGAbs>, public shell::IMarkedRowsWindow {
    Q_OBJECT
public:
    explicit TfmGKalendar(QWidget* parent = nullptr);

    QAction* miNovyRok;
    QAction* miDnes;

    // Adds the next year; false when it could not be written (the error was shown).
    bool NovyRok();
    // Goes to today's row; false (and no move) when the calendar has none.
    bool Dnes();

    lib::TInterfaceToMarkedRows* GridMarkedRows() override;
    // A pick for an empty date goes to today.
    void LocateValue(const QString& fields, const QVariant& value) override;
    void GridCalcCellColor(lib::TFDBGrid& grid, int dataCol, int dataRow, lib::TCellPaintState& state) override;
};

} // namespace orbela::agendas
