#pragma once
// The search dialog: a search command built in the condition grid (search
// mode), run as the user types, so the window's record moves after every
// change. "&OK" keeps the found record and adds the command to the data
// source's history; "&Storno", Esc and closing return to the record that was
// current when the dialog opened.
//
// Settings in the window's section of the user ini: "SplA", the condition
// grid's splitter position, after the inherited window keys.

#include "platform/db/DataSet.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;

namespace orbela::lib {
class TFDBFilterGrid;
class TFFilter;
} // namespace orbela::lib

namespace orbela::shell {

class THledani;
class THledaniHist;
class TfmAbsDb;

class TfmHledani : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmHledani(QWidget* parent = nullptr);
    ~TfmHledani() override;

    QScrollArea* sbFilter;
    lib::TFDBFilterGrid* FilterGrid;
    QLabel* laHistorie;
    QComboBox* cbHistorie;
    QCheckBox* cbCaseSensitive;
    QCheckBox* cbFullCompare;
    QPushButton* btOK;
    QPushButton* btStorno;
    QStatusBar* StatusBar1;
    QLabel* laPanel0;

    // Prepares the dialog for the command over the data source of the window;
    // always true. The caller frees the command after the dialog.
    bool Init(THledani& search, TfmAbsDb& window, db::TDataSource* source);

    QString StatusText() const;
    THledaniHist* History() const { return history_.get(); }

    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

protected:
    void showEvent(QShowEvent* event) override;
    void End(int result) override;

private:
    void SearchChanged(std::unique_ptr<lib::TFFilter>& filter);
    void OptionsClicked();
    void HistorieChosen(int index);
    void OkClick();
    // Back to the kept record when the present one differs and still exists.
    void ReturnToKept();
    int RecNo() const;

    THledani* search_ = nullptr;
    db::TDataSource* source_ = nullptr;
    std::unique_ptr<THledaniHist> history_;
    db::TBookmark kept_;
    bool keeping_ = false;
    int filling_ = 0;
};

// The agenda window's search dialog for the command over the data source
// (Init, then shown modally). On OK the found record stays current.
void ShowSearchDialog(THledani& search, TfmAbsDb& window, db::TDataSource* source);

} // namespace orbela::shell
