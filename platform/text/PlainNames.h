#pragma once
// Names of printable ASCII (field, column and item names) compare without
// regard to case as their letters folded to ASCII lower case do, also under
// the Czech case-insensitive collation. A name index keyed that way finds
// such a name without folding or allocating anything; a name outside ASCII
// is left to the caller's own comparison.

#include <QHash>
#include <QString>
#include <QStringView>
#include <utility>

namespace orbela::text {

// Whether every character of name is printable ASCII.
inline bool IsPlainName(QStringView name) noexcept
{
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return false;
    return true;
}

// A plain name as a key that hashes and compares without regard to ASCII case.
struct TPlainNameKey {
    QString Name;

    static constexpr char16_t Lower(char16_t c) noexcept
    {
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    friend bool operator==(const TPlainNameKey& a, const TPlainNameKey& b) noexcept
    {
        if (a.Name.size() != b.Name.size())
            return false;
        for (qsizetype i = 0; i < a.Name.size(); ++i)
            if (Lower(a.Name[i].unicode()) != Lower(b.Name[i].unicode()))
                return false;
        return true;
    }
    friend size_t qHash(const TPlainNameKey& k, size_t seed = 0) noexcept
    {
        size_t h = seed ^ size_t(k.Name.size());
        for (const QChar c : k.Name)
            h = h * 31u + Lower(c.unicode());
        return h;
    }
};

// What is kept by plain name, found without regard to ASCII case. Only plain
// names (IsPlainName) belong here: the callers keep the others aside.
template <typename Place>
class TPlainNameIndex {
public:
    void Clear() { places_.clear(); }
    void Reserve(qsizetype size) { places_.reserve(size); }
    qsizetype Size() const { return places_.size(); }
    // What name keeps, nullptr when nothing.
    const Place* Find(const QString& name) const
    {
        const auto it = places_.constFind(TPlainNameKey{name});
        return it == places_.cend() ? nullptr : &*it;
    }
    // What name keeps, made empty when nothing was.
    Place& operator[](const QString& name) { return places_[TPlainNameKey{name}]; }
    // Keeps place for name unless the name keeps one already (the first of a
    // name wins); answers whether it was kept.
    bool AddFirst(const QString& name, Place place)
    {
        TPlainNameKey key{name};
        if (places_.contains(key))
            return false;
        places_.insert(std::move(key), std::move(place));
        return true;
    }

private:
    QHash<TPlainNameKey, Place> places_;
};

} // namespace orbela::text
