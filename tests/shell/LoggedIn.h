#pragma once
// Whether windows see a logged-in user (they write settings only then), for
// the length of a test.

#include "shell/startup/Startup.h"

namespace orbela::test {

class TLoggedIn {
public:
    explicit TLoggedIn(bool loggedIn = true) : previous_(shell::StartupLoggedIn())
    {
        shell::SetStartupLoggedIn(loggedIn);
    }
    ~TLoggedIn() { shell::SetStartupLoggedIn(previous_); }
    TLoggedIn(const TLoggedIn&) = delete;
    TLoggedIn& operator=(const TLoggedIn&) = delete;

private:
    bool previous_;
};

} // namespace orbela::test
