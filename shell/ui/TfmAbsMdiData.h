#pragma once
// TfmAbsMdiData: the MDI window that works on the data modules' tables. It
// owns the list of its data sources (the first is the main one), applies the
// window's colours to its data controls, marks the fields that can be looked
// up in a code list and gives the data controls the hints and read-only flags
// of the field dictionary, runs the pick from a code-list window (F12), keeps
// the window's record templates and answers which data source, table and
// field the user works in.
//
// The pick: the asking window opens the code list of the active field
// (OpenLookupForm), which locates the field's value; Enter in the code list
// returns (ReturnToCaller(true)), Esc returns with nothing. While the code
// list brings the asking window back (the main options' PickReturning), the
// asking window's activation copies the chosen row into its record and closes
// a code list it opened for the pick. Activation is the MDI area's
// subWindowActivated, connected directly, so that it runs inside
// ReturnToCaller.

#include "data/utils/DataSources.h"
#include "shell/forms/RecordTemplates.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

namespace orbela::db {
class TDataSet;
class TDataSource;
class TField;
} // namespace orbela::db

namespace orbela::lib {
class TFDBGrid;
class TFFieldsInfo;
} // namespace orbela::lib

namespace orbela::shell {

class TDataPohled;

// What the data windows ask of the program's other parts (reports, the
// calculator). Unassigned: nothing, and the calculator is cancelled.
struct TDataWindowServices {
    // The report manager selects a window's report group, when it is open.
    std::function<void(const QString& reportKey)> SelectReportGroup;
    // The calculator dialog on value; true on OK with the result in value.
    std::function<bool(double& value)> ShowKalkulacka;
    // The calculator with the VAT breakdown of amount at the VAT date (a
    // TDateTime), the reduced or the basic rate's row preselected; true on OK
    // with the value, whether the VAT part was shown, and the chosen row's
    // rate, base and VAT. Unassigned: cancelled.
    std::function<bool(bool& reduced, double& value, bool& vatShown, double amount, double vatDate, double& base,
                       double& vat)>
        ShowKalkulackaDPH;
    // The save-as dialog of templates: the name, prefilled; the existing names.
    std::function<bool(QString& name, const QStringList& existing)> SaveVzorAs;
    // The list dialog: the caption and the items; true on OK with the chosen index.
    std::function<bool(const QString& caption, const QStringList& items, int& index)> ChooseFromList;
    // Whether the report group of the key (or a subgroup) has a default report.
    std::function<bool(const QString& reportKey)> HasDefaultReport;
    // The default report of the group previewed (preview) or printed.
    std::function<void(const QString& reportKey, bool preview)> PrintDefaultReport;
    // A report of the grid's visible columns, titled, previewed (preview) or printed.
    std::function<void(lib::TFDBGrid& grid, const QString& title, bool preview)> PrintGridTranscript;
    // The financial statements engine: recalculates one statement of the open
    // firm for the period, in thousands or not; false on failure (the engine
    // has shown why), true with the text of its warnings.
    std::function<bool(int period, const QString& statementId, bool thousands, QString& text)> RecalcVykaz;
};
TDataWindowServices& DataWindowServices();

class TfmAbsMdiData : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmAbsMdiData(QWidget* parent = nullptr);
    ~TfmAbsMdiData() override;

    // --- state -----------------------------------------------------------------------------
    data::TDataSources DataSources;
    // The names of the window's record templates.
    QStringList Templates() const;
    TRecordTemplates* TemplateStore() { return templates_ ? &*templates_ : nullptr; }

    QPointer<TfmAbsMdiData> PickCaller;
    QPointer<TfmAbsMdiData> PickList;
    bool Picked = false;
    bool CloseListAfterPick = false;
    QVariant PickValue;
    QString PickLocateFields;
    QString PickFieldName;
    QString PickSourceFields;
    QString PickTargetFields;
    db::TDataSet* PickTargetDataSet = nullptr;

