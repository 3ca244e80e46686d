#include "platform/db/FilterCompiler.h"

namespace orbela::db {

struct TFilterNode {};

TParsedFilter::TParsedFilter() = default;
TParsedFilter::~TParsedFilter() = default;
TParsedFilter::TParsedFilter(TParsedFilter&&) noexcept = default;
TParsedFilter& TParsedFilter::operator=(TParsedFilter&&) noexcept = default;

TParsedFilter ParseFilter(const QString& text)
{
    if (text.trimmed().isEmpty())
        return TParsedFilter();
    throw EFilterError(QStringLiteral("Filtry zatím nejsou podporovány: %1").arg(text));
}

TSqlCondition CompileFilter(const TParsedFilter& filter, const IFilterFieldResolver&,
                            const TFilterOptions&)
{
    if (filter.IsEmpty())
        return {};
    throw EFilterError(QStringLiteral("Filtry zatím nejsou podporovány."));
}

TSqlCondition CompileFilterText(const QString& text, const IFilterFieldResolver& fields,
                                const TFilterOptions& options)
{
    return CompileFilter(ParseFilter(text), fields, options);
}

} // namespace orbela::db
