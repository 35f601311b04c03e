/*
 * Paints an antialiased ellipse that fills the widget. Each colour setter stores its colour and
 * calls update(), which schedules a repaint.
 */
#include "startup/Shape.h"

#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor &color) {
  brush_ = color;
  update();
}

void TShape::SetPenColor(const QColor &color) {
  pen_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel pen drawn along the half-pixel inset stays inside the widget's bounds.
  painter.setPen(QPen(pen_, 1));
  painter.setBrush(brush_);
  // The outline runs along the inner edge of the bounds.
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
