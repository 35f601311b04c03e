// The program's entry: the application object, the modules, the program body.
#include "ProgramBody.h"
#include "kit/Glyphs.h"
#include "kit/ProgramId.h"
#include "kit/WindowSystem.h"
#include "startup/Application.h"
#include "startup/CommandLine.h"
#include "startup/ExceptClass.h"
#include "startup/LogRules.h"
#include "startup/Modules.h"
#include "startup/ProgramEnd.h"
#include "state/GuiState.h"

#include <QGuiApplication>
#include <cstdio>
#include <vector>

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

  SetDefaultLogRules();

  // The program places and moves its own windows, which Wayland does not allow: under
  // Wayland it asks for X11 first and takes native Wayland when no X server answers. The
  // choice goes to Qt as an argument, not through the environment, which the programs the
  // About window starts inherit as the user's.
  QByteArray platform =
      PlatformRequest(qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
  QByteArray platformOption("-platform");
  std::vector<char *> qtArguments(argv, argv + argc);
  if (!platform.isEmpty())
    qtArguments.insert(qtArguments.begin() + 1, {platformOption.data(), platform.data()});
  qtArguments.push_back(nullptr);
  int qtArgumentCount = static_cast<int>(qtArguments.size()) - 1;

  TApplication application(qtArgumentCount, qtArguments.data());
  application.setWindowIcon(ApplicationWindowIcon());
  // The desktop finds the program's entry, icon and taskbar button by its id: the Wayland
  // app id is the desktop file's name, the X11 window class (which the desktop file's
  // StartupWMClass names) the application's name when the first window is made. Qt reads
  // the class once; the main window later gives the application its title as name.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kProgramId));
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgramId));

  int exitCode = kExitAfterException;
  try {
    InitialiseModules();

    exitCode = RunProgram(application, QString::fromLatin1(kGuardName), commandLine.address);

    // Windows left over (the splash when start-up ended early) go first, then the
    // modules finalise in reverse order.
    delete frmLoading.data();
    FinaliseModules();
  } catch (...) {
    // No handler runs outside the program body: the stock box reports it.
    ReportUnhandledException(std::current_exception());
    exitCode = kExitAfterException;
  }
  return exitCode;
}
