#pragma once
// Text measuring with Qt fonts, alike on screen, in PDF and on paper: an unhinted
// font at a large reference size, scaled linearly, measured on a 72-dpi device.

#include "platform/report/RpMeasurer.h"

#include <QFont>
#include <QHash>

namespace orbela::report {

// The Qt font of a report font at a size in points, unhinted.
QFont RpQtFont(const TRpFont& font, double pointSize);

class TRpQtMeasurer : public IRpTextMeasurer {
public:
    TRpLength TextWidth(const QString& text, const TRpFont& font) override;
    TRpLength LineHeight(const TRpFont& font) override;
private:
    struct TFontEntry;
    const TFontEntry& Entry(const TRpFont& font);
    QHash<QString, std::shared_ptr<TFontEntry>> fonts_;
    TRpFont lastFont_;
    TFontEntry* last_ = nullptr;   // the entry of the font asked for last
};

// Substitutes Liberation Sans (metric-compatible) for Arial, and the like.
void RpInstallFonts();
// Loads Liberation Sans from the system's font folder; false when it is missing.
bool RpLoadReportFonts();

} // namespace orbela::report
