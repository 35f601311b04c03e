// Downloads one address into one file with the download engine, its progress shown on the
// program's main window, and prints the seconds the transfer took, the peak resident memory
// and the processor time the process spent during the transfer. The platform is
// QT_QPA_PLATFORM's (offscreen when unset; xcb with DISPLAY for an X server).
//
//   throughput_driver URL FILE
//   throughput_driver --plain-window
//
// Output (stdout): "<transfer seconds> <peak RSS in KiB> <user CPU seconds> <system CPU
// seconds>" (the CPU seconds of the transfer alone); more in words on stderr. Exit code 0 when
// the transfer completed; stderr also gives the frames the window sent to the display and
// the widgets' paints during the transfer. With TARVEL_REST_SECONDS set, the window then
// stays up that long with its event loop running, and a fifth field gives the CPU seconds it
// took at rest; --plain-window prints the same for a plain Qt window shown that long, the
// figure to hold the rest against. With TARVEL_SHOTS set to a folder, the window is saved there each
// time the progress line gives way to another line (waiting for the server, trying again),
// as status-<n>.png. TARVEL_CA_FILE names a certificate file to trust instead of the system's.
#include "language/TextPairs.h"
#include "mainwindow/FrmURL.h"
#include "mainwindow/TextLabel.h"
#include "platform/HttpRequest.h"
#include "state/ProgramState.h"
#include "transfer/DownloadEngine.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/resource.h>

namespace {

using tClock = std::chrono::steady_clock;

double Seconds(const timeval &time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Counts the paint events of the window's widgets, and the frames the window sends to the
// display (its backing store's flushes follow the update requests of the top-level window).
class tPaintCount : public QObject {
public:
  int paints = 0;
  int frames = 0;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++paints;
    if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
      ++frames;
    return false;
  }
};

// The processor seconds the event loop takes over the rest time (TARVEL_REST_SECONDS), or
// none when it is not set.
std::optional<double> RestCost() {
  bool ok = false;
  const double seconds = qEnvironmentVariable("TARVEL_REST_SECONDS").toDouble(&ok);
  if (!ok || seconds <= 0) return std::nullopt;
  // A loop of its own: the application's quit would close the windows. Whatever the end
  // left to do (the last repaint, the end's messages) goes first.
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  const double before = ProcessorSeconds();
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return ProcessorSeconds() - before;
}

} // namespace

int main(int argc, char **argv) {
  const bool plain = argc == 2 && std::strcmp(argv[1], "--plain-window") == 0;
  if (argc != 3 && !plain) {
    std::fprintf(stderr, "usage: %s URL FILE | --plain-window\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (plain) {
    QWidget window;
    window.resize(658, 97);
    window.show();
    const std::optional<double> rest = RestCost();
    std::printf("%.4f\n", rest.value_or(0.0));
    return 0;
  }
  InternetAvailable = true;
  // A certificate authority of the benchmark's own (an HTTPS server on a private network).
  if (const QString ca = qEnvironmentVariable("TARVEL_CA_FILE"); !ca.isEmpty())
    tHttpRequest::SetCaFile(ca);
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
  tPaintCount paintCount;
  app.installEventFilter(&paintCount);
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
  app.removeEventFilter(&paintCount);
  std::fprintf(stderr,
               "%s: bytes %llu in %.4f s; processor %.4f s user, %.4f s system; %d frames "
               "(%.1f a second), %d widget paints\n",
               qPrintable(QGuiApplication::platformName()),
               static_cast<unsigned long long>(outcome.bytesWritten), seconds.count(), user,
               system, paintCount.frames, paintCount.frames / seconds.count(), paintCount.paints);
  const std::optional<double> rest = RestCost();
  if (rest)
    std::printf("%.4f %ld %.4f %.4f %.4f\n", seconds.count(), usage.ru_maxrss, user, system,
                *rest);
  else
    std::printf("%.4f %ld %.4f %.4f\n", seconds.count(), usage.ru_maxrss, user, system);
  delete window;
  return failed ? 1 : 0;
}
