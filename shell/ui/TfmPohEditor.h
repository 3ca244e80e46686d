#pragma once
// The view editor "Vlastnosti pohledu": one page per aspect of a part of a
// view (the shown columns with their order and width, the duplicate-on-insert
// and tab-stop flags, the sort keys and the record filter). All pages change a
// working copy of the edited view; OK gives the edited view the copy's columns
// and filters, Storno (also Esc and the close box) puts back on the window
// what the "&Použít" buttons changed. Without right 2 ("Správa pohledů")
// every list and button of the pages is disabled.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QListWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace orbela::db {
class TDataSource;
}

namespace orbela::shell {

class TDataPohled;
class TFilterHist;
class TFormPohled;
class TfmAbsDb;
class TfmPohledy;

// A list of checkable items whose items the user drags to another place:
// the dragged item keeps its check and stays selected.
class TCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckList(QWidget* parent = nullptr);
    // Moves the item at from to the place to; it keeps its state and selection.
    void MoveItem(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The item under the mouse when a button went down.
    QListWidgetItem* dragItem_ = nullptr;
};

class TfmPohEditor : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmPohEditor(QWidget* parent = nullptr);
    ~TfmPohEditor() override;

    // The page indexes of pcMain.
    enum TPage { pgSloupce, pgDuplikace, pgTabelatory, pgTrideni, pgVyber };

    QWidget* paCast;
    QComboBox* cbCast;
    QTabWidget* pcMain;
    // "Sloup&ce"
    TCheckList* cklbSloupce;
    QPushButton* btSloupceNahoru;
    QPushButton* btSloupceDolu;
    QPushButton* btSloupceVse;
    QPushButton* btSloupceZrusit;
    QPushButton* btSloupcePouzit;
    QLabel* laSirka;
    QLineEdit* edSirka;
    // "&Duplikace"
    TCheckList* cklbDuplikace;
    QPushButton* btDuplikaceVse;
    QPushButton* btDuplikaceZrusit;
    QPushButton* btDuplikacePouzit;
    // "&Tabelátory"
    TCheckList* cklbTabelatory;
    QPushButton* btTabelatoryVse;
    QPushButton* btTabelatoryZrusit;
    QPushButton* btTabelatoryPouzit;
    // "T&řídění"
    TCheckList* cklbTrideni;
    QPushButton* btTrideniNahoru;
    QPushButton* btTrideniDolu;
    QRadioButton* rbRostouci;
    QRadioButton* rbKlesajici;
    QPushButton* btTrideniPouzit;
    // "Výběr &záznamů"
    QPlainTextEdit* meFiltr;
    QComboBox* cbHistorie;
    QPushButton* btNovyVyber;
    QPushButton* btVlastnosti;
    QPushButton* btSmazat;
    QPushButton* btFiltrPouzit;

    QPushButton* btOK;
    QPushButton* btStorno;

    // Prepares the editor for view of window, showing the part of source (the
    // first part when source is nullptr or not the window's). False when the
    // editor must not be shown: a data source of the window holds an unsaved
    // record (the user is asked to save it first and opens the editor again).
    bool Init(TfmAbsDb& window, TFormPohled& view, db::TDataSource* source, TfmPohledy* manager);

    // The working copy and its part on the pages (nullptr once OK or Storno is done).
    TFormPohled* WorkingCopy() const { return work_.get(); }
    TDataPohled* CurrentPart() const { return part_; }

    // The page handlers, as the buttons run them.
    void ShowPart(int index);
    void StoreLists();
    void ApplyColumnsPage();
    void ApplyDuplikacePage();
    void ApplyTabelatoryPage();
    void ApplyTrideniPage();
    void ApplyFiltrPage();
    void ClearFilter();
    void ChooseHistory(int index);
    // "&Nový výběr" (newSelection) and "&Vlastnosti": the record selection dialog.
    void SelectRecords(bool newSelection);
    // Takes the width edit's text (when it is left).
    void TakeWidth();

    // OK is refused for a part without a shown column; Storno (also Esc and
    // the close box while the working copy exists) undoes the applied pages.
    void End(int result) override;

    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

private:
    void FillLists();
    void FillHistory();
    void ShowFilter();
    void UpdateColumnButtons();
    void ShowWidth();
    void UpdateSortButtons();
    void SetSortDir(int dir);
    void SortItemChanged(QListWidgetItem* item);
    void SetAll(QListWidget* list, bool checked);
    void MoveSelected(TCheckList* list, int by);
    void EnableRights();
    bool Ok();
    void Cancel();
    // What the window shows now, as a view to compare with and to apply.
    std::unique_ptr<TFormPohled> WindowNow() const;
    // The window shows again what it showed when shown was taken.
    void ShowAgain(TFormPohled& shown) const;
    QString PartCaption(int index) const;

    TfmAbsDb* window_ = nullptr;
    TFormPohled* view_ = nullptr;
    std::unique_ptr<TFormPohled> work_;
    // The window's state when the editor opened.
    std::unique_ptr<TFormPohled> original_;
    TDataPohled* part_ = nullptr;
    std::unique_ptr<TFilterHist> history_;
    TfmPohledy* manager_ = nullptr;
    int active_ = 0;
    int sortGuard_ = 0;
};

// Edits view of window in the view editor, showing the part of source;
// manager: the views manager that opened it, else nullptr. True on OK.
bool EditPohled(TfmAbsDb& window, TFormPohled& view, db::TDataSource* source, TfmPohledy* manager);

// The agenda window's "&Úprava pohledu": the editor on the window's current
// state, the part of source shown; then the window shows its record count.
void EditWindowView(TfmAbsDb& window, db::TDataSource* source);

} // namespace orbela::shell
