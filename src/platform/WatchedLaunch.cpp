#include "platform/WatchedLaunch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int watched = 0;

// The spawn's settings, freed on every way out.
struct tSpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  tSpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~tSpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  tSpawnSettings(const tSpawnSettings &) = delete;
  tSpawnSettings &operator=(const tSpawnSettings &) = delete;
};

// One started program: its pidfd, watched until the program ends. The report goes once,
// when the program ends within the watch or when the watch runs out; the program is reaped
// whenever it ends, so no zombie of it stays while we run.
struct tLaunch {
  pid_t pid = -1;
  int pidfd = -1;
  bool reported = false;
  std::function<void(bool)> onEnd;
  ~tLaunch() {
    if (pidfd >= 0) ::close(pidfd);
  }
  // Counts as watched no more, then reports (last, as the report may run a modal loop).
  void Report(bool failed) {
    if (reported) return;
    reported = true;
    --watched;
    if (onEnd) onEnd(failed);
  }
};

void ReportLater(const std::function<void(bool)> &onEnd, bool failed) {
  ++watched;
  QTimer::singleShot(0, QCoreApplication::instance(), [onEnd, failed] {
    --watched;
    if (onEnd) onEnd(failed);
  });
}

} // namespace

void LaunchWatched(const QString &program, const QStringList &arguments,
                   std::chrono::milliseconds watch, std::function<void(bool failed)> onEnd) {
  const QString path =
      program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return ReportLater(onEnd, true);
  const QByteArray pathBytes = QFile::encodeName(path);
  std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
  for (const QString &argument : arguments)
    argumentBytes.push_back(argument.toLocal8Bit());
  std::vector<char *> argv;
  for (QByteArray &argument : argumentBytes)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The program's input is /dev/null, its output ours; it inherits no other descriptor
  // (sockets, the window system's connection, the instance marker, a download's file), every
  // signal at its default and none blocked.
  tSpawnSettings settings;
  posix_spawn_file_actions_addopen(&settings.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&settings.attributes, &none);
  posix_spawnattr_setsigdefault(&settings.attributes, &all);
  posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  auto launch = std::make_shared<tLaunch>();
  launch->onEnd = std::move(onEnd);
  // A program that cannot be started (no such file, no permission) fails here.
  if (::posix_spawn(&launch->pid, pathBytes.constData(), &settings.actions, &settings.attributes,
                    argv.data(), environ) != 0)
    return ReportLater(launch->onEnd, true);
  launch->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, launch->pid, 0));
  ++watched;
  if (launch->pidfd < 0) {
    // No way to watch it here (a kernel before 5.3): it counts as started.
    QTimer::singleShot(0, QCoreApplication::instance(), [launch] { launch->Report(false); });
    return;
  }

  auto *notifier = new QSocketNotifier(launch->pidfd, QSocketNotifier::Read,
                                       QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, launch] {
    notifier->setEnabled(false);
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(launch->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    notifier->deleteLater();
    launch->Report(ended != launch->pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0);
  });
  // Past the watch the program runs on as it likes; it is still reaped when it ends.
  QTimer::singleShot(watch, notifier, [launch] { launch->Report(false); });
}

int LaunchesWatched() {
  return watched;
}
