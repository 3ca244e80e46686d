#pragma once
// "Sestavy": the report manager. The report groups and their reports in a
// tree (what the open firm sees), the print range, period, copies and printer
// of the selected report, the margins and copy ability of the program's
// printer, and the actions preview, print, edit, restore, copy, delete and
// default. What each control allows is the rule ManagerControls; the files
// are changed by the manager's actions of reports/groups.

#include "shell/ui/MenuClients.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbela::lib {
class TFEdit;
}

namespace orbela::reports {

class TReportGroup;
class TReportRec;

class TfmSestavy : public QWidget, public shell::TfmAbsMdi, public shell::IReportManager {
    Q_OBJECT
public:
    explicit TfmSestavy(QWidget* parent = nullptr);
    ~TfmSestavy() override;

    QLabel* laObsah;
    QTreeWidget* TreeView1;
    QWidget* paPopisSestavy;
    QLabel* laPopisSestavy;
    QPushButton *Nahled, *Tisk, *btZavrit, *btVice;
    QTabWidget* PageControl1;
    // "S&estava"
    lib::TFEdit *DatumOd, *DatumDo;   // date edits
    QRadioButton *rbAktualni, *rbOznacene, *rbVsechny, *rbPodleFiltru;
    QSpinBox* fseKopii;
    QRadioButton *rbVychoziTiskarna, *rbJinaTiskarna;
    QComboBox* cbRepTiskarny;
    // "Tisk&árna"
    QComboBox* cbTiskarny;
    QSpinBox *HorniOkraj, *LevyOkraj, *PravyOkraj, *SpodniOkraj;
    QPushButton* btVlastnosti;
    QCheckBox* OvladacUmiKopie;
    QRadioButton *rbNahoru, *rbStred, *rbDolu;
    QMenu* pmSestavy;
    QAction *acNahled, *acTisk, *acZakladni, *acUpravit, *acZkopirovat, *acSmazat, *acObnovit;

    // --- the tree ----------------------------------------------------------------------------
    void BuildTree();
    // Selects and expands the first group node of that folder name that has
    // children, unless the selection lies inside it already; false without one.
    bool TrySelectGroup(const QString& key);
    void SelectGroup(const QString& key) override { TrySelectGroup(key); }
    TReportRec* SelectedReport() const;
    TReportGroup* SelectedGroup() const;   // the group of the selection (a report's own group)
    QTreeWidgetItem* ReportItem(const TReportRec* report) const;
    void UpdateControls();
    // 1 current, 2 marked, 3 by filter, 0 all.
    int GetRange() const;

    // --- actions ------------------------------------------------------------------------------
    void NahledClick();
    void TiskClick();
    void UpravitClick();
    void ObnovitClick();
    void ZkopirovatClick();
    void SmazatClick();
    void ZakladniClick();
    void SaveReportSettings(TReportRec& report);
    void LoadPrinterPage();
    void SavePrinterPage();
    void PrinterChosen(int index);
    void ShowPrinterProperties();

    // --- the window framework -------------------------------------------------------------
    void PreviewBasicReport() override;
    void PrintBasicReport() override;
    bool HasBasicReport() const override;
    void FirmChanged() override;
    void RefreshList() override;
    void RefreshCaptions() override;
    bool CanClose() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

    // The printer the properties dialog edits, kept per name.
    static QPrinter& KeptPrinter(const QString& name);
    // The message of the program's printer list without printers.
    static QString NoPrinterText();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGroup(QTreeWidgetItem* parent, TReportGroup& group);
    QTreeWidgetItem* AddReport(QTreeWidgetItem* parent, TReportRec& report);
    void SetItemIcon(QTreeWidgetItem* item);
    void SelectionChanged();
    // The report's copies and printer as its definition keeps them.
    void ShowPrintChoices(const TReportRec& report);
    void RunSelected(bool preview);
    void StorePeriod();
    void ApplyPrinterChoice();

    std::weak_ptr<TReportRec> current_;
    bool loadingPrinterPage_ = false;
    bool applying_ = false;
};

// Registers the manager by its class name and hooks it into the groups' life.
void RegisterReportManager();
// The screen rectangle of the open manager's "Nahled" (mode 0) or "Tisk" (1)
// button; empty while the manager is closed.
QRect ManagerButtonRect(int mode);

} // namespace orbela::reports
