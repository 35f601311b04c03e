// Shot of the About window at rest, as the main window opens it (no " BETA").
#include "about/FrmAbout.h"
#include "screens/ShotRegistry.h"

namespace {

tShotRegistrar aboutShot(
    "about",
    [] {
      tAboutEnvironment environment = DefaultAboutEnvironment();
      environment.clockSecond = [] { return 1; }; // slides in from above
      environment.pause = [](std::uint32_t) {};
      auto window = std::make_unique<TfrmAbout>(QStringLiteral("3.1"), QStringLiteral("2009-2013"),
                                                environment);
      window->SetBetaVisible(false);
      return std::unique_ptr<QWidget>(std::move(window));
    },
    600);

} // namespace
