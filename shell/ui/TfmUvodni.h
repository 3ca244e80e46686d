#pragma once
// The splash window shown while the program starts, with its progress bar.

#include <QWidget>

class QProgressBar;
class QFrame;

namespace orbela::shell {

class TfmUvodni : public QWidget {
    Q_OBJECT
public:
    explicit TfmUvodni(QWidget* parent = nullptr);
    QProgressBar* Progress() const { return progress_; }
    void StepIt();

private:
    QFrame* bvRaised_;
    QProgressBar* progress_;
};

} // namespace orbela::shell
