/*
 * Draws the items of a report page with a QPainter, and uses that one routine for page images, PNG
 * files and PDF. Page coordinates are hundredths of a millimetre, and the caller gives the scale
 * in device units per millimetre; Paint multiplies each coordinate itself instead of setting a
 * painter transform. Decoded images stay in the renderer, so its lifetime decides how often they
 * are decoded: once for a whole PDF, but again for each page rendered to an image. A file that
 * cannot be written ends in an ERpError.
 */
#include "platform/report/ui/RpPainterRenderer.h"

#include "platform/report/RpPreparedReport.h"
#include "platform/report/ui/RpQtMeasurer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace orbela::report {

namespace {

// fromRgba keeps the alpha channel, which the plain QColor constructor from a QRgb would ignore.
QColor Color(TRpColor c) { return QColor::fromRgba(c); }

Qt::PenStyle PenStyleOf(TRpLineStyle s)
{
    switch (s) {
    case TRpLineStyle::Dash: return Qt::DashLine;
    case TRpLineStyle::Dot: return Qt::DotLine;
    case TRpLineStyle::DashDot: return Qt::DashDotLine;
    case TRpLineStyle::DashDotDot: return Qt::DashDotDotLine;
    case TRpLineStyle::Solid: break;
    }
    // Reached by Solid and by a value outside the enumeration, so an unexpected style still draws
    // a full line.
    return Qt::SolidLine;
}

Qt::BrushStyle BrushStyleOf(TRpFillStyle s)
{
    switch (s) {
    case TRpFillStyle::Horizontal: return Qt::HorPattern;
    case TRpFillStyle::Vertical: return Qt::VerPattern;
    case TRpFillStyle::FDiagonal: return Qt::FDiagPattern;
    case TRpFillStyle::BDiagonal: return Qt::BDiagPattern;
    case TRpFillStyle::Cross: return Qt::CrossPattern;
    case TRpFillStyle::DiagCross: return Qt::DiagCrossPattern;
    case TRpFillStyle::Solid: break;
    }
    return Qt::SolidPattern;
}

} // namespace

// The reference points into the cache, so use it before asking for another image.
const QImage& TRpPainterRenderer::Image(int id)
{
    auto it = decoded_.find(id);
    if (it == decoded_.end()) {
        QImage img;
        if (images_)
            img.loadFromData(images_->Get(id));
        // A failed decode, or a renderer without a pool, is cached as a null image as well, so it
        // is not tried again on the next page.
        it = decoded_.insert(id, img);
    }
    return *it;
}

void TRpPainterRenderer::Paint(const TRpPage& page, QPainter& p, double scale)
{
    // At 96 dpi the scale is 96 / 25.4 = 3.78 and k is 0.0378, so an item 1000 wide (10 mm) covers
    // 37.8 pixels.
    const double k = scale / 100.0;   // device units a hundredth of a mm
    const auto rect = [k](TRpLength x, TRpLength y, TRpLength w, TRpLength h) {
        return QRectF(x * k, y * k, w * k, h * k);
    };
    const bool clipped = p.hasClipping();
    const QRectF clip = clipped ? p.clipBoundingRect() : QRectF();
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
    QFont lastFont;
    TRpFont lastRp;
    // Needed because the first item's font may equal the default-constructed lastRp, and the
    // painter would then keep the font it came with.
    bool haveFont = false;
    for (const TRpItem& i : page.Items) {
        QRectF r = rect(i.X, i.Y, i.W, i.H);
        // Skips items outside the clip. Lines may have a negative or zero width or height:
        // normalized turns the first round, and the margin of 2 gives the second an area, without
        // which intersects would answer false.
        if (clipped && !r.normalized().adjusted(-2, -2, 2, 2).intersects(clip))
            continue;
        switch (i.Kind) {
        case TRpItemKind::Text: {
            if (!haveFont || !(lastRp == i.Font)) {
                // The font's pixel size on this device, whatever its resolution.
                const double px = i.Font.Size * 25.4 / 72.0 * scale;
                // Points are converted back with the device's own dpi, so that Qt arrives at px
                // again. Size 10 at 96 dpi and scale 3.78 is 13.3 pixels, hence 10 points; at
                // twice the scale it is 20 points.
                lastFont = RpQtFont(i.Font, px * 72.0 / dpi);
                lastRp = i.Font;
                haveFont = true;
                p.setFont(lastFont);
            }
            // Set for each text item, since shapes and bitmaps in between change the pen; the font
            // is changed nowhere else in the loop and can be kept.
            p.setPen(Color(i.Font.Color));
            const int align = (i.Alignment == TRpAlignment::Right    ? Qt::AlignRight
                               : i.Alignment == TRpAlignment::Center ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft)
                              | Qt::AlignTop;
            const QStringList lines = i.Text.split(QLatin1Char('\n'));
            for (int n = 0; n < lines.size(); ++n) {
                const TRpLength top = i.LineHeight * n;
                // The first line is drawn whatever the height. With a LineHeight of 500 and H of
                // 1200, lines start at 0, 500 and 1000, and the one at 1500 ends the loop; the
                // third may reach below the box, as TextDontClip allows.
                if (n > 0 && top >= i.H)
                    break;   // lines past the box (a clipped band) are not drawn
                p.drawText(rect(i.X, i.Y + top, i.W, i.LineHeight), align | Qt::TextDontClip, lines[n]);
            }
            break;
        }
        case TRpItemKind::Line:
        case TRpItemKind::Rect:
        case TRpItemKind::RoundRect: {
            // Thin pens are held at half a device unit: a width of 10 at k 0.0378 would be 0.38.
            // Width 0 means no outline, so a line of that width draws nothing.
            if (i.PenWidth > 0)
                p.setPen(QPen(Color(i.PenColor), std::max(i.PenWidth * k, 0.5), PenStyleOf(i.LineStyle), Qt::FlatCap));
            else
                p.setPen(Qt::NoPen);
            p.setBrush(i.Filled ? QBrush(Color(i.BrushColor), BrushStyleOf(i.FillStyle)) : Qt::NoBrush);
            if (i.Kind == TRpItemKind::Line)
                p.drawLine(QPointF(i.X * k, i.Y * k), QPointF((i.X + i.W) * k, (i.Y + i.H) * k));
            else if (i.Kind == TRpItemKind::Rect)
                p.drawRect(r);
            else
                p.drawRoundedRect(r, i.Radius * k, i.Radius * k);
            p.setBrush(Qt::NoBrush);
            break;
        }
        case TRpItemKind::Image: {
            const QImage& img = Image(i.ImageId);
            if (img.isNull())
                break;
            QRectF target = r;
            if (i.KeepAspect) {
                QSizeF s = img.size();
                // Fits the image into the box from its top left corner, without centring: 400 x
                // 200 pixels in a box of 100 x 100 become 100 x 50.
                s.scale(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), s);
            }
            p.drawImage(target, img);
            break;
        }
        case TRpItemKind::Bitmap: {
            // Runs of set bits as rectangles: sharp on every device.
            if (i.BitsWidth <= 0 || i.BitsHeight <= 0)
                break;
            // Rows are padded to whole bytes, the leftmost cell in the highest bit: 10 cells take
            // 2 bytes. Bits must hold stride * BitsHeight bytes.
            const int stride = (i.BitsWidth + 7) / 8;
            const double cw = r.width() / i.BitsWidth, ch = r.height() / i.BitsHeight;
            p.setPen(Qt::NoPen);
            for (int y = 0; y < i.BitsHeight; ++y) {
                int x = 0;
                while (x < i.BitsWidth) {
                    const auto bit = [&](int xx) {
                        return (uchar(i.Bits[y * stride + xx / 8]) >> (7 - xx % 8)) & 1;
                    };
                    if (!bit(x)) {
                        ++x;
                        continue;
                    }
                    // x is the first set cell and e the first one after the run: a row starting
                    // 01110000 gives x = 1 and e = 4, one rectangle three cells wide.
                    int e = x;
                    while (e < i.BitsWidth && bit(e))
                        ++e;
                    p.fillRect(QRectF(r.x() + x * cw, r.y() + y * ch, (e - x) * cw, ch), Color(i.PenColor));
                    x = e;
                }
            }
            break;
        }
        }
    }
}

