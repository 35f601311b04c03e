#include "kit/WindowFrame.h"

#include "kit/Colors.h"

#include <QPainter>
#include <QRect>

void DrawWindowFrame(QPainter &painter, const QRect &rect) {
  // Light at the top left, dark at the bottom right.
  const auto edge = [&painter, &rect](int inset, const QColor &light, const QColor &dark) {
    const QRect line = rect.adjusted(inset, inset, -inset, -inset);
    painter.setPen(light);
    painter.drawLine(line.topLeft(), line.topRight());
    painter.drawLine(line.topLeft(), line.bottomLeft());
    painter.setPen(dark);
    painter.drawLine(line.bottomLeft(), line.bottomRight());
    painter.drawLine(line.topRight(), line.bottomRight());
  };
  edge(0, clSilver, clBlack);
  edge(1, clWhite, clGray);
}
