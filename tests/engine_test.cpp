// The download engine against the loopback server, with a view that records what it is told.
#include "platform/HttpRequest.h"
#include "support/FileBytes.h"
#include "support/LoopbackServer.h"
#include "support/SilentListener.h"
#include "transfer/DownloadEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <cerrno>
#include <unistd.h>

// Readable QStrings in failure messages.
void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;
using tClock = std::chrono::steady_clock;

// Records every call. The hooks run where the engine calls the view: OnCount after a count
// changes, OnPage when the "Load" page shows, OnEnded when the transfer has ended.
class tRecordingView : public tProgressView {
public:
  QStringList calls; // the set-up calls in order, up to the first read
  bool loadPageShown = false;
  bool gaugeShown = false;
  bool barShown = false;
  std::uint64_t gaugeMaximum = 0;
  std::uint64_t gaugeProgress = 0;
  QList<int> gaugePercents; // after ShowGauge and after every AddToGauge
  int barPosition = -1;
  QList<int> barPositions; // after every SetBarPosition
  QString infoText;
  QStringList countTexts;
  int endedCalls = 0;
  std::function<void()> OnCount;
  std::function<void()> OnPage;
  std::function<void()> OnEnded;

  void ShowLoadPage() override {
    calls << "page";
    loadPageShown = true;
    if (OnPage) OnPage();
  }
  void SetInfoText(const QString &text) override {
    calls << "info";
    infoText = text;
  }
  void SetCountText(const QString &text) override {
    if (countTexts.isEmpty()) calls << "count";
    countTexts << text;
    if (OnCount) OnCount();
  }
  void TakeLabelsOutOfRow() override { calls << "out"; }
  void PutLabelsBackInRow() override { calls << "back"; }
  void ShowGauge(std::uint64_t maximum) override {
    calls << "gauge";
    gaugeShown = true;
    barShown = false;
    gaugeMaximum = maximum;
    gaugeProgress = 0;
    gaugePercents << Percent();
  }
  void ShowBar() override {
    calls << "bar";
    barShown = true;
    gaugeShown = false;
    barPosition = 0;
  }
  void AddToGauge(std::uint64_t count) override {
    gaugeProgress = std::min(gaugeProgress + count, gaugeMaximum);
    gaugePercents << Percent();
  }
  int BarPosition() const override { return barPosition; }
  int BarMaximum() const override { return 100; }
  void SetBarPosition(int position) override {
    barPosition = position;
    barPositions << position;
  }
  void TransferEnded() override {
    ++endedCalls;
    if (OnEnded) OnEnded();
  }

private:
  int Percent() const {
    return gaugeMaximum == 0 ? 0 : static_cast<int>(gaugeProgress * 100 / gaugeMaximum);
  }
};

// Whether this process holds a descriptor on the file.
bool FileIsOpen(const QString &path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  for (const QFileInfo &entry : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
    if (entry.symLinkTarget() == target) return true;
  return false;
}

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(dir.isValid());
    target = dir.filePath("file.bin");
  }

  bool Download(const QByteArray &path) { return engine.DownloadToFile(server.Url(path), target); }

  LoopbackServer server;
  QTemporaryDir dir;
  QString target;
  tRecordingView view;
  tNetworkLimits limits; // the program's own unless a test shortens one
  tDownloadEngine engine{view, limits};
  const tDownloadOutcome &outcome = engine.Outcome();
};

