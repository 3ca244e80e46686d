#pragma once
// The progress windows of the worker runs: TfmPrgsImport ("Import ") and
// TfmPrgsRebuild ("Údržba dat"). Each is a display of a run (WorkerRun.h):
// module captions with their ticks in "Zpracovávané moduly", the text of what
// is being worked on (cut with a path ellipsis), the table and record bars with
// their counters, Storno and OK. The window closes only through OK, enabled
// once the run has ended and the data are open again, so it outlives the
// worker. Storno (also Esc while the run goes) asks the run to stop.

#include "admin/run/ImportRun.h"
#include "admin/run/WorkerRun.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QPointer>

#include <map>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orbela::admin {

// The text cut to the width in the font's metrics: the middle of a path
// replaced by "...", its last part kept while it fits.
QString PathEllipsis(const QFontMetrics& metrics, const QString& text, int width);

class TfmPrgsAbs : public ui::TDialog, public shell::TfmAbs, public IProgressDisplay {
    Q_OBJECT
public:
    TfmPrgsAbs(const QString& name, const QString& caption, const TRunTexts& texts, const QString& tableCaption);
    ~TfmPrgsAbs() override;

    QGroupBox* GroupBox1;
    QLabel* laTable;
    QProgressBar* pbTabNo;
    QLabel* laTabNo;
    QProgressBar* pbRecNo;
    QLabel* laRecNo;
    QPushButton* btStorno;
    QPushButton* btOK;
    // Caption and tick of a module slot (nullptr for a slot the window lacks).
    QLabel* ModuleLabel(int slot) const;
    QLabel* ModuleTick(int slot) const;

    TIeDBThread* Run() const { return run_.get(); }

    // IProgressDisplay
    void SetModuleEnabled(int slot, bool enabled) override;
    void SetModuleCaption(int slot, const QString& caption, bool bold) override;
    void SetModuleTick(int slot, bool shown) override;
    void SetGroupCaption(const QString& caption) override;
    void SetRecordRowVisible(bool visible) override;
    void SetTableMaximum(int maximum) override;
    void SetTablePosition(int position) override;
    void SetTableCounter(const QString& text) override;
    void SetRecordMaximum(int maximum) override;
    void SetRecordPosition(int position) override;
    void SetRecordCounter(const QString& text, const QString& widest) override;
    void SetText(const QString& text) override;
    void SetButtons(bool stornoEnabled, bool okEnabled) override;

    void reject() override;

protected:
    // Takes the run and starts it on the modules.
    void StartRun(std::unique_ptr<TIeDBThread> run, quint8 modules);
    void closeEvent(QCloseEvent* event) override;

private:
    void Storno();
    std::map<int, std::pair<QLabel*, QLabel*>> modules_;
    std::unique_ptr<TIeDBThread> run_;
};

class TfmPrgsImport : public TfmPrgsAbs {
    Q_OBJECT
public:
    TfmPrgsImport();
    // Starts the import's run: its phases are the import's steps.
    void Start(quint8 modules, std::vector<TRunPhase> phases);
    // Starts the import of one firm: the hooks of the program's modules of the
    // set, in one transaction (ImportRun.h).
    void StartImport(quint8 modules, const TImportParams& params);
};

class TfmPrgsRebuild : public TfmPrgsAbs {
    Q_OBJECT
public:
    TfmPrgsRebuild();
    // Starts the maintenance of the modules with the actions (Maintenance.h).
    void Start(quint8 actions, quint8 modules);
    // Centred on the maintenance dialog while it exists.
    int DefaultTop() const override;
    int DefaultLeft() const override;
};

} // namespace orbela::admin
