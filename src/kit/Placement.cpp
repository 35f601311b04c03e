#include "kit/Placement.h"

// A window is snapped when it comes closer than this to an edge, or crosses it.
static constexpr int snapMargin = 1;

// Throughout, the work area's width and height serve as its right and bottom
// limits, counted from 0: with a task bar at the left or top, those limits lie
// short of the work area's true right or bottom edge by the bar's size.

QPoint SnapIntoWorkArea(const QRect &workArea, int left, int top, int width, int height) {
  // Every test looks at the frame as passed in, never at a corrected value.
  int x = left;
  int y = top;
  if (left < workArea.left() + snapMargin) x = workArea.left();
  if (top < workArea.top() + snapMargin) y = workArea.top();
  if (left + width > workArea.width() - snapMargin) x = workArea.width() - width;
  if (top + height > workArea.height() - snapMargin) y = workArea.height() - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return {x, y};
}

QPoint PlaceInWorkArea(const QRect &workArea, int width, int height, tPlaceAlign horizontal,
                       tPlaceAlign vertical, QPoint point) {
  int x = point.x();
  int y = point.y();
  switch (horizontal) {
  case paCentre:
    x = (workArea.width() - width) / 2;
    break;
  case paLeft:
    x = workArea.left();
    break;
  case paRight:
    x = workArea.width() - width;
    break;
  default:
    break;
  }
  if (x < 0 || x > workArea.width()) x = 0;
  switch (vertical) {
  case paCentre:
    y = (workArea.height() - height) / 2;
    break;
  case paTop:
    y = workArea.top();
    break;
  case paBottom:
    y = workArea.height() - height;
    break;
  default:
    break;
  }
  if (y < 0 || y > workArea.height()) y = 0;
  return {x, y};
}

QPoint PlaceOverOwner(const QRect &workArea, const tOwnerFrame &owner, int width, int height) {
  int x = -1;
  int y = -1;
  if (owner.height > height && owner.width > width) {
    x = owner.left + (owner.width - width) / 2;
    y = owner.top + (owner.height - height) / 2;
  }
  if (x == -1 || y == -1) return PlaceInWorkArea(workArea, width, height, paCentre, paCentre);
  return {x, y};
}
