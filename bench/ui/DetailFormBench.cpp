// The detail part of an agenda window: a form of 40 data edits and a grid on
// one table of generated items (see tests/lib/support/DataControlsData.h), of
// 1,000 and 1,000,000 records, shown offscreen. BM_DetailFormPgDn presses PgDn
// 1,000 times in a framed data edit from the middle of the table: each press
// moves one record, every edit re-reads its text and the grid follows (its
// window of rows read again from the cursor's pages when the record leaves
// it: model_resets counts those), so the larger table should cost about what
// the smaller does. Where the smaller table ends, the presses turn to PgUp, so every press
// moves a record in both.
//
// The tables are generated once per run in a folder of their own under the
// system's temporary folder (ORBELA_BENCH_DIR to put it elsewhere), removed
// at the end.

#include "BenchCommon.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/support/DataControlsData.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

using namespace orbela;
using namespace orbela::lib;
using orbela::lib::test::TDataControlsData;

namespace {

constexpr int kEdits = 40;
constexpr int kPresses = 1000;

QString RunRoot()
{
    static const QString root = BenchRunFolder(QStringLiteral("detail"));
    return root;
}

struct TDetailForm {
    explicit TDetailForm(int rows) : rows(rows)
    {
        const QString folder = RunRoot() + QStringLiteral("/rows-%1").arg(rows);
        QDir().mkpath(folder + "/LDATA/S");
        session = std::make_unique<db::TSession>(folder + "/main.sqlite");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaLS", folder + "/LDATA/S");
        TDataControlsData::CreateTables(*database);
        TDataControlsData::Generate(*session, *database, rows);
        codes = std::make_unique<TFTable>(*session);
        codes->SetDatabase(database.get());
        codes->SetTableName(test::kCodes);
        codes->Open();
        items = std::make_unique<TFTable>(*session);
        items->SetDatabase(database.get());
        items->SetTableName(test::kItems);
        items->ConfirmUsrPost = false;
        TDataControlsData::AddItemsExtraFields(*items, *codes);
        source.SetDataSet(items.get());

        form = std::make_unique<QWidget>();
        auto* layout = new QGridLayout(form.get());
        grid = new TFDBGrid(form.get());
        grid->setMinimumHeight(400);
        layout->addWidget(grid, 0, 0, 1, 4);
        info = new TFFieldsInfo(form.get());
        info->SetDataSource(&source);
        grid->SetDataSource(&source);
        grid->SetFieldsInfo(info);
        // Forty edits over the items' fields, each field several times.
        const QStringList fields{"Cislo", "Nazev", "Misto", "Castka", "Datum", "Kod", "Dvojnasobek", "KodNazev"};
        for (int i = 0; i < kEdits; ++i) {
            auto* e = new TFDBEdit(form.get());
            e->SetDataSource(&source);
            e->SetDataField(fields[i % fields.size()]);
            e->SetFieldsInfo(info);
            layout->addWidget(e, 1 + i / 4, i % 4);
            edits.push_back(e);
        }
        form->resize(1000, 1300);
        form->show();
        form->activateWindow();
        QCoreApplication::processEvents();
        items->Open();
        grid->GridModel().SetCapacity(40);
        edits.front()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    ~TDetailForm()
    {
        form.reset();
        items.reset();
        codes.reset();
        database.reset();
        session.reset();
    }
    void Press(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(edits.front(), &press);
    }

    int rows;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<TFTable> codes, items;
    db::TDataSource source;
    std::unique_ptr<QWidget> form;
    TFDBGrid* grid = nullptr;
    TFFieldsInfo* info = nullptr;
    std::vector<TFDBEdit*> edits;
};

std::map<int, std::unique_ptr<TDetailForm>>& AllForms()
{
    static std::map<int, std::unique_ptr<TDetailForm>> all;
    return all;
}

void CleanUp()
{
    AllForms().clear();
    QDir(RunRoot()).removeRecursively();
}

TDetailForm& Form(int rows)
{
    if (AllForms().empty())
        qAddPostRoutine(CleanUp);
    auto& f = AllForms()[rows];
    if (!f)
        f = std::make_unique<TDetailForm>(rows);
    return *f;
}

void BM_DetailFormPgDn(benchmark::State& state)
{
    TDetailForm& d = Form(int(state.range(0)));
    int resets = 0;
    QObject::connect(&d.grid->GridModel(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    for (auto _ : state) {
        state.PauseTiming();
        d.items->Locate("Cislo", d.rows / 2);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        int key = Qt::Key_PageDown;
        for (int i = 0; i < kPresses; ++i) {
            if (key == Qt::Key_PageDown && d.items->FieldByName("Cislo").AsInteger() == d.rows)
                key = Qt::Key_PageUp;
            d.Press(key);
        }
        QCoreApplication::processEvents();
    }
    state.counters["model_resets"] = resets;
    state.counters["edits"] = kEdits;
}
BENCHMARK(BM_DetailFormPgDn)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

} // namespace
