#pragma once
// Drives a shown main window by keys, as the user types them: each key goes
// to the focused widget, and the events it causes run before the next. Reads
// what the user sees of the active agenda window: its caption, its status
// panels and its grid's rows.

#include "lib/table/ui/FDBGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace orbela::test {

class TKeyDriver {
public:
    explicit TKeyDriver(shell::TfmMain& main) : main_(main) {}

    // Brings the main window to the front with the focus in it.
    void Activate()
    {
        main_.activateWindow();
        QApplication::setActiveWindow(&main_);
        Settle();
    }
    // One key into the focused widget (the main window when none has the focus).
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = QApplication::focusWidget();
        QTest::keyClick(w ? w : static_cast<QWidget*>(&main_), key, mods);
        Settle();
    }
    void Keys(Qt::Key key, int times)
    {
        for (int i = 0; i < times; ++i)
            Key(key);
    }
    // Text typed into the focused widget.
    void Type(const QString& text)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no focus";
        QTest::keyClicks(w, text);
        Settle();
    }
    // Selects the whole text of the focused field.
    void SelectAll()
    {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(edit) << "no text field has the focus";
        edit->selectAll();
        Settle();
    }
    // Puts the focus on a control of the active window by its object name.
    void Focus(const QString& name)
    {
        shell::TfmAbsDb* w = Active();
        ASSERT_TRUE(w) << "no agenda window is active";
        auto* control = w->findChild<QWidget*>(name);
        ASSERT_TRUE(control) << name.toStdString();
        control->setFocus(Qt::TabFocusReason);
        Settle();
    }

    // A double click on the grid's current record, in its data column, as the
    // user makes it: a click, then the second press (the double click) and its
    // release, which goes to the grid that took the press (QTest's double
    // click alone leaves the button down for the rest of the program).
    void DoubleClickCurrent(lib::TFDBGrid& grid, int dataCol = 0)
    {
        grid.setFocus(Qt::MouseFocusReason);
        Settle();
        const QModelIndex cell = grid.model()->index(grid.currentIndex().row(), grid.DataToRawColumn(dataCol));
        const QPoint at = grid.visualRect(cell).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        Settle();
    }

    // The active agenda window, after waiting (up to ms) for one of the class.
    shell::TfmAbsDb* WaitActive(const QString& className, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (shell::TfmAbsDb* w = Active(); w && w->ClassName() == className)
                return w;
            QTest::qWait(10);
        }
        return nullptr;
    }
    shell::TfmAbsDb* Active() const { return dynamic_cast<shell::TfmAbsDb*>(main_.ActiveMdiForm()); }
    QString Caption() const { return Active() ? Active()->windowTitle() : QString(); }
    QString Status(int panel) const { return Active() ? Active()->StatusBar1->Text(panel) : QString(); }
    // The rows the active window's grid pages through (its data source's
    // rows in their order), each the display texts of the fields, joined by "|".
    QStringList GridRows(const QStringList& fields) const
    {
        QStringList rows;
        shell::TfmAbsDb* w = Active();
        db::TDataSet* ds = w && w->FDBGrid1->DataSource() ? w->FDBGrid1->DataSource()->DataSet() : nullptr;
        if (!ds || !ds->Active())
            return rows;
        for (const db::TRow& r : ds->ReadRows(nullptr, true, 500))
            ds->WithRow(r, [&] {
                QStringList cells;
                for (const QString& f : fields)
                    cells << ds->FieldByName(f).DisplayText();
                rows << cells.join(QLatin1Char('|'));
            });
        return rows;
    }
    // Whether the grid shows the column of the field.
    bool GridShows(const QString& field) const
    {
        shell::TfmAbsDb* w = Active();
        if (!w)
            return false;
        for (int c = 0; c < w->FDBGrid1->ColumnCount(); ++c)
            if (w->FDBGrid1->ColumnField(c) && w->FDBGrid1->ColumnField(c)->FieldName() == field
                && !w->FDBGrid1->isColumnHidden(c))
                return true;
        return false;
    }
    static void Settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

private:
    shell::TfmMain& main_;
};

} // namespace orbela::test
