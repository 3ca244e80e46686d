/*
 * Text is measured at one reference size, and the result is scaled to the size asked for. Width
 * and height requests both go through Entry, which keeps one set of metrics per family and style;
 * the size stays out of the key, so 8 and 12 points share an entry and its cached widths.
 * Measuring changes these caches without a lock, so one measurer must not be used from several
 * threads at once.
 */
#include "platform/report/ui/RpQtMeasurer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace orbela::report {

namespace {
constexpr double kReferencePoints = 100.0;

// A device of 72 dpi: one pixel is one point.
QPaintDevice* PointDevice()
{
    // Built on the first call and kept, so the returned pointer stays valid; 2835 dots per metre ×
    // 0.0254 = 72.009 dpi.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(2835);   // 72 dpi
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return &image;
}

// Points at the reference size -> hundredths of a mm at the font's size.
TRpLength Scaled(double points, double size)
{
    // 500 points at the reference size for a 12 point font: 500 × 12 / 100 = 60 points, × 2540 /
    // 72 = 2116.67, rounded to 2117 (21.17 mm).
    return TRpLength(std::lround(points * size / kReferencePoints * 2540.0 / 72.0));
}
} // namespace

QFont RpQtFont(const TRpFont& f, double pointSize)
{
    QFont q(f.Family);
    q.setPointSizeF(pointSize);
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    // Hinting fits glyphs to the pixel grid of one size, and widths would then no longer scale
    // linearly.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferOutline);
    return q;
}

struct TRpQtMeasurer::TFontEntry {
    explicit TFontEntry(const TRpFont& f) : Font(f), Metrics(RpQtFont(f, kReferencePoints), PointDevice()) {}
    TRpFont Font;
    QFontMetricsF Metrics;
    QHash<QString, double> Widths;   // at the reference size
};

const TRpQtMeasurer::TFontEntry& TRpQtMeasurer::Entry(const TRpFont& f)
{
    // The size is left out on purpose: a change of size alone still hits this shortcut.
    if (last_ && f.Bold == lastFont_.Bold && f.Italic == lastFont_.Italic && f.Underline == lastFont_.Underline
        && f.Family == lastFont_.Family)
        return *last_;
    const QString key = QStringLiteral("%1|%2%3%4").arg(f.Family).arg(f.Bold).arg(f.Italic).arg(f.Underline);
    auto it = fonts_.find(key);
    if (it == fonts_.end())
        it = fonts_.insert(key, std::make_shared<TFontEntry>(f));
    lastFont_ = f;
    // The raw pointer survives a rehash of fonts_, which moves only the shared pointers; entries
    // are never removed.
    last_ = it->get();
    return **it;
}

TRpLength TRpQtMeasurer::TextWidth(const QString& text, const TRpFont& font)
{
    auto& e = const_cast<TFontEntry&>(Entry(font));
    auto it = e.Widths.constFind(text);
    double w = 0;
    if (it != e.Widths.constEnd())
        w = *it;
    else {
        w = e.Metrics.horizontalAdvance(text);
        // Clearing comes before the insert, so the new width is kept; only this font's widths are
        // dropped.
        if (e.Widths.size() > 20000)
            e.Widths.clear();
        e.Widths.insert(text, w);
    }
    return Scaled(w, font.Size);
}

TRpLength TRpQtMeasurer::LineHeight(const TRpFont& font)
{
    return Scaled(Entry(font).Metrics.height(), font.Size);
}

void RpInstallFonts()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

bool RpLoadReportFonts()
{
    const QString dir = QStringLiteral("/usr/share/fonts/truetype/liberation2/");
    bool ok = true;
    // The load stands left of && so that one missing file does not keep the rest from being tried.
    for (const char* f : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                          "LiberationSans-BoldItalic.ttf"})
        ok = QFontDatabase::addApplicationFont(dir + QLatin1String(f)) >= 0 && ok;
    RpInstallFonts();
    return ok;
}

} // namespace orbela::report
