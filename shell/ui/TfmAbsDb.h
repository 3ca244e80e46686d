#pragma once
// TfmAbsDb: the window of every agenda. A detail panel with the data controls
// of the current record above a grid of the records, a status bar with the
// record count, the record's state and the hint of the focused field, and a
// context menu. It restores the user's layout (colours, split, view mode,
// focused control and field, current record), receives the data modules'
// change notifications, colours the grid rows outside the processed period
// and the located row of a pick, and asks before closing over an unsaved
// record.
//
// A concrete agenda window, in its FormCreate: adds its data sources to
// DataSources (main first), binds fiMaster and FDBGrid1 to the main source,
// calls TfmAbsDb::FormCreate, then subscribes to each source's notification
// hub (AddHooks(this, data::kHookAll)); in FormDestroy it unsubscribes
// (RemoveHooks) before calling TfmAbsDb::FormDestroy.
//
// User-ini keys of the window's section, after those of every window:
// "clGrid", "clCalc", "clLkp", "clSel" (read only without "RootColors"),
// "SplA" (the detail height, used once), "<grid>MLH" per data grid, "VM" (the
// view mode, modulo 128), "ActCtrl"/"ActFld" (the focused control and the
// grid's field), "MBmk" (the main source's bookmark as text).

#include "data/notify/NotifyEvents.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "shell/forms/AgendaRules.h"
#include "shell/ui/TfmAbsMdiData.h"
#include "shell/views/ViewWindow.h"

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabBar;

namespace orbela::data {
class TPopupMenu;
}

namespace orbela::lib {
class TFDBGrid;
class TFFieldsInfo;
struct TCellPaintState;
} // namespace orbela::lib

namespace orbela::shell {

class IViewWindow;
class TAgendaViewWindow;
class TFormPohledy;
class TAgendaCommands;
class TLazyPart;

// The three panels of the agenda window's status bar: the record count (80
// pixels), the state image (21) and the field hint (150, stretching). Each
// panel has its own tool tip.
class TAgendaStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit TAgendaStatusBar(QWidget* parent = nullptr);
    static constexpr int kWidths[3] = {80, 21, 150};

    QString Text(int panel) const;
    void SetText(int panel, const QString& text);
    QString Hint(int panel) const;
    void SetHint(int panel, const QString& hint);
    TStateImage Image() const { return image_; }
    void SetImage(TStateImage image);
    // The panel under a point, by the panels' widths.
    int PanelAt(const QPoint& pos) const;
    QRect PanelRect(int panel) const;
    // The hint of the last panel is shown also when its text does not fit.
    bool ShowHints = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString texts_[3];
    QString hints_[3];
    TStateImage image_ = TStateImage::None;
};

// The 14 x 14 image of a record state (white transparent).
QPixmap StateImagePixmap(TStateImage image);

class TfmAbsDb : public TfmAbsMdiData, public data::INotifySubscriber {
    Q_OBJECT
public:
    explicit TfmAbsDb(QWidget* parent = nullptr);
    ~TfmAbsDb() override;

    // --- the form -----------------------------------------------------------------------------
    QWidget* paTop;
    lib::TFScrollBox* ScrollBox1;
    QSplitter* Splitter1;
    QWidget* paGrid;
    QFrame* Bevel1;
    lib::TFDBGrid* FDBGrid1;
    QTabBar* TabSet1;
    QWidget* paStatusBar;
    TAgendaStatusBar* StatusBar1;
    QFrame* paFastSearch;
    QLabel* laSearchFieldName;
    QLineEdit* edFastSearch;
    lib::TFFieldsInfo* fiMaster;
    data::TPopupMenu* pmEditor;
    QMenu* miVzory;
    data::TPopupMenu* pmAuxPopupMenu;
    // The commands of pmEditor, their keys and the fast search (AgendaCommands.h).
    TAgendaCommands* Commands = nullptr;

