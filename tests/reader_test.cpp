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

// Whether this process can be heard: an X server and the accessibility bus.
bool CanBeHeard() {
  // Qt's bridge starts when first asked, and finds the accessibility bus through the session
  // bus once the loop runs.
  QAccessible::isActive();
  return QGuiApplication::platformName() == QLatin1String("xcb") &&
         QTest::qWaitFor([] { return QDBusConnection(QStringLiteral("a11y")).isConnected(); },
                         5000);
}

// Runs a download of the server's answer through the main window while the listener
// listens, and gives every name and description change it heard. No message may come.
std::vector<QJsonObject> HearDownload(const tServerAnswer &answer) {
  tListener listener;
  EXPECT_TRUE(listener.WaitUntilReady()) << "the listener did not start";
  LoopbackServer server;
  server.Answer("/file.bin", answer);
  QTemporaryDir folder;
  ProgramTitle = QStringLiteral("Tarvel");
  InternetAvailable = true;
  tChosenTargetWindow window(folder.filePath(QStringLiteral("file.bin")));
  bool stopFocused = false;
  window.onLoadPage = [&] { stopFocused = window.btnStop->hasFocus(); };
  window.show();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  window.cmbUrl->setFocus();
  window.cmbUrl->setEditText(server.Url("/file.bin")); // as pasted
  const tModalAnswer noMessage; // a message would be unexpected: closed and reported
  window.btnDownload->click();  // returns when the download has ended
  EXPECT_EQ(window.LastOutcome().end, deCompleted);
  for (const tModalSeen &seen : noMessage.Seen())
    ADD_FAILURE() << seen.text.toStdString();
  EXPECT_TRUE(stopFocused);
  return listener.Stop();
}

// A reader speaks the change of a focused control or of a window from its data alone: it
// must be the text. Gives the texts of the Stop button's description changes.
QStringList StopDescriptions(const std::vector<QJsonObject> &events) {
  QStringList texts;
  for (const QJsonObject &event : events) {
    SCOPED_TRACE(Describe(event).toStdString());
    const QString role = event.value(QStringLiteral("role")).toString();
    const bool isText = event.value(QStringLiteral("kind")).toString() == QLatin1String("string");
    if (event.value(QStringLiteral("focused")).toBool() || role == QLatin1String("frame") ||
        role == QLatin1String("window"))
      EXPECT_TRUE(isText);
    if (event.value(QStringLiteral("event")).toString().endsWith(QLatin1String("description")) &&
        event.value(QStringLiteral("name")).toString() == QLatin1String("Stop"))
      texts << event.value(QStringLiteral("text")).toString();
  }
  return texts;
}

} // namespace

TEST(ScreenReader, HearsTheCountOfADownloadOfUnknownLengthAsText) {
  if (!CanBeHeard())
    GTEST_SKIP() << "needs an X server and the accessibility bus (support/with-reader-bus)";
  // About 12 s without a length: the count is told once, 10 s after the start.
  tServerAnswer answer =
      tServerAnswer::Drip(LoopbackServer::Pattern(40 * 4096), 4096, std::chrono::milliseconds(300));
  answer.framing = tServerAnswer::tFraming::Close;
  static const QRegularExpression countLine(QStringLiteral("^Downloaded [0-9,]+ byte$"));
  int countsHeard = 0;
  for (const QString &text : StopDescriptions(HearDownload(answer))) {
    // The count, or nothing when it goes at the end: never the button's hint as news.
    if (countLine.match(text).hasMatch())
      ++countsHeard;
    else
      EXPECT_TRUE(text.isEmpty()) << text.toStdString();
  }
  // Once for the 10 s mark; a second time only if the transfer ran past 20 s.
  EXPECT_GE(countsHeard, 1);
  EXPECT_LE(countsHeard, 2);
}

// A connection that breaks is told once, as text, where the count is told; the description
// goes again when the bytes come back.
TEST(ScreenReader, HearsABrokenConnectionOnceAsText) {
  if (!CanBeHeard())
    GTEST_SKIP() << "needs an X server and the accessibility bus (support/with-reader-bus)";
  tServerAnswer breaks =
      tServerAnswer::Resumable(LoopbackServer::Pattern(3000000), "\"v1\"", 1500000);
  breaks.resets = 2; // the check's request, then the download's
  const QStringList texts = StopDescriptions(HearDownload(breaks));
  EXPECT_EQ(texts.count(QStringLiteral("Connection lost; trying again…")), 1)
      << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(texts.value(texts.size() - 1), QString());
}
