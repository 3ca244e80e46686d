#pragma once
// The rows of a document window's detail panel: a label and the data edits
// of its fields, one row under another. A calculated field ("Ca" and a
// capital: "CaNazevDruhu", not "Castka") is shown read-only and is no tab
// stop; a yes/no field is a check box ("chb" + the field + suffix); the
// label's accelerator goes to the row's first control.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace orbela::db {
class TDataSource;
class TField;
} // namespace orbela::db
namespace orbela::lib {
class TFDBCheckBox;
class TFDBEdit;
class TFLabel;
} // namespace orbela::lib

namespace orbela::agendas {

class TDetailRows {
public:
    // Edits are named "fed" + the field + suffix, labels "la" + the first
    // field + suffix.
    TDetailRows(QWidget& panel, db::TDataSource& source, QString suffix = {});

    // A row of the fields with a caption; every edit read-only when readOnly.
    // Answers the row's label.
    lib::TFLabel* Row(const QString& caption, const QStringList& fields, bool readOnly = false);
    // A row of a yes/no field: its check box ("chb" + the field + suffix)
    // with the caption, in the edits' column.
    lib::TFDBCheckBox* CheckRow(const QString& caption, const QString& field);
    // The rows after this one go into a column beside the rows so far.
    void NextColumn();
    // The panel the rows stand on.
    QWidget& Panel() const { return panel_; }
    // The edit of the field, else (no field, or none of its own) the first
    // edit that takes the focus.
    QWidget* ControlFor(const db::TField* field) const;
    QList<lib::TFDBEdit*> Edits;
    QList<lib::TFDBCheckBox*> Checks;
    QList<lib::TFLabel*> Labels;
    // The edits of the last row.
    QList<lib::TFDBEdit*> RowEdits;

private:
    // Whether the field of the source is a yes/no field (as far as its
    // dataset knows its fields).
    bool IsLogical(const QString& field) const;
    // The rows so far stay together at the top.
    void EndRow();

    QWidget& panel_;
    db::TDataSource& source_;
    QString suffix_;
    QGridLayout* grid_;
    int row_ = 0;
    int column_ = 0;
    int rows_ = 0;
};

// Among a window's detail edits shown now: the edit of the field, or with no
// field the first that takes input; nullptr when none.
lib::TFDBEdit* ShownDetailEdit(const QWidget& window, const QList<lib::TFDBEdit*>& edits, const db::TField* field);
// The same among the edits of the window's rows.
lib::TFDBEdit* ShownDetailEdit(const QWidget& window, const std::vector<std::unique_ptr<TDetailRows>>& rows,
                               const db::TField* field);

// A column of a panel's row of columns, and a named part of the panel in it.
QVBoxLayout* DetailColumn(QHBoxLayout* row);
QWidget* DetailPart(QWidget* parent, const char* name, QVBoxLayout* column);

} // namespace orbela::agendas