    // --- state --------------------------------------------------------------------------------
    int ViewMode = 0;
    int SavedSplit = -1;
    int DefaultSplit = -1;
    static constexpr int kFirstSizeListRows = 10;
    int InterfaceMode = -1;
    QString MainBookmark;
    bool FastSearchActive = false;

    // --- hooks of the change notifications ------------------------------------------------------
    QString SubscriberName() const override { return Name(); }
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    void StateChange(db::TDataSource& sender) override;
    void AfterScroll(db::TDataSet& dataSet) override;
    void AfterInsert(db::TDataSet& dataSet) override;
    void AfterDelete(db::TDataSet& dataSet) override;
    // Subscribes the window to a data source's notification hub; RemoveHooks
    // (run by FormDestroy, while every part of the window exists) takes every
    // subscription back.
    void AddHooks(data::TNotifyEvents& hub, int hookTypes = data::kHookAll);
    void RemoveHooks();

    // --- virtual operations ---------------------------------------------------------------------
    virtual void ShowFieldHint();
    virtual void ShowRecordCount(db::TDataSet* dataSet);
    // The grid a tab brings up takes the focus, and the status bar shows its
    // data's count and state.
    void FocusShownGrid(lib::TFDBGrid& grid);
    virtual void SetViewMode(int mode);
    virtual void GridCalcCellColor(lib::TFDBGrid& grid, int dataCol, int dataRow, lib::TCellPaintState& state);
    virtual bool AnyDataSetInState(std::initializer_list<db::TDataSetState> states) const;
    virtual QWidget* DetailControlFor(db::TField* field) const;
    virtual bool CalculateField(db::TField* field);
    virtual int DefaultViewMode() const { return vmSplit; }
    virtual void ConnectControls();
    // A part of the window built when first shown or asked for (TLazyPart),
    // hidden until then. Built, it is wired as its window's own controls
    // (PartBuilt).
    TLazyPart* AddLazyPart(QWidget* parent, const char* name, std::function<void(QWidget&)> build);
    // A setting for a control of the name that the window does not have: the
    // parts still to build keep it, and the one that builds the control sets
    // it then (TLazyPart::Later). False when no part is left to build.
    bool Later(const QString& key, const QString& name, const std::function<void(QWidget&)>& apply);
    // A data grid built when the part that holds it is first shown, or when a
    // road asks for its source's grid (GridFor): the part builds the grid of
    // the name, bound to the source. Until then the window keeps for it what
    // it sets on its grids (colours, title rows, interface mode, the view's
    // columns) and gives it all as it is built. Called again with the source
    // once the window binds it.
    void AddLateGrid(TLazyPart& part, const QString& gridName, const db::TDataSource* source = nullptr);
    // The first grid bound to the source; one still to build is built now
    // when build asks it, else nullptr.
    lib::TFDBGrid* GridFor(const db::TDataSource* source, bool build);
    // Whether the source's grid is one still to build.
    bool GridWaits(const db::TDataSource* source) const;
    // Runs apply as soon as the source's grid is built (at once when it is).
    void WhenGridBuilt(const db::TDataSource* source, std::function<void()> apply);
    virtual QWidget* FirstTabControl() const;
    virtual void FocusFirstField();
    virtual void FocusGridColumn(db::TField* field);
    virtual void ApplyThousandsSeparator();
    // The program's confirmation flags for saving and deleting: a window
    // that owns its tables gives them to those (the data modules' tables
    // take them from their modules).
    virtual void SetConfirmFlags(bool confirmPost, bool confirmDelete)
    {
        (void)confirmPost;
        (void)confirmDelete;
    }

