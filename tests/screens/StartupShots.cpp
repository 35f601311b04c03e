// Shots of the start-up windows: the splash window and the already-running window.
#include "app/FrmLoading.h"
#include "app/FrmRunning.h"
#include "screens/ShotRegistry.h"

namespace {

tShotRegistrar splashShot("splash_window",
                          [] { return std::unique_ptr<QWidget>(new TfrmLoading); });

tShotRegistrar runningShot("already_running",
                           [] { return std::unique_ptr<QWidget>(new TfrmRunning); });

} // namespace