TEST_F(EngineTest, DeclaredLengthRunsTheGaugeAndCountsDown) {
  const QByteArray body = LoopbackServer::Pattern(100000);
  server.Answer("/file.bin", tServerAnswer::Ok(body));

  ASSERT_FALSE(Download("/file.bin"));
  EXPECT_EQ(outcome.end, deCompleted);
  EXPECT_TRUE(outcome.targetTouched);
  EXPECT_EQ(ReadFile(target), body);

  // Set-up in the order the row needs: labels out, texts set, page shown, labels back.
  EXPECT_EQ(view.calls, QStringList({"out", "gauge", "info", "count", "page", "back"}));
  EXPECT_EQ(view.infoText, "It remains to download ");
  EXPECT_TRUE(view.gaugeShown);
  EXPECT_FALSE(view.barShown);
  EXPECT_EQ(view.gaugeMaximum, 100000u);
  ASSERT_GE(view.gaugePercents.size(), 2);
  EXPECT_EQ(view.gaugePercents.first(), 0);
  EXPECT_EQ(view.gaugePercents.last(), 100);
  EXPECT_TRUE(std::is_sorted(view.gaugePercents.begin(), view.gaugePercents.end()));
  EXPECT_EQ(view.countTexts.first(), "100,000");
  EXPECT_EQ(view.countTexts.last(), "0");
  EXPECT_EQ(engine.ByteCount(), 0u);
  // One count and one gauge step per chunk; the end told once.
  EXPECT_EQ(view.countTexts.size(), view.gaugePercents.size());
  EXPECT_EQ(view.endedCalls, 1);
}

TEST_F(EngineTest, WithoutLengthTheBarCyclesAndTheCountGoesUp) {
  // Enough bytes for well over 101 chunks, so the bar must wrap.
  const QByteArray body = LoopbackServer::Pattern(4 * 1024 * 1024 + 123);
  server.Answer("/close", tServerAnswer::WithoutLength(body));
  server.Answer("/chunked", tServerAnswer::Chunked(body, 10000));

  for (const QByteArray path : {"/close", "/chunked"}) {
    SCOPED_TRACE(path.constData());
    view = tRecordingView();
    ASSERT_FALSE(Download(path));
    EXPECT_EQ(outcome.end, deCompleted);
    EXPECT_EQ(ReadFile(target), body);
    EXPECT_TRUE(view.barShown);
    EXPECT_FALSE(view.gaugeShown);
    EXPECT_EQ(view.infoText, "Downloaded ");

    // One bar step per chunk: 1, 2, ..., 100, 0, 1, ...
    ASSERT_GT(view.barPositions.size(), 101);
    EXPECT_EQ(view.barPositions.size(), view.countTexts.size() - 1);
    int expected = 0;
    for (int position : view.barPositions) {
      expected = expected < 100 ? expected + 1 : 0;
      ASSERT_EQ(position, expected);
    }
    EXPECT_EQ(view.countTexts.first(), "0");
    EXPECT_EQ(view.countTexts.last(), "4,194,427");
    EXPECT_EQ(engine.ByteCount(), static_cast<std::uint64_t>(body.size()));
  }
}

// Content-Length 0, and answers that have no body whatever length they declare.
TEST_F(EngineTest, EmptyBodyGivesAnEmptyFile) {
  server.Answer("/empty", tServerAnswer::Ok({}));
  tServerAnswer noContent = tServerAnswer::Status(204, {});
  noContent.declaredLength = 5;
  server.Answer("/no-content", noContent);
  tServerAnswer notModified = tServerAnswer::Status(304, {});
  notModified.declaredLength = 1234;
  server.Answer("/not-modified", notModified);
  // Bytes after a 204 are no body: the client must not take them for one.
  server.Answer("/stray", tServerAnswer::Status(204, "stray"));

  for (const QByteArray path : {"/empty", "/no-content", "/not-modified", "/stray"}) {
    SCOPED_TRACE(path.constData());
    view = tRecordingView();
    WriteFile(target, "old bytes");
    EXPECT_FALSE(Download(path));
    EXPECT_EQ(outcome.end, deCompleted);
    EXPECT_TRUE(outcome.targetTouched);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(view.countTexts, QStringList{"0"});
  }
}

