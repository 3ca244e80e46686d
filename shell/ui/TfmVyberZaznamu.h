#pragma once
// The record selection dialog "Výběr záznamů": the user builds the filter of
// one data source in a condition grid, with the data source's filter history,
// the two compare options and, below ("&Více >>"), a live grid of the records.
//
// It works on one view part its caller captured from the window: "&OK" writes
// the built filter into the part and the history and applies nothing; the
// caller applies the part's filter (or puts its own copy back on Cancel).
// "&Použít" applies the filter to the dataset at once.
//
// Settings in the window's section of the user ini: "SplA" (the upper half's
// height), "SplB" (the lower half's), "SplC" (the condition grid's splitter),
// "More" (the lower half shown), and "CS", "FC" (the options, written when the
// dialog closes after the section was erased, read by Init when asked to).

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QPointer>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QStatusBar;

namespace orbela::db {
class TDataSource;
}

namespace orbela::lib {
class TFDBFilterGrid;
class TFDBGrid;
class TFFilter;
} // namespace orbela::lib

namespace orbela::shell {

class TDataPohled;
class TFilterHist;
class TfmAbsDb;

class TfmVyberZaznamu : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmVyberZaznamu(QWidget* parent = nullptr);
    ~TfmVyberZaznamu() override;

    // --- the form -----------------------------------------------------------------------------
    QSplitter* Splitter1;
    QWidget* paUpper;
    QScrollArea* sbFilter;
    lib::TFDBFilterGrid* FilterGrid;
    QLabel* laHistorie;
    QComboBox* cbHistorie;
    QPushButton* btNovy;
    QPushButton* btPouzit;
    QPushButton* btOK;
    QPushButton* btStorno;
    QPushButton* btVice;
    QWidget* paLower;
    QGroupBox* gbZobrazit;
    QRadioButton* rbVsechny;
    QRadioButton* rbPouzite;
    QGroupBox* gbRozlisovat;
    QCheckBox* cbCaseSensitive;
    QCheckBox* cbFullCompare;
    QGroupBox* gbPodminka;
    QPlainTextEdit* meVyraz;
    lib::TFDBGrid* dbgZaznamy;
    QStatusBar* StatusBar1;
    QLabel* laPanel0;
    QLabel* laPanel1;

    // Prepares the dialog for the part; false when it must not be shown (a
    // record being edited, or a free expression the user keeps). The window
    // gives the focused field the first condition is made of; without it the
    // part's window is looked for among the open agenda windows.
    bool Init(TDataPohled& part, bool optionsFromIni, TfmAbsDb* window = nullptr);

    TDataPohled* Part() const { return part_; }
    bool More() const { return more_; }
    void SetMore(bool more);
    // The status bar's panel text (0 or 1).
    QString StatusText(int panel) const;

    // --- replaced operations ------------------------------------------------------------------
    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FilterChanged(std::unique_ptr<lib::TFFilter>& filter);
    void FilterCommand(std::unique_ptr<lib::TFFilter>& filter);
    void OkClick();
    void PouzitClick();
    void NovyClick();
    void VsechnyClick();
    void PouziteClick();
    void HistorieChosen(int index);
    void ViceClick();
    void FillHistory();
    void ShowStatus();
    void ArrangeColumns();

    TDataPohled* part_ = nullptr;
    std::unique_ptr<TFilterHist> history_;
    std::unique_ptr<lib::TFFilter> conditions_; // the conditions whose columns go left
    bool hasConditions_ = false;
    bool arrangeColumns_ = false;
    bool initialised_ = false;
    bool more_ = false;
    int upperHeight_ = 190;
    int lowerHeight_ = 220;
    int filling_ = 0;
};

// The record selection dialog on a part of a view of an agenda window: Init
// (options from the dialog's settings when optionsFromIni), then shown
// modally. True on OK: the part holds the built filter, which the caller
// applies. False when the dialog declined to open or was cancelled; a filter
// "&Použít" applied meanwhile stays on the dataset (the caller puts its own
// copy back).
bool VyberZaznamu(TDataPohled& part, bool optionsFromIni);

// The agenda window's "&Filtr ...": the dialog on the data source's part of a
// temporary view of the window; OK applies the part's filter and columns,
// Cancel the filters the window had.
void SelectRecords(TfmAbsDb& window, db::TDataSource* source);

} // namespace orbela::shell
