// The connection probe: several sites at once, the first good answer decides; none within
// the limit is no connection; what a proxy answered is kept as the reason.
#include "state/ProgramState.h"
#include "support/BlackHoleListener.h"
#include "support/LoopbackServer.h"
#include "support/SilentListener.h"
#include "transfer/InternetProbe.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

tNetworkLimits ShortLimits() {
  tNetworkLimits limits;
  limits.probe = 1500ms;
  limits.response = 1500ms;
  return limits;
}

TEST(InternetProbe, OneGoodAnswerAmongBlockedSitesIsAConnection) {
  LoopbackServer server;
  server.Answer("/blocked", tServerAnswer::Status(403, "filtered"));
  server.Answer("/gone", tServerAnswer::Status(404, "no"));
  // The good answer comes last, after the others have failed.
  tServerAnswer late = tServerAnswer::Ok("home");
  late.headerDelay = 300ms;
  server.Answer("/", late);
  tInternetProbe probe(ShortLimits());
  probe.SetAddresses(
      {LoopbackServer::RefusedUrl(), server.Url("/blocked"), server.Url("/gone"), server.Url("/")});
  EXPECT_TRUE(probe.Run());
  EXPECT_EQ(probe.Trouble(), tProbeTrouble::None);
}

TEST(InternetProbe, NoAnswerWithinTheLimitIsNoConnection) {
  BlackHoleListener blackHole;
  SilentListener silent;
  LoopbackServer server;
  server.Answer("/blocked", tServerAnswer::Status(403, "filtered"));
  tInternetProbe probe(ShortLimits());
  probe.SetAddresses(
      {blackHole.Url(), silent.Url("/"), LoopbackServer::RefusedUrl(), server.Url("/blocked")});
  EXPECT_FALSE(probe.Run());
  EXPECT_EQ(probe.Trouble(), tProbeTrouble::None); // a site's own 403 is no proxy's word
  probe.SetAddresses({});
  EXPECT_FALSE(probe.Run());
}

TEST(InternetProbe, KeepsWhatTheProxySaid) {
  struct tCase {
    int status;
    tProbeTrouble trouble;
  };
  for (const tCase c : {tCase{407, tProbeTrouble::ProxyPassword},
                        tCase{403, tProbeTrouble::ProxyRefused}, tCase{502, tProbeTrouble::None}}) {
    LoopbackServer proxy;
    proxy.Answer("http://site.invalid/", tServerAnswer::Status(c.status, "proxy"));
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port()).toUtf8());
    tInternetProbe probe(ShortLimits());
    probe.SetAddresses({QStringLiteral("http://site.invalid/")});
    EXPECT_FALSE(probe.Run()) << c.status;
    EXPECT_EQ(probe.Trouble(), c.trouble) << c.status;
    EXPECT_TRUE(proxy.LastRequest("http://site.invalid/")) << c.status;
    qunsetenv("http_proxy");
  }
}

// A site's own 403 is no proxy's refusal: the site was reached directly, though a proxy
// variable is set, for another scheme or with the site among its exceptions.
TEST(InternetProbe, ASiteReachedDirectlyRefusesForItself) {
  LoopbackServer server;
  server.Answer("/blocked", tServerAnswer::Status(403, "filtered"));
  const QByteArray proxy = LoopbackServer::RefusedUrl("").toUtf8();
  const std::vector<std::vector<std::pair<const char *, QByteArray>>> cases = {
      {{"https_proxy", proxy}},
      {{"http_proxy", proxy}, {"no_proxy", "localhost,127.0.0.1"}},
  };
  for (const auto &variables : cases) {
    for (const auto &[name, value] : variables) qputenv(name, value);
    tInternetProbe probe(ShortLimits());
    probe.SetAddresses({server.Url("/blocked")});
    EXPECT_FALSE(probe.Run()) << variables.front().first;
    EXPECT_EQ(probe.Trouble(), tProbeTrouble::None) << variables.front().first;
    for (const auto &variable : variables) qunsetenv(variable.first);
  }
}

} // namespace