TEST_F(EngineTest, StopEndsTheTransferBeforeTheNextRead) {
  // Big enough that the transfer is still running when Stop comes after three chunks.
  server.Answer("/big", tServerAnswer::Ok(LoopbackServer::Pattern(8 * 1024 * 1024)));
  qint64 sizeAtStop = -1;
  int countsAtStop = -1;
  view.OnCount = [&] {
    if (view.countTexts.size() == 4) { // the initial count and three chunks
      engine.Stop();
      // The bytes go beside the target, into a file that may hold the room for all of them.
      EXPECT_TRUE(QFileInfo::exists(target + ".part"));
      sizeAtStop = static_cast<qint64>(engine.Outcome().bytesWritten);
      countsAtStop = view.countTexts.size();
    }
  };

  EXPECT_TRUE(Download("/big"));
  EXPECT_EQ(outcome.end, deStopped);
  EXPECT_FALSE(engine.StopRequested());
  EXPECT_EQ(view.countTexts.size(), countsAtStop); // nothing read after the Stop
  // Nothing written after it either; kept without the room it held.
  EXPECT_EQ(QFileInfo(target).size(), sizeAtStop);
  EXPECT_EQ(static_cast<qint64>(outcome.bytesWritten), sizeAtStop);
  EXPECT_EQ(ReadFile(target), LoopbackServer::Pattern(sizeAtStop));
  EXPECT_TRUE(outcome.targetTouched);
}

TEST_F(EngineTest, StopActsWhileTheServerIsSilent) {
  // 50000 bytes, then silence: Stop comes after 200 ms of it, so the engine is waiting.
  server.Answer("/held", tServerAnswer::Gated(LoopbackServer::Pattern(200000), 50000));
  tClock::time_point stopAt{};
  view.OnCount = [&] {
    if (outcome.bytesWritten != 50000 || stopAt != tClock::time_point{}) return;
    stopAt = tClock::now(); // marked now, set when the timer fires
    QTimer::singleShot(200ms, [&] {
      stopAt = tClock::now();
      engine.Stop(); // the Stop question answered Yes
    });
  };

  EXPECT_TRUE(Download("/held"));
  const auto reaction = tClock::now() - stopAt;
  server.OpenGate();
  ASSERT_NE(stopAt, tClock::time_point{});
  EXPECT_EQ(outcome.end, deStopped); // not the stall limit (30 s) that ended it
  EXPECT_LT(reaction, 2s);
  EXPECT_FALSE(engine.Running());
  EXPECT_EQ(ReadFile(target), LoopbackServer::Pattern(50000));
}

// A loop of its own that some handler opens during the transfer (a modal window) does not
// hold the transfer up: it ends inside that loop, and DownloadToFile returns once it closes.
TEST_F(EngineTest, NestedLoopDoesNotHoldTheTransfer) {
  const QByteArray body = LoopbackServer::Pattern(300000);
  server.Answer("/drip", tServerAnswer::Drip(body, 30000, 20ms));
  // The whole body must come while the nested loop runs, silence limit or not.
  limits.stall = 1s;
  bool endedInside = false;
  bool nestedRan = false;
  view.OnPage = [&] {
    QTimer::singleShot(0, [&] {
      nestedRan = true;
      QEventLoop nested;
      view.OnEnded = [&] { nested.quit(); };
      QTimer::singleShot(10s, &nested, &QEventLoop::quit);
      nested.exec();
      endedInside = view.endedCalls == 1;
    });
  };

  EXPECT_FALSE(Download("/drip"));
  EXPECT_TRUE(nestedRan);
  EXPECT_TRUE(endedInside);
  EXPECT_EQ(outcome.end, deCompleted);
  EXPECT_EQ(ReadFile(target), body);
}

// A connection that breaks at the same place every time makes no progress: after the bound
// without a new byte the transfer fails, and the bytes so far stay in the file.
TEST_F(EngineTest, BrokenTransfersThatNeverGetFurtherFailAndKeepThePartialFile) {
  const QByteArray body = LoopbackServer::Pattern(70000);
  server.Answer("/short", tServerAnswer::CutShort(body, 100000));
  server.Answer("/cutchunked", tServerAnswer::ChunkedCutOff(body));
  server.Answer("/stall", tServerAnswer::Gated(LoopbackServer::Pattern(100000), 70000));
  limits.reconnectBound = 500ms;

  // Only the stall case has a short silence limit: a hiccup of a loaded machine must not
  // turn a broken connection into a stall.
  const struct {
    const char *path;
    std::chrono::milliseconds stallLimit;
  } cases[] = {{"/short", kStallLimit}, {"/cutchunked", kStallLimit}, {"/stall", 300ms}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    limits.stall = c.stallLimit;
    EXPECT_TRUE(Download(c.path));
    EXPECT_EQ(outcome.end, deReadFailed);
    EXPECT_EQ(outcome.cause, (tFailureCause{tCauseKind::GaveUp, 0, {}, 1}));
    EXPECT_GE(outcome.continuations, 1);
    EXPECT_TRUE(outcome.targetTouched);
    EXPECT_EQ(ReadFile(target), body);
  }
}

