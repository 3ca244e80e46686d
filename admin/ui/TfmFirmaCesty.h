#pragma once
// "Vlastnosti firmy - umístění dat": where a firm's data lie; with the right
// to manage firms the user renames the firm, gives its folder another name
// and moves its shared part under a network root or back.

#include "admin/firms/FirmAdmin.h"
#include "data/params/QParametr.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbela::admin {

// The history of the network roots picked for firms' shared data.
class THistSitKorenDir : public data::TQParametrHist {};

class TfmFirmaCesty : public ui::TDialog, public shell::TfmAbs {
    Q_OBJECT
public:
    explicit TfmFirmaCesty(QWidget* parent = nullptr);

    QLineEdit* edNazevFirmy;
    QCheckBox* ckNazevSlozky;
    QLineEdit* edNazevSlozky;
    QLabel* laLokalniData;
    QLabel* laSdilenaData;
    QCheckBox* ckSdiletData;
    QComboBox* cbDirSitKoren;
    QPushButton* btProchazet;
    QPushButton* btOK;
    QPushButton* btStorno;

    void Init(const TFirmLocation& location);
    // The location the controls give now.
    TFirmLocation Location() const;
    void UpdateControls();

    void SetFormColor(lib::TColor color) override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    void Browse();
    void Ok();
    void FillHistory();
    TFirmLocation old_;
    THistSitKorenDir history_;
};

} // namespace orbela::admin
