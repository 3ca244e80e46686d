/*
 * Holds one armed step for the whole process: with occurrence 3, the third KillPoint call for that
 * step ends it.
 */
#include "platform/file/KillPoint.h"

#include <unistd.h>

namespace orbela::file {

namespace {
int gKillStep = -1;
int gKillAt = -1;
int gKillSeen = 0;
} // namespace

void SetKillPoint(int step, int occurrence)
{
    gKillStep = step;
    gKillAt = occurrence;
    gKillSeen = 0;
}

void KillPoint(int step)
{
    if (gKillAt >= 0 && step == gKillStep && ++gKillSeen == gKillAt)
        _exit(77);
}

} // namespace orbela::file