// The session cookie that a redirect sets opens the target; a later download straight to
// the target has no cookie left and fails to open.
TEST_F(EngineTest, CookieOfARedirectOpensTheTarget) {
  const QByteArray body = LoopbackServer::Pattern(50000);
  tServerAnswer login = tServerAnswer::Redirect(302, "/file.bin");
  login.headers.append({QByteArray("Set-Cookie"), "session=s3cr3t; Path=/"});
  server.Answer("/login", login);
  tServerAnswer file = tServerAnswer::Ok(body);
  file.requiredCookie = "session=s3cr3t";
  server.Answer("/file.bin", file);

  EXPECT_FALSE(Download("/login"));
  EXPECT_EQ(outcome.end, deCompleted);
  EXPECT_EQ(ReadFile(target), body);
  EXPECT_TRUE(Download("/file.bin"));
  EXPECT_EQ(outcome.end, deOpenFailed);
  EXPECT_EQ(ReadFile(target), body);
}

// A redirection without a target is no file either: its page is never saved.
TEST_F(EngineTest, ErrorStatusOrNoAnswerLeavesAnExistingTargetAlone) {
  server.Answer("/missing", tServerAnswer::Status(404, "no such file"));
  server.Answer("/broken", tServerAnswer::Status(500, "server error"));
  server.Answer("/nowhere", tServerAnswer::Status(302, "redirection page"));
  WriteFile(target, "the user's own bytes");

  const std::pair<QString, tFailureCause> cases[] = {
      {server.Url("/missing"), {tCauseKind::HttpStatus, 404, "Not Found"}},
      {server.Url("/broken"), {tCauseKind::HttpStatus, 500, "Internal Server Error"}},
      {server.Url("/nowhere"), {tCauseKind::RedirectWithoutTarget, 302, "Found"}},
      {LoopbackServer::RefusedUrl("/x"), {tCauseKind::ConnectionRefused}},
  };
  for (const auto &[url, cause] : cases) {
    SCOPED_TRACE(url.toStdString());
    view = tRecordingView();
    engine.Stop(); // left from an earlier run: a failed open ignores it
    EXPECT_TRUE(engine.DownloadToFile(url, target));
    EXPECT_EQ(outcome.end, deOpenFailed);
    EXPECT_EQ(outcome.cause, cause);
    EXPECT_FALSE(outcome.targetTouched);
    EXPECT_TRUE(view.calls.isEmpty()); // nothing shown
    EXPECT_EQ(ReadFile(target), "the user's own bytes");
  }
}

TEST_F(EngineTest, TargetThatCannotBeWrittenFails) {
  server.Answer("/file.bin", tServerAnswer::Ok(LoopbackServer::Pattern(100000)));

  target = dir.filePath("no-such-folder/file.bin");
  EXPECT_TRUE(Download("/file.bin"));
  EXPECT_EQ(outcome.end, deCreateFailed);
  EXPECT_EQ(outcome.cause, CauseOfFileError(ENOENT));
  EXPECT_FALSE(outcome.targetTouched);

  if (geteuid() != 0) { // root writes anywhere
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    target = dir.filePath("locked/file.bin");
    EXPECT_TRUE(Download("/file.bin"));
    EXPECT_EQ(outcome.end, deCreateFailed);
    EXPECT_EQ(outcome.cause.kind, tCauseKind::NotWritable);
  }

  target = "/dev/full";
  EXPECT_TRUE(Download("/file.bin"));
  EXPECT_EQ(outcome.end, deWriteFailed);
  EXPECT_EQ(outcome.cause, CauseOfFileError(ENOSPC));
  EXPECT_FALSE(outcome.targetTouched); // a device is never offered for deletion
}

