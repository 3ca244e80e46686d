#pragma once
// The RapidCheck parameters of a property test's normal run: the defaults
// given here, then whatever RC_PARAMS sets (those win, so that
// RC_PARAMS="reproduce=..." replays a failing case). Set once, before the
// first rc::check reads them.

#include <cstdlib>
#include <string>

namespace orbela::test {

inline void DefaultRapidParams(const char* defaults)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* given = std::getenv("RC_PARAMS");
    const std::string params = std::string(defaults) + " " + (given ? given : "");
    setenv("RC_PARAMS", params.c_str(), 1);
}

} // namespace orbela::test
