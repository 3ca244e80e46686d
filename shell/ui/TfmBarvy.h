#pragma once
// The colour dialogs of the windows: TfmBarvy (a window's background),
// TfmBarvyDb (an agenda window's five colours) and TfmBarvyMsg (also the
// messages window's four row colours). Every change is applied to the window
// at once; OK keeps it, any other end puts back what the window had when the
// dialog opened. The window writes its colours when it is destroyed.
//
// Each colour is a row of the dialog (shape and "Změnit ..." button) with its
// getter and setter on the window, its base value ("&Základní nastavení") and,
// for the colours the main window shares, the shared value ("Po&užívat
// společné nastavení").

#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;

namespace orbela::shell {

// The four row colours of the messages window (errors, warnings, tips,
// invalid messages), which TfmBarvyMsg changes.
class IMsgRowColors {
public:
    enum TKind : int { mcError = 0, mcWarning = 1, mcTip = 2, mcInvalid = 3 };
    virtual ~IMsgRowColors() = default;
    virtual TColor MsgColor(int kind) const = 0;
    virtual void SetMsgColor(int kind, TColor color) = 0;
};

class TfmBarvy : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmBarvy(QWidget* parent = nullptr);

    // Shows the target's colours and flags.
    virtual void UpdateControls();
    // "&Základní nastavení" was changed by the user.
    virtual void BaseSettingsChanged();
    // "Po&užívat společné nastavení" was changed by the user.
    virtual void SharedSettingChanged();
    // Binds the dialog to a window.
    virtual void SetTargetForm(TfmAbs* form);
    TfmAbs* TargetForm() const { return target_; }

    QFrame* shColorForm;
    QPushButton* btColorForm;
    QCheckBox* ckPuvodniNastaveni;
    QCheckBox* ckSpolecne;
    QPushButton* btOK;
    QPushButton* btStorno;

    // A colour dialog opened while another is open is shifted and has no
    // colour command.
    void AfterCreate() override;
    void End(int result) override;

protected:
    struct TColorRow {
        QLabel* label = nullptr;
        QFrame* shape = nullptr;
        QPushButton* button = nullptr;
        std::function<TColor(TfmAbs&)> get;
        std::function<void(TfmAbs&, TColor)> set;
        std::function<TColor(TfmAbs&)> base;
        // The main window's shared colour; empty for colours it does not share.
        std::function<std::optional<TColor>()> shared;
        TColor atOpen = 0;    // for Cancel
        TColor beforeBase = 0;
        TColor beforeShared = 0;
    };
    // Adds a row under the others; the dialog's rows, in order.
    TColorRow& AddRow(const QString& caption, const QString& shapeName, const QString& buttonName);
    std::vector<TColorRow>& Rows() { return rows_; }
    // Runs the colour chooser on a row's colour.
    void ChangeColor(size_t row);

private:
    void BaseClicked();
    void SharedClicked();
    void RestoreAtOpen();
    TfmAbs* target_ = nullptr;
    bool rootAtOpen_ = false;
    bool updating_ = false;
    QGridLayout* grid_;
    QWidget* checks_;
    std::vector<TColorRow> rows_;
    QString designCaption_;
};

class TfmBarvyDb : public TfmBarvy {
    Q_OBJECT
public:
    explicit TfmBarvyDb(QWidget* parent = nullptr);
    QFrame* shColorGrid;
    QPushButton* btColorGrid;
    QFrame* shColorBaMR;
    QPushButton* btColorBaMR;
    QFrame* shColorFoLK;
    QPushButton* btColorFoLK;
    QFrame* shColorFoCalcFld;
    QPushButton* btColorFoCalcFld;
};

class TfmBarvyMsg : public TfmBarvyDb {
    Q_OBJECT
public:
    explicit TfmBarvyMsg(QWidget* parent = nullptr);
    // The window must also have the four row colours (IMsgRowColors).
    void SetTargetForm(TfmAbs* form) override;
    QPushButton* btColorMsgError;
    QPushButton* btColorMsgWarn;
    QPushButton* btColorMsgTip;
    QPushButton* btColorMsgInvalid;
};

// Creates a colour dialog of class T, binds it to form and runs it modally.
template <class T>
int RunColorDialog(TfmAbs& form)
{
    TFormPtr<T> dialog(CreateForm<T>());
    dialog->SetTargetForm(&form);
    return ui::RunModal(*dialog);
}

} // namespace orbela::shell
