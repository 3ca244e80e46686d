#pragma once
// Draws prepared pages with a QPainter: one renderer for screen, PDF, paper and PNG.

#include "platform/report/RpPage.h"

#include <QHash>
#include <QImage>
#include <QStringList>

class QPainter;

namespace orbela::report {

class TRpPreparedReport;

class TRpPainterRenderer {
public:
    explicit TRpPainterRenderer(const TRpImagePool* images = nullptr) : images_(images) {}
    // Paints the page with `scale` device units a millimetre, from the painter's
    // origin (the paper's corner); only what meets the painter's clip region.
    void Paint(const TRpPage& page, QPainter& painter, double scale);
private:
    const QImage& Image(int id);
    const TRpImagePool* images_;
    QHash<int, QImage> decoded_;
};

// The page as a picture at `dpi`, on white.
QImage RpRenderPage(const TRpPage& page, const TRpImagePool* images, double dpi);
// The report as a PDF at 1200 dpi, the pages in their own paper size. Throws ERpError.
void RpExportPdf(TRpPreparedReport& report, const QString& path);
// One PNG a page at 150 dpi: "<base>-001.png", "<base>-002.png", …; the files written.
QStringList RpExportPng(TRpPreparedReport& report, const QString& base, double dpi = 150);

} // namespace orbela::report
