#pragma once
// The data sources of one window, in order (the first is the main one), each
// with a text: the data name, which the saved views use to park a source's
// filter while it is switched off. The window owns the list; the data sources
// belong to the data modules.

#include <QString>
#include <vector>

namespace orbela::db {
class TDataSource;
}

namespace orbela::data {

class TDataSources {
public:
    // Appends the source with an empty data name; its index.
    int AddDataSource(db::TDataSource* DataSource);
    // The index of the source's first entry, or -1.
    int IndexOfDataSource(const db::TDataSource* DataSource) const;
    // An index outside 0 … Count()-1 raises lib::ERangeError.
    db::TDataSource* GetDataSource(int Index) const;
    QString GetDataName(int Index) const;
    void SetDataName(int Index, const QString& Name);

    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        QString name;
        db::TDataSource* source = nullptr;
    };
    const Entry& At(int index) const;
    std::vector<Entry> entries_;
};

} // namespace orbela::data
