// The cost of the root window: an MDI child of 60 controls created, its
// settings read and shown, against the same widget put into the MDI area
// without it; and the check-messages list measuring its lines on a resize,
// per line, for 200 and 2,000 lines.
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmMsgList.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace orbela;

// 20 rows of label, edit and check box.
void AddControls(QWidget* form)
{
    for (int row = 0; row < 20; ++row) {
        auto* label = new QLabel(QStringLiteral("Údaj %1").arg(row), form);
        label->setGeometry(8, 8 + row * 24, 80, 20);
        auto* edit = new QLineEdit(form);
        edit->setGeometry(96, 8 + row * 24, 160, 20);
        edit->setToolTip(QStringLiteral("Nápověda %1").arg(row));
        auto* check = new QCheckBox(QStringLiteral("Volba"), form);
        check->setGeometry(264, 8 + row * 24, 80, 20);
    }
    form->resize(360, 500);
}

class TfmBench : public QWidget, public shell::TfmAbsMdi {
public:
    TfmBench() : QWidget(nullptr), TfmAbsMdi(this)
    {
        setObjectName(QStringLiteral("fmBench"));
        AddControls(this);
    }
};

// The main window's MDI area and a data root whose user ini has the child's
// section.
struct TStage {
    TStage()
    {
        data::InitPaths(dir.filePath(QStringLiteral("prg")), dir.filePath(QStringLiteral("root")));
        ini::TIniFile ini(data::UserIniFile());
        ini.WriteInteger(QStringLiteral("Bench"), QStringLiteral("L"), 20);
        ini.WriteInteger(QStringLiteral("Bench"), QStringLiteral("T"), 30);
        ini.WriteInteger(QStringLiteral("Bench"), QStringLiteral("W"), 380);
        ini.WriteInteger(QStringLiteral("Bench"), QStringLiteral("H"), 520);
        ini.UpdateFile();
        main.setCentralWidget(area);
        main.resize(1000, 800);
        main.show();
        shell::SetMdiAreaForChildren(area);
        QApplication::processEvents();
    }
    ~TStage()
    {
        shell::SetMdiAreaForChildren(nullptr);
        data::FinalizePaths();
        data::ResetGlobals();
    }
    QTemporaryDir dir;
    QMainWindow main;
    QMdiArea* area = new QMdiArea(&main);
};

void BM_OpenMdiChild(benchmark::State& state, bool root)
{
    TStage stage;
    for (auto _ : state) {
        if (root) {
            TfmBench* form = shell::CreateForm<TfmBench>();
            form->SubWindow()->show();
            benchmark::DoNotOptimize(form->SubWindow()->winId());
            form->Free();
        } else {
            auto* form = new QWidget;
            form->setObjectName(QStringLiteral("fmBench"));
            AddControls(form);
            QMdiSubWindow* sub = stage.area->addSubWindow(form);
            sub->setGeometry(20, 30, 380, 520);
            sub->show();
            benchmark::DoNotOptimize(sub->winId());
            delete sub;
        }
    }
}
BENCHMARK_CAPTURE(BM_OpenMdiChild, plain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenMdiChild, root, true)->Unit(benchmark::kMicrosecond);

void BM_CheckMessagesResize(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QStringList list;
    for (int i = 0; i < lines; ++i)
        list << QStringLiteral("Řádek %1: pole Částka nesouhlasí se součtem položek dokladu, "
                               "zkontrolujte rozpis a DPH").arg(i);
    shell::TfmMsgList dialog;
    dialog.SetCheckMessages(lines / 4);
    dialog.SetLines(list);
    dialog.show();
    QApplication::processEvents();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        dialog.resize(wide ? 640 : 420, 360);
        QApplication::processEvents();
    }
    // Lines per second: the cost per line is its inverse.
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CheckMessagesResize)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
