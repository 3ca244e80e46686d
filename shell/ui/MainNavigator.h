#pragma once
// The ten navigator buttons of the "Navigátor" toolbar, bound together to one
// data source and enabled as the classic data navigator: first and prior off
// at the start of the data, next and last at its end; insert, edit and delete
// need a dataset that can be modified, delete also a record; post and cancel
// only while a record is edited. Delete asks nothing itself: the table asks
// its own question.

#include "platform/db/DataSet.h"

#include <QList>

class QAction;

namespace orbela::shell {

class TMainMenuBar;

class TMainNavigator : public db::TDataLink {
public:
    explicit TMainNavigator(TMainMenuBar& bar);
    ~TMainNavigator() override;

    void Bind(db::TDataSource* source);
    // Enables the buttons by the bound dataset's state.
    void Update();

protected:
    void ActiveChanged() override { Update(); }
    void DataSetChanged() override { Update(); }
    void EditingChanged() override { Update(); }
    void RecordChanged(db::TField*) override { Update(); }

private:
    void Act(void (db::TDataSet::*operation)());
    QAction* first_;
    QAction* prior_;
    QAction* next_;
    QAction* last_;
    QAction* insert_;
    QAction* delete_;
    QAction* edit_;
    QAction* post_;
    QAction* cancel_;
    QAction* refresh_;
};

} // namespace orbela::shell
