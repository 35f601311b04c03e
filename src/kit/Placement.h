// Where windows open and how they are pushed back into the work area.
// The arithmetic takes the work area as an argument; the wrappers read the
// primary screen's available geometry at every call.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>

enum tPlaceAlign : std::uint8_t { paCentre = 0, paLeft = 1, paTop = 2, paRight = 3, paBottom = 4 };

// An owner window's left, top, height and width, in this order; height 0 means no owner.
struct tOwnerFrame {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t height = 0;
  std::int32_t width = 0;
};

QPoint SnapIntoWorkArea(const QRect &workArea, int left, int top, int width, int height);
QPoint PlaceInWorkArea(const QRect &workArea, int width, int height, tPlaceAlign horizontal,
                       tPlaceAlign vertical, QPoint point = {});
QPoint PlaceOverOwner(const QRect &workArea, const tOwnerFrame &owner, int width, int height);

QRect WorkArea();
QPoint SnapIntoWorkArea(int left, int top, int width, int height);
QPoint PlaceInWorkArea(int width, int height, tPlaceAlign horizontal, tPlaceAlign vertical,
                       QPoint point = {});
QPoint PlaceOverOwner(const tOwnerFrame &owner, int width, int height);
