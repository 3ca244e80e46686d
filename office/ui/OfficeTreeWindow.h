#pragma once
// The office window over records of a master (the log book's trips of a
// vehicle, the readings of a consumption type): the masters' tree beside the
// records' panel and grid, the module's notifications of its table, a new
// firm's masters, and the lookups going to the office code lists first.

#include "agendas/ui/SeriesTree.h"
#include "shell/ui/AgendaBases.h"

#include <memory>

namespace orbela::agendas {
class TDetailRows;
}

namespace orbela::office {

class TOfficeTreeWindow : public agendas::TSeriesWindow<shell::TfmLAbsD> {
public:
    // The tree, the table by its short name ("Jizdy") and the notifications
    // the window takes of it.
    TOfficeTreeWindow(agendas::TNavigSpec tree, QString table, int hooks, QWidget* parent);
    ~TOfficeTreeWindow() override;

    void FormCreate() override;
    void FormDestroy() override;
    void FirmChanged() override;
    // Back in browse state (a save or cancel), the records' count again.
    void StateChange(db::TDataSource& sender) override;
    QWidget* DetailControlFor(db::TField* field) const override;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override;

protected:
    // Activated, the window counts its records again.
    void FormActivate() override;
    // The panel's rows (the window fills them in its constructor).
    std::unique_ptr<agendas::TDetailRows> Rows;

private:
    QString table_;
    int hooks_;
};

} // namespace orbela::office
