// Shots of the start-up windows: the splash window and the already-running window.
#include "screens/ShotRegistry.h"
#include "startup/FrmLoading.h"
#include "startup/FrmRunning.h"

namespace {

tShotRegistrar splashShot("splash_window",
                          [] { return std::unique_ptr<QWidget>(new TfrmLoading); });

tShotRegistrar runningShot("already_running",
                           [] { return std::unique_ptr<QWidget>(new TfrmRunning); });

} // namespace
