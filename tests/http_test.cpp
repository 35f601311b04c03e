// tHttpRequest against the loopback server: bodies byte for byte, bodies that end too early,
// redirections, and waits that the caller stops.
#include "platform/HttpRequest.h"
#include "support/LoopbackServer.h"
#include "support/SilentListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using tClock = std::chrono::steady_clock;

namespace {

struct tBody {
  tHttpStatus last; // the status that ended the reading
  QByteArray bytes;
};

// Reads until anything other than Ok, through a buffer of the given size.
tBody ReadAll(tHttpRequest &request, std::size_t bufferSize) {
  std::vector<char> buffer(bufferSize);
  tBody body;
  while (true) {
    const tReadResult r = request.Read(buffer.data(), buffer.size());
    if (r.status != tHttpStatus::Ok) {
      EXPECT_EQ(r.count, 0u);
      body.last = r.status;
      return body;
    }
    EXPECT_GT(r.count, 0u);
    body.bytes.append(buffer.data(), static_cast<qsizetype>(r.count));
  }
}

// A wait callback that gives up after the given time and counts its calls.
struct tGiveUpAfter {
  tClock::time_point end;
  int calls = 0;
  explicit tGiveUpAfter(std::chrono::milliseconds after) : end(tClock::now() + after) {}
  tWaitCallback Callback() {
    return [this] {
      ++calls;
      return tClock::now() < end;
    };
  }
};

} // namespace

TEST(HttpRequest, DeliversTheFinalBodyByteForByte) {
  LoopbackServer server;
  const QByteArray big = LoopbackServer::Pattern(3 * 1024 * 1024 + 17);
  const QByteArray small = LoopbackServer::Pattern(1000, 99);
  server.Answer("/length", tServerAnswer::Ok(big));
  server.Answer("/close", tServerAnswer::WithoutLength(big));
  server.Answer("/chunked", tServerAnswer::Chunked(big, 1000));
  server.Answer("/drip", tServerAnswer::Drip(small, 100, 5ms));
  server.Answer("/empty", tServerAnswer::Ok({}));
  server.Answer("/missing", tServerAnswer::Status(404, small));
  server.Answer("/r1", tServerAnswer::Redirect(302, "/r2"));
  server.Answer("/r2", tServerAnswer::Redirect(301, server.Url("/r3").toUtf8()));
  server.Answer("/r3", tServerAnswer::Redirect(307, "/chunked"));

  struct tCase {
    QByteArray path;
    long status;
    QByteArray body;
    std::optional<std::uint64_t> declared;
  };
  const tCase cases[] = {
      {"/length", 200, big, big.size()},
      {"/close", 200, big, std::nullopt},
      {"/chunked", 200, big, std::nullopt},
      {"/drip", 200, small, small.size()},
      {"/empty", 200, {}, 0},
      {"/missing", 404, small, small.size()},
      // The redirections' own short bodies and lengths must not leak into the final answer.
      {"/r1", 200, big, std::nullopt},
  };
  // A buffer smaller than libcurl's pieces makes the request keep the rest between reads.
  for (const std::size_t bufferSize : {std::size_t{32768}, std::size_t{7}}) {
    for (const tCase &c : cases) {
      if (bufferSize == 7 && c.body.size() > 100000) continue; // slow and adds nothing
      SCOPED_TRACE(c.path.toStdString() + " buffer " + std::to_string(bufferSize));
      tHttpRequest request;
      ASSERT_EQ(request.Open(server.Url(c.path)), tHttpStatus::Ok);
      EXPECT_EQ(request.StatusCode(), c.status);
      EXPECT_EQ(request.StatusText(), QString::number(c.status));
      EXPECT_EQ(request.DeclaredLength(), c.declared);
      const tBody body = ReadAll(request, bufferSize);
      EXPECT_EQ(body.last, tHttpStatus::End);
      EXPECT_TRUE(body.bytes == c.body) << "got " << body.bytes.size() << " bytes";
      EXPECT_EQ(request.Read(nullptr, 0).status, tHttpStatus::Ok); // nothing asked, nothing done
    }
  }
}

