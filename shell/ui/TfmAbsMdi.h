#pragma once
// The base of every MDI child: a widget held by a QMdiSubWindow of the main
// window's MDI area. The subwindow carries its place and state; it frees
// itself when closed, keeps inside the area (KeepInside), knows its base
// (designed) size and switches between that and the size it had before, and
// tells the main window when it is activated, moved, resized or destroyed.

#include "shell/ui/TfmAbs.h"

#include <QRect>

#include <memory>

class QMdiArea;

namespace orbela::shell {

class TfmAbsMdi : public TfmAbs {
public:
    explicit TfmAbsMdi(QWidget* form);
    ~TfmAbsMdi() override;

    QMdiSubWindow* SubWindow() const { return sub_; }
    QWidget* Frame() const override;

    int BaseWidth = 0;
    int BaseHeight = 0;
    int SavedTop = 0;
    int SavedLeft = 0;
    int SavedWidth = 0;
    int SavedHeight = 0;

    // The base size from the designed size, the inherited creation (the ini
    // read), then the saved rectangle from the result.
    void FormCreate() override;
    // The inherited reading, then KeepInside.
    void ReadIni(const ini::TIniFile& ini) override;

    // Width and height back to the saved ones; the position stays.
    virtual void RestoreSize();
    // Saves the present rectangle, takes the base size and keeps inside.
    virtual void SetBaseSize();
    virtual void SetCaption(const QString& text);
    void SetBaseWidth(int width) { BaseWidth = width; }
    void KeepInside();
    // The size of the placing area (the MDI area's viewport).
    QSize PlacingSize() const;
    // Grows the window by what its content lacks (each side at most), as far
    // as the placing area has room, and keeps it inside.
    void GrowBy(QSize lack);
    // A window larger than the placing area is cut to it, and keeps inside.
    void FitIntoPlacingArea();

    void RestoreOrBringToFront() override;
    // Maximised or minimised: the place it had last in its normal state.
    QRect NormalFormGeometry() const override;

protected:
    // Centred on the placing area in the area's own coordinates.
    QRect PlacingArea() const override;
    // Into the main window's MDI area (the one given for tests).
    void AttachFrame() override;
    // The colour command goes into the subwindow's system menu.
    void PlaceColorCommand(QAction* command) override;

private:
    void NoteNormalPlace();
    class TFrameWatch;
    QMdiSubWindow* sub_ = nullptr;
    std::unique_ptr<TFrameWatch> watch_;
    QRect normal_; // the frame's last place in its normal state
};

// The area new MDI children open in: the main window's, unless one is set
// (tests); nullptr without either.
QMdiArea* MdiAreaForChildren();
void SetMdiAreaForChildren(QMdiArea* area);

// Whether the child has its base size and lies in the placing area.
bool IsInBaseSize(const TfmAbsMdi& form);

} // namespace orbela::shell
