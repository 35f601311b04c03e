// tHttpRequest against the loopback server: bodies byte for byte, bodies that end too early,
// redirections, limits, and requests that run from the event loop.
#include "platform/HttpRequest.h"
#include "support/LoopbackServer.h"
#include "support/SilentListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using tClock = std::chrono::steady_clock;

namespace {

// One request run to its end in a local event loop, with what it reported.
struct tFetch {
  tHttpEnd end = tHttpEnd::Failed;
  bool ended = false;
  int headerCalls = 0;
  long status = 0;              // as the headers handler saw it
  std::optional<std::uint64_t> declared;
  QByteArray body;
};

// Starts a request for url and runs the event loop until it ends or giveUpAfter passes
// (then the request is closed). acceptBytes caps what the data handler takes; past it the
// handler declines.
tFetch Fetch(tHttpRequest &request, const QString &url,
             std::optional<std::chrono::milliseconds> limit = std::nullopt,
             std::chrono::milliseconds giveUpAfter = 20s,
             qsizetype acceptBytes = std::numeric_limits<qsizetype>::max()) {
  tFetch got;
  QEventLoop loop;
  request.SetHandlers({[&] {
                         ++got.headerCalls;
                         got.status = request.StatusCode();
                         got.declared = request.DeclaredLength();
                         return true;
                       },
                       [&](const char *data, std::size_t size) {
                         got.body.append(data, static_cast<qsizetype>(size));
                         return got.body.size() < acceptBytes;
                       },
                       [&](tHttpEnd end) {
                         got.end = end;
                         got.ended = true;
                         loop.quit();
                       }});
  if (!request.Start(url, limit)) return got;
  QTimer::singleShot(giveUpAfter, &loop, &QEventLoop::quit);
  loop.exec();
  if (!got.ended) request.Close();
  return got;
}

tFetch Fetch(const QString &url, std::optional<std::chrono::milliseconds> limit = std::nullopt) {
  tHttpRequest request;
  return Fetch(request, url, limit);
}

[[noreturn]] void Throw() {
  throw std::logic_error("handler broke");
}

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
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    tHttpRequest request;
    const tFetch got = Fetch(request, server.Url(c.path));
    EXPECT_EQ(got.end, tHttpEnd::Complete);
    EXPECT_EQ(got.headerCalls, 1); // the final answer's headers only
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(request.StatusText(), QString::number(c.status));
    EXPECT_EQ(got.declared, c.declared);
    EXPECT_TRUE(got.body == c.body) << "got " << got.body.size() << " bytes";
    EXPECT_EQ(request.Received(), static_cast<std::uint64_t>(c.body.size()));
    EXPECT_FALSE(request.IsRunning());
  }
}

TEST(HttpRequest, BodyThatEndsEarlyFailsAfterTheBytesThatCame) {
  LoopbackServer server;
  const QByteArray part = LoopbackServer::Pattern(100000);
  server.Answer("/short", tServerAnswer::CutShort(part, part.size() + 1));
  server.Answer("/chunked-cut", tServerAnswer::ChunkedCutOff(part));

  for (const QByteArray path : {"/short", "/chunked-cut"}) {
    SCOPED_TRACE(path.toStdString());
    const tFetch got = Fetch(server.Url(path));
    EXPECT_EQ(got.end, tHttpEnd::Failed);
    EXPECT_TRUE(got.body == part) << "got " << got.body.size() << " bytes";
  }
}

// A declared length beyond 32 bits is kept whole; a handler that wants no more ends the
// request at once, with what it took.
TEST(HttpRequest, HugeDeclaredLengthIsKeptWholeAndAHandlerEndsIt) {
  LoopbackServer server;
  server.Answer("/huge", tServerAnswer::Huge(5ull << 30, true));
  tHttpRequest request;
  const tFetch got = Fetch(request, server.Url("/huge"), std::nullopt, 20s, 100000);
  EXPECT_EQ(got.declared, std::optional<std::uint64_t>(5ull << 30));
  EXPECT_EQ(got.end, tHttpEnd::Declined);
  EXPECT_GE(got.body.size(), 100000);
  EXPECT_TRUE(got.body == LoopbackServer::Pattern(got.body.size()));
}

