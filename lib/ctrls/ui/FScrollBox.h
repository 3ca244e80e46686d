#pragma once
// TFScrollBox: the scroll box holding the detail part of an agenda window.
// With FullRepaint off (as every window stores it) its content widget keeps
// its static contents: when the box grows, only the newly uncovered part is
// painted, not the whole client area.

#include <QScrollArea>

namespace orbela::lib {

class TFScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TFScrollBox(QWidget* parent = nullptr);

    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool on);
    // The content widget takes the current FullRepaint.
    void SetContent(QWidget* content);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Apply();
    bool fullRepaint_ = false;
};

} // namespace orbela::lib
