/*
 * Keeps one picture and paints it behind the MDI children in the way the options ask. Loading a
 * picture or resizing only requests a repaint; paintEvent then does the drawing through
 * PaintBackground. The mode is read from MainOptions at each use, so a changed option shows at the
 * next paint without being handed over.
 */
#include "shell/ui/MdiClient.h"
#include "platform/error/ErrorText.h"
#include "shell/startup/MainOptions.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace orbela::shell {

void PaintBackground(QPainter& painter, const QRect& client, const QImage& picture, int mode, const QBrush& erase)
{
    if (mode > 3 || mode < 0)
        return;
    if (mode == 0 || picture.isNull()) {
        painter.fillRect(client, erase);
        return;
    }
    switch (mode) {
    case 1:
        painter.drawTiledPixmap(client, QPixmap::fromImage(picture), QPoint(0, 0));
        break;
    case 2: {
        painter.fillRect(client, erase);
        // A client 800 wide and a picture 300 wide give x = 250. A picture 1000 wide would give
        // -100, which max turns into 0, so its left edge stays in view and the right side runs
        // over.
        const int x = std::max(0, (client.width() - picture.width()) / 2);
        const int y = std::max(0, (client.height() - picture.height()) / 2);
        painter.drawImage(client.topLeft() + QPoint(x, y), picture);
        break;
    }
    case 3:
        painter.drawImage(client, picture);
        break;
    }
}

TMdiClient::TMdiClient(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("Bevel1"));
}

int TMdiClient::Mode()
{
    return MainOptions.Bkg;
}

QString TMdiClient::LoadPicture(const QString& file)
{
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull()) {
        // ImageCause gets the reader's error as a plain int, so the build stops if Qt's numbering
        // differs from these values.
        static_assert(QImageReader::FileNotFoundError == 1 && QImageReader::DeviceError == 2
                      && QImageReader::UnsupportedFormatError == 3 && QImageReader::InvalidDataError == 4);
        qWarning().noquote() << "picture" << file << reader.errorString();
        // A missing file counts as not found, whatever error the reader gives.
        const int why = QFileInfo::exists(file) ? int(reader.error()) : int(QImageReader::FileNotFoundError);
        return QStringLiteral("Obrázek %1 nelze načíst.\n%2").arg(file, error::Sentence(error::ImageCause(why)));
    }
    picture_ = std::move(image);
    Repaint();
    return {};
}

void TMdiClient::Repaint()
{
    // A scroll area draws its content on the viewport, so that is the widget to update.
    viewport()->update();
}

void TMdiClient::paintEvent(QPaintEvent* event)
{
    if (Mode() == 0) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    PaintBackground(painter, viewport()->rect(), picture_, Mode(), background());
}

void TMdiClient::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    // A centred or stretched picture moves with the size: all of it is new.
    if (Mode() == 2 || Mode() == 3)
        Repaint();
}

} // namespace orbela::shell