TEST(HttpRequest, FailsWithoutAFinalAnswer) {
  LoopbackServer server;
  server.Answer("/loop", tServerAnswer::Redirect(302, "/loop"));
  server.Answer("/ftp", tServerAnswer::Redirect(302, "ftp://127.0.0.1/file"));
  server.Answer("/file", tServerAnswer::Redirect(302, "file:///etc/passwd"));
  for (const QString &url : {server.Url("/loop"), server.Url("/ftp"), server.Url("/file"),
                             LoopbackServer::RefusedUrl(), QStringLiteral("http://[::1")}) {
    SCOPED_TRACE(url.toStdString());
    tHttpRequest request;
    const tFetch got = Fetch(request, url);
    EXPECT_TRUE(got.ended);
    EXPECT_EQ(got.end, tHttpEnd::Failed);
    EXPECT_EQ(got.headerCalls, 0);
    EXPECT_EQ(request.StatusText(), QString());
  }
  // Not http or https: no request at all, and no end either.
  tHttpRequest request;
  EXPECT_FALSE(request.Start(QStringLiteral("ftp://127.0.0.1/")));
  EXPECT_FALSE(request.IsRunning());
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
  EXPECT_EQ(Fetch(server.Url("/a b?x=é")).end, tHttpEnd::Complete);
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
  int connections = 0;
  QEventLoop loop;
  request.SetHandlers({[&] {
                         for (int fd = 0; fd < 1024; ++fd) {
                           sockaddr_in peer{};
                           socklen_t size = sizeof peer;
                           if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0 ||
                               peer.sin_family != AF_INET || ntohs(peer.sin_port) != server.Port())
                             continue; // not the client's end of a connection to the server
                           ++connections;
                           EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
                         }
                         loop.quit();
                         return true;
                       },
                       {},
                       [&](tHttpEnd) { loop.quit(); }});
  ASSERT_TRUE(request.Start(server.Url("/stall")));
  loop.exec();
  EXPECT_EQ(connections, 1);
}

// The silence limit counts from the headers and from every piece of the body; a stall ends
// the request, whereas a slow but steady body does not.
TEST(HttpRequest, SilenceLimitEndsAStalledBodyOnly) {
  LoopbackServer server;
  server.Answer("/stall", tServerAnswer::Stall());
  const QByteArray small = LoopbackServer::Pattern(2000, 7);
  server.Answer("/drip", tServerAnswer::Drip(small, 100, 50ms)); // 1 s in all
  {
    tHttpRequest request;
    request.SetSilenceLimit(300ms);
    const auto start = tClock::now();
    const tFetch got = Fetch(request, server.Url("/stall"));
    EXPECT_EQ(got.end, tHttpEnd::Stalled);
    EXPECT_EQ(got.declared, std::optional<std::uint64_t>(1000)); // the headers did come
    EXPECT_LT(tClock::now() - start, 5s);
  }
  {
    tHttpRequest request;
    request.SetSilenceLimit(1s);
    const tFetch got = Fetch(request, server.Url("/drip"));
    EXPECT_EQ(got.end, tHttpEnd::Complete);
    EXPECT_TRUE(got.body == small);
  }
}

// The limit covers the wait for the final answer's headers: a listener that never answers
// ends the request on time, and the request is ended, not left running.
TEST(HttpRequest, LimitEndsAWaitThatGetsNoAnswer) {
  SilentListener silent;
  tHttpRequest request;
  const auto start = tClock::now();
  const tFetch got = Fetch(request, silent.Url(), 300ms);
  EXPECT_EQ(got.end, tHttpEnd::TimedOut);
  EXPECT_LT(tClock::now() - start, 5s);
  EXPECT_GE(tClock::now() - start, 250ms);
  EXPECT_EQ(request.StatusText(), QString());
  EXPECT_FALSE(request.IsRunning());
}

