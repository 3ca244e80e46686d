// The cache that forgets everything once full: what it keeps, when it forgets.
#include "platform/text/ClearedCache.h"

#include <QString>
#include <gtest/gtest.h>

using namespace orbela::text;

namespace {

TEST(ClearedCache, KeepsUpToItsLimitThenANewKeyStartsItAfresh)
{
    TClearedCache<QString, int> cache(3);
    int made = 0;
    auto get = [&](const QString& key) { return cache.Get(key, [&] { return ++made; }); };
    EXPECT_EQ(get("a"), 1);
    EXPECT_EQ(get("b"), 2);
    EXPECT_EQ(get("a"), 1) << "kept: not made again";
    EXPECT_EQ(get("c"), 3);
    EXPECT_EQ(cache.Size(), 3);
    // A kept key written again while full forgets nothing.
    cache.Insert("b", 20);
    EXPECT_EQ(cache.Size(), 3);
    EXPECT_EQ(*cache.Find("b"), 20);
    // A new key while full: everything is forgotten, the new one kept.
    EXPECT_EQ(get("d"), 4);
    EXPECT_EQ(cache.Size(), 1);
    EXPECT_EQ(cache.Find("a"), nullptr);
    EXPECT_EQ(get("a"), 5) << "made again after it was forgotten";
}

} // namespace
