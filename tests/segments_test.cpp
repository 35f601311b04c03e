// A download that several connections fetch, against a loopback server that caps each
// connection: the parts come byte-exact into one file, the count never goes back, and every
// answer that is not a part of this version leaves the file whole and of one version.
#include "platform/PartFile.h"
#include "support/FileBytes.h"
#include "support/LoopbackServer.h"
#include "transfer/DownloadEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>

namespace {

using namespace std::chrono_literals;

// Records the progress as the user sees it: the gauge's sum and the count's values.
class tPartsView : public tProgressView {
public:
  std::uint64_t gauge = 0;
  int starts = 0;
  QList<qulonglong> counts;
  std::function<void()> OnCount;

  void ShowLoadPage() override {}
  void SetInfoText(const QString &) override {}
  void SetCountText(const QString &text) override {
    counts << QString(text).remove(QLatin1Char(',')).toULongLong();
    if (OnCount) OnCount();
  }
  void TakeLabelsOutOfRow() override {}
  void PutLabelsBackInRow() override {}
  void ShowGauge(std::uint64_t) override {
    ++starts;
    gauge = 0;
  }
  void ShowBar() override { ++starts; }
  void AddToGauge(std::uint64_t count) override { gauge += count; }
  int BarPosition() const override { return 0; }
  int BarMaximum() const override { return 100; }
  void SetBarPosition(int) override {}
};

constexpr std::size_t kSize = 3 * 1024 * 1024;
const QByteArray kBody = LoopbackServer::Pattern(kSize);
const QByteArray kNewBody = LoopbackServer::Pattern(kSize, 77);

// About 0.8 MB/s for each connection: one connection would take four seconds.
tServerAnswer Capped(const QByteArray &body, const QByteArray &etag) {
  tServerAnswer a = tServerAnswer::Drip(body, 16 * 1024, 20ms);
  a.ranges = true;
  a.headers.append({QByteArray("ETag"), etag});
  return a;
}

int ClosedRangeRequests(const LoopbackServer &server) {
  int count = 0;
  for (const tRecordedRequest &request : server.Requests()) {
    const QByteArray range = request.Header("Range");
    if (range.startsWith("bytes=") && !range.endsWith('-')) ++count;
  }
  return count;
}

class SegmentsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    target = dir.filePath("file.bin");
    limits.minPart = 128 * 1024;
    limits.growthWindow = 400ms;
    limits.reconnectBound = 5s;
    limits.reconnectPauseMax = 200ms;
  }

  bool Download(const tServerAnswer &answer) {
    server.Answer("/file", answer);
    return engine.DownloadToFile(server.Url("/file"), target, &file);
  }

  // What every download that completed must show: the whole file, one version, a count that
  // never went back and ends at 0, a gauge that adds up to the length.
  void ExpectWhole(const QByteArray &body) {
    EXPECT_EQ(engine.Outcome().end, deCompleted);
    EXPECT_TRUE(ReadFile(target) == body) << "a file of " << ReadFile(target).size();
    EXPECT_EQ(engine.Outcome().bytesWritten, std::uint64_t(body.size()));
    EXPECT_EQ(view.gauge, std::uint64_t(body.size()));
    ASSERT_FALSE(view.counts.isEmpty());
    EXPECT_EQ(view.counts.back(), 0u);
    for (qsizetype i = 1; i < view.counts.size(); ++i)
      if (view.counts[i] > view.counts[i - 1] && view.starts == 1)
        ADD_FAILURE() << "the count went back at " << i;
    EXPECT_FALSE(QFile::exists(target + ".part"));
  }

  LoopbackServer server;
  QTemporaryDir dir;
  QString target;
  tPartsView view;
  tNetworkLimits limits;
  tDownloadEngine engine{view, limits};
  tPartFile file;
};

// A server that caps each connection gets several, each asking for its own part of this
// version at the address the first answer came from.
TEST_F(SegmentsTest, ACappedServerGetsSeveralConnections) {
  server.Answer("/moved", tServerAnswer::Redirect(302, "/file"));
  server.Answer("/file", Capped(kBody, "\"v1\""));
  EXPECT_FALSE(engine.DownloadToFile(server.Url("/moved"), target, &file));
  ExpectWhole(kBody);
  EXPECT_GE(engine.Outcome().mostConnections, 4);
  EXPECT_LE(engine.Outcome().mostConnections, 8);
  EXPECT_EQ(view.starts, 1);
  EXPECT_GE(ClosedRangeRequests(server), 3);
  for (const tRecordedRequest &request : server.Requests())
    if (!request.Header("Range").isEmpty()) {
      EXPECT_EQ(request.path, "/file");
      EXPECT_EQ(request.Header("If-Range"), "\"v1\"");
    }
}

