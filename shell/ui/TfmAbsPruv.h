#pragma once
// The wizard: a dialog of fixed size that steps through numbered pages with
// back, next (finish on the last page) and cancel. A concrete wizard puts its
// pages into paMain, sets LastPage, calls Start when it is shown, switches the
// next button to "D&okončit" on its last page (SetLastPageCaption) and does
// its work in NextPage before calling the inherited one; stepping past
// LastPage closes it.
//
// "&Další >>" runs NextPage, EnterPage, UpdatePage; "<< &Zpět" runs PrevPage,
// UpdatePage, EnterPage (a page is updated before it is entered there). Esc
// and the close box cancel through CancelWizard, which may refuse.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace orbela::shell {

class TfmAbsPruv : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbsPruv(QWidget* parent = nullptr);

    QFrame* paPicture;
    QLabel* imPicture;
    QStackedWidget* paMain;
    QFrame* bvBottom;
    QPushButton* bibZpet;
    QPushButton* bibDalsi;
    QPushButton* bibStorno;
    QPushButton* bibNapoveda;

    // The current page, from 0, and the index of the last one.
    int PageIndex = 0;
    int LastPage = 0;

    // PageIndex + 1; past LastPage the wizard closes (with OK).
    virtual void NextPage();
    // PageIndex - 1, never below 0.
    virtual void PrevPage();
    // Closes the wizard (with Cancel).
    virtual void CancelWizard();
    // "D&okončit" on the last page, else "&Další >>".
    virtual void SetLastPageCaption(bool last);
    // Shows the current page and enables the buttons for its inputs.
    virtual void UpdatePage() {}
    // Prepares a page that is entered.
    virtual void EnterPage() {}
    // Page 0 of 0, entered and updated.
    virtual void Start();

    // The button handlers, as the buttons run them.
    void DalsiClick();
    void ZpetClick();

    // Esc and the close box come here: CancelWizard decides.
    void reject() override;
    void End(int result) override;

private:
    // The wizard ended (done) since the button's handler began.
    bool ended_ = false;
};

} // namespace orbela::shell
