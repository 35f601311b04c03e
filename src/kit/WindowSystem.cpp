/*
 * Makes the platform decisions from given strings alone: which platform to request at start, and
 * whether a named platform lets windows be placed.
 */
#include "kit/WindowSystem.h"

QByteArray PlatformRequest(const QByteArray &waylandDisplay, const QByteArray &userPlatform) {
  // A user's QT_QPA_PLATFORM value wins, and without WAYLAND_DISPLAY nothing is requested.
  if (!userPlatform.isEmpty() || waylandDisplay.isEmpty()) return {};
  return QByteArrayLiteral("xcb;wayland");
}

bool PlatformPlacesWindows(const QString &platformName) {
  // "wayland", "wayland-egl", "wayland-brcm" and the like.
  return !platformName.startsWith(QLatin1String("wayland"));
}
