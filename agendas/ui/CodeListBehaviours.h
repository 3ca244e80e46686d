#pragma once
// The code-list windows that add a little to their row: the statement
// formulas (recalculating statements), the document series (the document
// type editable by agenda, the document windows' series trees refreshed when
// the window is left), the chart of accounts (its functions menu) and the
// stations (read-only unless the administrator, in the lower right corner).

#include "agendas/ui/CodeListWindow.h"

#include <QPointer>

class QAction;
class QMdiSubWindow;

namespace orbela::agendas {

class TfmLAlgoritmy : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    explicit TfmLAlgoritmy(QWidget* parent = nullptr);

    QAction* miRecalcVykaz;
    QAction* miRecalcVsechnyVykazy;

    // "Přepočíst výkaz " and the current row's statement id.
    void UpdateFunctionCaptions();
    void miRecalcVykazClick();
    void miRecalcVsechnyVykazyClick();
    void AfterScroll(db::TDataSet& dataSet) override;
};

class TfmLDoklRady : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    explicit TfmLDoklRady(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormDestroy() override;
    void FirmChanged() override;
    void AfterScroll(db::TDataSet& dataSet) override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    // The document type editable only for a series of no agenda or of the invoices.
    void UpdateTypDokladu();

private:
    // The window was left: every document window's series tree reads the series again.
    void Left();
    bool active_ = false;
};

class TfmLRozvrh : public TCodeListWindow<shell::TfmAbsDb> {
    Q_OBJECT
public:
    explicit TfmLRozvrh(QWidget* parent = nullptr);
    // The functions menu's "&Obraty účtu", shown disabled: the chart keeps no
    // turnover window of its own.
    QAction* miObratyUctu;
};

class TfmGLogStanice : public TCodeListWindow<shell::TfmGAbs> {
    Q_OBJECT
public:
    explicit TfmGLogStanice(QWidget* parent = nullptr);
    // With nobody logged on the window closes; the code-list rights do not
    // apply, and only the administrator may change the log.
    void AfterCreate() override;
    int DefaultTop() const override;
    int DefaultLeft() const override;
};

} // namespace orbela::agendas
