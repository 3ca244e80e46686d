#pragma once
// The expression editor of the designer and of the program's element dialogs:
// the expression, the fields of each dataset with their labels, the functions
// by category with their descriptions, and a check that compiles the
// expression against the datasets.

#include "platform/report/RpDataset.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace orbela::report {

class TRpExpressionEditor : public QDialog {
    Q_OBJECT
public:
    // dataSets are offered from resolver (none without one); mainDataSet is the
    // report's own, whose fields an expression may name bare.
    TRpExpressionEditor(const QString& expression, const QStringList& dataSets, TRpDatasetResolver* resolver,
                        const QString& mainDataSet, QWidget* parent = nullptr);

    QString Expression() const;
    void SetExpression(const QString& text);
    // Compiles the expression: an empty text when it is sound, else the fault;
    // the result also shows under the expression.
    QString Check();
    // The categories offered ("7" …), and a category's functions as "proto".
    QStringList Categories() const;
    QStringList FunctionsOf(const QString& category) const;
    // The description shown for a function.
    QString DescriptionOf(const QString& function) const;

    QTreeWidget* Fields() const { return fields_; }
    QListWidget* CategoryList() const { return categories_; }
    QListWidget* FunctionList() const { return functions_; }
    QLabel* Result() const { return result_; }

private:
    void FillFunctions();
    void Insert(const QString& text);

    QStringList dataSets_;
    TRpDatasetResolver* resolver_;
    QString main_;
    QLineEdit* edit_ = nullptr;
    QTreeWidget* fields_ = nullptr;
    QListWidget* categories_ = nullptr;
    QListWidget* functions_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* result_ = nullptr;
};

} // namespace orbela::report
