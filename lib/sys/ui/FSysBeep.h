#pragma once
// The beep of a refused key or click. One replaceable function, so the
// controls share it and tests count beeps instead of hearing them.

#include <functional>

namespace orbela::sys {

using TBeepFunction = std::function<void()>;

// Beeps through the installed function (the platform's beep by default).
void MessageBeep();
// Installs a beep function (empty: the platform's beep again) and returns the
// previous one.
TBeepFunction SetBeepFunction(TBeepFunction beep);

// Counts the beeps while it lives, instead of beeping.
class TBeepCounter {
public:
    TBeepCounter() : previous_(SetBeepFunction([this] { ++count_; })) {}
    ~TBeepCounter() { SetBeepFunction(previous_); }
    TBeepCounter(const TBeepCounter&) = delete;
    TBeepCounter& operator=(const TBeepCounter&) = delete;
    int Count() const { return count_; }
    // The beeps since the last Take, and a new start.
    int Take()
    {
        const int n = count_;
        count_ = 0;
        return n;
    }

private:
    int count_ = 0;
    TBeepFunction previous_;
};

} // namespace orbela::sys
