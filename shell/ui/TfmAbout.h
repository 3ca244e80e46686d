#pragma once
// The about box "O aplikaci": the program's version as the build gives it,
// its kind, the links to the program's web and mail address, and the system
// information window behind "&Informace". It opens centred on the screen.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QUrl>

class QLabel;
class QPushButton;

namespace orbela::shell {

class TfmAbout : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    QLabel* laNazev;
    QLabel* laVersion;
    QLabel* laDKOnly;
    QLabel* laPopis;
    QLabel* laWWW;
    QLabel* laMail;
    QPushButton* btOK;
    QPushButton* btInformace;

    void FormCreate() override;
    // The web and mail address, each opened with the desktop's program for it.
    void laWWWClick();
    void laMailClick();
    void btInformaceClick();

    int CenterTop() const override;
    int CenterLeft() const override;
};

// The link a caption stands for: a mail address without a scheme is a
// "mailto:" link, any other text without one a web address.
QUrl AboutLinkUrl(const QString& caption, bool mail);

// The help menu's command: the box, modal.
void ShowAbout();

} // namespace orbela::shell
