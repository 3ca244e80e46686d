#pragma once
// Report expressions: the engine's own small language (not the statements'
// expression language, with which it shares only the surface).
//
// Grammar, loosest first: OR, AND, NOT, comparisons (= <> < <= > >=), + -, * /,
// unary minus. A primary is a number, a 'string' ('' inside for a quote), name,
// name.name, name(args) or (expr); [any text] is a name. Names and keywords ignore
// case. Built-ins: PAGENUMBER, DATE, TIME, COUNT, SUM(x), lazy IF(c, a, b),
// INIREAD(file, section, key[, default]); further functions come from
// TRpFunctionLibrary.
//
// An expression is compiled once (names resolved) and evaluated per band instance.
// Each aggregate has a state slot in the compiled expression: the generator
// accumulates it per row of the aggregate's scope and resets it after a print
// when asked to.

#include "platform/report/RpValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orbela::report {

class IRpDataset;

using TRpFunction = std::function<TRpValue(const std::vector<TRpValue>& args)>;

struct TRpFunctionInfo {
    QString Name;
    QString Proto;         // "CastkaSlovy(Castka)"
    QString Description;
    QString ArgCode;       // category digit, then S (text) or N (number) per argument
    QString Vendor;
    QChar Category() const { return ArgCode.isEmpty() ? QChar() : ArgCode[0]; }
    int ArgCount() const { return ArgCode.size() > 1 ? int(ArgCode.size()) - 1 : -1; }   // -1: any
    TRpFunction Fn;
};

class TRpFunctionLibrary {
public:
    static TRpFunctionLibrary& Instance();
    // False (the held one stays) for a name already held, the built-ins included.
    // description is "proto|description".
    bool RegisterFunction(const QString& name, TRpFunction fn, const QString& description,
                          const QString& argCode, const QString& vendor);
    const TRpFunctionInfo* Find(const QString& name) const;   // ignoring case
    // The registered functions of a category (all with a null category), by name.
    std::vector<const TRpFunctionInfo*> Functions(QChar category = QChar()) const;
    static bool IsBuiltIn(const QString& name);
    // For tests: forgets what was registered.
    void Clear();
private:
    std::vector<std::unique_ptr<TRpFunctionInfo>> functions_;
};

// A field a compiled expression reads.
struct TRpFieldRef {
    IRpDataset* DataSet = nullptr;
    int Field = -1;
};

// What names an expression may use, asked once while compiling.
class IRpCompileScope {
public:
    virtual ~IRpCompileScope() = default;
    // `dataset.field`; false when unknown.
    virtual bool ResolveField(const QString& dataset, const QString& field, TRpFieldRef& out) = 0;
    // A bare name that is no function: a field of the report's dataset; false when none.
    virtual bool ResolveBareName(const QString& name, TRpFieldRef& out) = 0;
};

// What an expression reads while it is evaluated.
class IRpEvalContext {
public:
    virtual ~IRpEvalContext() = default;
    virtual TRpValue FieldValue(const TRpFieldRef& field) = 0;
    virtual int PageNumber() = 0;
};

struct TRpNode;

class TRpExpression {
public:
    TRpExpression();
    ~TRpExpression();
    TRpExpression(TRpExpression&&) noexcept;
    TRpExpression& operator=(TRpExpression&&) noexcept;

    // Throws ERpError with the fault (Czech) for a text that does not compile:
    // a syntax fault, an unknown name, a wrong argument count, over 4,000
    // characters or over 64 levels of nesting.
    static TRpExpression Compile(const QString& text, IRpCompileScope& scope);

    TRpValue Evaluate(IRpEvalContext& ctx) const;
    bool HasAggregates() const { return !slots_.empty(); }
    // Adds the current row to every aggregate (also inside an IF's branches).
    void Accumulate(IRpEvalContext& ctx);
    void ResetAggregates();
    const QString& Text() const { return text_; }
    // The fields it reads from the row it is evaluated on (not those inside aggregates).
    std::vector<TRpFieldRef> FieldRefs() const;

    struct TSlot {
        long double Sum = 0;
        bool AllInt = true;
        qint64 Count = 0;
        QString Error;
    };

private:
    friend struct TRpParser;
    QString text_;
    std::unique_ptr<TRpNode> root_;
    std::vector<TSlot> slots_;
    std::vector<const TRpNode*> aggregates_;
};

// An expression over no datasets (constants, functions), evaluated at once: for
// tests and the expression editor's check button.
TRpValue RpEvaluate(const QString& text, int pageNumber = 1);

// The expression with each of its aggregates taken only over the rows where
// condition holds: SUM(x) reads IF(condition, x, 0) and COUNT counts as
// SUM(IF(condition, 1, 0)). What lies outside the aggregates stays as it is.
// A text the language cannot read comes back unchanged (compiling it tells why).
QString RpRestrictAggregates(const QString& text, const QString& condition);

// Binary operations as the language defines them (also for program code).
TRpValue RpAdd(const TRpValue& a, const TRpValue& b);
TRpValue RpArith(QChar op, const TRpValue& a, const TRpValue& b);   // - * /
int RpCompare(const TRpValue& a, const TRpValue& b, bool& ok);       // <0, 0, >0

} // namespace orbela::report
