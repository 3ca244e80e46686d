/*
 * Counts beeps in nested counters: the inner one takes two and resets, the outer one gets only the
 * first and the last.
 */
#include "lib/sys/ui/FSysBeep.h"

#include <gtest/gtest.h>

using namespace orbela::sys;

TEST(Beep, GoesThroughTheInstalledFunctionAndCountersNest)
{
    TBeepCounter outer;
    MessageBeep();
    {
        TBeepCounter inner;
        MessageBeep();
        MessageBeep();
        EXPECT_EQ(inner.Take(), 2);
        EXPECT_EQ(inner.Count(), 0);
    }
    MessageBeep(); // the outer counter is back
    EXPECT_EQ(outer.Count(), 2);
}
