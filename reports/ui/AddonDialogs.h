#pragma once
// The property dialogs of the program's report elements and the designer's
// hooks that insert and edit them.
//
// The rounded rectangle's dialog shows its sample at 60 x 20; the element keeps
// its own size whatever the dialog does (it frames a layout).

#include "platform/report/ui/RpDesigner.h"
#include "reports/elements/AddonElements.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orbela::reports {

// The bar code with a fixed text: "Barcode data" (with "..." for the expression
// editor), "KeepAspectRatio"; BlockChange disables the text.
class TfmBarcode : public QDialog {
    Q_OBJECT
public:
    TfmBarcode(report::TRpDesignerContext& context, TFqrBarCode& element, QWidget* parent = nullptr);
    // Sets Text and KeepAspectRatio from the dialog (OK).
    void Apply();
    QLineEdit* edText = nullptr;
    QPushButton* btText = nullptr;
    QCheckBox* chKeepAspectRatio = nullptr;
    QCheckBox* chAutoSize = nullptr;
private:
    TFqrBarCode& element_;
};

// The data-bound bar code: its dataset (hidden with fewer than two) and the field
// by its label. Another dataset keeps the field of the same name or label.
class TfmDBBarcode : public QDialog {
    Q_OBJECT
public:
    TfmDBBarcode(report::TRpDesignerContext& context, TFqrDBBarCode& element, QWidget* parent = nullptr);
    void Apply();
    QComboBox* cbDataSet = nullptr;
    QComboBox* cbField = nullptr;
    QCheckBox* chKeepAspectRatio = nullptr;
private:
    void FillFields(const QString& keepName, const QString& keepLabel);
    report::TRpDesignerContext& context_;
    TFqrDBBarCode& element_;
    QString dataSet_;
    std::vector<report::TRpFieldInfo> fields_;   // the visible ones, as listed
};

class TfmRoundRectEx : public QDialog {
    Q_OBJECT
public:
    TfmRoundRectEx(TFqrRoundRectEx& element, QWidget* parent = nullptr);
    void Apply();
    // The sample: the element as the dialog sets it, at 60 x 20.
    const TFqrRoundRectEx& Sample() const { return *sample_; }
    QComboBox* cbBrushStyle = nullptr;
    QPushButton* btBrushColor = nullptr;
    QComboBox* cbPenMode = nullptr;
    QComboBox* cbPenStyle = nullptr;
    QLineEdit* edPenWidth = nullptr;
    QPushButton* btPenUp = nullptr;
    QPushButton* btPenDown = nullptr;
    QPushButton* btPenColor = nullptr;
    QRadioButton* rbBoth = nullptr;
    QRadioButton* rbBottom = nullptr;
    QRadioButton* rbTop = nullptr;
private:
    void Update();
    TFqrRoundRectEx& element_;
    std::unique_ptr<TFqrRoundRectEx> sample_;
    QWidget* preview_ = nullptr;
};

// The edit hook: the dialog of a program element (handled), nothing for others.
// True after OK.
bool EditAddonElement(report::TRpDesignerContext& context, QWidget* parent, report::TRpElement& element,
                      bool& handled);

// Installs the designer's insert and edit hooks for the program's elements.
void InstallAddonDesignerHooks();

} // namespace orbela::reports
