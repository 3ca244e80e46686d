#pragma once
// Filter texts of the program ("(Nazev='ABC')and(Castka>100)", "[Field name]>= 5",
// "'abc*'" prefixes, "not (...)", d.m.yyyy dates, long or-chains of key
// conditions) parsed into a tree and compiled to an SQL condition with bound
// parameters. Nothing of the text is ever pasted into SQL.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orbela::db {

// A bad filter expression: unbalanced quote, unknown field, stray token.
// The message is Czech and shown to the user as it stands.
class EFilterError : public std::runtime_error {
public:
    explicit EFilterError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

struct TFilterOptions {
    bool CaseInsensitive = false;  // foCaseInsensitive
    bool NoPartialCompare = false; // foNoPartialCompare: '*' is a literal
};

// What the compiler needs to know of a field named in a filter.
struct TFilterField {
    QString SqlExpr;      // the SQL column reference, already quoted, e.g. "t"."Nazev"
    TFieldType Type = TFieldType::ftUnknown;
    // The column never holds NULL (a table's text column stores '' for no
    // text): a blank compared case-sensitively is then the value '', which an
    // index over the column serves.
    bool NeverNull = false;
};

// Resolves a field name of a filter text (case-insensitive). Returns nullopt
// for an unknown field, which the compiler reports as an error.
class IFilterFieldResolver {
public:
    virtual ~IFilterFieldResolver() = default;
    virtual std::optional<TFilterField> ResolveField(const QString& name) const = 0;
};

struct TSqlCondition {
    QString Sql;            // a boolean SQL expression with '?' placeholders
    QVariantList Params;    // bound in order; dates/timestamps already in stored form
};

struct TFilterNode; // the parsed tree (opaque to callers)

class TParsedFilter {
public:
    TParsedFilter();
    ~TParsedFilter();
    TParsedFilter(TParsedFilter&&) noexcept;
    TParsedFilter& operator=(TParsedFilter&&) noexcept;
    const TFilterNode* Root() const { return root_.get(); }
    bool IsEmpty() const { return !root_; }
    // The text exactly as it was given (the dataset's Filter reads it back).
    const QString& Text() const { return text_; }
private:
    friend TParsedFilter ParseFilter(const QString&);
    std::unique_ptr<TFilterNode> root_;
    QString text_;
};

// Parses a filter text; throws EFilterError on a syntax error. An empty or
// blank text gives an empty filter (everything passes).
TParsedFilter ParseFilter(const QString& text);

// Compiles a parsed filter against the fields of a dataset; throws
// EFilterError on an unknown field or a value the field's type cannot take.
TSqlCondition CompileFilter(const TParsedFilter& filter, const IFilterFieldResolver& fields,
                            const TFilterOptions& options);

// Both steps at once.
TSqlCondition CompileFilterText(const QString& text, const IFilterFieldResolver& fields,
                                const TFilterOptions& options);

} // namespace orbela::db
