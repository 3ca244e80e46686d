#pragma once
// Whether windows see a logged-in user (they write settings only then), for
// the length of a test: CurrentUser as the windows ask it, and the start-up's
// own answer that the main window's close reads.

#include "shell/startup/Startup.h"
#include "shell/user/User.h"

namespace orbela::shell {
struct TUserTestAccess {
    static void SetLoggedIn(TUser& user, bool loggedIn) { user.loggedIn_ = loggedIn; }
};
} // namespace orbela::shell

namespace orbela::test {

class TLoggedIn {
public:
    explicit TLoggedIn(bool loggedIn = true)
        : previous_(shell::StartupLoggedIn()), previousUser_(shell::CurrentUser.LoggedIn())
    {
        shell::SetStartupLoggedIn(loggedIn);
        shell::TUserTestAccess::SetLoggedIn(shell::CurrentUser, loggedIn);
    }
    ~TLoggedIn()
    {
        shell::SetStartupLoggedIn(previous_);
        shell::TUserTestAccess::SetLoggedIn(shell::CurrentUser, previousUser_);
    }
    TLoggedIn(const TLoggedIn&) = delete;
    TLoggedIn& operator=(const TLoggedIn&) = delete;

private:
    bool previous_;
    bool previousUser_;
};

// A user with every right logged on for the fixture's length, as the windows
// and rules ask the logged-on user's rights (nobody logged on has none). The
// start-up's own answer is left alone; the user as before comes back after.
class TUserWithEveryRight {
public:
    TUserWithEveryRight() : saved_(shell::CurrentUser)
    {
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, true);
        shell::TUserTestAccess::SetLoggedIn(shell::CurrentUser, true);
    }
    ~TUserWithEveryRight() { shell::CurrentUser = saved_; }
    TUserWithEveryRight(const TUserWithEveryRight&) = delete;
    TUserWithEveryRight& operator=(const TUserWithEveryRight&) = delete;

private:
    shell::TUser saved_;
};

} // namespace orbela::test
