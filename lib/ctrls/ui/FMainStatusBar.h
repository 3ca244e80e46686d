#pragma once
// TFMainStatusBar: the main window's status bar. Panel 0 shows the hint (the
// status tip) of the control under the mouse anywhere in the program; panels
// 1 to 3 show "CAPS", "SCRL" and "NUM" while Caps Lock, Scroll Lock and Num
// Lock are on.
//
// Qt cannot read the lock keys: on X11 (xcb) the keyboard indicators are read;
// elsewhere the lock-key panels stay empty. The source can be replaced (tests).

#include <QList>
#include <QStatusBar>
#include <functional>
#include <optional>

class QLabel;

namespace orbela::lib {

struct TLockKeys {
    bool caps = false;
    bool scroll = false;
    bool num = false;
};
using TLockKeySource = std::function<std::optional<TLockKeys>()>;

// The lock keys' state now; none where it cannot be read.
std::optional<TLockKeys> ReadLockKeys();
// Installs a source (empty: the platform's again) and returns the previous one.
TLockKeySource SetLockKeySource(TLockKeySource source);

class TFMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // owner: the window whose keys the key status watches.
    explicit TFMainStatusBar(QWidget* owner);
    ~TFMainStatusBar() override;

    // The hint of the program in panel 0, each line break as a blank. Reads
    // true from creation, but takes the hints only once it has been set.
    bool ShowAppHint() const { return showAppHint_; }
    void SetShowAppHint(bool value);
    // The lock keys in panels 1 to 3 (on from creation); off empties them.
    bool ShowKeyStatus() const { return showKeyStatus_; }
    void SetShowKeyStatus(bool value);
    virtual void UpdateKeyStatus();

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    QLabel* Panel(int index) const { return panels_.value(index); }
    // The owner's own panels of the given widths (-1: takes the free width) in
    // place of the bar's five. The key status then writes nothing: its panels
    // are gone.
    void ReplacePanels(const QList<int>& widths);
    bool HasOwnLayout() const { return ownLayout_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPanels(const QList<int>& widths, const QList<Qt::Alignment>& alignments);
    void UpdateFilter();
    QWidget* owner_;
    QList<QLabel*> panels_;
    bool showAppHint_ = true;
    bool hintHooked_ = false;
    bool showKeyStatus_ = false;
    bool ownLayout_ = true;
    bool filtering_ = false;
};

} // namespace orbela::lib