QImage RpRenderPage(const TRpPage& page, const TRpImagePool* images, double dpi)
{
    const double scale = dpi / 25.4;
    // Rounded up so that the page's edge is not cut off: 21000 wide at 96 dpi is 793.7, so 794
    // pixels.
    QImage img(int(std::ceil(page.Width / 100.0 * scale)), int(std::ceil(page.Height / 100.0 * scale)),
               QImage::Format_RGB32);
    // The resolution must be set before painting, because Paint derives its font sizes from the
    // device's dpi.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    TRpPainterRenderer(images).Paint(page, p, scale);
    return img;
}

void RpExportPdf(TRpPreparedReport& report, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setTitle(report.Title());
    pdf.setCreator(QStringLiteral("Orbela"));
    const auto layoutOf = [](const TRpPage& pg) {
        // Portrait takes width and height as given, so a wide page stays wide. Without margins,
        // the origin is the corner of the paper.
        return QPageLayout(QPageSize(QSizeF(pg.Width / 100.0, pg.Height / 100.0), QPageSize::Millimeter),
                           QPageLayout::Portrait, QMarginsF());
    };
    // The first page exists as soon as the painter begins, so its size has to be set before that.
    if (report.PageCount() > 0)
        pdf.setPageLayout(layoutOf(*report.Page(0)));
    QPainter p;
    if (!p.begin(&pdf))
        throw ERpError(QStringLiteral("Soubor %1 nelze zapsat.").arg(path));
    TRpPainterRenderer renderer(report.Images().get());
    for (int n = 0; n < report.PageCount(); ++n) {
        const auto page = report.Page(n);
        if (n > 0) {
            // The layout applies to pages started afterwards, so it comes before newPage.
            pdf.setPageLayout(layoutOf(*page));
            pdf.newPage();
        }
        // The scale must match the resolution set on the writer above.
        renderer.Paint(*page, p, 1200 / 25.4);
    }
    // Finishing the document can fail as well, even after begin succeeded.
    if (!p.end())
        throw ERpError(QStringLiteral("Soubor %1 nelze zapsat.").arg(path));
}

QStringList RpExportPng(TRpPreparedReport& report, const QString& base, double dpi)
{
    QStringList files;
    for (int n = 0; n < report.PageCount(); ++n) {
        // Numbers start at 1 and are padded to three digits: base "a" gives a-001.png, and page
        // 1000 gives a-1000.png.
        const QString file = QStringLiteral("%1-%2.png").arg(base).arg(n + 1, 3, 10, QLatin1Char('0'));
        // A failure stops the export with an exception; pages already saved stay on disk.
        if (!RpRenderPage(*report.Page(n), report.Images().get(), dpi).save(file, "PNG"))
            throw ERpError(QStringLiteral("Soubor %1 nelze zapsat.").arg(file));
        files << file;
    }
    return files;
}

} // namespace orbela::report
