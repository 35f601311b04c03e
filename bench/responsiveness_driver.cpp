// The driver of bench/responsiveness: how quickly the main window answers while a transfer
// runs. Two modes, each against a loopback server in this process:
//
//   responsiveness_driver dbus   a slow link (4 KiB every 50 ms): a second connection to the
//                                session bus calls a method of an object on the GUI thread,
//                                again and again, as a screen reader's queries do; prints the
//                                median and 90th percentile of the answer times in ms.
//   responsiveness_driver stop   full loopback speed: a click on Stop is posted from another
//                                thread, and the time until the Stop question shows is
//                                measured, several times; prints the median and the maximum
//                                in ms.
//
// Runs on QT_QPA_PLATFORM's platform (offscreen when unset). The dbus mode needs a session
// bus (dbus-run-session).
#include "state/ProgramState.h"
#include "transfer/DownloadEngine.h"
#include "mainwindow/FrmURL.h"
#include "kit/VornMsg.h"
#include "support/LoopbackServer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using tClock = std::chrono::steady_clock;

double Ms(tClock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// An object on the GUI thread that the bus calls: its answer waits for the GUI thread.
class tEcho : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.example.Tarvel.Bench")
public slots:
  int Echo(int value) { return value; }
};

int RunDbus(TfrmURL &window, LoopbackServer &server, const QString &target) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  tEcho echo;
  if (!bus.isConnected() || !bus.registerObject(QStringLiteral("/bench"), &echo,
                                                QDBusConnection::ExportAllSlots)) {
    std::fputs("no session bus: run under dbus-run-session\n", stderr);
    return 2;
  }
  const QString service = bus.baseService();
  server.Answer("/slow", tServerAnswer::Drip(LoopbackServer::Pattern(4096 * 60), 4096,
                                             std::chrono::milliseconds(50)));
  std::vector<double> answers;
  std::atomic<bool> done{false};
  std::atomic<bool> finished{false};
  std::thread asker([&] {
    {
      QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("asker"));
      QDBusInterface remote(service, QStringLiteral("/bench"),
                            QStringLiteral("org.example.Tarvel.Bench"), other);
      std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the transfer is under way
      while (!done) {
        const tClock::time_point start = tClock::now();
        const QDBusReply<int> reply = remote.call(QStringLiteral("Echo"), 7);
        if (reply.isValid() && !done) answers.push_back(Ms(tClock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(7)); // a reader's pace
      }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("asker"));
    finished = true;
  });
  tDownloadEngine &engine = window.Flow().Transfer();
  engine.DownloadToFile(server.Url("/slow"), target);
  const tDownloadOutcome &outcome = engine.Outcome();
  done = true;
  // The last call may still wait for the GUI thread.
  while (!finished)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  asker.join();
  std::printf("%zu %.3f %.3f\n", answers.size(), Quantile(answers, 0.5), Quantile(answers, 0.9));
  return outcome.end == deCompleted ? 0 : 1;
}

int RunStop(TfrmURL &window, LoopbackServer &server, const QString &target) {
  server.Answer("/endless", tServerAnswer::Endless());
  std::vector<double> delays;
  std::atomic<tClock::rep> postedAt{0};
  // The question's first show: the time since the click was posted.
  struct tShowWatch : QObject {
    std::function<void()> shown;
    bool eventFilter(QObject *watched, QEvent *event) override {
      if (event->type() == QEvent::Show && qobject_cast<TfrmVornMsg *>(watched)) shown();
      return false;
    }
  } watch;
  watch.shown = [&] {
    delays.push_back(Ms(tClock::duration(tClock::now().time_since_epoch().count() - postedAt)));
    // Answered No: the transfer goes on, for the next round.
    QTimer::singleShot(0, [] {
      if (QWidget *question = QApplication::activeModalWidget()) question->close();
    });
  };
  qApp->installEventFilter(&watch);
  constexpr int kRounds = 9;
  std::thread clicker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < kRounds; ++i) {
      const QPointF centre(window.btnStop->width() / 2.0, window.btnStop->height() / 2.0);
      postedAt = tClock::now().time_since_epoch().count();
      QCoreApplication::postEvent(window.btnStop,
                                  new QMouseEvent(QEvent::MouseButtonPress, centre, centre,
                                                  Qt::LeftButton, Qt::LeftButton, {}));
      QCoreApplication::postEvent(window.btnStop,
                                  new QMouseEvent(QEvent::MouseButtonRelease, centre, centre,
                                                  Qt::LeftButton, Qt::NoButton, {}));
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QMetaObject::invokeMethod(qApp, [&window] { window.Flow().Transfer().Stop(); });
  });
  tDownloadEngine &engine = window.Flow().Transfer();
  engine.DownloadToFile(server.Url("/endless"), target);
  const tDownloadOutcome &outcome = engine.Outcome();
  clicker.join();
  qApp->removeEventFilter(&watch);
  std::printf("%zu %.3f %.3f %.1f\n", delays.size(), Quantile(delays, 0.5),
              delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()),
              static_cast<double>(outcome.bytesWritten) / (1 << 20));
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const QString mode = argc == 2 ? QString::fromLatin1(argv[1]) : QString();
  if (mode != QLatin1String("dbus") && mode != QLatin1String("stop")) {
    std::fputs("usage: responsiveness_driver dbus|stop\n", stderr);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("no_proxy", "127.0.0.1,localhost");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("file.bin"));
  InternetAvailable = true;
  LoopbackServer server;
  auto *window = new TfrmURL;
  window->show();
  QCoreApplication::processEvents();
  const int result = mode == QLatin1String("dbus") ? RunDbus(*window, server, target)
                                                   : RunStop(*window, server, target);
  delete window;
  return result;
}

#include "responsiveness_driver.moc"
