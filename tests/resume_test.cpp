// A download whose connection breaks goes on from the bytes it has, against the loopback
// server: the rest asked for with Range and If-Range, a whole body that starts the file over,
// and the answers that end it with their cause.
#include "support/FileBytes.h"
#include "support/LoopbackServer.h"
#include "transfer/DownloadEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Records what a continuing transfer shows: how often the progress started, the last count,
// the lines shown in place of the count.
class tResumeView : public tProgressView {
public:
  int starts = 0; // gauge or bar shown
  QString lastCount;
  QStringList statusLines;
  std::function<void()> OnCount;
  std::function<void(const QString &)> OnStatus;

  void ShowLoadPage() override {}
  void SetInfoText(const QString &) override {}
  void SetCountText(const QString &text) override {
    lastCount = text;
    if (OnCount) OnCount();
  }
  void TakeLabelsOutOfRow() override {}
  void PutLabelsBackInRow() override {}
  void ShowGauge(std::uint64_t) override { ++starts; }
  void ShowBar() override { ++starts; }
  void AddToGauge(std::uint64_t) override {}
  int BarPosition() const override { return 0; }
  int BarMaximum() const override { return 100; }
  void SetBarPosition(int) override {}
  void ShowStatusLine(const QString &line) override {
    statusLines << line;
    if (OnStatus) OnStatus(line);
  }
};

constexpr std::uint64_t kBreak = 150000;
const QByteArray kBody = LoopbackServer::Pattern(300000);
const QByteArray kNewBody = LoopbackServer::Pattern(260000, 99);

tServerAnswer WithHeader(tServerAnswer answer, const QByteArray &name, const QByteArray &value) {
  answer.headers.append({name, value});
  return answer;
}

// The first answer breaks off at kBreak; held there until the client has all bytes before
// it, so that the answer to the next request can be set first.
tServerAnswer BreaksOnce(tServerAnswer answer) {
  answer.holdAt = kBreak;
  answer.resetAt = kBreak;
  return answer;
}

class ResumeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    target = dir.filePath("file.bin");
    // Short bounds: a test that would wait for the program's own shows it in seconds.
    limits.reconnectBound = 3s;
    limits.reconnectPauseMax = 200ms;
  }

  // Downloads /file; once the client holds the bytes before the break, the path answers
  // then (when given) for the requests that follow.
  bool Download(const tServerAnswer &first, const std::optional<tServerAnswer> &then) {
    server.Answer("/file", first);
    view.OnCount = [&] {
      if (engine.Outcome().bytesWritten != kBreak || opened) return;
      opened = true;
      if (then) server.Answer("/file", *then);
      if (first.resetAt) server.OpenGate(); // else the first answer stays silent

    };
    return engine.DownloadToFile(server.Url("/file"), target);
  }

  LoopbackServer server;
  QTemporaryDir dir;
  QString target;
  tResumeView view;
  tNetworkLimits limits;
  tDownloadEngine engine{view, limits};
  bool opened = false;
};

// Every way a broken connection goes on ends in the server's current version, whole.
TEST_F(ResumeTest, ABreakEndsInTheWholeFile) {
  const tServerAnswer resumable = tServerAnswer::Resumable(kBody, "\"v1\"");
  tServerAnswer ignoresRanges = resumable;
  ignoresRanges.ranges = false;
  tServerAnswer chunked = resumable;
  chunked.framing = tServerAnswer::tFraming::Chunked;
  const tServerAnswer dated =
      WithHeader(WithHeader(tServerAnswer::Ok(kBody), "ETag", "W/\"weak\""), "Last-Modified",
                 "Mon, 14 Dec 2026 10:00:00 GMT");
  tServerAnswer datedRanges = dated;
  datedRanges.ranges = true;
  tServerAnswer silent = resumable; // held at the break, never reset
  silent.holdAt = kBreak;

  const struct {
    const char *name;
    tServerAnswer first;
    std::optional<tServerAnswer> then;
    QByteArray ifRange;  // what the second request's If-Range holds
    QByteArray file;     // what the file must hold
    int starts;          // the progress started this often
    std::chrono::milliseconds stall;
  } cases[] = {
      {"a reset, ranges honoured", BreaksOnce(resumable), std::nullopt, "\"v1\"", kBody, 1,
       kStallLimit},
      {"the server ignores ranges", BreaksOnce(ignoresRanges), std::nullopt, "\"v1\"", kBody, 2,
       kStallLimit},
      {"the file changed meanwhile", BreaksOnce(resumable),
       tServerAnswer::Resumable(kNewBody, "\"v2\""), "\"v1\"", kNewBody, 2, kStallLimit},
      {"no length, chunked", BreaksOnce(chunked), std::nullopt, "\"v1\"", kBody, 1,
       kStallLimit},
      {"a weak tag: the date vouches", BreaksOnce(datedRanges), std::nullopt,
       "Mon, 14 Dec 2026 10:00:00 GMT", kBody, 1, kStallLimit},
      {"silence past the limit", silent, resumable, "\"v1\"", kBody, 1, 300ms},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    opened = false;
    view = tResumeView{};
    limits.stall = c.stall;
    EXPECT_FALSE(Download(c.first, c.then));
    EXPECT_EQ(engine.Outcome().end, deCompleted);
    EXPECT_TRUE(ReadFile(target) == c.file) << "a file of " << ReadFile(target).size();
    EXPECT_EQ(view.starts, c.starts);
    EXPECT_GE(engine.Outcome().continuations, 1);
    const auto second = server.Requests().value(1);
    EXPECT_TRUE(second.Header("Range").startsWith("bytes=")) << second.Header("Range").data();
    EXPECT_EQ(second.Header("If-Range"), c.ifRange);
    EXPECT_EQ(view.statusLines.value(0), "Connection lost; trying again…");
    EXPECT_EQ(view.statusLines.value(1), ""); // the count came back
    server.CloseGate();
    server.ClearRequests();
  }
}

