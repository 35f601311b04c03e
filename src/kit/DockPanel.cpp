/*
 * Lays out and paints a panel with docked children. Each setter that changes the inset, the bevels
 * or the border, calls Realign, and so do resizes and layout requests. Realign walks the docked
 * list once per side and cuts each visible child's strip off a shrinking rectangle that starts as
 * DockRect. Painting fills the face colour, draws the outer bevel, then draws the inner bevel
 * inset by the border.
 */
#include "kit/DockPanel.h"

#include "kit/Colors.h"
#include "kit/WindowFrame.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

TDockPanel::TDockPanel(QWidget *parent) : QWidget(parent) {}

void TDockPanel::SetBevelOuter(tBevel bevel) {
  bevelOuter_ = bevel;
  Realign();
  update();
}

void TDockPanel::SetBevelInner(tBevel bevel) {
  bevelInner_ = bevel;
  Realign();
  update();
}

void TDockPanel::SetBorderWidth(int pixels) {
  // A negative width is taken as 0, so the inset never turns outward past the widget's edge.
  borderWidth_ = std::max(0, pixels);
  Realign();
}

void TDockPanel::SetColor(const QColor &color) {
  color_ = color;
  update();
}

int TDockPanel::BevelPixels() const {
  // One pixel for each bevel that is drawn, so 0, 1 or 2.
  return (bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0);
}

QRect TDockPanel::DockRect() const {
  // With both bevels and a border of 2, the inset is 1 + 1 + 2 = 4 on each side, so a 100 x 40
  // panel leaves 92 x 32.
  const int inset = BevelPixels() + borderWidth_;
  return rect().adjusted(inset, inset, -inset, -inset);
}

void TDockPanel::Dock(QWidget *child, tDock dock, bool autoSized) {
  // Any earlier entry for the child is removed first, so a child is docked at most once. Appending
  // puts it behind the others of its side.
  docked_.removeIf([child](const tDocked &entry) { return entry.child == child; });
  if (dock != dkNone) docked_.append({child, dock, autoSized});
  Realign();
}

void TDockPanel::Realign() {
  QRect room = DockRect();
  // The framework's order: top, bottom, left, right, then client.
  for (const tDock side : {dkTop, dkBottom, dkLeft, dkRight, dkClient}) {
    for (const tDocked &entry : docked_) {
      QWidget *child = entry.child;
      if (entry.dock != side || child->isHidden()) continue;
      // The width is used only by left and right docks. Top and bottom docks always keep the
      // child's own height.
      const int width = entry.autoSized ? child->sizeHint().width() : child->width();
      const int height = child->height();
      switch (side) {
      case dkTop:
        child->setGeometry(room.left(), room.top(), room.width(), height);
        room.setTop(room.top() + height);
        break;
      case dkBottom:
        // QRect's bottom is top + height - 1, hence the + 1. With the room's bottom at 99 and a
        // height of 20, the child starts at 80 and the room then ends at 79.
        child->setGeometry(room.left(), room.bottom() + 1 - height, room.width(), height);
        room.setBottom(room.bottom() - height);
        break;
      case dkLeft:
        child->setGeometry(room.left(), room.top(), width, room.height());
        room.setLeft(room.left() + width);
        break;
      case dkRight:
        child->setGeometry(room.right() + 1 - width, room.top(), width, room.height());
        room.setRight(room.right() - width);
        break;
      default:
        // Each client child gets the whole remaining room, so several client children overlap.
        child->setGeometry(room);
        break;
      }
    }
  }
}

bool TDockPanel::event(QEvent *event) {
  // A docked label whose text changed asks for a new layout.
  if (event->type() == QEvent::LayoutRequest) Realign();
  return QWidget::event(event);
}

void TDockPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Realign();
}

// Draws a one-pixel 3D frame: raised is light at the top left, dark at the bottom right.
static void DrawBevel(QPainter &painter, const QRect &frame, tBevel bevel) {
  const bool raised = bevel == bvRaised;
  DrawEdge(painter, frame, raised ? clWhite : clGray, raised ? clGray : clWhite);
}

// The outer bevel at the edge, then the border in the face colour, then the
// inner bevel inside the border.
void TDockPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QRect frame = rect();
  // An invalid colour skips the fill and leaves the parent's background showing.
  if (color_.isValid()) painter.fillRect(frame, color_);
  if (bevelOuter_ != bvNone) {
    DrawBevel(painter, frame, bevelOuter_);
    frame.adjust(1, 1, -1, -1);
  }
  // The border is never stroked. It is the face fill left between the two bevels.
  frame.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  if (bevelInner_ != bvNone) DrawBevel(painter, frame, bevelInner_);
}
