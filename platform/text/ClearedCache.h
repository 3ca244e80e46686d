#pragma once
// TClearedCache: values kept by key to spare work done again and again
// (measuring a text, laying it out, drawing a panel), which forgets them all
// once it is full. What fills it (values typed by hand, windows resized by
// hand, a long scroll) would otherwise grow it without bound, and what is
// dropped is only made again.

#include <QHash>
#include <utility>

namespace orbela::text {

template <typename Key, typename Value>
class TClearedCache {
public:
    explicit TClearedCache(qsizetype limit) : limit_(limit) {}

    // The value kept for key, nullptr when none.
    const Value* Find(const Key& key) const
    {
        const auto it = kept_.constFind(key);
        return it == kept_.cend() ? nullptr : &*it;
    }
    // Keeps value for key, first forgetting everything when full; answers the
    // value kept.
    const Value& Insert(Key key, Value value)
    {
        if (kept_.size() >= limit_ && !kept_.contains(key))
            kept_.clear();
        return *kept_.insert(std::move(key), std::move(value));
    }
    // The value kept for key, else made by make() and kept.
    template <typename Make>
    const Value& Get(const Key& key, Make make)
    {
        if (const Value* v = Find(key))
            return *v;
        return Insert(key, make());
    }
    qsizetype Size() const { return kept_.size(); }
    void Clear() { kept_.clear(); }

private:
    QHash<Key, Value> kept_;
    qsizetype limit_;
};

} // namespace orbela::text
