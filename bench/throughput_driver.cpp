// Downloads one address into one file with the download engine, its progress shown on the
// program's main window, and prints the seconds the transfer took, the peak resident memory
// and the time spent processing messages. The platform is QT_QPA_PLATFORM's (offscreen when
// unset; xcb with DISPLAY for an X server).
//
//   throughput_driver URL FILE
//
// Output (stdout): "<transfer seconds> <peak RSS in KiB> <seconds in ProcessMessages after
// chunks> <seconds in it during set-up and waits>"; more in words on stderr. Exit code 0 when the
// transfer completed.
#include "app/ProgramState.h"
#include "download/DownloadEngine.h"
#include "download/FrmURL.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using tClock = std::chrono::steady_clock;

// The program's main window, counting how often the engine asked it to process the pending
// messages and how long those calls took (the ones it held back included): after chunks, and
// now (set-up and waits for data).
class tTimedWindow : public TfrmURL {
public:
  void ProcessMessages(tProcessWhen when) override {
    const tClock::time_point start = tClock::now();
    TfrmURL::ProcessMessages(when);
    ++calls[when];
    time[when] += tClock::now() - start;
  }
  double Seconds(tProcessWhen when) const {
    return std::chrono::duration<double>(time[when]).count();
  }

  long calls[3] = {};
  tClock::duration time[3] = {};
};

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InternetAvailable = true;
  auto *window = new tTimedWindow;
  window->show();
  QCoreApplication::processEvents();

  DownloadUrl = QString::fromLocal8Bit(argv[1]);
  TargetFileName = QString::fromLocal8Bit(argv[2]);
  tDownloadOutcome outcome;
  const tClock::time_point start = tClock::now();
  const bool failed = DownloadToFile(*window, &outcome);
  const std::chrono::duration<double> seconds = tClock::now() - start;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.4f %ld %.4f %.4f\n", seconds.count(), usage.ru_maxrss,
              window->Seconds(pwAfterChunk), window->Seconds(pwNow));
  std::fprintf(stderr,
               "%s: bytes %llu in %.4f s; ProcessMessages after chunks %ld calls, %.4f s; "
               "set-up and waits %ld calls, %.4f s\n",
               qPrintable(QGuiApplication::platformName()),
               static_cast<unsigned long long>(outcome.bytesWritten), seconds.count(),
               window->calls[pwAfterChunk], window->Seconds(pwAfterChunk), window->calls[pwNow],
               window->Seconds(pwNow));
  delete window;
  return failed ? 1 : 0;
}