TEST(HttpRequest, BodyThatEndsEarlyFailsAfterTheBytesThatCame) {
  LoopbackServer server;
  const QByteArray part = LoopbackServer::Pattern(100000);
  server.Answer("/short", tServerAnswer::CutShort(part, part.size() + 1));
  server.Answer("/chunked-cut", tServerAnswer::ChunkedCutOff(part));
  server.Answer("/huge", tServerAnswer::Huge(5ull << 30, false));

  const std::pair<QByteArray, QByteArray> cases[] = {
      {"/short", part},
      {"/chunked-cut", part},
      {"/huge", LoopbackServer::Pattern(64 * 1024)},
  };
  for (const auto &[path, sent] : cases) {
    SCOPED_TRACE(path.toStdString());
    tHttpRequest request;
    ASSERT_EQ(request.Open(server.Url(path)), tHttpStatus::Ok);
    const tBody body = ReadAll(request, 32768);
    EXPECT_EQ(body.last, tHttpStatus::Failed);
    EXPECT_TRUE(body.bytes == sent) << "got " << body.bytes.size() << " bytes";
    EXPECT_EQ(request.Read(nullptr, 1).status, tHttpStatus::Failed); // and stays failed
  }
}

TEST(HttpRequest, HugeDeclaredLengthIsKeptWhole) {
  LoopbackServer server;
  server.Answer("/huge", tServerAnswer::Huge(5ull << 30, true));
  tHttpRequest request;
  ASSERT_EQ(request.Open(server.Url("/huge")), tHttpStatus::Ok);
  EXPECT_EQ(request.DeclaredLength(), std::optional<std::uint64_t>(5ull << 30));
  char buffer[32768];
  const tReadResult r = request.Read(buffer, sizeof buffer);
  ASSERT_EQ(r.status, tHttpStatus::Ok);
  EXPECT_TRUE(QByteArray(buffer, r.count) == LoopbackServer::Pattern(r.count));
}

TEST(HttpRequest, OpenFailsWithoutAFinalAnswer) {
  LoopbackServer server;
  server.Answer("/loop", tServerAnswer::Redirect(302, "/loop"));
  server.Answer("/ftp", tServerAnswer::Redirect(302, "ftp://127.0.0.1/file"));
  server.Answer("/file", tServerAnswer::Redirect(302, "file:///etc/passwd"));
  for (const QString &url :
       {server.Url("/loop"), server.Url("/ftp"), server.Url("/file"), LoopbackServer::RefusedUrl(),
        QStringLiteral("ftp://127.0.0.1/"), QStringLiteral("http://[::1")}) {
    SCOPED_TRACE(url.toStdString());
    tHttpRequest request;
    EXPECT_EQ(request.Open(url), tHttpStatus::Failed);
    EXPECT_EQ(request.StatusText(), QString());
    char byte;
    EXPECT_EQ(request.Read(&byte, 1).status, tHttpStatus::Failed);
  }
  // A loop ends after the allowed number of redirections, not before.
  int loopRequests = 0;
  for (const tRecordedRequest &r : server.Requests())
    loopRequests += r.path == "/loop";
  EXPECT_EQ(loopRequests, kMaxRedirects + 1);
}

TEST(HttpRequest, SendsAgentAndNoCacheHeaders) {
  LoopbackServer server;
  server.Answer("/a%20b", tServerAnswer::Redirect(302, "/b"));
  server.Answer("/b", tServerAnswer::Ok("b"));
  tHttpRequest request;
  ASSERT_EQ(request.Open(server.Url("/a b?x=é")), tHttpStatus::Ok);
  const QList<tRecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].path, "/a%20b?x=%C3%A9"); // blanks and non-ASCII are escaped
  for (const tRecordedRequest &r : requests) {    // the followed request carries them too
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.Header("User-Agent"), "DizeROR:/1.0");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.Header("Pragma"), "no-cache");
  }
}

// A program started during a transfer (the About window's browser) must not inherit the
// connection and keep it open after the request has closed it.
TEST(HttpRequest, ConnectionIsNotInheritedByStartedPrograms) {
  LoopbackServer server;
  server.Answer("/stall", tServerAnswer::Stall());
  tHttpRequest request;
  ASSERT_EQ(request.Open(server.Url("/stall")), tHttpStatus::Ok);
  int connections = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0 ||
        peer.sin_family != AF_INET || ntohs(peer.sin_port) != server.Port())
      continue; // not the client's end of a connection to the server
    ++connections;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
  }
  EXPECT_EQ(connections, 1);
}

