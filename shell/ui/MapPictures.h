#pragma once
// Draws the program map's pictures from the map's table (shell/map/MapPages.h):
// a background per page with its title and a tile per function, and a grey
// tile per function that covers it while it is inactive. The build draws them
// once beside the program (orbela-mapgen); orbela-setup copies them into a
// data root's MapDir, and tests draw them into their own.

#include <QImage>
#include <QString>

namespace orbela::shell {

struct TMapPage;
struct TMapFunction;

QImage DrawMapBackground(const TMapPage& page);
// The function's tile in grey over the page's background.
QImage DrawMapGreyTile(const QImage& background, const TMapFunction& function);

// Writes every picture as "<name>.bmp" into folder (created when missing).
// False with the reason in error when a file cannot be written.
bool WriteMapPictures(const QString& folder, QString* error);

} // namespace orbela::shell
