#pragma once
// The list manager: an MDI window with a list of named items and a column of
// buttons (new, copy, delete, properties, use, close). The users manager and
// the other managers derive from it; each fills the list and answers the
// buttons through the virtual operations below.
//
// Enter, Ins and Del act on the list as the properties, new and delete
// buttons would, only while that button is enabled; the three keys are
// swallowed either way, so they never reach the list or the window behind.

#include "shell/ui/TfmAbsMdi.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace orbela::shell {

class TfmAbsSpravce : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmAbsSpravce(QWidget* parent = nullptr);

    QStatusBar* sbStatus;
    QLabel* laObsah;
    QListWidget* lbSeznam;
    QPushButton* btNovy;
    QPushButton* btZkopirovat;
    QPushButton* btSmazat;
    QPushButton* btVlastnosti;
    QPushButton* btPouzit;
    QPushButton* btKonec;

    // The selected line's text; empty when no line is selected.
    virtual QString GetSelectedName() const;
    virtual void NewItem() {}
    virtual void CopyItem() {}
    virtual void DeleteItem() {}
    virtual void EditProperties() {}
    virtual void UseItem() {}
    virtual void CloseManager();
    // Enables the buttons for the selection and the user's rights.
    virtual void UpdateButtons() {}
    // Loads the list.
    virtual void FillList() {}
    // Fills the list, selects the current item and runs UpdateButtons.
    virtual void InitList() {}

    // A manager opened for the first time sits at the top-left corner.
    int DefaultTop() const override { return 1; }
    int DefaultLeft() const override { return 1; }
    // After the inherited creation, InitList.
    void FormCreate() override;
    void AfterCreate() override { UpdateButtons(); }
    bool FormKeyDown(QKeyEvent* event) override;
    // Not while one of its commands runs: a close that reaches the window
    // then (between two of the command's boxes) would free it under the
    // command; it closes the window once the command has returned.
    bool CanClose() override;

    // Selects the line of the list equal to text (ignoring case when asked);
    // no line when none is.
    void SelectLine(const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive);

protected:
    // The window became active (true) or stopped being active (false).
    virtual void ActivationChanged(bool active);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Runs an operation of a button, key or click; a data error it raises is
    // shown in the error box instead of leaving through the event loop. The
    // window stays open until it ends (see platform/ui/RunningCommands.h).
    void Guarded(const std::function<void()>& operation);

private:
    void ListDoubleClicked();
    void RunIfSelected(void (TfmAbsSpravce::*operation)());
};

} // namespace orbela::shell
