// Entry point of the widget test programs: the program's own application object
// (offscreen unless a platform is given), then GoogleTest runs the cases.
#include "startup/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  // The loopback server must be reached directly, whatever proxy the machine has.
  qputenv("no_proxy", "127.0.0.1,localhost");
  qputenv("NO_PROXY", "127.0.0.1,localhost");
  // Nor through the proxy of the desktop the tests run in: a test that wants a desktop's
  // settings sets its own.
  qunsetenv("XDG_CURRENT_DESKTOP");
  // A window on its "NoInet" page probes now and then: never the real site from a test.
  if (qEnvironmentVariableIsEmpty("TARVEL_PROBE_URL"))
    qputenv("TARVEL_PROBE_URL", "http://127.0.0.1:9/");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
