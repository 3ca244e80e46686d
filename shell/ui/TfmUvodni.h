#pragma once
// The splash window shown while the program starts, with its progress bar.
// Centred where the main window was left by the user who logged on last
// (section "Main" of that user's ini), else on the screen; it writes nothing.

#include "shell/ui/TfmAbs.h"

#include <QWidget>

class QProgressBar;
class QFrame;

namespace orbela::shell {

class TfmUvodni : public QWidget, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUvodni(QWidget* parent = nullptr);
    QProgressBar* Progress() const { return progress_; }
    void StepIt();

    QString GetUserIniFileName() const override;
    QString GetIniSection() const override { return QStringLiteral("Main"); }
    int CenterTop() const override;
    int CenterLeft() const override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile&) override {}
    // The inherited creation (the ini read), then the client size of the bevel.
    void FormCreate() override;

private:
    QSize ScreenSize() const;
    QFrame* bvRaised_;
    QProgressBar* progress_;
};

} // namespace orbela::shell
