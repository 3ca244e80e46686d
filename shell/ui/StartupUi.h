#pragma once
// The start-up's windows on Qt: the splash, the main window and the message loop.

#include "shell/startup/Startup.h"

#include <functional>

namespace orbela::shell {

class TfmUvodni;

class TStartupUi : public IStartupUi {
public:
    // The logon window becomes start-up's logon (when a password is required)
    // while this object lives.
    TStartupUi();
    ~TStartupUi() override;
    void CreateSplash(int progressMax, int progressStep) override;
    void AdvanceSplash() override;
    void FreeSplash() override;
    void CreateMainWindow() override;
    void ShowMainWindow() override;
    void FreeMainWindow() override;
    void BringAppToFront() override;
    void LoadToolbars() override;
    void UpdateMenus() override;
    int RunMessageLoop() override;

    // Called after the main window has been brought forward by a hand-over or
    // at start; the program's test switch listens here.
    std::function<void()> AfterBringToFront;
    // Called when the message loop is about to run.
    std::function<void()> BeforeMessageLoop;

private:
    TfmUvodni* splash_ = nullptr;
};

} // namespace orbela::shell
