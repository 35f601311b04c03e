// The program body: the fixed start-up sequence, the message loop, the exit.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ExceptClass.h"
#include "app/FrmLoading.h"
#include "app/FrmRunning.h"
#include "app/GuiState.h"
#include "app/InstanceGuard.h"
#include "app/IntegrityCheck.h"
#include "app/Modules.h"
#include "app/ProgramEnd.h"
#include "app/ProgramState.h"
#include "download/FrmURL.h"
#include "download/UrlChecks.h"
#include "kit/Glyphs.h"

#include <QCoreApplication>
#include <cstdio>

// The marker that keeps a second copy from starting, and its size.
static const char *const kGuardName = "One_Instalation_Program_Tarvel_01_May_2013";
static constexpr std::int32_t kGuardSize = 32;

// Steps 1 to 12 of start-up and the run; returns the exit code. A tProgramEnd
// thrown on the way ends the run with its code. A non-empty address goes into the URL box.
static int RunProgram(TApplication &application, const QString &address) {
  try {
    // 1. The title every window shows from here on.
    ProgramTitle = QStringLiteral("Tarvel");

    // 2. One instance at a time: a second copy says so and ends.
    if (!IsFirstInstance(QString::fromLatin1(kGuardName), kGuardSize)) {
      ShowAlreadyRunning();
      return 0;
    }

    // 3. The splash window, painted before start-up goes on.
    ShowSplashWindow();

    // 4. Self-integrity check: the executable must read through.
    if (!FileReadsThrough(QCoreApplication::applicationFilePath())) return 0;

    // 5. Let the windows catch up.
    QCoreApplication::processEvents();

    // 6. The connection probe; blocks, the splash is not repainted meanwhile.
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
    frmURL = mainWindow;
    QObject::connect(mainWindow, &QObject::destroyed, &application, &QCoreApplication::quit);
    mainWindow->show();
    mainWindow->activateWindow();
    if (!address.isEmpty()) mainWindow->EnterAddress(address);

    // 11. The message loop, until the main window has closed.
    application.exec();

    // 12. The end of the run.
    return 0;
  } catch (const tProgramEnd &end) {
    return end.exitCode;
  }
}

int main(int argc, char **argv) {
  // The command line first: help, version and a wrong option need no display and leave
  // the instance marker alone.
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments.append(QString::fromLocal8Bit(argv[i]));
  const tCommandLine commandLine = ParseCommandLine(arguments);
  if (commandLine.action != caRun) {
    const bool error = commandLine.action == caUsageError;
    std::fputs(commandLine.text.toLocal8Bit().constData(), error ? stderr : stdout);
    return error ? 2 : 0;
  }

  // The program places and moves its own windows, which Wayland does not allow:
  // ask for X11 there.
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");

  TApplication application(argc, argv);
  application.setWindowIcon(ApplicationWindowIcon());

  InitialiseModules();

  const int exitCode = RunProgram(application, commandLine.address);

  // Windows left over (the splash when start-up ended early) go first, then the
  // modules finalise in reverse order.
  application.OnException = nullptr;
  delete frmLoading.data();
  FinaliseModules();
  return exitCode;
}