    // --- replaced operations --------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    bool CanCloseByEsc() const override;
    bool FormClaimsKey(const QKeyEvent* event) const override;
    bool FormKeyDown(QKeyEvent* event) override;
    void LinkAsLookup(TfmAbsMdiData* caller) override;
    void ResetPick() override;
    void SetPickMode(bool value) override;
    void SetPickedColor(TColor color) override;
    void SetGridColor(TColor color) override;
    void SetCalcColor(TColor color) override;
    void SetLkpColor(TColor color) override;
    bool RunCalculator() override;
    bool HasBasicReport() const override { return true; }
    void PreviewBasicReport() override;
    void PrintBasicReport() override;
    QString GetRecordText() override;
    void InsertFromText(const QString& text) override;
    QString AskTemplateName() override;
    void SaveTemplate(const QString& name, const QString& text) override;
    void DeleteTemplate(const QString& name) override;
    void RefreshStatus() override;
    void SetCaption(const QString& text) override;
    void ActiveControlChanged() override;

    // --- plain operations -----------------------------------------------------------------------
    int DetailHeight() const;
    TSplitMeasures SplitMeasures() const;
    bool IsDetailMaximized() const;
    bool IsGridMaximized() const;
    bool IsDefaultSplit() const;
    // The detail's default height; the next split view takes it, unless the
    // window is being built with a split the user left (read from the ini).
    void SetDefaultSplit(int height);
    void SetInterfaceMode(int mode);
    void FocusDetailField(db::TField* field);
    void SwitchGridDetail();
    // The template items of the context menu's "V&zory" (the same builder
    // serves the main window's template button).
    void FillTemplateMenu(QMenu* menu);
    void BuildTemplateMenus();
    // The question before closing over an unsaved record; true: close (the
    // record cancelled). It is EndEdit.
    bool CanClose() override;
    // The one way the window's edit ends before its data is taken away (its
    // close, the program's end, the firm's close or change, a restore): the
    // close question, then on Ano what is typed is given up, each detail
    // before its master; nothing is stored. Answers whether the window holds
    // nothing in edit now (false after Ne, Esc on the question, or a cancel
    // that failed).
    bool EndEdit();
    // Every open navigator window of the program rebuilds its tree when it is
    // built from the table (code-list windows call it after their table changed).
    void RefreshNavigators(db::TDataSet* table);
    // The identifier of the running edit timer, 0 when none runs.
    int EditTimerId() const { return editTimerId_; }
    // The edit timer fired: stopped, then the countdown dialog while a dataset
    // is still in edit, and what its answer asks.
    void EditTimerFired();

    // The window's own datasets (not a data module's): the thousands
    // separator is theirs to apply.
    QList<db::TDataSet*> OwnDataSets;

    // --- views ----------------------------------------------------------------------------------
    // The window's saved views: created, loaded and its last current state
    // applied at creation; the current state is stored by WriteIni. None for a
    // window without a form key or without the global data module.
    std::unique_ptr<TFormPohledy> Views;
    // The window as the views see it; temporary views are made over it.
    // Valid while Views exists.
    IViewWindow* ViewWindow() const;
    // The component name of a data source in the stored views: "ds" and its
    // dataset's name without "ta" ("taPolozky" gives "dsPolozky").
    virtual QString DataSourceName(const db::TDataSource* source) const;
    // Applies the named view and makes it the active one (the views menu's
    // command); false when the window has no view of that name.
    bool ApplyNamedView(const QString& name);
    // The name of the active named view, loading one still pending; empty
    // when none.
    QString ActiveViewName();
    // After a firm change the columns follow the new firm's dictionary.
    void FirmChanged() override;
    // How many times a firm change made the views' columns follow the firm
    // (a count, for tests): the one made while the window is created, when
    // the views were just applied to the same columns for the same firm, is
    // not made again.
    int ViewColumnsAdapted() const { return viewColumnsAdapted_; }

protected:
    // A part just built after the window's creation gets what the creation
    // gives every control: the dictionary's hints and read-only marks, the
    // lookup colour, the context menu and fields companion, the interface
    // mode. Built before the creation, the creation reaches it.
    virtual void PartBuilt(QWidget& part);

