// Downloads one address into one file with the download engine, its progress shown on the
// program's main window, and prints the seconds the transfer took, the peak resident memory
// and the processor time the process spent during the transfer. The platform is
// QT_QPA_PLATFORM's (offscreen when unset; xcb with DISPLAY for an X server).
//
//   throughput_driver URL FILE
//
// Output (stdout): "<transfer seconds> <peak RSS in KiB> <user CPU seconds> <system CPU
// seconds>" (the CPU seconds of the transfer alone); more in words on stderr. Exit code 0 when
// the transfer completed. With TARVEL_SHOTS set to a folder, the window is saved there each
// time the progress line gives way to another line (waiting for the server, trying again),
// as status-<n>.png.
#include "language/TextPairs.h"
#include "mainwindow/FrmURL.h"
#include "mainwindow/TextLabel.h"
#include "state/ProgramState.h"
#include "transfer/DownloadEngine.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using tClock = std::chrono::steady_clock;

double Seconds(const timeval &time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InternetAvailable = true;
  auto *window = new TfrmURL;
  window->show();
  QCoreApplication::processEvents();

  tDownloadEngine &engine = window->Flow().Transfer();
  QTimer shot;
  const QString shots = qEnvironmentVariable("TARVEL_SHOTS");
  QString shown;
  int shotCount = 0;
  if (!shots.isEmpty()) {
    shot.callOnTimeout([&] {
      const QString line = window->lblInfo->text();
      if (line == shown) return;
      shown = line;
      if (line.startsWith(QString::fromUtf8(kInfoRemains)) ||
          line.startsWith(QString::fromUtf8(kInfoDownloaded)) || line.isEmpty())
        return;
      window->grab().save(shots + QStringLiteral("/status-%1.png").arg(++shotCount));
      std::fprintf(stderr, "status line: %s\n", qPrintable(line));
    });
    shot.start(200);
  }
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const tClock::time_point start = tClock::now();
  const bool failed =
      engine.DownloadToFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  const tDownloadOutcome &outcome = engine.Outcome();
  const std::chrono::duration<double> seconds = tClock::now() - start;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double user = Seconds(usage.ru_utime) - Seconds(before.ru_utime);
  const double system = Seconds(usage.ru_stime) - Seconds(before.ru_stime);
  std::printf("%.4f %ld %.4f %.4f\n", seconds.count(), usage.ru_maxrss, user, system);
  std::fprintf(stderr, "%s: bytes %llu in %.4f s; processor %.4f s user, %.4f s system\n",
               qPrintable(QGuiApplication::platformName()),
               static_cast<unsigned long long>(outcome.bytesWritten), seconds.count(), user,
               system);
  delete window;
  return failed ? 1 : 0;
}
