#pragma once
// What the document windows with a VAT breakdown share (the cash book, the
// receivables and payables): detail panels built of rows, the tab set of the
// VAT and the currency, the date last entered suggested for "Datum" and the
// rules' suggestion for the other fields, the control chosen after Enter and
// after a pick from a code list, the calculator with VAT on the VAT amounts,
// text completion on "Text" and the insert from a template.
//
// A concrete window builds its panels in its constructor (AddRows,
// BuildVatPage) and ends it with WireEdits; it gives its rules' suggestion,
// its focus tables and the fields its templates leave alone. User-ini keys of
// its section, besides the series tree's: "Datum" (the date last entered).

#include "agendas/DocumentFocus.h"
#include "agendas/LastDate.h"
#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

#include <functional>
#include <memory>
#include <vector>

class QTabBar;
class QVBoxLayout;

namespace orbela::lib {
class TFDBEdit;
class TFLabel;
} // namespace orbela::lib

namespace orbela::agendas {

class TDetailRows;

class TDocumentWindow : public TSeriesWindow<shell::TfmLAbsD> {
    Q_OBJECT
public:
    ~TDocumentWindow() override;

    // The tab set over the VAT page and the currency page, and the label
    // naming the page.
    QTabBar* TabSetDPHCizi = nullptr;
    lib::TFLabel* laDPH = nullptr;
    QWidget* paDPH = nullptr;
    QWidget* paCiziMeny = nullptr;

    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void DataChange(db::TDataSource& sender, db::TField* field) override;
    bool StartPick() override;
    void CopyPickedValues() override;
    void FocusControlField(QWidget* control, db::TField* field) override;
    bool CalculateField(db::TField* field) override;
    QWidget* DetailControlFor(db::TField* field) const override;
    void InsertFromText(const QString& text) override;

    // Tab 0 the VAT, tab 1 the currency.
    void ShowTab(int tab);
    // The date last entered: the window's own, or one for its class.
    TLastDate& LastDate() const { return *lastDate_; }

protected:
    // sharedLastDate: the class's date last entered; nullptr: the window's own.
    TDocumentWindow(const QStringList& agendas, TLastDate* sharedLastDate, QWidget* parent);

    // The suggestion of a field of a new document (the edits' and the
    // grid's): the last date for "Datum" while there is one, else the rules'.
    void DocumentDefaultValue(db::TField& field);
    virtual void RulesDefaultValue(db::TField& field, QVariant& value) = 0;
    // The fields a template leaves alone.
    virtual const QStringList& TemplateKept() const;

    // --- building ---------------------------------------------------------------------------------
    // The rows of a panel of the window (household edits with the suffix "H").
    TDetailRows& AddRows(QWidget& panel, db::TDataSource& source, const QString& suffix = {});
    // The tab set, the label "laDPH" and the VAT page with its rows into the
    // column; the currency page ("paCiziMeny") with the window's own rows
    // (currency fills them), built when the page is first shown.
    void BuildVatPage(QWidget* parent, QVBoxLayout* column, db::TDataSource& source,
                      std::function<void(TDetailRows&)> currency);
    // After the panels: the suggestion on the grid and on the edits of these
    // fields, the window's Enter choices, completion on "Text", the tab set.
    void WireEdits(const QStringList& suggested);
    // A panel built when first shown (TLazyPart): its edits wired as WireEdits wires them.
    void PartBuilt(QWidget& part) override;

    TFocusTable EnterFocus;
    TFocusTable PickFocus;

    // A control by its object name; whether it is shown and enabled.
    QWidget* Control(const QString& name) const;
    bool Shown(const QString& name) const;
    QList<lib::TFDBEdit*> Edits() const;

private:
    TLastDate ownLastDate_;
    TLastDate* lastDate_;
    std::vector<std::unique_ptr<TDetailRows>> rows_;
    void WireEdit(lib::TFDBEdit& edit);
    QStringList suggested_;
    std::function<void(QWidget*, QWidget*&)> enter_;
    QPointer<QWidget> pickFrom_;
    QPointer<QWidget> pickNext_;
};

} // namespace orbela::agendas
