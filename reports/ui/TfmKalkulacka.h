#pragma once
// TfmKalkulacka ("Kalkulačka"): evaluates a typed expression and, while a
// firm is open, shows the VAT breakdown of the value at the rates valid on a
// chosen date. Modal; opened by ShowKalkulacka (a number) and
// ShowKalkulackaDPH (a number and the base and VAT of the chosen row).

#include "lib/utils/DateUtils.h"
#include "reports/calc/Kalkulacka.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orbela::reports {

class TfmKalkulacka : public ui::TDialog, public shell::TfmAbs {
    Q_OBJECT
public:
    enum class TMode { Plain, Dph };

    TfmKalkulacka(TMode mode, bool firmOpen, QWidget* parent = nullptr);

    QWidget* paVrsek;
    QWidget* paButtons;
    QPushButton* btOK;
    QPushButton* btStorno;
    QWidget* paCalc;
    QComboBox* cbExpr;
    QPushButton* btCalcExpr;
    QCheckBox* ckVypocetDPH;
    QLabel* lbDate;
    QLineEdit* edDatumDPH;
    QWidget* paSpodek;
    QTableWidget* sgDPH;

    // --- state -----------------------------------------------------------------------------
    TMode Mode() const { return mode_; }
    bool FirmOpen() const { return firmOpen_; }
    double Value() const { return value_; }
    lib::TDateTime DatumDPH() const { return datumDPH_; }
    bool Slovensko() const { return slovensko_; }
    bool DphShown() const { return dphShown_; }
    const THistExpr& History() const { return hist_; }
    // The rows of the breakdown (grid rows 1 on); none while no firm is open.
    const std::vector<TDphRadek>& Radky() const { return radky_; }
    // The grid's selected row (1 on), 0 when none.
    int SelectedRow() const;

    // Opening: the start value, the VAT date (ignored in plain mode, which
    // takes today), the rate asked for and the layout.
    void Open(double value, lib::TDateTime datumDPH, bool snizena, bool slovensko);
    // What OK gives: the expression field's text read as a number, else what
    // the typed expression gives as if "=" had been pressed; none when it
    // cannot be computed (its error box shown, now or when it was evaluated).
    std::optional<double> ResultValue();

    // --- handlers --------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void btCalcExprClick();
    void ckVypocetDPHClick();
    void edDatumDPHExit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Evaluates the expression field: true when it gave the new value.
    bool EvaluateTyped();
    void SetDphShown(bool shown);
    void FillExprList();
    void ReadSazby();
    void FillGrid();
    void SelectRow(int row);
    void LayoutPanels();

    TMode mode_;
    bool firmOpen_;
    double value_ = 0;
    QString failedText_;   // the text whose evaluation last failed in the parser
    lib::TDateTime datumDPH_ = 0;
    bool slovensko_ = false;
    bool dphShown_ = false;
    bool settingCheck_ = false;
    int spodekHeight_ = 0;
    THistExpr hist_;
    TDphSazby sazby_;
    std::vector<TDphRadek> radky_;
};

// The calculator starting at startValue; true on OK with the result in value.
bool ShowKalkulacka(double& value, double startValue);
// The calculator with the VAT breakdown of amount at the VAT date, the row of
// the reduced (snizena) or the basic rate preselected. True on OK with the
// value, whether the VAT part was shown, the chosen row's rate and its base
// and VAT; Cancel changes nothing.
bool ShowKalkulackaDPH(bool& snizena, double& value, bool& dphShown, double amount, lib::TDateTime datumDPH,
                       double& zaklad, double& dph);

} // namespace orbela::reports
