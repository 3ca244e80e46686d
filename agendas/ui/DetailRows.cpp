#include "agendas/ui/DetailRows.h"

#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// A calculated field by the program's naming: "Ca" and a capital ("CaNazevDruhu";
// "Castka" is a stored amount).
bool IsCalculatedName(const QString& field)
{
    return field.size() > 2 && field.startsWith(QLatin1String("Ca")) && field.at(2).isUpper();
}

} // namespace

bool TDetailRows::IsLogical(const QString& field) const
{
    db::TDataSet* ds = source_.DataSet();
    if (!ds)
        return false;
    if (const db::TField* f = ds->FindField(field))
        return f->DataType() == db::TFieldType::ftBoolean;
    const auto* t = dynamic_cast<const db::TTable*>(ds);
    const db::TFieldDef* def = t ? t->FieldDefs.Find(field) : nullptr;
    return def && def->DataType == db::TFieldType::ftBoolean;
}

TDetailRows::TDetailRows(QWidget& panel, db::TDataSource& source, QString suffix)
    : panel_(panel), source_(source), suffix_(std::move(suffix)), grid_(new QGridLayout(&panel))
{
    // Narrow margins across: a form that fills a small screen keeps its room
    // for the fields' texts.
    grid_->setContentsMargins(2, 4, 2, 4);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(3);
    grid_->setColumnStretch(1, 1);
    grid_->setColumnStretch(3, 1);
}

void TDetailRows::NextColumn()
{
    column_ += 2;
    row_ = 0;
}

lib::TFLabel* TDetailRows::Row(const QString& caption, const QStringList& fields, bool readOnly)
{
    auto* label = new lib::TFLabel(&panel_);
    label->setObjectName(QStringLiteral("la") + fields.value(0) + suffix_);
    label->SetCaption(caption);
    label->SetLayout(lib::TTextLayout::tlCenter);
    // The grid lays the label out by the room its caption needs, also when
    // the caption changes with the firm.
    label->KeepRoomForCaption(QSize(12, 4));
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    RowEdits.clear();
    QWidget* first = nullptr;
    for (const QString& field : fields) {
        // A yes/no field is a check box, never a text to type.
        if (IsLogical(field)) {
            auto* box = new lib::TFDBCheckBox(&panel_);
            box->setObjectName(QStringLiteral("chb") + field + suffix_);
            box->SetDataSource(&source_);
            box->SetDataField(field);
            box->SetReadOnly(readOnly);
            line->addWidget(box);
            Checks << box;
            if (!first)
                first = box;
            continue;
        }
        auto* edit = new lib::TFDBEdit(&panel_);
        edit->setObjectName(QStringLiteral("fed") + field + suffix_);
        edit->SetDataSource(&source_);
        edit->SetDataField(field);
        edit->SetReadOnly(readOnly || IsCalculatedName(field));
        // Enter and Tab go past a calculated field; a click still selects it.
        if (IsCalculatedName(field))
            edit->setFocusPolicy(Qt::ClickFocus);
        // Each edit is as wide as its field's values; a text takes the room to spare.
        line->addWidget(edit);
        Edits << edit;
        RowEdits << edit;
        if (!first)
            first = edit;
    }
    if (first)
        label->SetFocusControl(first);
    grid_->addWidget(label, row_, column_);
    grid_->addLayout(line, row_, column_ + 1);
    Labels << label;
    EndRow();
    return label;
}

lib::TFDBCheckBox* TDetailRows::CheckRow(const QString& caption, const QString& field)
{
    auto* box = new lib::TFDBCheckBox(&panel_);
    box->setObjectName(QStringLiteral("chb") + field + suffix_);
    box->setText(caption);
    box->SetDataSource(&source_);
    box->SetDataField(field);
    Checks << box;
    grid_->addWidget(box, row_, column_ + 1);
    EndRow();
    return box;
}

void TDetailRows::EndRow()
{
    grid_->setRowStretch(row_, 0);
    ++row_;
    rows_ = std::max(rows_, row_);
    grid_->setRowStretch(rows_, 1);
}

QWidget* TDetailRows::ControlFor(const db::TField* field) const
{
    lib::TFDBEdit* first = nullptr;
    for (lib::TFDBEdit* e : Edits) {
        if (!e->isVisibleTo(&panel_) || !e->isEnabled() || (e->ReadOnly() && !field))
            continue;
        if (field && e->Field() == field)
            return e;
        if (!first && !e->ReadOnly())
            first = e;
    }
    return first ? first : (Edits.isEmpty() ? nullptr : Edits.first());
}

lib::TFDBEdit* ShownDetailEdit(const QWidget& window, const QList<lib::TFDBEdit*>& edits, const db::TField* field)
{
    for (lib::TFDBEdit* e : edits)
        if (e->isVisibleTo(&window) && (field ? e->Field() == field : e->isEnabled() && !e->ReadOnly()))
            return e;
    return nullptr;
}

lib::TFDBEdit* ShownDetailEdit(const QWidget& window, const std::vector<std::unique_ptr<TDetailRows>>& rows,
                               const db::TField* field)
{
    QList<lib::TFDBEdit*> edits;
    for (const auto& r : rows)
        edits << r->Edits;
    return ShownDetailEdit(window, edits, field);
}

QVBoxLayout* DetailColumn(QHBoxLayout* row)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    row->addLayout(column, 1);
    return column;
}

QWidget* DetailPart(QWidget* parent, const char* name, QVBoxLayout* column)
{
    auto* part = new QWidget(parent);
    part->setObjectName(QLatin1String(name));
    column->addWidget(part);
    return part;
}

} // namespace orbela::agendas