// A request moves on whatever event loop runs: here a nested one, as a modal dialog's.
TEST(HttpRequest, NestedEventLoopMovesTheRequest) {
  LoopbackServer server;
  const QByteArray body = LoopbackServer::Pattern(200000);
  server.Answer("/gated", tServerAnswer::Gated(body, 50000));
  tHttpRequest request;
  tFetch got;
  QEventLoop outer;
  QEventLoop *innermost = &outer;
  request.SetHandlers({{},
                       [&](const char *data, std::size_t size) {
                         got.body.append(data, static_cast<qsizetype>(size));
                         return true;
                       },
                       [&](tHttpEnd end) {
                         got.end = end;
                         got.ended = true;
                         innermost->quit();
                       }});
  ASSERT_TRUE(request.Start(server.Url("/gated")));
  qsizetype beforeGate = -1;
  bool endedInNested = false;
  // An event of the outer loop runs a loop of its own, as a button's handler opens a dialog.
  QTimer::singleShot(0, &outer, [&] {
    QEventLoop nested;
    innermost = &nested;
    QTimer::singleShot(300ms, &nested, [&] {
      beforeGate = got.body.size();
      server.OpenGate();
    });
    QTimer::singleShot(10s, &nested, &QEventLoop::quit);
    nested.exec();
    innermost = &outer;
    endedInNested = got.ended;
    outer.quit();
  });
  outer.exec();
  EXPECT_EQ(beforeGate, 50000); // what came before the gate came while the nested loop ran
  EXPECT_TRUE(endedInNested);
  EXPECT_EQ(got.end, tHttpEnd::Complete);
  EXPECT_TRUE(got.body == body);
}

