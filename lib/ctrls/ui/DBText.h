#pragma once
// TDBText: a read-only label showing a field of its data source as the field
// displays it (its display format), the way agenda windows show looked-up
// names and calculated values beside the edits. It follows the record, the
// dataset's changes and its opening and closing; a closed dataset or a
// missing field shows nothing.

#include "lib/table/FieldDataLink.h"
#include "lib/table/MarkedRows.h"

#include <QLabel>
#include <memory>

namespace orbela::lib {

class TDBText : public QLabel, public IDataControl {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr);
    ~TDBText() override;

    db::TDataSource* DataSource() const override { return link_->DataSource(); }
    void SetDataSource(db::TDataSource* source);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& name);
    db::TField* Field() const override { return link_->Field(); }

private:
    void DataChange();
    std::unique_ptr<TFieldDataLink> link_;
};

} // namespace orbela::lib
