#pragma once
// Two small questions: a name for a copy of a report, and a whole number
// between limits.

#include "lib/ctrls/ui/FEdit.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orbela::lib {
class TFSpinEdit;
}

namespace orbela::shell {

class TfmAskStr : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAskStr(QWidget* parent = nullptr);
    QLabel* laAsk;
    lib::TFEdit* feStr;
    QPushButton* btOK;
    QPushButton* btStorno;
};

class TfmAskInteger : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAskInteger(QWidget* parent = nullptr);
    QLabel* laAsk;
    lib::TFSpinEdit* seNumber;
    QPushButton* btOK;
    QPushButton* btStorno;
};

// Asks for the name of a report's copy, starting with name. True on OK, with
// the name typed in name; Cancel keeps name.
bool AskReportCopyName(QString& name);

// Asks for a number from min to max, starting at value, in a dialog with the
// caption and the label text; left and top place the dialog unless they are
// -1. value receives the number in the edit after the dialog, OK or not.
// True on OK.
bool AskInteger(int& value, int min, int max, const QString& caption, const QString& labelText, int left = -1,
                int top = -1);

} // namespace orbela::shell
