/*
 * Paints the raised border of frameless windows from pairs of one-pixel lines: an outer edge on
 * the rectangle and an inner edge one pixel inside it.
 */
#include "kit/WindowFrame.h"

#include "kit/Colors.h"

#include <QPainter>
#include <QRect>

void DrawEdge(QPainter &painter, const QRect &rect, const QColor &topLeft,
              const QColor &bottomRight) {
  painter.setPen(topLeft);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  // The bottom and right lines are drawn second, so their colour overwrites the bottom-left and
  // top-right corner pixels that the top-left pen drew.
  painter.setPen(bottomRight);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

void DrawWindowFrame(QPainter &painter, const QRect &rect) {
  // Light at the top left, dark at the bottom right.
  DrawEdge(painter, rect, clSilver, clBlack);
  // Shrinking by one pixel on each side puts the inner edge on 98x48 pixels for a 100x50
  // rectangle.
  DrawEdge(painter, rect.adjusted(1, 1, -1, -1), clWhite, clGray);
}