TEST_F(EngineTest, ExistingTargetIsEmptiedWhenTheTransferStarts) {
  server.Answer("/file.bin", tServerAnswer::Ok(LoopbackServer::Pattern(100000)));
  WriteFile(target, "old content");
  // Stop confirmed while the "Load" page first shows: before the first chunk.
  view.OnPage = [&] { engine.Stop(); };

  EXPECT_TRUE(Download("/file.bin"));
  EXPECT_EQ(outcome.end, deStopped);
  EXPECT_TRUE(outcome.targetTouched);
  EXPECT_EQ(view.countTexts.size(), 1); // no chunk
  EXPECT_TRUE(QFileInfo::exists(target));
  EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST_F(EngineTest, LengthsBeyond32BitsShowRightly) {
  const struct {
    std::uint64_t declared;
    const char *shown;
  } cases[] = {{(1ull << 31) + 5, "2,147,483,653"}, {(1ull << 32) + 5, "4,294,967,301"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown);
    server.Answer("/huge", tServerAnswer::Huge(c.declared, true));
    view = tRecordingView();
    view.OnCount = [&] {
      if (view.countTexts.size() == 3) engine.Stop();
    };

    EXPECT_TRUE(Download("/huge"));
    EXPECT_EQ(outcome.end, deStopped);
    EXPECT_EQ(view.gaugeMaximum, c.declared);
    ASSERT_EQ(view.countTexts.size(), 3);
    EXPECT_EQ(view.countTexts.first(), c.shown);
    EXPECT_EQ(view.gaugeProgress, outcome.bytesWritten);
    EXPECT_EQ(engine.ByteCount(), c.declared - outcome.bytesWritten);
    EXPECT_EQ(view.countTexts.last(),
              CountLocale().toString(qulonglong(c.declared - outcome.bytesWritten)));
    EXPECT_EQ(view.gaugePercents.last(), 0);
  }
}

TEST_F(EngineTest, ViewThatThrowsLeavesNothingOpen) {
  server.Answer("/file.bin", tServerAnswer::Ok(LoopbackServer::Pattern(1000000)));
  {
    QFile probe(target); // the descriptor probe sees an open file
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    ASSERT_TRUE(FileIsOpen(target));
  }

  // Thrown after a chunk, and thrown when the view hears of the end.
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "at the end" : "after a chunk");
    view = tRecordingView();
    QFile::remove(target);
    if (atTheEnd)
      view.OnEnded = [] { throw std::runtime_error("handler"); };
    else
      view.OnCount = [&] {
        if (view.countTexts.size() == 3) throw std::runtime_error("gauge broke");
      };

    WriteFile(target, "earlier");
    EXPECT_THROW(Download("/file.bin"), std::runtime_error);
    // The partial data goes with the exception; the earlier file stays as it was.
    EXPECT_EQ(ReadFile(target), "earlier");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file.bin"});
    EXPECT_FALSE(FileIsOpen(target));
    EXPECT_FALSE(engine.StopRequested());
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(outcome.targetTouched); // the flow still knows the file is this transfer's
  }
}

// A server that takes the connection and never answers: the event loop runs while the engine
// waits for the headers (a timer fires again and again), and the answer's time-out ends the
// wait with nothing shown and no file.
TEST_F(EngineTest, EventLoopRunsWhileTheAnswerIsAwaited) {
  const SilentListener silent;
  limits.response = 500ms;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20ms);
  EXPECT_TRUE(engine.DownloadToFile(silent.Url("/file.bin"), target));
  EXPECT_EQ(outcome.end, deOpenFailed);
  EXPECT_EQ(outcome.cause, (tFailureCause{tCauseKind::TimedOut, 0, {}, 1}));
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(view.calls.isEmpty());
  EXPECT_EQ(view.endedCalls, 0);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(engine.StopRequested());
}

TEST(CountFormat, GroupsDigitsByThousands) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    std::uint64_t count;
    const char *shown;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {4294967296ull, "4,294,967,296"},
               {UINT64_MAX, "18,446,744,073,709,551,615"}};
  for (const auto &c : cases)
    EXPECT_EQ(CountLocale().toString(qulonglong(c.count)), c.shown) << c.count;

  // The C locale omits the separator unless asked; the count still shows it.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(CountLocale().toString(1234567), "1,234,567");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(CountLocale().toString(1234567), "1.234.567");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace
