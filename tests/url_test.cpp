// Address normalisation, the address check, the connection probe, the proposed file name and
// the history look-up.
#include "platform/HttpRequest.h"
#include "state/ProgramState.h"
#include "support/LoopbackServer.h"
#include "support/SilentListener.h"
#include "transfer/InternetProbe.h"
#include "transfer/UrlChecks.h"

#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(UrlChecks, NormaliseUrl) {
  const std::pair<const char *, const char *> cases[] = {
      {"host/file.zip", "http://host/file.zip"},
      {"HTTP://Host/a.txt", "HTTP://Host/a.txt"}, // found in any case, capitals kept
      {"hTTp://h/x", "hTTp://h/x"},
      {"host\\dir\\a.txt", "http://host/dir/a.txt"},
      {"http://host\\a.txt", "http://host/a.txt"},
      // Found anywhere, not only at the start.
      {"go.example/out?to=http://x.example/f", "go.example/out?to=http://x.example/f"},
      // https is used as it stands, in any case; backslashes still turn.
      {"https://host/a", "https://host/a"},
      {"HTTPS://Host\\a", "HTTPS://Host/a"},
      // https only counts at the start; other schemes get the prefix.
      {"see https://host/a", "http://see https://host/a"},
      // White space that a paste brings along goes first, at both ends.
      {" https://host/a", "https://host/a"},
      {"\thost/a.zip\r\n", "http://host/a.zip"},
      {"  http://host/a b.zip \n", "http://host/a b.zip"},
      {" \t\n", "http://"},
      {"ftp://host/a", "http://ftp://host/a"},
      {"https:\\\\host", "http://https://host"}, // the scheme test sees the backslashes
      {"", "http://"},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(NormaliseUrl(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(UrlChecks, TargetNameFromUrl) {
  const std::pair<const char *, const char *> cases[] = {
      {"host/file.zip", "file.zip"},
      {"http://host/dir/file.zip", "file.zip"},
      {"HTTP://Host/A.TXT", "A.TXT"},
      {"host\\dir\\a.txt", "a.txt"},
      {"https://host/a.txt", "a.txt"},
      {"http://host/get.php?id=5", "get.php?id=5"}, // query, escapes and all stay
      {"http://host/my%20file.zip#top", "my%20file.zip#top"},
      {"http://host/a:b*c", "a:b*c"},
      {"http://host//", ""},
      {"http://host/dir/", ""},
      {"http://host", ""},
      {"host", ""},
      {"", ""},
      {"http://host/a//b", "b"},
      {"go.example/out?to=http://x.example/f.zip", "f.zip"},
      // Dot names name folders (curl would take them out of the path); a leading dot stays.
      {"http://example.com/pub/..", ""},
      {"http://example.com/x/.", ""},
      {"http://host/.bashrc", ".bashrc"},
      {" host/file.zip\n", "file.zip"}, // pasted with blanks and a line end
      {"\thttp://host/dir/ ", ""},
      {"http://host/...", "..."},
      // Control characters are left out; nothing else left means no name.
      {"http://host/a\tb\x01\x1b.zip\x7f", "ab.zip"},
      {"http://host/\xc2\x85r\xc2\x9f.txt", "r.txt"}, // C1 controls
      {"http://host/\x01\r\n", ""},
      {"http://host/.\x02.", ""},
      // Blanks left at the ends once the controls are out are no part of the name.
      {"http://host/\x01 a.zip \x01", "a.zip"},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(TargetNameFromUrl(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
  EXPECT_EQ(TargetNameFromUrl(QStringLiteral("http://host/a") + QChar(0) + QStringLiteral("b.zip")),
            "ab.zip");
}

// A name may take 255 bytes of UTF-8. A longer one is cut between two characters and
// keeps its extension, unless that "extension" would crowd out the name.
TEST(UrlChecks, TargetNameFromUrlShortensLongNames) {
  const QString a251(251, u'a'), e = QStringLiteral("\u00e9"), grin = QStringLiteral("\U0001F600"),
                                 jamo = QStringLiteral("\uD7D7");
  const struct {
    QString piece, name;
  } cases[] = {
      {a251 + ".zip", a251 + ".zip"}, // 255 bytes: as it is
      {QString(300, u'a') + ".zip", a251 + ".zip"},
      {e.repeated(200) + ".txt", e.repeated(125) + ".txt"},              // 2-byte letters
      {grin.repeated(70) + ".png", grin.repeated(62) + ".png"},          // 4-byte pairs
      {QString(250, u'a') + "e\u0301.txt", QString(250, u'a') + ".txt"}, // e and its accent go
      {"." + QString(300, u'b'), "." + QString(254, u'b')},              // no extension
      // One letter longer than a name may be (a run of trailing jamo) is cut inside.
      {"." + jamo.repeated(100), "." + jamo.repeated(84)},
      // A dot and a letter that fits alone: the dot is no name.
      {".e" + QString(127, QChar(0x0301)), ""},
      {"get.php?token=" + QString(300, u'x'), // a query is no extension
       ("get.php?token=" + QString(300, u'x')).left(255)},
  };
  for (const auto &c : cases) {
    const QString name = TargetNameFromUrl("http://host/dir/" + c.piece);
    EXPECT_EQ(name, c.name) << c.piece.size() << " " << c.piece.right(8).toStdString();
    EXPECT_LE(name.toUtf8().size(), kMaxFileNameBytes);
  }
}

class CheckUrlTest : public ::testing::Test {
protected:
  LoopbackServer server;
  // The address without "http://", as the user may type it.
  QString Typed(const QByteArray &path) const { return server.Url(path).mid(7); }
};

// A final 302 is a redirection the client could not follow (no Location): it fails.
TEST_F(CheckUrlTest, PassesOnlyAFinal200) {
  server.Answer("/ok", tServerAnswer::Ok("hello"));
  server.Answer("/found", tServerAnswer::Status(302, "no location"));
  server.Answer("/to-ok", tServerAnswer::Redirect(302, "/via"));
  server.Answer("/via", tServerAnswer::Redirect(301, "/ok"));
  server.Answer("/to-missing", tServerAnswer::Redirect(302, "/missing"));
  server.Answer("/missing", tServerAnswer::Status(404, "not here"));
  server.Answer("/broken", tServerAnswer::Status(500, "broken"));
  server.Answer("/created", tServerAnswer::Status(201, ""));
  server.Answer("/loop", tServerAnswer::Redirect(302, "/loop"));
  server.Answer("/chunked", tServerAnswer::Chunked("abc"));

  const std::pair<QString, bool> cases[] = {
      {server.Url("/ok"), true},
      {Typed("/ok"), true},
      {server.Url("/ok").toUpper().replace("/OK", "/ok"), true},
      {server.Url("/found"), false},
      {server.Url("/to-ok"), true},
      {server.Url("/chunked"), true},
      {server.Url("/to-missing"), false},
      {server.Url("/missing"), false},
      {server.Url("/broken"), false},
      {server.Url("/created"), false},
      {server.Url("/loop"), false},
      {LoopbackServer::RefusedUrl("/ok"), false},
      // "http://" only inside the query: no prefix, and without a scheme the address fails.
      {Typed("/ok") + "?to=http://127.0.0.1/", false},
      {server.Url("/ok") + "?to=http://127.0.0.1/", true},
      {Typed("/ok").replace("/", "\\"), true},
  };
  for (const auto &[url, expected] : cases)
    EXPECT_EQ(CheckUrl(url), expected) << url.toStdString();
}

// A site that sets a session cookie with its first answer and refuses the target without
// it: the cookie goes with the redirect's next hop, and is gone by the next request.
TEST_F(CheckUrlTest, CookieOfARedirectGoesWithTheNextHopOnly) {
  tServerAnswer login = tServerAnswer::Redirect(302, "/file.zip");
  login.headers.append({QByteArray("Set-Cookie"), "session=s3cr3t; Path=/; HttpOnly"});
  server.Answer("/login", login);
  tServerAnswer file = tServerAnswer::Ok("zip");
  file.requiredCookie = "session=s3cr3t";
  server.Answer("/file.zip", file);

  EXPECT_TRUE(CheckUrl(server.Url("/login")));
  EXPECT_EQ(server.LastRequest("/file.zip")->Header("Cookie"), "session=s3cr3t");
  EXPECT_FALSE(CheckUrl(server.Url("/file.zip")));
  EXPECT_EQ(server.LastRequest("/file.zip")->Header("Cookie"), "");
}

TEST_F(CheckUrlTest, SendsAgentAndNoCacheHeaders) {
  server.Answer("/ok", tServerAnswer::Ok("hello"));
  ASSERT_TRUE(CheckUrl(server.Url("/ok")));
  const std::optional<tRecordedRequest> r = server.LastRequest("/ok");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "GET");
  EXPECT_EQ(r->Header("User-Agent"), "DizeROR:/1.0");
  EXPECT_EQ(r->Header("Cache-Control"), "no-cache");
  EXPECT_EQ(r->Header("Pragma"), "no-cache");
}

TEST_F(CheckUrlTest, ReadsNoBody) {
  server.Answer("/endless", tServerAnswer::Endless());
  server.Answer("/huge", tServerAnswer::Huge(5ull << 30, true));
  server.Answer("/stall", tServerAnswer::Stall());
  for (const QByteArray path : {"/endless", "/huge", "/stall"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(CheckUrl(server.Url(path))) << path.toStdString();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << path.toStdString();
  }
}

// A silent server is given up on: here by the answer time-out of every request (shortened
// from half a minute), before the check's own limit (tests/badnetwork_test.cpp).
TEST(CheckUrlSilent, GivesUpOnAServerThatNeverAnswers) {
  SilentListener silent;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CheckUrl(silent.Url(), {.response = 1s}));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 20s);
}

TEST(CheckUrlTls, HttpsPassesOnlyWithATrustedCertificate) {
  LoopbackServer server(true);
  server.Answer("/ok", tServerAnswer::Ok("secret"));
  const QString url = server.Url("/ok");
  ASSERT_TRUE(url.startsWith("https://"));
  tHttpRequest::SetCaFile(server.CaFile());
  EXPECT_TRUE(CheckUrl(url));
  EXPECT_TRUE(CheckUrl(url.toUpper().replace("/OK", "/ok")));
  EXPECT_FALSE(CheckUrl(url.mid(8))); // plain http to a TLS port
  tHttpRequest::SetCaFile({});
  EXPECT_FALSE(CheckUrl(url));
}

TEST(ProbeInternet, AsksTheAddressFromTheEnvironment) {
  LoopbackServer server;
  server.Answer("/", tServerAnswer::Ok("home"));

  qputenv(kProbeUrlVariable, server.Url("/").toUtf8());
  EXPECT_EQ(tInternetProbe::DefaultAddresses(), QStringList{server.Url("/")});
  InternetAvailable = false;
  ProbeInternet();
  EXPECT_TRUE(InternetAvailable);
  EXPECT_TRUE(server.LastRequest("/"));

  qputenv(kProbeUrlVariable, LoopbackServer::RefusedUrl().toUtf8());
  ProbeInternet();
  EXPECT_FALSE(InternetAvailable);

  // Without it: root pages over plain http, of at least three operators.
  qunsetenv(kProbeUrlVariable);
  const QStringList sites = tInternetProbe::DefaultAddresses();
  QSet<QString> hosts;
  for (const QString &site : sites) {
    const QUrl url(site);
    EXPECT_EQ(url.scheme(), "http") << qPrintable(site);
    EXPECT_EQ(url.path(), "/") << qPrintable(site);
    hosts.insert(url.host().section(QLatin1Char('.'), -2));
  }
  EXPECT_GE(hosts.size(), 3);
}
