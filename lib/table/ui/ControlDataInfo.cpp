#include "lib/table/ui/ControlDataInfo.h"

#include <QApplication>
#include <QWidget>

namespace orbela::lib {

void GetControlDataInfo(QWidget* control, TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo,
                        db::TField*& field)
{
    markedRows = nullptr;
    fieldsInfo = nullptr;
    field = nullptr;
    // The grid's editors and check box are children of its viewport: the
    // walk goes up to the first data control.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* data = dynamic_cast<IDataControl*>(w)) {
            markedRows = data->ControlMarkedRows();
            fieldsInfo = data->ControlFieldsInfo();
            field = data->Field();
            return;
        }
        if (w->isWindow())
            return;
    }
}

void GetActiveDataInfo(TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo, db::TField*& field)
{
    GetControlDataInfo(QApplication::focusWidget(), markedRows, fieldsInfo, field);
}

} // namespace orbela::lib
