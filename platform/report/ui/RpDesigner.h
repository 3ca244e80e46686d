#pragma once
// The report designer: a page at 50-200 % with mm rulers and named bands, whose
// elements are painted by their classes' Emit and the engine's renderer, so it
// shows what prints (a data text as "[dataset.field]").
//
// Elements are selected by click, rubber band and Shift, moved and resized by
// mouse and arrow keys (Shift+arrows resize) and deleted, each as their Block*
// flags allow; band heights are dragged at their lower edge and bands are added
// and removed through a dialog. The palette holds the registry's classes; those
// with an insert id above 100 come through the program's insert hook. A
// double-click offers an element to the program's edit hook first, then to the
// property grid, which edits every class through its property table.
//
// Every change can be undone (snapshots of the template). The designer writes
// only on Save, over its own file through the engine's atomic save; New fills a
// fresh report through the dialog's new-report hook, and Preview runs a copy of
// the report, on which the dialog's after-load hook runs, in a modal preview.
// Closing with unsaved changes asks first.
//
// Left out on purpose: Save As and other files (their names belong to the
// report manager), printing, align and distribute, a clipboard between
// templates, rich text, charts, cross-tabs, scripts, variables, composite
// reports and dragging fields from a list.

#include "platform/report/ReportDesignerDialogCore.h"
#include "platform/report/RpModel.h"
#include "platform/report/RpPage.h"

#include <QColor>
#include "platform/ui/ui/Dialog.h"
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QComboBox;
class QTableWidget;
class QScrollArea;
class QToolBar;

namespace orbela::report {

class TRpDesigner;
class TRpDesignCanvas;

// The title the designer draws on a band: its kind in Czech and its own name
// ("Záhlaví stránky (ZahlaviStrany)").
QString RpBandCaption(const TRpBand& band);

// What the designer offers the program's element dialogs.
class TRpDesignerContext {
public:
    TRpDesignerContext(TRpReport& report, QStringList dataSetNames, TRpDatasetResolver* resolver)
        : report_(report), names_(std::move(dataSetNames)), resolver_(resolver) {}
    TRpReport& Report() const { return report_; }
    const QStringList& DataSetNames() const { return names_; }
    // The fields of a dataset with their labels; none for an unknown dataset.
    std::vector<TRpFieldInfo> Fields(const QString& dataSet) const;
    TRpDatasetResolver* Resolver() const { return resolver_; }
    // Edits expression in the expression editor; true, with the new text, after OK.
    bool EditExpression(QWidget* parent, QString& expression) const;
    // The designer's frame around every element.
    static QColor FrameColor() { return QColor(0x80, 0x80, 0x80); }
    static Qt::PenStyle FrameStyle() { return Qt::DashLine; }
    // The designer's message naming a data field.
    static QString MessageDatafield() { return QStringLiteral("Datafield"); }

private:
    TRpReport& report_;
    QStringList names_;
    TRpDatasetResolver* resolver_;
};

// The program's hooks for its own elements.
struct TRpDesignerHooks {
    // A new element of a palette entry with an insert id above 100 at left, top of
    // band (added to the band by the hook); nullptr when there is none to insert.
    std::function<TRpElement*(int insertId, TRpDesignerContext& context, TRpBand& band, TRpLength left,
                              TRpLength top)>
        InsertElement;
    // Edits an element in the program's dialog. handled tells whether the element
    // is the program's; the answer whether it changed.
    std::function<bool(TRpDesignerContext& context, QWidget* parent, TRpElement& element, bool& handled)> EditElement;
};
TRpDesignerHooks& RpDesignerHooks();

class TRpDesigner : public ui::TDialog {
    Q_OBJECT
public:
    // Edits report, read from path, for owner (its datasets, resolver and hooks).
    TRpDesigner(TReportDesignerDialogCore& owner, std::unique_ptr<TRpReport> report, QString path,
                QWidget* parent = nullptr);
    ~TRpDesigner() override;

    TRpReport& Report() const { return *report_; }
    TRpDesignerContext& Context() const { return *context_; }
    bool Modified() const { return modified_; }
    bool SavedOnce() const { return savedOnce_; }

    // Selection, by names.
    QStringList SelectedNames() const;
    void Select(const QStringList& names);
    // Selects the element after (before) the first selected one, in the order
    // a reader meets them: band by band down the page, each band's elements
    // from the top and then from the left; round at the ends.
    void SelectNext(bool forward);
    TRpBand* CurrentBand() const;
    void SetCurrentBand(const QString& name);

    // Closing: with unsaved changes it asks whether to save them (Storno stays).
    void reject() override;

    // Commands.
    bool Save();
    bool CanUndo() const { return !undo_.empty(); }
    void Undo();
    void NewReport();
    void Preview();
    bool AddBand();                 // through the band dialog
    bool EditBand(TRpBand& band);   // through the band dialog
    void RemoveBand();              // the current band (a group header with its footer)
    void DeleteSelected();
    // Moves (dx, dy) or, with resize, resizes the selection; false when a Block* flag refused all.
    bool MoveSelected(TRpLength dx, TRpLength dy, bool resize = false);
    // Inserts an element of a palette entry at left, top of band; nullptr when none.
    TRpElement* InsertElement(int insertId, TRpBand& band, TRpLength left, TRpLength top);
    // The palette entry whose element the next click into a band inserts (0: none).
    void ArmInsert(int insertId);
    // A double-click: the program's edit hook, then the property grid.
    bool EditElement(TRpElement& element);
    // Sets a property of an element as the grid does (a yes/no or choice value
    // in the grid's Czech word or the template's own); false when refused.
    bool SetProperty(TRpElement& element, const QString& property, const QString& typed);
    // Runs a change as one undo step.
    void Change(const std::function<void()>& change);

    void SetZoom(int percent);   // 50-200
    int Zoom() const { return zoom_; }

    TRpDesignCanvas* Canvas() const { return canvas_; }
    QTableWidget* PropertyGrid() const { return grid_; }
    QString StatusText() const;
    // An element's and a band's body rectangle on the canvas (pixels).
    QRect ElementRect(const QString& name) const;
    QRect BandRect(const QString& name) const;

    // The items the canvas paints (page coordinates of the design page).
    const TRpPage& DesignPage() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TRpDesignCanvas;
    bool AskToClose();
    bool MoveRaw(TRpLength dx, TRpLength dy, bool resize);   // without an undo step
    void PushUndo(const QByteArray& snapshot);
    void Rebuild();           // after every change of the model
    void RefreshGrid();
    void Status(const QString& text);
    void Restore(const QByteArray& snapshot);
    TRpElement* Find(const QString& name) const;

    TReportDesignerDialogCore& owner_;
    std::unique_ptr<TRpReport> report_;
    std::unique_ptr<TRpDesignerContext> context_;
    QString path_;
    bool modified_ = false;
    bool savedOnce_ = false;
    bool closing_ = false;
    std::vector<QByteArray> undo_;
    QStringList selection_;
    QString currentBand_;
    int zoom_ = 100;
    int armed_ = 0;
    bool fillingGrid_ = false;

    TRpDesignCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolBar* palette_ = nullptr;
};

} // namespace orbela::report
