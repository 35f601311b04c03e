#include "platform/WatchedLaunch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int watched = 0;

// What the watcher process tells us, as one byte.
constexpr char kFailed = 'F';
constexpr char kFine = 'O';

// Milliseconds of the monotonic clock (clock_gettime, which a forked child may call).
std::int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

[[noreturn]] void Report(int fd, char outcome) {
  while (::write(fd, &outcome, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

// The watcher: a child of ours between fork and _exit, so it calls only what is
// safe there. It starts the program as its own child, waits for it at most watchMs,
// reports, and ends; the program, if still running, is then adopted by the system.
[[noreturn]] void Watch(const char *path, char *const argv[], int statusFd,
                        std::int64_t watchMs) {
  // Our own way of handling ended children (a handler, or ignoring them) would take
  // the program's end away from the wait below.
  ::signal(SIGCHLD, SIG_DFL);
  int execPipe[2];
  if (::pipe2(execPipe, O_CLOEXEC) != 0) Report(statusFd, kFailed);
  const pid_t program = ::fork();
  if (program < 0) Report(statusFd, kFailed);
  if (program == 0) {
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(path, argv);
    const int error = errno;
    while (::write(execPipe[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  ::close(execPipe[1]);
  // The pipe closes without a word when exec succeeds, and carries errno when not.
  int error;
  ssize_t got;
  while ((got = ::read(execPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    while (::waitpid(program, nullptr, 0) < 0 && errno == EINTR) {
    }
    Report(statusFd, kFailed);
  }
  const std::int64_t deadline = MonotonicMs() + watchMs;
  for (;;) {
    int status;
    if (::waitpid(program, &status, WNOHANG) == program)
      Report(statusFd, WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kFine : kFailed);
    if (MonotonicMs() >= deadline) Report(statusFd, kFine);
    ::poll(nullptr, 0, 10); // a pause of 10 ms
  }
}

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
  // Everything the watcher needs is made before the fork.
  const QByteArray pathBytes = QFile::encodeName(path);
  std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
  for (const QString &argument : arguments)
    argumentBytes.push_back(argument.toLocal8Bit());
  std::vector<char *> argv;
  for (QByteArray &argument : argumentBytes)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return ReportLater(onEnd, true);
  const pid_t watcher = ::fork();
  if (watcher == 0) Watch(pathBytes.constData(), argv.data(), status[1], watch.count());
  ::close(status[1]);
  if (watcher < 0) {
    ::close(status[0]);
    return ReportLater(onEnd, true);
  }
  ++watched;
  auto *notifier = new QSocketNotifier(status[0], QSocketNotifier::Read,
                                       QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [=] {
    notifier->setEnabled(false);
    char outcome = kFailed;
    while (::read(status[0], &outcome, 1) < 0 && errno == EINTR) {
    }
    ::close(status[0]);
    // The watcher ends right after its report: no zombie of it stays behind.
    while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
    notifier->deleteLater();
    --watched;
    // Last, as the report may run a modal loop of its own.
    if (onEnd) onEnd(outcome != kFine);
  });
}

int LaunchesWatched() {
  return watched;
}