TEST(HttpRequest, WaitCallbackStopsAStalledRead) {
  LoopbackServer server;
  server.Answer("/stall", tServerAnswer::Stall());
  tHttpRequest request;
  ASSERT_EQ(request.Open(server.Url("/stall")), tHttpStatus::Ok); // the headers did come
  EXPECT_EQ(request.DeclaredLength(), std::optional<std::uint64_t>(1000));

  tGiveUpAfter wait(300ms);
  const auto start = tClock::now();
  char buffer[100];
  const tReadResult r = request.Read(buffer, sizeof buffer, wait.Callback());
  EXPECT_EQ(r.status, tHttpStatus::Stopped);
  EXPECT_EQ(r.count, 0u);
  EXPECT_LT(tClock::now() - start, 5s);
  EXPECT_GE(wait.calls, 2); // asked again and again while nothing came
}

TEST(HttpRequest, WaitCallbackStopsAnOpenThatGetsNoAnswer) {
  SilentListener silent;
  tHttpRequest request;
  tGiveUpAfter wait(300ms);
  const auto start = tClock::now();
  EXPECT_EQ(request.Open(silent.Url(), wait.Callback()), tHttpStatus::Stopped);
  EXPECT_LT(tClock::now() - start, 5s);
  EXPECT_GE(wait.calls, 2);
  EXPECT_EQ(request.StatusText(), QString());
}

TEST(HttpRequest, HeldBodyGoesOnWhenTheGateOpens) {
  LoopbackServer server;
  const QByteArray body = LoopbackServer::Pattern(200000);
  server.Answer("/gated", tServerAnswer::Gated(body, 50000));
  tHttpRequest request;
  ASSERT_EQ(request.Open(server.Url("/gated")), tHttpStatus::Ok);
  ASSERT_TRUE(server.WaitUntilHeld());

  // Everything before the gate arrives; then reading waits until the caller stops it.
  QByteArray got;
  char buffer[32768];
  tReadResult r{tHttpStatus::Ok, 0};
  while ((r = request.Read(buffer, sizeof buffer, tGiveUpAfter(300ms).Callback())).status ==
         tHttpStatus::Ok)
    got.append(buffer, r.count);
  EXPECT_EQ(r.status, tHttpStatus::Stopped);
  EXPECT_EQ(got.size(), 50000);

  server.OpenGate();
  const tBody rest = ReadAll(request, sizeof buffer);
  EXPECT_EQ(rest.last, tHttpStatus::End);
  EXPECT_TRUE(got + rest.bytes == body);
}

TEST(HttpRequest, EndlessBodyOpensAtOnceAndCloses) {
  LoopbackServer server;
  server.Answer("/endless", tServerAnswer::Endless());
  tHttpRequest request;
  const auto start = tClock::now();
  ASSERT_EQ(request.Open(server.Url("/endless")), tHttpStatus::Ok);
  EXPECT_EQ(request.DeclaredLength(), std::nullopt);
  QByteArray got;
  char buffer[32768];
  while (got.size() < 1000000) {
    const tReadResult r = request.Read(buffer, sizeof buffer);
    ASSERT_EQ(r.status, tHttpStatus::Ok);
    got.append(buffer, r.count);
  }
  EXPECT_TRUE(got == LoopbackServer::Pattern(got.size()));
  request.Close();
  EXPECT_LT(tClock::now() - start, 10s);
  EXPECT_EQ(request.Read(buffer, sizeof buffer).status, tHttpStatus::Failed); // closed
}

TEST(HttpRequest, VerifiesTheServerCertificate) {
  LoopbackServer server(true);
  const QByteArray body = LoopbackServer::Pattern(300000);
  server.Answer("/tls", tServerAnswer::Ok(body));
  {
    tHttpRequest::SetCaFile(server.CaFile());
    tHttpRequest request;
    ASSERT_EQ(request.Open(server.Url("/tls")), tHttpStatus::Ok);
    const tBody got = ReadAll(request, 32768);
    EXPECT_EQ(got.last, tHttpStatus::End);
    EXPECT_TRUE(got.bytes == body);
  }
  {
    tHttpRequest::SetCaFile({}); // the system's authorities do not know the test certificate
    tHttpRequest request;
    EXPECT_EQ(request.Open(server.Url("/tls")), tHttpStatus::Failed);
  }
}
