/*
 * Converts colour values to QColor and back. ToQColor sorts a value into three cases: a marker for
 * no colour, a system colour that PaletteSourceOf maps to a palette entry, or plain red, green and
 * blue. FromQColor yields only plain values, so a system colour does not survive a round trip.
 */
#include "lib/utils/ui/QtColors.h"

#include <QGuiApplication>

namespace orbela::lib {

TPaletteSource PaletteSourceOf(TColor systemColor)
{
    using P = QPalette;
    // Several system colours share one role, so the mapping cannot be reversed. Only clGrayText
    // reads the disabled group.
    switch (systemColor) {
    case clBackground:
    case clAppWorkSpace:
    case clBtnShadow: return {P::Active, P::Dark};
    case clActiveCaption:
    case clGradientActiveCaption:
    case clHighlight:
    case clMenuHighlight: return {P::Active, P::Highlight};
    case clInactiveCaption:
    case clGradientInactiveCaption:
    case cl3DLight: return {P::Active, P::Midlight};
    case clWindow: return {P::Active, P::Base};
    case clWindowFrame:
    case cl3DDkShadow: return {P::Active, P::Shadow};
    case clMenuText:
    case clInactiveCaptionText: return {P::Active, P::WindowText};
    case clWindowText: return {P::Active, P::Text};
    case clCaptionText:
    case clHighlightText: return {P::Active, P::HighlightedText};
    case clBtnFace: return {P::Active, P::Button};
    case clGrayText: return {P::Disabled, P::Text};
    case clBtnText: return {P::Active, P::ButtonText};
    case clBtnHighlight: return {P::Active, P::Light};
    case clInfoText: return {P::Active, P::ToolTipText};
    case clInfoBk: return {P::Active, P::ToolTipBase};
    case clHotLight: return {P::Active, P::Link};
    default: return {P::Active, P::Window}; // scroll bar, menu, borders, menu bar
    }
}

QColor ToQColor(TColor color, const QPalette& palette)
{
    // Tested first, so that neither marker reaches the palette lookup or is split into colour
    // bytes.
    if (color == clNone || color == clDefault)
        return {};
    if (IsSystemColor(color)) {
        // The value is rebuilt from its index so that it matches the case labels of
        // PaletteSourceOf.
        const TPaletteSource s = PaletteSourceOf(clSystemColor | static_cast<TColor>(SystemColorIndex(color)));
        return palette.color(s.group, s.role);
    }
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QColor ToQColor(TColor color)
{
    // The palette is fetched on each call, so a later call sees a changed theme.
    return ToQColor(color, QGuiApplication::palette());
}

TColor FromQColor(const QColor& color)
{
    // Alpha is dropped, and an invalid QColor comes out as black, not as clNone.
    const QColor rgb = color.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace orbela::lib
