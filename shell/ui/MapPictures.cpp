/*
 * Renders the map's pictures in memory and saves them as BMP files. WriteMapPictures goes through
 * the pages: it draws a page's background with all tiles in the page's colour, saves it, then cuts
 * each grey tile out of that same image. Both kinds of tile come from DrawTile and MapTileRect, so
 * a grey one fits exactly over its coloured one.
 */
#include "shell/ui/MapPictures.h"
#include "shell/map/MapPages.h"

#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace orbela::shell {

namespace {

// Each page has its own colour, so the pages tell apart at a glance.
QColor PageColor(const TMapPage& page)
{
    static const QColor colors[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0x8e, 0x24, 0xaa),
                                    QColor(0x6a, 0x1b, 0x9a), QColor(0xef, 0x6c, 0x00), QColor(0x37, 0x47, 0x4f)};
    // The colour follows the page's position in the table, found by Id, and repeats after six: the
    // page at index 6 gets 6 % 6 = 0, the first colour again. A page that is not in the table gets
    // the first one too.
    const auto& pages = MapPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].Id == page.Id)
            return colors[i % std::size(colors)];
    return colors[0];
}

// The tile of a function: a rounded plate with the function's initials.
void DrawTile(QPainter& p, const QRect& rect, const QColor& color, const TMapFunction& function)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by one pixel because the outline's pen is 2 wide and centred on the path: half of it
    // falls outside the path and would otherwise leave rect.
    path.addRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 10, 10);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, color.lighter(150));
    fill.setColorAt(1, color);
    p.fillPath(path, fill);
    p.setPen(QPen(color.darker(160), 2));
    p.drawPath(path);
    // Takes the first letters of the first two words longer than one character, so a caption
    // "Kniha a sklad" gives "KS" and a single word gives one letter.
    QString initials;
    for (const QString& word : MapCaptionText(function.Caption).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                      Qt::SkipEmptyParts))
        if (initials.size() < 2 && word.size() > 1)
            initials += word.at(0).toUpper();
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignCenter, initials);
}

} // namespace

QImage DrawMapBackground(const TMapPage& page)
{
    const QSize size = MapPageSize();
    QImage image(size, QImage::Format_RGB32);
    const QColor color = PageColor(page);
    QPainter p(&image);
    QLinearGradient back(0, 0, 0, size.height());
    back.setColorAt(0, QColor(0xfa, 0xfa, 0xf5));
    back.setColorAt(1, color.lighter(185));
    // Must cover the whole image, as a new QImage holds undefined pixels.
    p.fillRect(image.rect(), back);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color.darker(130));
    p.drawText(MapTitleRect(), Qt::AlignCenter, page.Title);
    p.setPen(QPen(color, 1));
    const QRect title = MapTitleRect();
    p.drawLine(40, title.bottom() + 4, size.width() - 40, title.bottom() + 4);
    for (const TMapFunction& f : page.Functions)
        DrawTile(p, MapTileRect(f), color, f);
    return image;
}

QImage DrawMapGreyTile(const QImage& background, const TMapFunction& function)
{
    // The grey picture lies over the background: its corners show the
    // background as drawn there.
    QImage image = background.copy(MapTileRect(function));
    QPainter p(&image);
    DrawTile(p, image.rect(), QColor(0x9e, 0x9e, 0x9e), function);
    return image;
}

bool WriteMapPictures(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Nelze vytvořit složku %1.").arg(folder);
        return false;
    }
    // Stores the reason only when the caller passed an error string; the result tells of the
    // failure either way.
    const auto save = [&](const QImage& image, const QString& name) {
        const QString file = QDir(folder).filePath(name + QStringLiteral(".bmp"));
        if (image.save(file, "BMP"))
            return true;
        if (error)
            *error = QStringLiteral("Soubor %1 nelze zapsat.").arg(file);
        return false;
    };
    // Stops at the first picture that fails; the files written before it stay in the folder.
    for (const TMapPage& page : MapPages()) {
        const QImage background = DrawMapBackground(page);
        if (!save(background, page.BackgroundName()))
            return false;
        for (const TMapFunction& f : page.Functions)
            if (!save(DrawMapGreyTile(background, f), page.GreyName(f)))
                return false;
    }
    return true;
}

} // namespace orbela::shell
