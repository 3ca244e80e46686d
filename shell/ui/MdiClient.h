#pragma once
// The main window's MDI area with the background picture behind the children
// (the options' Bkg: 0 the plain workspace, 1 tiled, 2 centred, 3 stretched,
// above 3 nothing painted).

#include <QImage>
#include <QMdiArea>

class QPainter;

namespace orbela::shell {

// Paints mode into client: 1 tiles the picture from the top-left corner; 2
// fills with erase, then the picture once at max(0, (client - picture) div 2)
// on each axis; 3 stretches it over client; 0 fills with erase; above 3
// nothing. Without a picture modes 1 to 3 fill with erase.
void PaintBackground(QPainter& painter, const QRect& client, const QImage& picture, int mode, const QBrush& erase);

class TMdiClient : public QMdiArea {
    Q_OBJECT
public:
    explicit TMdiClient(QWidget* parent);

    // The mode painted: the options' Bkg.
    static int Mode();
    const QImage& Picture() const { return picture_; }
    // Reads a BMP or JPEG picture (or any other Qt reads). Answers the error
    // text, empty on success; on a failure the previous picture stays.
    QString LoadPicture(const QString& file);
    // The whole area painted again.
    void Repaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

} // namespace orbela::shell
