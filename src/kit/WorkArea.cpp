// The placement functions on the primary screen's work area, read at every call.
#include "kit/Placement.h"

#include <QGuiApplication>
#include <QScreen>

// With no primary screen, the work area is an empty QRect, and the placement overloads receive
// that.
QRect WorkArea() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Each wrapper reads the work area again at its call, so a changed screen setup counts from the
// next placement on.
QPoint SnapIntoWorkArea(int left, int top, int width, int height) {
  return SnapIntoWorkArea(WorkArea(), left, top, width, height);
}

QPoint PlaceInWorkArea(int width, int height, tPlaceAlign horizontal, tPlaceAlign vertical,
                       QPoint point) {
  return PlaceInWorkArea(WorkArea(), width, height, horizontal, vertical, point);
}

QPoint PlaceOverOwner(const tOwnerFrame &owner, int width, int height) {
  return PlaceOverOwner(WorkArea(), owner, width, height);
}
