// The fixed single border that our frameless windows draw around their caption
// bar and client area, in the classic raised look: a light grey and black outer
// edge, a white and grey inner edge, then the face colour.
#pragma once

class QColor;
class QPainter;
class QRect;

// Width of the border on every side, in pixels.
inline constexpr int kWindowFrameWidth = 4;

// Draws the border's two edges along the inside of rect (the window's rectangle).
void DrawWindowFrame(QPainter &painter, const QRect &rect);

// Draws a one-pixel 3D line around rect: topLeft along the top and left sides, bottomRight
// along the bottom and right sides. Frames and panel bevels are made of these.
void DrawEdge(QPainter &painter, const QRect &rect, const QColor &topLeft,
              const QColor &bottomRight);
