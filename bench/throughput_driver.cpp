// Downloads one address into one file with the download engine, its progress shown on the
// program's main window (offscreen), and prints the seconds the transfer took and the peak resident
// memory.
//
//   throughput_driver URL FILE
//
// Output (stdout): "<seconds> <peak RSS in KiB>"; a line on stderr tells how many times the
// messages were processed and how long that took. Exit code 0 when the transfer completed.
#include "app/ProgramState.h"
#include "download/DownloadEngine.h"
#include "download/FrmURL.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using tClock = std::chrono::steady_clock;

// The program's main window, counting how often and how long the engine had it process
// the pending messages.
class tTimedWindow : public TfrmURL {
public:
  void ProcessMessages(tProcessWhen when) override {
    const tClock::time_point start = tClock::now();
    TfrmURL::ProcessMessages(when);
    ++processCalls;
    processTime += tClock::now() - start;
  }

  long processCalls = 0;
  tClock::duration processTime{};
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
  std::printf("%.4f %ld\n", seconds.count(), usage.ru_maxrss);
  std::fprintf(stderr, "bytes %llu, messages processed %ld times, %.4f s in total\n",
               static_cast<unsigned long long>(outcome.bytesWritten), window->processCalls,
               std::chrono::duration<double>(window->processTime).count());
  delete window;
  return failed ? 1 : 0;
}
