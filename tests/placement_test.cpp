// Window placement arithmetic on a fixed work area, and what the window system allows.
#include "kit/Placement.h"
#include "kit/WindowSystem.h"

#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1000, 700);
// The task bar at the left: the work area starts at 100 but its width stays the
// right limit, so the right and centre positions use 900, not 1000.
const QRect kBarLeft(100, 0, 900, 700);

struct SnapCase {
  QRect workArea;
  int left, top, width, height;
  QPoint expected;
};

TEST(SnapIntoWorkArea, PushesFramesBackInside) {
  const SnapCase cases[] = {
      {kScreen, -50, 100, 300, 200, {0, 100}},
      {kScreen, 900, 650, 300, 200, {700, 500}},
      {kScreen, 0, 0, 300, 200, {0, 0}},
      // Wider than the work area: step right gives a negative x, raised to 0.
      {kScreen, -10, -10, 1200, 200, {0, 0}},
      // Touching the right and bottom edges exactly gives those edges again.
      {kScreen, 700, 500, 300, 200, {700, 500}},
      // Inside with room to spare: unchanged.
      {kScreen, 10, 20, 300, 200, {10, 20}},
      {kBarLeft, 950, 100, 100, 100, {800, 100}},
      {kBarLeft, 50, 100, 100, 100, {100, 100}},
      // Left of the bar and over the right limit: the right limit wins.
      {kBarLeft, 50, 100, 900, 100, {0, 100}},
  };
  for (const SnapCase &c : cases)
    EXPECT_EQ(SnapIntoWorkArea(c.workArea, c.left, c.top, c.width, c.height), c.expected)
        << c.left << "," << c.top << " " << c.width << "x" << c.height;
}

TEST(PlaceInWorkArea, CentresOverTheSizeCountedFromZero) {
  EXPECT_EQ(PlaceInWorkArea(kScreen, 301, 201, paCentre, paCentre), QPoint(349, 249));
  EXPECT_EQ(PlaceInWorkArea(kScreen, 1100, 200, paCentre, paCentre), QPoint(0, 250));
  EXPECT_EQ(PlaceInWorkArea(kScreen, 300, 900, paCentre, paCentre), QPoint(350, 0));
  EXPECT_EQ(PlaceInWorkArea(kBarLeft, 300, 200, paCentre, paCentre), QPoint(300, 250));
  // An odd negative difference truncates toward zero (-1), then falls back to 0.
  EXPECT_EQ(PlaceInWorkArea(kScreen, 1003, 703, paCentre, paCentre), QPoint(0, 0));
}

TEST(PlaceInWorkArea, EdgesAndUnknownAlignments) {
  const QRect area(100, 50, 900, 700);
  EXPECT_EQ(PlaceInWorkArea(area, 300, 200, paLeft, paTop), QPoint(100, 50));
  EXPECT_EQ(PlaceInWorkArea(area, 300, 200, paRight, paBottom), QPoint(600, 500));
  // A value outside an axis's list keeps the caller's coordinate on that axis.
  EXPECT_EQ(PlaceInWorkArea(area, 300, 200, paTop, paLeft, QPoint(123, 45)), QPoint(123, 45));
  EXPECT_EQ(PlaceInWorkArea(area, 300, 200, tPlaceAlign(9), paCentre, QPoint(7, 8)),
            QPoint(7, 250));
  // ... but a kept coordinate outside 0..limit is still reset to 0.
  EXPECT_EQ(PlaceInWorkArea(area, 300, 200, paBottom, paRight, QPoint(-5, 701)), QPoint(0, 0));
}

TEST(PlaceOverOwner, CentresOverAnOwnerItFitsInside) {
  const tOwnerFrame owner{100, 50, 400, 600}; // left, top, height, width
  EXPECT_EQ(PlaceOverOwner(kScreen, owner, 218, 114), QPoint(291, 193));
  // As wide as the owner: not strictly inside, so the work-area centre.
  EXPECT_EQ(PlaceOverOwner(kScreen, owner, 600, 114), QPoint(200, 293));
  // As high as the owner, likewise.
  EXPECT_EQ(PlaceOverOwner(kScreen, owner, 218, 400), QPoint(391, 150));
  // No owner (height 0).
  EXPECT_EQ(PlaceOverOwner(kScreen, tOwnerFrame{}, 218, 114), QPoint(391, 293));
  // No clamping: an owner partly off the screen puts the window partly off too.
  EXPECT_EQ(PlaceOverOwner(kScreen, tOwnerFrame{-300, -100, 400, 600}, 218, 114), QPoint(-109, 43));
  // A computed coordinate of exactly -1 also means the work-area centre.
  EXPECT_EQ(PlaceOverOwner(kScreen, tOwnerFrame{-192, 50, 400, 600}, 218, 114), QPoint(391, 293));
}

// Under Wayland the program asks for X11 first and native Wayland after it; a platform the
// user chose stands, and outside Wayland Qt's own choice does.
TEST(PlatformRequest, XcbThenWaylandOnlyUnderWaylandAndOnlyWhenTheUserChoseNothing) {
  struct tCase {
    const char *waylandDisplay, *userPlatform, *request;
  };
  const tCase cases[] = {
      {"wayland-0", "", "xcb;wayland"},
      {"/run/user/1000/wayland-1", "", "xcb;wayland"},
      {"wayland-0", "wayland", ""},
      {"wayland-0", "xcb", ""},
      {"wayland-0", "offscreen", ""},
      {"", "", ""},        // an X11 session
      {"", "wayland", ""}, // the user's value, even outside Wayland
  };
  for (const tCase &test : cases) {
    SCOPED_TRACE(std::string(test.waylandDisplay) + " / " + test.userPlatform);
    EXPECT_EQ(PlatformRequest(test.waylandDisplay, test.userPlatform), QByteArray(test.request));
  }
}

TEST(PlatformPlacesWindows, AllButWayland) {
  for (const char *name : {"xcb", "offscreen", "minimal", "eglfs"})
    EXPECT_TRUE(PlatformPlacesWindows(QString::fromLatin1(name))) << name;
  for (const char *name : {"wayland", "wayland-egl"})
    EXPECT_FALSE(PlatformPlacesWindows(QString::fromLatin1(name))) << name;
}

} // namespace