    // At its first size (no size or split of the user's remembered), once
    // shown, no larger than the main window's area and as far as it leaves
    // room: the window grows to show its detail's form whole and under it
    // kFirstSizeListRows rows of its list. Where both do not fit, the form
    // comes first and the list takes the rest; the split it takes becomes
    // the default one. A list alone grows to show its columns whole across
    // and its rows.
    virtual void FitFirstSize();
    // The height the detail gives its form when it shows the form whole, else
    // -1. A form that has grown beyond it since is no longer whole there; one
    // that has only changed within it (another page of a tab set) still is.
    int WholeFormHeight() const;
    // The detail's form (null when the detail is hidden), its measures as its
    // parts show now. A part shown or hidden while the window is hidden does
    // not tell the panels around it: they would keep the measure they had
    // with the part as it was.
    QWidget* MeasuredForm() const;

    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The edit timeout (window timer 1): started by a key release while a
    // dataset is in edit, stopped when none is; when it fires, the countdown
    // dialog (TfmAbortEdit) saves, cancels or lets the user go on.
    virtual void StartEditTimer();
    virtual void StopEditTimer();
    void FormKeyUp(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The context menu and fields companions of the data controls and labels under the root.
    void ConnectDataControls(const QWidget& root, const QList<lib::TFFieldsInfo*>& infos);
    bool controlsConnected_ = false;
    QList<TLazyPart*> lazyParts_;
    // What the creation gives every grid: its menu, fields companion, cell
    // colours and the hint of its column.
    void ConnectGrid(lib::TFDBGrid& grid, const QList<lib::TFFieldsInfo*>& infos);
    struct TLateGrid {
        TLazyPart* Part = nullptr;
        QString Name;
        const db::TDataSource* Source = nullptr;
        // "<grid>MLH" as read, written back while the grid is not built.
        bool MultiLineHeader = true;
    };
    std::vector<TLateGrid> lateGrids_;
    const TLateGrid* WaitingGrid(const db::TDataSource* source) const;
    // A setting of the key for every grid still to build, given as it is built.
    void LaterGrids(const QString& key, const std::function<void(lib::TFDBGrid&)>& apply);
    void LayoutViewMode(int mode);
    void ApplyDetailHeight(int height);
    void SplitterMoved();
    void CreateTemplateFromRecord();
    void AskDeleteTemplate();
    void InsertTemplate(const QString& name);
    void TellMsgWindowOnClose();
    // After an activation: a window without a focused control of its own
    // (opened without a remembered one) and a list brought forward for a
    // pick take the focus in the grid, so that their keys act at once.
    void FocusAfterActivation();

    // Creation step of the views; false when the window keeps none.
    bool CreateViews();

    std::unique_ptr<TAgendaViewWindow> viewWindow_;
    // What the views' columns depend on (the grids, their sources and columns,
    // the fields' and columns' read-only marks, the organisation type) as the
    // views were applied at creation; dropped at the first firm change.
    struct TViewColumnsState {
        QString TypOrganizace;
        TViewStamp Stamp;
        QByteArray ReadOnly;
        bool operator==(const TViewColumnsState&) const = default;
    };
    TViewColumnsState ViewColumnsState() const;
    std::optional<TViewColumnsState> viewsAppliedTo_;
    int viewColumnsAdapted_ = 0;
    std::vector<std::pair<data::TNotifyEvents*, int>> hubs_;
    bool destroying_ = false;
    bool layingOut_ = false;
    bool fitOnShow_ = false;
    // The split read from the ini, kept until the window is first shown: the
    // defaults its building applies do not replace it.
    int iniSplit_ = -1;
    // The height of the detail's form when the window was last closed showing
    // it whole (-1: not whole, or not known). A taller form now (another kind
    // of firm shows other rows) is fitted as at the first opening.
    int iniWholeForm_ = -1;
    int editTimerId_ = 0;
};

// The agenda window of an object, or nullptr.
TfmAbsDb* AsAgendaForm(QObject* object);

} // namespace orbela::shell