TEST(HttpRequest, EndlessBodyClosesWithoutAnEnd) {
  LoopbackServer server;
  server.Answer("/endless", tServerAnswer::Endless());
  tHttpRequest request;
  const tFetch got = Fetch(request, server.Url("/endless"), std::nullopt, 20s, 1000000);
  EXPECT_EQ(got.declared, std::nullopt);
  EXPECT_EQ(got.end, tHttpEnd::Declined);
  EXPECT_TRUE(got.body == LoopbackServer::Pattern(got.body.size()));

  // Closed in the middle: no end is reported afterwards.
  bool ended = false;
  QEventLoop loop;
  request.SetHandlers({{}, [&](const char *, std::size_t) {
                         loop.quit();
                         return true;
                       },
                       [&](tHttpEnd) { ended = true; }});
  ASSERT_TRUE(request.Start(server.Url("/endless")));
  loop.exec();
  request.Close();
  QTimer::singleShot(100ms, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(ended);
}

TEST(HttpRequest, VerifiesTheServerCertificate) {
  LoopbackServer server(true);
  const QByteArray body = LoopbackServer::Pattern(300000);
  server.Answer("/tls", tServerAnswer::Ok(body));
  {
    tHttpRequest::SetCaFile(server.CaFile());
    const tFetch got = Fetch(server.Url("/tls"));
    EXPECT_EQ(got.end, tHttpEnd::Complete);
    EXPECT_TRUE(got.body == body);
  }
  {
    tHttpRequest::SetCaFile({}); // the system's authorities do not know the test certificate
    const tFetch got = Fetch(server.Url("/tls"));
    EXPECT_EQ(got.end, tHttpEnd::Failed);
    EXPECT_EQ(got.headerCalls, 0);
  }
}

// End comes once per started request whatever its handlers do: inside End the request may be
// destroyed or started again, or a sibling closed (the sibling's End then never comes); a
// handler that throws ends the request, and End carries what it threw.
TEST(HttpRequest, EndComesOnceWhateverTheHandlersDo) {
  LoopbackServer server;
  server.Answer("/a", tServerAnswer::Ok(LoopbackServer::Pattern(5000)));
  server.Answer("/stall", tServerAnswer::Stall()); // ends only when closed

  {
    SCOPED_TRACE("destroyed inside End");
    auto request = std::make_unique<tHttpRequest>();
    int ends = 0;
    QEventLoop loop;
    request->SetHandlers({{}, {}, [&](tHttpEnd) {
                            ++ends;
                            request.reset();
                            QTimer::singleShot(50, &loop, &QEventLoop::quit);
                          }});
    ASSERT_TRUE(request->Start(server.Url("/a")));
    loop.exec();
    EXPECT_EQ(ends, 1);
  }
  {
    SCOPED_TRACE("started again inside End, and a sibling closed");
    tHttpRequest request, sibling;
    int ends = 0, siblingEnds = 0;
    QEventLoop loop;
    sibling.SetHandlers({{}, {}, [&](tHttpEnd) { ++siblingEnds; }});
    request.SetHandlers({{}, {}, [&](tHttpEnd end) {
                           EXPECT_EQ(end, tHttpEnd::Complete);
                           if (++ends == 1) {
                             sibling.Close();
                             EXPECT_TRUE(request.Start(server.Url("/a")));
                           } else {
                             QTimer::singleShot(50, &loop, &QEventLoop::quit);
                           }
                         }});
    ASSERT_TRUE(sibling.Start(server.Url("/stall")));
    ASSERT_TRUE(request.Start(server.Url("/a")));
    loop.exec();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(siblingEnds, 0);
  }
  for (const bool inHeaders : {true, false}) {
    SCOPED_TRACE(inHeaders ? "Headers throws" : "Data throws");
    tHttpRequest request;
    int ends = 0;
    tHttpEnd got = tHttpEnd::Complete;
    std::exception_ptr thrown;
    QEventLoop loop;
    const auto fail = [] { return Throw(), true; };
    request.SetHandlers(
        {[&] { return inHeaders ? fail() : true; },
         [&](const char *, std::size_t) { return inHeaders || fail(); },
         [&](tHttpEnd end) {
           ++ends;
           got = end;
           thrown = request.HandlerError();
           QTimer::singleShot(50, &loop, &QEventLoop::quit);
         }});
    ASSERT_TRUE(request.Start(server.Url("/a")));
    loop.exec();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(got, tHttpEnd::HandlerFailed);
    EXPECT_THROW(std::rethrow_exception(thrown), std::logic_error);
  }
}

// What a later request needs of an answer to continue its body: the Content-Range of a partial
// answer, and the validator that If-Range may carry.
TEST(AnswerHeaders, RangesAndValidators) {
  const struct {
    const char *text;
    std::optional<tContentRange> range;
  } ranges[] = {{"bytes 100-199/1000", tContentRange{100, 199, 1000}},
                {"BYTES 0-0/*", tContentRange{0, 0, std::nullopt}},
                {" bytes 5-9/10 ", tContentRange{5, 9, 10}},
                {"bytes 5-9/9", std::nullopt}, // the last byte lies past the whole
                {"bytes 9-5/100", std::nullopt},
                {"bytes */1000", std::nullopt}, // the answer of a 416
                {"items 1-2/3", std::nullopt},
                {"bytes 1-2", std::nullopt}};
  for (const auto &c : ranges)
    EXPECT_EQ(ParseContentRange(c.text), c.range) << c.text;

  const struct {
    QList<const char *> lines;
    QByteArray validator;
  } validators[] = {
      {{"ETag: \"abc\"", "Last-Modified: Mon, 14 Dec 2026 10:00:00 GMT"}, "\"abc\""},
      {{"etag: W/\"weak\"", "last-modified: Mon, 14 Dec 2026 10:00:00 GMT"},
       "Mon, 14 Dec 2026 10:00:00 GMT"},
      {{"ETag: W/\"weak\""}, ""},
      {{"Content-Length: 5"}, ""},
  };
  for (const auto &c : validators) {
    tAnswerHeaders answer;
    answer.Take("HTTP/1.1 200 OK\r\n");
    for (const char *line : c.lines) answer.Take(line);
    EXPECT_EQ(answer.Take("\r\n"), tAnswerHeaders::tLine::End);
    EXPECT_EQ(answer.Validator(), c.validator) << c.lines.first();
  }
}
