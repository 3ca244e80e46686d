#pragma once
// Checking and evaluating the trees of TQParser.

#include "reports/expr/ExprTree.h"
#include "reports/expr/ExprValue.h"

#include <QString>
#include <QStringList>

namespace orbela::reports {

// The value of a tree (the empty value for none). A node whose computation
// fails (a conversion, a division by zero, an overflow, a missing argument,
// the empty value in arithmetic) gives the empty value, silently, and its
// parent goes on with it. Account values count in thousands when asked.
TExprValue EvaluateNode(const TEvalNode* node, bool thousands);

// Parses and evaluates a text, as the calculator does: false (the error was
// shown) when it does not parse; true with the value otherwise.
bool EvaluateExpression(const QString& text, TExprValue& value);

// Checks a statement row's tree against the installed statement: registers
// the rows it refers to in dependencies (and sets refersToRows), appends the
// warnings of account ranges. The first error is shown as
// "Chyba na řádku <rowName>. ..." and gives false.
bool CheckExpression(const TEvalNode* node, QStringList& dependencies, bool& refersToRows, QStringList& warnings,
                     const QString& rowName);

// The function names a formula may call.
bool IsFunctionName(const QString& name);

} // namespace orbela::reports