// Answers to further connections that are not this version's part: each download still
// ends with the whole file of one version, without starting over and without a loop of new
// connections; a server that refuses more keeps those that work.
TEST_F(SegmentsTest, AnswersThatAreNoPartLeaveTheFileWhole) {
  const tServerAnswer capped = Capped(kBody, "\"v1\"");
  const auto with = [&](auto change) {
    tServerAnswer a = capped;
    change(a);
    return a;
  };
  const struct {
    const char *name;
    tServerAnswer answer;
    int mostRequests; // at most, all told
  } cases[] = {
      {"another range", with([](tServerAnswer &a) { a.closedContentRange = "bytes 0-99/3145728"; }), 12},
      {"another total", with([](tServerAnswer &a) { a.closedContentRange = "bytes 0-99/100"; }), 12},
      {"a 200", with([](tServerAnswer &a) { a.closedRangesIgnored = true; }), 12},
      {"another ETag", with([](tServerAnswer &a) { a.closedRangeEtag = "\"v2\""; }), 12},
      {"503 for the third", with([](tServerAnswer &a) { a.connectionLimit = 2; }), 40},
      {"429 for the third",
       with([](tServerAnswer &a) { a.connectionLimit = 2, a.connectionsStatus = 429; }), 40},
      {"every further one reset after a few bytes",
       with([](tServerAnswer &a) { a.closedRangeResetAfter = 2000; }), 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    view = tPartsView{};
    server.ClearRequests();
    EXPECT_FALSE(Download(c.answer));
    ExpectWhole(kBody);
    EXPECT_EQ(view.starts, 1);
    EXPECT_LE(server.Requests().size(), c.mostRequests);
  }
}

// A file replaced on the server since the first answer: a part asked for later gets the new
// version whole, and the download starts over with it on that connection; the file is the
// new one, whole, never a mix.
TEST_F(SegmentsTest, ANewVersionStartsTheDownloadOver) {
  tServerAnswer replaced = Capped(kBody, "\"v1\"");
  replaced.closedRangesIgnored = true;
  replaced.closedRangeBody = kNewBody;
  replaced.closedRangeEtag = "\"v2\"";
  EXPECT_FALSE(Download(replaced));
  ExpectWhole(kNewBody);
  EXPECT_EQ(view.starts, 2);
}

// Stop while further connections wait for their answers ends every one at once; the
// partial data goes with the owner's Discard.
TEST_F(SegmentsTest, StopWhilePartsConnect) {
  tServerAnswer slowParts = Capped(kBody, "\"v1\"");
  slowParts.closedRangeDelay = 10s;
  QElapsedTimer sinceStop;
  view.OnCount = [&] {
    if (!sinceStop.isValid() && ClosedRangeRequests(server) >= 1) {
      sinceStop.start();
      engine.Stop();
    }
  };
  EXPECT_TRUE(Download(slowParts));
  ASSERT_TRUE(sinceStop.isValid());
  EXPECT_LT(sinceStop.elapsed(), 1000);
  EXPECT_EQ(engine.Outcome().end, deStopped);
  file.Discard();
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A disk without room for the whole file is known before the body comes: the transfer
// fails at once, with nothing of it in the file (a size limit stands in for a full disk).
TEST_F(SegmentsTest, AFullDiskIsKnownBeforeTheBytes) {
  struct statfs system {};
  if (::statfs(QFile::encodeName(dir.path()).constData(), &system) == 0 &&
      system.f_type == TMPFS_MAGIC)
    GTEST_SKIP() << "a folder in memory is asked for its room, which a size limit does not change";
  const rlimit small{1024 * 1024, RLIM_INFINITY};
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_TRUE(Download(Capped(kBody, "\"v1\"")));
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(engine.Outcome().end, deWriteFailed);
  EXPECT_EQ(engine.Outcome().cause.kind, tCauseKind::WriteFailed); // "File too large"
  EXPECT_EQ(engine.Outcome().bytesWritten, 0u);
  EXPECT_TRUE(view.counts.size() <= 1);
}

} // namespace
