#include "lib/sys/ui/FSysFocus.h"
#include "lib/sys/ui/FSysPrinters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace orbela::sys;

namespace {

// A small window:            x:  10          200
//   y  10   e1 (edit)            [e1      ]   [e2      ]
//   y  50   btn (button)         [btn     ]
//   y  90   off (disabled)       [off     ]   grid
//   y 130   e3 (edit)            [e3      ]   [cb      ]
//   y 170   e4 (edit, far right)                           [e4]
struct TForm {
    QWidget form;
    QLineEdit* e1 = new QLineEdit(&form);
    QLineEdit* e2 = new QLineEdit(&form);
    QPushButton* btn = new QPushButton("OK", &form);
    QLineEdit* off = new QLineEdit(&form);
    QTableView* grid = new QTableView(&form);
    QLineEdit* e3 = new QLineEdit(&form);
    QCheckBox* cb = new QCheckBox("Plátce DPH", &form);
    QLineEdit* e4 = new QLineEdit(&form);

    TForm()
    {
        form.resize(600, 300);
        e1->setGeometry(10, 10, 150, 20);
        e2->setGeometry(200, 10, 150, 20);
        btn->setGeometry(10, 50, 150, 20);
        off->setGeometry(10, 90, 150, 20);
        off->setEnabled(false);
        grid->setGeometry(200, 90, 150, 30);
        e3->setGeometry(10, 130, 150, 20);
        cb->setGeometry(200, 130, 150, 20);
        e4->setGeometry(450, 170, 100, 20);
        form.show();
    }
};

TEST(FocusNavigation, TabOrderWalkSkipsButtonsGridsAndDisabledAndNeverWraps)
{
    TForm f;
    struct Case { QWidget* from; int dir; QWidget* expected; };
    const Case cases[] = {
        {f.e3, fdFirst, f.e1},  {f.e1, fdLast, f.e4},
        {f.e2, fdNext, f.e3},   // button, disabled edit and grid skipped
        {f.e3, fdNext, f.cb},   {f.e4, fdNext, f.e4}, // the last: itself, no wrap
        {f.e3, fdPrevious, f.e2}, {f.e1, fdPrevious, f.e1},
        {f.btn, fdNext, f.e3},  // from a control that is not eligible itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextDataControl(c.from, c.dir), c.expected)
            << c.from->metaObject()->className() << " dir " << c.dir;
}

TEST(FocusNavigation, AboveAndBelowNeedHorizontalOverlap)
{
    TForm f;
    EXPECT_EQ(NextDataControl(f.e3, fdAbove), f.e1); // btn and off are not eligible
    EXPECT_EQ(NextDataControl(f.e1, fdBelow), f.e3);
    EXPECT_EQ(NextDataControl(f.e2, fdBelow), f.cb); // the grid in between is skipped
    EXPECT_EQ(NextDataControl(f.e4, fdAbove), f.e4); // nothing above overlaps it
    EXPECT_EQ(NextDataControl(f.cb, fdBelow), f.cb);
}

TEST(FocusNavigation, TabFlagsLeadOnlyToFlaggedDataControls)
{
    TForm f;
    // e1 and e4 carry tab-stop flags; every line edit and the check box are data controls.
    auto flagged = [&](QWidget* w) { return w == f.e1 || w == f.e4; };
    TabFlagHooks().HasTabFlags = [&](QWidget* origin) { return origin == f.e1 || origin == f.e4; };
    TabFlagHooks().DataTabFlag = [&](QWidget* w, QWidget*) {
        return (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w)) ? (flagged(w) ? 1 : 0) : -1;
    };
    EXPECT_EQ(NextDataControl(f.e1, fdNext), f.e4);
    EXPECT_EQ(NextDataControl(f.e4, fdPrevious), f.e1);
    EXPECT_EQ(NextDataControl(f.e2, fdNext), f.e3); // e2 has no flags of its own: plain tab stops
    TabFlagHooks() = {};
    EXPECT_EQ(NextDataControl(f.e1, fdNext), f.e2);
}

// Two agenda windows open in one main window: the navigation stays in the
// agenda of the control, never walks into the other one.
TEST(FocusNavigation, StaysInsideTheMdiChildOfTheControl)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(900, 700);
    QWidget* agendas[2];
    QLineEdit* edits[2][2];
    for (int i = 0; i < 2; ++i) {
        agendas[i] = new QWidget;
        edits[i][0] = new QLineEdit(agendas[i]);
        edits[i][1] = new QLineEdit(agendas[i]);
        edits[i][0]->setGeometry(10, 10, 100, 20);
        edits[i][1]->setGeometry(10, 40, 100, 20);
        QMdiSubWindow* sub = area->addSubWindow(agendas[i]);
        sub->setGeometry(10 + i * 300, 10, 250, 150);
    }
    main.show();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ParentForm(edits[i][1]), agendas[i]);
        EXPECT_EQ(NextDataControl(edits[i][1], fdNext), edits[i][1]) << i; // the last: itself
        EXPECT_EQ(NextDataControl(edits[i][0], fdNext), edits[i][1]) << i;
        EXPECT_EQ(NextDataControl(edits[i][0], fdLast), edits[i][1]) << i;
        EXPECT_EQ(NextDataControl(edits[i][1], fdFirst), edits[i][0]) << i;
    }
    EXPECT_EQ(ParentForm(area), &main);
}

TEST(Printers, OutOfRangeIndexGivesTheCurrentPrinter)
{
    EXPECT_EQ(GetPrinterName(-1), GetCurrentPrinterName());
    EXPECT_EQ(GetPrinterName(GetPrinterNames().size()), GetCurrentPrinterName());
    EXPECT_EQ(PrinterIndexOf("Tiskárna, která neexistuje"), -1);
    EXPECT_EQ(HasPrinter(), !GetCurrentPrinterName().isEmpty());
}

} // namespace