// Without a validator, nothing vouches that the rest belongs to the bytes in the file: the
// next request asks for the whole body, which starts the file over.
TEST_F(ResumeTest, WithoutAValidatorTheWholeBodyComesAgain) {
  tServerAnswer plain = tServerAnswer::Ok(kBody);
  plain.ranges = true;
  EXPECT_FALSE(Download(BreaksOnce(plain), std::nullopt));
  EXPECT_TRUE(ReadFile(target) == kBody);
  EXPECT_EQ(server.Requests().value(1).Header("Range"), "");
  EXPECT_EQ(view.starts, 2);
}

// A continuation that the server answers with an error, or with another part than asked for,
// ends the download with its cause; the bytes so far stay for the question that follows.
// A server that breaks off at the same place every time makes no progress, and the download
// gives up after the bound.
TEST_F(ResumeTest, AnAnswerThatCannotContinueFailsWithItsCause) {
  const tServerAnswer resumable = tServerAnswer::Resumable(kBody, "\"v1\"");
  tServerAnswer wrongPart = tServerAnswer::Status(206, kBody.mid(1000));
  wrongPart = WithHeader(wrongPart, "Content-Range", "bytes 1000-299999/300000");
  tServerAnswer alwaysBreaks = resumable;
  alwaysBreaks.ranges = false;
  alwaysBreaks.resetAt = kBreak;
  alwaysBreaks.resets = 1000;

  const struct {
    const char *name;
    std::optional<tServerAnswer> then;
    tFailureCause cause;
  } cases[] = {
      {"404", tServerAnswer::Status(404, "gone"), {tCauseKind::HttpStatus, 404, "Not Found"}},
      {"416", tServerAnswer::Resumable(kBody.left(1000), "\"v1\""),
       {tCauseKind::HttpStatus, 416, "Range Not Satisfiable"}},
      {"another part", wrongPart, {tCauseKind::RangeMismatch}},
      {"breaks at the same place", alwaysBreaks, {tCauseKind::GaveUp, 0, {}, 3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    opened = false;
    EXPECT_TRUE(Download(BreaksOnce(resumable), c.then));
    EXPECT_EQ(engine.Outcome().end, deReadFailed);
    EXPECT_EQ(engine.Outcome().cause, c.cause);
    EXPECT_TRUE(engine.Outcome().targetTouched);
    // The bytes so far (of the last attempt, where each one starts over).
    const QByteArray file = ReadFile(target);
    EXPECT_TRUE(!file.isEmpty() && kBody.startsWith(file)) << file.size();
    server.CloseGate();
  }
}

// Stop ends the download at once while it waits to try again, and no attempt follows.
TEST_F(ResumeTest, StopActsWhileWaitingToTryAgain) {
  limits.reconnectPauseMax = 60s;
  tServerAnswer refuses = tServerAnswer::Resumable(kBody, "\"v1\"");
  refuses.ranges = false;
  refuses.resetAt = 0; // every continuation breaks off before its first byte
  refuses.resets = 1000;
  QElapsedTimer stopped;
  QTimer watch;
  watch.callOnTimeout([&] {
    if (engine.State() != tTransferState::Waiting || engine.Outcome().continuations < 2) return;
    watch.stop();
    stopped.start();
    engine.Stop();
  });
  watch.start(10ms);
  EXPECT_TRUE(Download(BreaksOnce(tServerAnswer::Resumable(kBody, "\"v1\"")), refuses));
  ASSERT_TRUE(stopped.isValid());
  EXPECT_LT(stopped.elapsed(), 1000);
  EXPECT_EQ(engine.Outcome().end, deStopped);
  EXPECT_EQ(engine.State(), tTransferState::Finished);
  const int requests = server.Requests().size();
  QTimer::singleShot(500ms, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  EXPECT_EQ(server.Requests().size(), requests);
}

// The line says so once the server has been silent for a while, and the count comes back
// with the next bytes.
TEST_F(ResumeTest, ASilentServerIsToldAndTheCountComesBack) {
  limits.quietNotice = 300ms;
  tServerAnswer held = tServerAnswer::Gated(kBody, kBreak);
  server.Answer("/file", held);
  view.OnStatus = [&](const QString &line) {
    if (line == "Waiting for the server…") server.OpenGate();
  };
  EXPECT_FALSE(engine.DownloadToFile(server.Url("/file"), target));
  EXPECT_EQ(view.statusLines, QStringList({"Waiting for the server…", ""}));
  EXPECT_EQ(engine.Outcome().continuations, 0);
  EXPECT_TRUE(ReadFile(target) == kBody);
}

} // namespace
