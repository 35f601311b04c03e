// Entry point of the display-free test programs.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  // The loopback server must be reached directly, whatever proxy the machine has.
  qputenv("no_proxy", "127.0.0.1,localhost");
  qputenv("NO_PROXY", "127.0.0.1,localhost");
  // Nor through the proxy of the desktop the tests run in: a test that wants a desktop's
  // settings sets its own.
  qunsetenv("XDG_CURRENT_DESKTOP");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
