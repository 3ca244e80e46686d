#pragma once
// "Vlastnosti obálky": the heading, the text at the bottom, the kind of letter
// and the return address that envelope reports print, kept in the user's ini
// (section "Obalky", which the envelope templates read). Shown before an
// envelope's template is edited: only "&Upravit" goes on to the designer.
// The values are stored whichever button closes it.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orbela::reports {

class TfmVlastnostiObalky : public ui::TDialog, public shell::TfmAbs {
    Q_OBJECT
public:
    explicit TfmVlastnostiObalky(QWidget* parent = nullptr);

    QLineEdit* Nadpis;
    QLineEdit* Text;
    QComboBox* Druh;
    QPlainTextEdit* meZpatecniAdresa;
    QPushButton* btOK;
    QPushButton* btUpravit;
    QPushButton* tbStorno;

    void LoadValues();
    void StoreValues();
};

// Runs the dialog; its result (IDOK, IDYES for "&Upravit", IDCANCEL).
int ShowVlastnostiObalky();

} // namespace orbela::reports
