#pragma once
// Stand-ins for the windows the agenda windows reach that the program does not
// have yet: the bank statements (header and items, on pages), a document
// window with its series tree over the ledger module's tables, and the kinds
// list; registered under the program's class names.

#include "agendas/ui/PrimaryDocumentJump.h"
#include "agendas/ui/SeriesTree.h"
#include "agendas/ui/WindowTables.h"
#include "ledger/modules/TdmL.h"
#include "shell/ui/AgendaBases.h"
#include "shell/ui/FormCreators.h"

namespace orbela::test {

class TFakeDocument : public agendas::TSeriesWindow<shell::TfmLAbsD> {
public:
    TFakeDocument(const QString& name, const QStringList& agendas, const QStringList& sources)
        : TSeriesWindow(agendas), sources_(sources)
    {
        setObjectName(name);
        setWindowTitle(name.mid(2));
    }
    void FormCreate() override
    {
        agendas::BindMainSource(*this, ledger::dmL->DataSource(sources_.first()));
        for (const QString& s : sources_.mid(1))
            DataSources.AddDataSource(&ledger::dmL->DataSource(s));
        TSeriesWindow::FormCreate();
    }

private:
    QStringList sources_;
};

class TfmLBanka : public TFakeDocument, public agendas::IDocumentPages {
    Q_OBJECT
public:
    TfmLBanka() : TFakeDocument("fmLBanka", {"B"}, {"Banka", "BankaP"}) {}
    void ShowPage(int p) override { page = p; }
    int page = 0;
};

// The kinds of posting as a plain code list.
class TfmLDruhy : public shell::TfmLAbs {
    Q_OBJECT
public:
    TfmLDruhy()
    {
        setObjectName("fmLDruhy");
        setWindowTitle("Druhy");
    }
    void FormCreate() override
    {
        agendas::BindMainSource(*this, ledger::dmL->DataSource("Druhy"));
        agendas::SetGridColumns(*FDBGrid1, {"Druh", "Nazev"});
        TfmLAbs::FormCreate();
    }
};

inline void RegisterFakeDocuments()
{
    shell::RegisterFormClass<TfmLDruhy>();
    shell::RegisterFormClass<TfmLBanka>();
}

} // namespace orbela::test
