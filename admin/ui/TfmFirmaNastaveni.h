#pragma once
// The firm settings window "Nastavení firmy": a tree of setting groups on the
// left, the page of the selected group on the right. The pages edit the firm
// record, its bank accounts and its code lists through the modules' own
// tables; a page saves itself when the user leaves it (another page, the
// window closed, another window activated).

#include "admin/settings/PageSave.h"
#include "admin/settings/SettingsTree.h"
#include "shell/ui/MenuClients.h"
#include "shell/ui/TfmAbsMdiData.h"

#include <QPointer>
#include <QSet>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QShowEvent;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbela::admin {

class TfmFirmaAbsPage;

class TfmFirmaNastaveni : public shell::TfmAbsMdiData, public shell::IActiveDataSource {
    Q_OBJECT
public:
    explicit TfmFirmaNastaveni(QWidget* parent = nullptr);
    ~TfmFirmaNastaveni() override;

    // --- controls ----------------------------------------------------------------------------
    QWidget* paLeft;
    QLabel* laObsah;
    QTreeWidget* twObsah;
    QSplitter* Splitter1;
    QWidget* paMain;
    QLabel* laHeader;
    // Shown to a user without the right to edit the firm's parameters: the
    // pages only show.
    QLabel* laJenCteni;
    QWidget* paPage;
    QStatusBar* StatusBar1;
    QMenu* pmEditor;
    QAction* miNavigator;

    // --- the chain -----------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    // After a logon the pages follow the new user's right to edit them.
    void AfterCreate() override;
    void RefreshCaptions() override;
    void RefreshList() override;
    void FirmChanged() override { RefreshList(); }
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void ActiveControlChanged() override;
    bool CanCloseByEsc() const override;
    bool FormKeyDown(QKeyEvent* event) override;
    TfmAbsMdiData* OpenLookupForm() override;
    void CopyPickedValues() override;
    void FocusControlField(QWidget* control, db::TField* field) override;
    bool FormClaimsKey(const QKeyEvent* event) const override;
    QWidget* ControlForField(db::TField* field) const override;
    db::TDataSource* ActiveDataSource() const override;
    db::TDataSource* ActiveDataSource() override { return std::as_const(*this).ActiveDataSource(); }

    // --- pages -----------------------------------------------------------------------------------
    // The page of the node (nothing for none): a page of another class
    // replaces the current one; the header shows the node's path.
    void ShowPage(QTreeWidgetItem* item);
    // Posts the current page's pending records; a failure other than a
    // refused check is shown. Never entered twice at once.
    void SavePage();
    void FreePage();
    TfmFirmaAbsPage* Page() const { return page_; }
    // The nodes in tree order (pre-order), as "SelectedPage" counts them.
    QList<QTreeWidgetItem*> Items() const;
    int SelectedIndex() const;
    // The field hint of the focused control in the status bar.
    void ShowFieldHint();

protected:
    void AttachFrame() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusFirstControl();
    // A window shown normal grows (within the main window's area) by what
    // the page's scroll box lacks of its content's width: every caption and
    // field of the page whole.
    void FitPageWidth();
    // At the first show without a stored split: the tree wide enough for its names.
    void FitTreeWidth();
    // Every open document window reads its series again (a series added or renamed here).
    void RefreshSeriesTrees();

    QList<TSettingsNode> nodes_;
    TfmFirmaAbsPage* page_ = nullptr;
    QString pageClass_;
    TSaveGuard saving_;
    int storedPage_ = 0;
    // Whether the user's settings hold the split (else the first show fits it).
    bool splitStored_ = false;
    bool pickedPsc_ = false;
    bool focusAfterPsc_ = false;
    bool closing_ = false;
    // The records the pages edited: any still in edit when the window goes
    // is cancelled there, not left pending in the data module.
    QSet<db::TDataSet*> touched_;
};

extern QPointer<TfmFirmaNastaveni> fmFirmaNastaveni;

// Opens the firm settings window, or brings the open one to the front.
TfmFirmaNastaveni* ShowFirmaNastaveni();

} // namespace orbela::admin
