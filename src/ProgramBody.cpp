#include "ProgramBody.h"

#include "mainwindow/FrmURL.h"
#include "platform/EndSignals.h"
#include "startup/Application.h"
#include "startup/ExceptClass.h"
#include "startup/FrmLoading.h"
#include "startup/FrmRunning.h"
#include "startup/InstanceGuard.h"
#include "startup/IntegrityCheck.h"
#include "startup/ProgramEnd.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"
#include "transfer/InternetProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <chrono>

// The size of the single-instance marker named kGuardName.
static constexpr std::int32_t kGuardSize = 32;
// How long start-up waits for the window system to put the splash on the screen.
static constexpr std::chrono::milliseconds kSplashShowLimit{1000};

// Processes messages until the window is on the screen (exposed, so it has painted) or the
// limit has passed; a window manager maps a new window after a round trip or two.
static void WaitUntilShown(const QPointer<QWidget> &window, std::chrono::milliseconds limit) {
  QElapsedTimer waited;
  waited.start();
  QCoreApplication::processEvents();
  while (window && !(window->windowHandle() && window->windowHandle()->isExposed()) &&
         waited.elapsed() < limit.count()) {
    QThread::msleep(5);
    QCoreApplication::processEvents();
  }
  // The paint that follows the exposure goes to the screen now.
  QCoreApplication::processEvents();
}

void WireMainWindow(QCoreApplication &application, TfrmURL *mainWindow) {
  frmURL = mainWindow;
  QObject::connect(mainWindow, &QObject::destroyed, &application,
                   [] { QCoreApplication::exit(0); });
  auto *endSignals = new tEndSignals(&application);
  QObject::connect(endSignals, &tEndSignals::Received, mainWindow, &TfrmURL::EndNow);
}

int RunProgram(TApplication &application, const QString &guardName, const QString &address) {
  // The handler lives for the run only: what breaks after the message loop takes the stock
  // report.
  const auto uninstall = qScopeGuard([&application] { application.OnException = nullptr; });
  try {
    // 1. The title every window shows from here on.
    ProgramTitle = QStringLiteral("Tarvel");

    // 2. One instance at a time: a second copy says so and ends.
    if (!IsFirstInstance(guardName, kGuardSize)) {
      ShowAlreadyRunning();
      return 0;
    }

    // 3. The splash window, painted before start-up goes on.
    ShowSplashWindow();

    // 4. Self-integrity check: the executable must read through.
    if (!FileReadsThrough(QCoreApplication::applicationFilePath())) return 0;

    // 5. Let the windows catch up: the splash is on the screen and painted.
    WaitUntilShown(frmLoading, kSplashShowLimit);

    // 6. The connection probe, within its time limit. The event loop runs meanwhile: the
    // splash repaints, and the desktop sees a program that answers.
    ProbeInternet();

    // 7. The log path, as initialisation gave it.
    LogPath = LogPathForExecutable();

    // 8. From here on, exceptions that escape a window's handlers are logged and
    // reported; the handler object lives as long as the application object.
    auto *exceptClass = new tExceptClass(&application);
    application.OnException = [exceptClass](std::exception_ptr exception) {
      exceptClass->AppException(nullptr, exception);
    };

    // 9. The framework's own initialisation has nothing left to do here.

    // 10. The main window, created through the application; its creation handler
    // runs here. Closing frees it, and its end ends the message loop.
    auto *mainWindow = new TfrmURL();
    WireMainWindow(application, mainWindow);
    mainWindow->show();
    mainWindow->activateWindow();
    if (!address.isEmpty()) mainWindow->EnterAddress(address);

    // 11. The message loop, until the main window has closed.
    application.exec();

    // 12. The end of the run.
    return 0;
  } catch (const tProgramEnd &end) {
    return end.exitCode;
  } catch (...) {
    // Start-up cannot go on: a window could not be made or a step broke. Once the handler is
    // installed the exception is logged and reported like any other; before, the stock box
    // reports it. The splash goes first, since it stays on top of the report.
    RemoveSplashWindow();
    if (!TApplication::HandleException(std::current_exception()))
      ReportUnhandledException(std::current_exception());
    return kExitAfterException;
  }
}
