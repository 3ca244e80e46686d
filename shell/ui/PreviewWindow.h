#pragma once
// What the main window needs of a report preview (an MDI child of the reports
// library): whether its last close request was accepted. A preview refuses to
// close while it prints; the main window closes the previews before a firm
// changes and goes on only when they are gone.

namespace orbela::shell {

class IPreviewWindow {
public:
    virtual ~IPreviewWindow() = default;
    // The last close request was accepted: the window is on its way out.
    virtual bool LastCloseAccepted() const = 0;
};

} // namespace orbela::shell