    // --- replaced operations of the chain --------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void SetPickMode(bool value) override;
    void SetGridColor(TColor color) override;
    void SetCalcColor(TColor color) override;
    void SetLkpColor(TColor color) override;
    void SetMarkColor(TColor color) override;
    void SetOutOfPeriodFontColor(TColor color) override;
    void SetPickedFontColor(TColor color) override;
    void SetPickedColor(TColor color) override;
    void ActiveControlChanged() override;

    // --- added operations ------------------------------------------------------------------
    // Where input goes on after a value was filled in: a focused grid and its
    // selected field; else the next data control after the focused one.
    virtual void GetActiveField(QWidget*& control, db::TField*& field);
    virtual void FocusControlField(QWidget* control, db::TField* field);
    virtual TfmAbsMdiData* OpenLookupForm();
    virtual void LinkAsLookup(TfmAbsMdiData* caller);
    virtual void LocateValue(const QString& fields, const QVariant& value);
    virtual void ReturnToCaller(bool picked);
    virtual void CopyPickedValues();
    virtual void NavigatorAction();
    virtual QString GetRecordText() { return {}; }
    virtual void InsertFromText(const QString& text) { (void)text; }
    virtual void DeleteTemplate(const QString& name);
    virtual void SaveTemplate(const QString& name, const QString& text);
    virtual QString AskTemplateName() { return {}; }
    virtual void ResetPick();
    virtual QString GetReportKey() const { return {}; }
    // After the field dictionary set which columns of a view part are allowed.
    virtual void AdjustViewColumns(TDataPohled& part) { (void)part; }
    // Whether the window sets the data source's filter itself: its views
    // neither keep nor apply one.
    virtual bool SetsOwnFilter(const db::TDataSource* dataSource) const
    {
        (void)dataSource;
        return false;
    }
    virtual bool StartPick();
    // The program's dispatcher of windows by class name: opens (open) or only
    // asks for the window of className (any case); known tells whether the
    // class is known, wasOpen whether its window was open before.
    virtual TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open);
    virtual QWidget* ControlForField(db::TField* field) const;
    virtual db::TDataSource* ActiveDataSource() const;
    virtual void RefreshStatus() {}

    // --- plain operations --------------------------------------------------------------------
    db::TDataSet* ActiveTable() const;
    db::TField* ActiveField() const;
    lib::TFFieldsInfo* FieldsInfoOfDataSource(db::TDataSource* source) const;
    static lib::TFDBGrid* GridOfDataSource(QWidget* owner, db::TDataSource* source);
    bool GridColumnOfField(db::TField* field, lib::TFDBGrid*& grid, int& index) const;
    void SelectReportGroup();
    // The data grids of the window, in creation order.
    QList<lib::TFDBGrid*> Grids() const;
    // The main source's dataset, or nullptr.
    db::TDataSet* MainDataSet() const;

    // Marks the lookup fields, the labels' lookup mode and the hints and
    // read-only flags of the data controls from the field dictionary.
    void ApplyDictionary();
    // The same for the fields of the datasets given and the controls under
    // root (a page the window hosts).
    void ApplyDictionary(QWidget& root, const QList<db::TDataSet*>& dataSets);

protected:
    // What SetGridColor and SetCalcColor give each grid: its background, the
    // text colour of its calculated columns.
    static void GiveGridColor(lib::TFDBGrid& grid, TColor color);
    static void GiveCalcColor(lib::TFDBGrid& grid, TColor color);
    // Activation of the window: completes a pick, then the platform's.
    virtual void FormActivate();
    void AttachFrame() override;

private:
    void SubWindowActivated(QMdiSubWindow* sub);

    std::optional<TRecordTemplates> templates_;
    QMetaObject::Connection activation_;
};

// The data window of an object (the form of an MDI child), or nullptr.
TfmAbsMdiData* AsDataForm(QObject* object);
// Every open data window, in order of creation.
QList<TfmAbsMdiData*> DataForms();
// The fields of a field list "a;b" one by one, as ExtractFieldName walks them.
QStringList SplitFieldNames(const QString& names);

} // namespace orbela::shell
