// The driver of bench/network_waits: one start-up probe or one address check against a bad
// network, timed. Prints one line: the answer, the seconds it took, and the longest time
// between two ticks of a 16 ms timer while it waited (how long a window would have gone
// without repainting: the wait is a local event loop, so the ticks come on time).
//
//   netwait_driver probe|check blackhole|silent|<address>
//
// "blackhole" and "silent" are made here on 127.0.0.1: a port whose full accept queue drops
// every new connection, and one that takes connections and never answers. Any other text
// is used as the address (a dead resolver is made around this program by the caller).
#include "state/ProgramState.h"
#include "support/BlackHoleListener.h"
#include "support/SilentListener.h"
#include "transfer/InternetProbe.h"
#include "transfer/UrlChecks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 3 ||
      (arguments[1] != QLatin1String("probe") && arguments[1] != QLatin1String("check"))) {
    std::fputs("usage: netwait_driver probe|check blackhole|silent|ADDRESS\n", stderr);
    return 2;
  }
  const bool probe = arguments[1] == QLatin1String("probe");
  std::unique_ptr<BlackHoleListener> blackHole;
  std::unique_ptr<SilentListener> silent;
  QString address = arguments[2];
  if (address == QLatin1String("blackhole")) {
    blackHole = std::make_unique<BlackHoleListener>();
    address = blackHole->Url();
  } else if (address == QLatin1String("silent")) {
    silent = std::make_unique<SilentListener>();
    address = silent->Url();
  }

  QElapsedTimer clock;
  qint64 lastProcessing = 0;
  qint64 longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - lastProcessing);
    lastProcessing = now;
  });
  ticker.start(16);
  clock.start();
  bool answer = false;
  if (probe) {
    qputenv(kProbeUrlVariable, address.toUtf8());
    ProbeInternet();
    answer = InternetAvailable;
  } else {
    answer = CheckUrl(address);
  }
  const qint64 took = clock.elapsed();
  longestGap = std::max(longestGap, took - lastProcessing);
  std::printf("%s %.2f %lld\n", answer ? "true" : "false", took / 1000.0,
              static_cast<long long>(longestGap));
  return 0;
}
