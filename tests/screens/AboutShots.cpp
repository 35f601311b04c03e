// Shots of the About window at rest, as the main window opens it (no " BETA"): on this
// machine, and on a laptop whose long processor name must fit the processor line.
#include "about/FrmAbout.h"
#include "screens/ShotRegistry.h"

namespace {

std::unique_ptr<QWidget> AboutWindow(const std::function<tWindowsVersionEx()> &processor) {
  tAboutEnvironment environment = DefaultAboutEnvironment();
  environment.clockSecond = [] { return 1; }; // slides in from above
  environment.pause = [](std::uint32_t) {};
  if (processor) environment.queryProcessor = processor;
  auto window =
      std::make_unique<TfrmAbout>(QStringLiteral("3.1"), QStringLiteral("2009-2013"), environment);
  window->SetBetaVisible(false);
  return std::unique_ptr<QWidget>(std::move(window));
}

tShotRegistrar aboutShot(
    "about", [] { return AboutWindow(nullptr); }, 600);

tShotRegistrar aboutLaptopShot(
    "about-laptop",
    [] {
      return AboutWindow([] {
        return tWindowsVersionEx{QStringLiteral("12"),
                                 QStringLiteral("Intel(R) Core(TM) i7-10750H CPU @ 2.60GHz"),
                                 QStringLiteral("Present")};
      });
    },
    600);

} // namespace
