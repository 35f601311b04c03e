/*
 * Draws an icon into a label as a picture the size of the label, scaled to the label's height
 * without smoothing, on a white or see-through background. The QIcon overload picks one pixmap and
 * passes it to the QPixmap overload.
 */
#include "startup/IconDrawing.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

void DrawIconScaled(const QPixmap &icon, QLabel *image, bool transparent) {
  const QSize imageSize = image->size();
  QPixmap picture(imageSize);
  picture.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
  if (!icon.isNull()) {
    // The ratio is single precision; the far corner rounds halves to even.
    const float ratio = float(imageSize.height()) / float(icon.height());
    // For example, a 5×2 icon in a label 3 pixels high gives a ratio of 1.5, a right edge of 7.5
    // rounded to 8, and a bottom edge of 3.
    const int right = int(std::nearbyint(float(icon.width()) * ratio));
    const int bottom = int(std::nearbyint(float(icon.height()) * ratio));
    QPainter painter(&picture);
    // Without smoothing, each icon pixel becomes a sharp block and is not blended with its
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QRect(0, 0, right, bottom), icon);
  }
  image->setAutoFillBackground(!transparent);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image->setPixmap(picture);
}

void DrawIconScaled(const QIcon &icon, QLabel *image, bool transparent) {
  const QList<QSize> sizes = icon.availableSizes();
  // An icon that lists no sizes is drawn at 32×32.
  const QSize natural = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
  DrawIconScaled(icon.pixmap(natural, 1.0), image, transparent);
}
