#pragma once
// The stage of the view editor and views manager tests: the agenda fixture
// with a window over two data sources (the items of "Polozky.DB" in the grid,
// the codes of "Kody.DB" beside them), the right to manage views granted for
// the test, and helpers to read the grid and to run the editor by script.

#include "AgendaFixture.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/TfmPohEditor.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/ui/TfmUlozJako.h"
#include "shell/user/User.h"
#include "shell/views/Views.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>

namespace orbela::test {

// An agenda window over two data sources: the items (grid, fields companion)
// and the codes.
class TfmDvaZdroje : public shell::TfmAbsDb {
    Q_OBJECT
public:
    TfmDvaZdroje(db::TDataSource& items, db::TDataSource& codes) : items_(items), codes_(codes)
    {
        setObjectName(QStringLiteral("fmDvaZdroje"));
        setWindowTitle(QStringLiteral("Dva zdroje"));
    }
    void FormCreate() override
    {
        DataSources.AddDataSource(&items_);
        DataSources.AddDataSource(&codes_);
        fiMaster->SetDataSource(&items_);
        FDBGrid1->SetDataSource(&items_);
        FDBGrid1->SetFieldsInfo(fiMaster);
        TfmAbsDb::FormCreate();
    }

private:
    db::TDataSource& items_;
    db::TDataSource& codes_;
};

class ViewToolsFixture : public AgendaFixture {
protected:
    void SetUp() override
    {
        AgendaFixture::SetUp();
        hadRight_ = shell::CurrentUser.HasRight(2);
        shell::CurrentUser.SetRight(2, true);
    }
    void TearDown() override
    {
        if (shell::fmPohledy)
            shell::fmPohledy->Free();
        shell::CurrentUser.SetRight(2, hadRight_);
        AgendaFixture::TearDown();
    }
    TfmDvaZdroje* OpenTwo()
    {
        auto* w = shell::CreateForm<TfmDvaZdroje>(dsItems, dsCodes);
        w->SubWindow()->show();
        w->RestoreOrBringToFront();
        QApplication::processEvents();
        return w;
    }

    // The grid's columns: field and width, left to right.
    static QStringList Columns(const lib::TFDBGrid& grid)
    {
        QStringList l;
        for (const lib::TColumn& c : grid.Columns())
            l << c.FieldName;
        return l;
    }
    static QList<int> Widths(const lib::TFDBGrid& grid)
    {
        QList<int> l;
        for (int i = 0; i < int(grid.Columns().size()); ++i)
            l << grid.columnWidth(i);
        return l;
    }
    // The fields of a check list in order, and the item of a field.
    static QStringList Fields(const QListWidget& list)
    {
        QStringList l;
        for (int i = 0; i < list.count(); ++i)
            l << list.item(i)->data(Qt::UserRole).toString();
        return l;
    }
    static QListWidgetItem* ItemOf(const QListWidget& list, const QString& field)
    {
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->data(Qt::UserRole).toString() == field)
                return list.item(i);
        ADD_FAILURE() << "no item " << field.toStdString();
        return nullptr;
    }
    static void Check(const QListWidget& list, const QString& field, bool on)
    {
        if (QListWidgetItem* item = ItemOf(list, field))
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // The editor of the window's current state, run by step.
    void EditCurrent(shell::TfmAbsDb* w, const std::function<void(shell::TfmPohEditor&)>& step)
    {
        modal.Expect([step](QDialog& d) { step(dynamic_cast<shell::TfmPohEditor&>(d)); },
                     QStringLiteral("fmPohEditor"));
        shell::EditWindowView(*w, w->ActiveDataSource());
    }
    // A named view of the window with only the fields shown, stored.
    void AddView(shell::TfmAbsDb* w, const QString& name, const QStringList& shown)
    {
        shell::TFormPohled view(*w->ViewWindow());
        view.Pohledy = w->Views.get();
        view.Capture(0);
        view.Name = name;
        shell::TSloupce& s = view.DataPohled(0).Sloupce;
        for (int i = 0; i < s.Count(); ++i) {
            s.Item(i).Visible = shown.contains(s.Item(i).FieldName);
            s.Item(i).ColumnIndex = int(shown.indexOf(s.Item(i).FieldName));
        }
        w->Views->AddPohled(view);
    }

private:
    bool hadRight_ = false;
};

} // namespace orbela::test
