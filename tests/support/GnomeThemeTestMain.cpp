// Entry point of test programs that run as in a GNOME session: the program's own application
// object is made while XDG_CURRENT_DESKTOP still names GNOME, so that Qt loads the platform
// theme a GNOME user gets (Qt's GTK theme, which starts GTK inside the process and with it
// GLib's settings, main context and modules). Run it through with-gnome-theme, on a virtual X
// server: the theme needs a display and is never loaded offscreen. With
// TARVEL_EXPECT_GTK_THEME set, a run in which the theme did not load fails at once, so that a
// missing plugin never passes for a run with it.
#include "startup/Application.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Whether Qt's GTK theme plugin is mapped into this process.
bool GtkThemeLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("platformthemes/libqgtk3");
}

} // namespace

int main(int argc, char **argv) {
  // The loopback server must be reached directly, whatever proxy the machine has.
  qputenv("no_proxy", "127.0.0.1,localhost");
  qputenv("NO_PROXY", "127.0.0.1,localhost");
  if (qEnvironmentVariableIsEmpty("TARVEL_PROBE_URL"))
    qputenv("TARVEL_PROBE_URL", "http://127.0.0.1:9/");
  TApplication app(argc, argv);
  if (!qEnvironmentVariableIsEmpty("TARVEL_EXPECT_GTK_THEME") && !GtkThemeLoaded()) {
    std::fprintf(stderr, "Qt's GTK theme did not load (XDG_CURRENT_DESKTOP=%s, platform %s)\n",
                 qgetenv("XDG_CURRENT_DESKTOP").constData(),
                 qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  // The theme is in; the proxy of the desktop the tests run in is not: a test that wants a
  // desktop's settings sets its own.
  qunsetenv("XDG_CURRENT_DESKTOP");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
