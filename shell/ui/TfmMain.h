#pragma once
// The program's main window: the MDI frame every agenda window opens in.

#include <QMainWindow>

class QMdiArea;
class QLabel;

namespace orbela::shell {

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    QMdiArea* MdiArea() const { return mdi_; }
    // The code of the current firm; empty when none. Follows the program's
    // current firm (shell/startup/ProgramData.h), which the data rules read.
    QString Firma;

    // Opening, recording and closing the firm (the program's current firm).
    bool OpenFirma(const QString& code, bool showManager);
    void SetFirma(const QString& code);
    void CloseFirma();
    bool IsFirmaOpen() const { return !Firma.isEmpty(); }

    // Restores the window when minimised and brings it to the front.
    void BringAppToFront();
    // The caption: the application title, and ", " and the firm when one is open.
    void RefreshCaption();

signals:
    // The window has closed (after the start-up state was written).
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* mdi_;
    QLabel* userPanel_;
};

// The one main window; null before start-up creates it and after it is freed.
extern TfmMain* fmMain;

} // namespace orbela::shell
