#pragma once
// Stand-ins for the windows the agenda windows reach that the program does not
// have yet: the kinds list, registered under the program's class name.

#include "agendas/ui/WindowTables.h"
#include "ledger/modules/TdmL.h"
#include "shell/ui/AgendaBases.h"
#include "shell/ui/FormCreators.h"

namespace orbela::test {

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
}

} // namespace orbela::test
