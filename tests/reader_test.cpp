// What a screen reader hears of the main window, heard as one does: a listener on the
// accessibility bus (support/reader_listener.py) notes every name and description change
// while the window starts and runs a download of unknown length from the loopback server.
// Runs on an X server with the accessibility bus (support/with-reader-bus); skipped elsewhere.
#include "kit/VornBitBtn.h"
#include "mainwindow/FrmURL.h"
#include "state/ProgramState.h"
#include "support/ChosenTargetWindow.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswer.h"

#include <QAccessible>
#include <QComboBox>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads the listener's lines while the event loop runs, so that the program answers the
// listener's questions (the focus and the name of a source) meanwhile.
class tListener {
public:
  tListener() {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(READER_LISTENER), {}); // the system Python, with pyatspi
  }
  ~tListener() {
    process_.kill();
    process_.waitForFinished(1000);
  }

  bool WaitUntilReady() {
    return RunUntil(10000, [this] { return ready_; });
  }
  // Ends the listening once the changes told so far have come, and returns them all.
  std::vector<QJsonObject> Stop() {
    RunUntil(2000, [] { return false; }); // the last events on their way
    process_.closeWriteChannel();
    RunUntil(15000, [this] { return process_.state() == QProcess::NotRunning; });
    return events_;
  }

private:
  template <typename tDone> bool RunUntil(int ms, tDone done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
      process_.waitForReadyRead(10);
      while (process_.canReadLine())
        Take(process_.readLine().trimmed());
      QCoreApplication::processEvents();
    }
    return done();
  }
  void Take(const QByteArray &line) {
    if (line == "ready")
      ready_ = true;
    else
      events_.push_back(QJsonDocument::fromJson(line).object());
  }

  QProcess process_;
  bool ready_ = false;
  std::vector<QJsonObject> events_;
};

QString Describe(const QJsonObject &event) {
  return QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(ScreenReader, HearsTheCountOfADownloadOfUnknownLengthAsText) {
  // Qt's bridge starts when first asked, and finds the accessibility bus through the session
  // bus once the loop runs.
  QAccessible::isActive();
  if (QGuiApplication::platformName() != QLatin1String("xcb") ||
      !QTest::qWaitFor([] { return QDBusConnection(QStringLiteral("a11y")).isConnected(); }, 5000))
    GTEST_SKIP() << "needs an X server and the accessibility bus (support/with-reader-bus)";
  tListener listener;
  ASSERT_TRUE(listener.WaitUntilReady()) << "the listener did not start";

  // About 12 s without a length: the count is told once, 10 s after the start.
  LoopbackServer server;
  tServerAnswer answer =
      tServerAnswer::Drip(LoopbackServer::Pattern(40 * 4096), 4096, std::chrono::milliseconds(300));
  answer.framing = tServerAnswer::tFraming::Close;
  server.Answer("/count.bin", answer);
  QTemporaryDir folder;
  ProgramTitle = QStringLiteral("Tarvel");
  InternetAvailable = true;
  tChosenTargetWindow window(folder.filePath(QStringLiteral("count.bin")));
  bool stopFocused = false;
  window.onLoadPage = [&] { stopFocused = window.btnStop->hasFocus(); };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.cmbUrl->setFocus();
  window.cmbUrl->setEditText(server.Url("/count.bin")); // as pasted
  const tModalAnswer noMessage; // a message would be unexpected: closed and reported
  window.btnDownload->click();  // returns when the download has ended
  EXPECT_EQ(window.LastOutcome().end, deCompleted);
  for (const tModalSeen &seen : noMessage.Seen())
    ADD_FAILURE() << seen.text.toStdString();
  EXPECT_TRUE(stopFocused);

  const std::vector<QJsonObject> events = listener.Stop();
  static const QRegularExpression countLine(QStringLiteral("^Downloaded [0-9,]+ byte$"));
  int countsHeard = 0;
  for (const QJsonObject &event : events) {
    SCOPED_TRACE(Describe(event).toStdString());
    const QString role = event.value(QStringLiteral("role")).toString();
    const bool isText = event.value(QStringLiteral("kind")).toString() == QLatin1String("string");
    // A reader speaks the change of a focused control or of a window from its data alone.
    if (event.value(QStringLiteral("focused")).toBool() || role == QLatin1String("frame") ||
        role == QLatin1String("window"))
      EXPECT_TRUE(isText);
    if (!event.value(QStringLiteral("event")).toString().endsWith(QLatin1String("description")) ||
        event.value(QStringLiteral("name")).toString() != QLatin1String("Stop"))
      continue;
    // The count, or nothing when it goes at the end: never the button's hint as news.
    const QString text = event.value(QStringLiteral("text")).toString();
    if (countLine.match(text).hasMatch())
      ++countsHeard;
    else
      EXPECT_TRUE(text.isEmpty());
  }
  // Once for the 10 s mark; a second time only if the transfer ran past 20 s.
  EXPECT_GE(countsHeard, 1);
  EXPECT_LE(countsHeard, 2);
}
