#pragma once
// A form with a data grid over the shared data of the data controls (see
// DataControlsFixture.h): the grid "grPolozky" bound through a data source to a
// dataset, with a fields companion, in a shown window. Mouse helpers press and
// click cells, titles, the indicator column and the corner button.

#include "lib/support/DataControlsFixture.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace orbela::lib::test {

class GridFormFixture : public DataControlsFixture {
protected:
    void TearDown() override
    {
        form.reset();
        info = nullptr;
        grid = nullptr;
        DataControlsFixture::TearDown();
    }

    // Builds and shows the form with the grid over ds (not yet opened, or open);
    // beforeShow runs on the grid built and bound, before the form is shown.
    TFDBGrid& MakeForm(db::TDataSet& ds, QSize size = QSize(700, 420), const std::function<void()>& beforeShow = {})
    {
        form = std::make_unique<QWidget>();
        form->setObjectName("fmTest");
        auto* layout = new QVBoxLayout(form.get());
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new TFDBGrid(form.get());
        grid->setObjectName("grPolozky");
        layout->addWidget(grid);
        source.SetDataSet(&ds);
        info = new TFFieldsInfo(form.get());
        info->SetDataSource(&source);
        grid->SetDataSource(&source);
        grid->SetFieldsInfo(info);
        form->resize(size);
        if (beforeShow)
            beforeShow();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *grid;
    }
    // Focus tests wait until the window is active.
    void Activate()
    {
        form->activateWindow();
        grid->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    TFDBGridModel& Model() { return grid->GridModel(); }
    // The data column of a field (-1 when the grid has none).
    int ColumnOf(const QString& field) const
    {
        for (int i = 0; i < grid->ColumnCount(); ++i)
            if (grid->Columns()[size_t(i)].FieldName == field)
                return i;
        return -1;
    }
    // The row the grid shows as current, and whether it shows the dataset's current record.
    int HighlightedRow() { return grid->currentIndex().isValid() ? grid->currentIndex().row() : -1; }
    bool ShowsCurrentRecord(db::TDataSet& ds)
    {
        const int r = HighlightedRow();
        return r >= 0 && r == Model().ActiveRow() && Model().RowRid(r) == ds.CurrentRid() &&
               grid->selectionModel()->isSelected(grid->currentIndex());
    }
    // Cislo of every row of the window.
    QList<int> WindowNumbers()
    {
        QList<int> r;
        for (int i = 0; i < Model().rowCount(); ++i)
            r << Model().index(i, 0).data().toInt();
        return r;
    }

    QPoint CellCenter(int row, int col) { return grid->visualRect(Model().index(row, col)).center(); }
    void ClickCell(int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, CellCenter(row, col));
    }
    QPoint TitleCenter(int col)
    {
        QHeaderView* h = grid->horizontalHeader();
        return QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    }
    void ClickTitle(int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, mods, TitleCenter(col));
    }
    void ClickIndicator(int row, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* v = grid->verticalHeader();
        const QPoint p(v->width() / 2, v->sectionViewportPosition(row) + v->sectionSize(row) / 2);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, p);
    }
    QAbstractButton* Corner() { return grid->findChild<QAbstractButton*>(); }

    db::TDataSource source;
    std::unique_ptr<QWidget> form;
    TFDBGrid* grid = nullptr;
    TFFieldsInfo* info = nullptr;
};

// The grid over 30 generated items, in a form wide enough for every column.
class GridItemsFixture : public GridFormFixture {
protected:
    void SetUp() override
    {
        GridFormFixture::SetUp();
        Generate(30);
        t = &Items();
    }
    // Builds and shows the form (not yet active).
    TFDBGrid& MakeItemsForm() { return MakeForm(*t, QSize(1600, 420)); }
    int Cislo() { return int(t->FieldByName("Cislo").AsInteger()); }

    TFTable* t = nullptr;
};

} // namespace orbela::lib::test
