#pragma once
// The code-list windows that are nothing but their row of the code-list table
// (agendas/CodeLists.h). Each is a class of its own because its class name
// keys its settings, the start-up list, the dispatch tables and the stored
// check messages.

#include "agendas/ui/CodeListWindow.h"

namespace orbela::agendas {

class TfmLMeny : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLSDph : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLStred : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLVykony : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLZakazky : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLFirmaUct : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLTridy : public TCodeListWindow<shell::TfmAbsDb> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmLSloupce : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmGTexty : public TCodeListWindow<shell::TfmGAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmGObce : public TCodeListWindow<shell::TfmGAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
class TfmGBanky : public TCodeListWindow<shell::TfmGAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};
// The names column as wide as the name field holds: the delivered names are
// longer than a grid's usual column.
class TfmGPravFrm : public TCodeListWindow<shell::TfmGAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
    void FormCreate() override;
};
class TfmGFinUrad : public TCodeListWindow<shell::TfmGAbs> {
    Q_OBJECT
public:
    using TCodeListWindow::TCodeListWindow;
};

// Registers every code-list window and the calendar by class name.
void RegisterCodeListForms();

} // namespace orbela::agendas
