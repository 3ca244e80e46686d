/*
 * Keeps data sources in a vector where an entry's position is its index. Reads and renames by
 * index pass through At, which raises ERangeError before the vector is touched.
 */
#include "data/utils/DataSources.h"

#include "lib/utils/UtilsErrors.h"

namespace orbela::data {

int TDataSources::AddDataSource(db::TDataSource* DataSource)
{
    // There is no duplicate check: a source added twice gets two entries, each with its own name.
    entries_.push_back({QString(), DataSource});
    return Count() - 1;
}

int TDataSources::IndexOfDataSource(const db::TDataSource* DataSource) const
{
    for (int i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)].source == DataSource)
            return i;
    return -1;
}

const TDataSources::Entry& TDataSources::At(int index) const
{
    if (index < 0 || index >= Count())
        throw lib::ERangeError(QStringLiteral("Index seznamu je mimo rozsah (%1)").arg(index));
    return entries_[static_cast<size_t>(index)];
}

db::TDataSource* TDataSources::GetDataSource(int Index) const
{
    return At(Index).source;
}

QString TDataSources::GetDataName(int Index) const
{
    return At(Index).name;
}

void TDataSources::SetDataName(int Index, const QString& Name)
{
    // At returns a const reference, so the entry is fetched again for writing.
    At(Index); // checks the index
    entries_[static_cast<size_t>(Index)].name = Name;
}

} // namespace orbela::data
