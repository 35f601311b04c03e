// Which proxy a request goes through, for the desktop's settings and the environment. Two
// loopback servers stand in for forward proxies (a proxy is asked for the whole address, so
// the request they record names the host asked); a third is the "near" server that must be
// reached directly. GNOME's settings go through GSettings into a keyfile in the test's own
// configuration folder, KDE's into its kioslaverc; PAC files are served on loopback and run
// by glib-pacrunner on a private session bus (skipped when it is not installed).
#include "platform/ProxyAddress.h"
#include "platform/ProxyResolver.h"
#include "support/LoopbackServer.h"
#include "transfer/InternetProbe.h"
#include "transfer/UrlChecks.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#undef signals
#include <gio/gio.h>

namespace {

// A host that only a proxy can reach: it never resolves, and no case asks for it directly.
constexpr const char *kFarUrl = "http://far.invalid/file";
constexpr const char *kPacRunner = "/usr/libexec/glib-pacrunner";

// A program run beside the tests (the session bus, the PAC runner), started with fork and
// exec: QProcess starts its child in the test's own memory, as vfork does, which
// ThreadSanitizer cannot follow. Killed when it goes.
class tDaemon {
public:
  // program with its arguments, in the test's environment without the proxy variables; with
  // output, its standard output comes to FirstLine.
  tDaemon(const QString &program, const QStringList &arguments, bool output) {
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString &argument : arguments) words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (char **entry = environ; *entry; ++entry)
      if (!QByteArray(*entry).contains("_proxy=") && !QByteArray(*entry).contains("_PROXY="))
        envp.push_back(*entry);
    envp.push_back(nullptr);
    int pipe[2] = {-1, -1};
    if (output && ::pipe2(pipe, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (output) ::dup2(pipe[1], STDOUT_FILENO);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (output) {
      ::close(pipe[1]);
      out_ = pipe[0];
    }
  }
  ~tDaemon() {
    if (out_ >= 0) ::close(out_);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  tDaemon(const tDaemon &) = delete;
  tDaemon &operator=(const tDaemon &) = delete;

  // The first line of its output, without the line end; empty when none comes in 20 s.
  QByteArray FirstLine() const {
    QByteArray line;
    char c = 0;
    pollfd ready{out_, POLLIN, 0};
    while (out_ >= 0 && ::poll(&ready, 1, 20000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n')
      line += c;
    return c == '\n' ? line : QByteArray();
  }

private:
  pid_t pid_ = -1;
  int out_ = -1;
};

QByteArray PortOf(const QString &url) {
  return url.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toLatin1();
}

class ProxyTest : public testing::Test {
protected:
  static constexpr const char *kVariables[] = {"http_proxy",         "https_proxy", "all_proxy",
                                               "ALL_PROXY",          "no_proxy",    "NO_PROXY",
                                               "XDG_CURRENT_DESKTOP"};

  static void SetUpTestSuite() {
    // Before GLib reads either: the settings live in this folder alone.
    config_ = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    StartPacRunner();
  }

  static void TearDownTestSuite() {
    delete pacRunner_;
    delete bus_;
    pacRunner_ = bus_ = nullptr;
    g_clear_object(&session_);
    delete config_;
  }

  // A private session bus, and glib-pacrunner on it.
  static void StartPacRunner() {
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (!QFile::exists(kPacRunner) || busDaemon.isEmpty()) return;
    bus_ = new tDaemon(busDaemon,
                       {QStringLiteral("--config-file=" SESSION_BUS_CONFIG),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address")},
                       true);
    const QByteArray address = bus_->FirstLine().trimmed();
    if (address.isEmpty()) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    pacRunner_ = new tDaemon(QString::fromLatin1(kPacRunner), {}, false);
    // Ready once it owns its name on the bus. GLib's shared session connection ends the
    // process with SIGTERM when its bus goes, and the bus goes with the suite: that one
    // connection, which GLib's proxy lookups share too, is held until then and told not to.
    GError *error = nullptr;
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session_) {
      g_clear_error(&error);
      return;
    }
    g_dbus_connection_set_exit_on_close(session_, FALSE);
    for (int attempt = 0; attempt < 200 && !pacRunnerReady_; ++attempt) {
      GVariant *answer = g_dbus_connection_call_sync(
          session_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "NameHasOwner", g_variant_new("(s)", "org.gtk.GLib.PACRunner"), G_VARIANT_TYPE("(b)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (answer) {
        gboolean owned = FALSE;
        g_variant_get(answer, "(b)", &owned);
        g_variant_unref(answer);
        pacRunnerReady_ = owned;
      }
      if (!pacRunnerReady_) QThread::msleep(50);
    }
  }

  void SetUp() override {
    near_.Answer("/file", tServerAnswer::Ok("near"));
    for (LoopbackServer *proxy : {&proxyA_, &proxyB_}) {
      proxy->Answer(kFarUrl, tServerAnswer::Ok("proxied"));
      proxy->Answer(near_.Url("/file").toUtf8(), tServerAnswer::Ok("proxied"));
    }
    saved_ = QProcessEnvironment::systemEnvironment();
  }

  // No proxy anywhere: none in the environment, GNOME's mode "none", no kioslaverc.
  static void Clear() {
    for (const char *name : kVariables)
      qunsetenv(name);
    GnomeMode("none");
    QFile::remove(config_->filePath(QStringLiteral("kioslaverc")));
  }

  void TearDown() override {
    for (const char *name : kVariables) {
      const QString value = saved_.value(QString::fromLatin1(name));
      if (saved_.contains(QString::fromLatin1(name)))
        qputenv(name, value.toUtf8());
      else
        qunsetenv(name);
    }
  }

  // Who answered the check of url: "A", "B" (the proxies), "direct" or "none".
  QString Via(const QString &url) {
    const qsizetype before[] = {proxyA_.Requests().size(), proxyB_.Requests().size(),
                                near_.Requests().size()};
    if (!CheckUrl(url)) return QStringLiteral("none");
    if (proxyA_.Requests().size() > before[0]) return QStringLiteral("A");
    if (proxyB_.Requests().size() > before[1]) return QStringLiteral("B");
    if (near_.Requests().size() > before[2]) return QStringLiteral("direct");
    return QStringLiteral("none");
  }

  QString ProxyUrl(const LoopbackServer &proxy) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port());
  }

  static void GnomeMode(const char *mode) {
    GSettings *settings = g_settings_new("org.gnome.system.proxy");
    g_settings_set_string(settings, "mode", mode);
    g_object_unref(settings);
    g_settings_sync();
  }

  // GNOME's manual proxy for http, and the hosts that go around it.
  static void GnomeManual(std::uint16_t port, const std::vector<const char *> &ignore) {
    GSettings *http = g_settings_new("org.gnome.system.proxy.http");
    g_settings_set_string(http, "host", "127.0.0.1");
    g_settings_set_int(http, "port", port);
    g_object_unref(http);
    std::vector<const char *> hosts = ignore;
    hosts.push_back(nullptr);
    GSettings *proxy = g_settings_new("org.gnome.system.proxy");
    g_settings_set_strv(proxy, "ignore-hosts", hosts.data());
    g_object_unref(proxy);
    GnomeMode("manual");
  }

  static void GnomeAuto(const QString &pacUrl) {
    GSettings *proxy = g_settings_new("org.gnome.system.proxy");
    g_settings_set_string(proxy, "autoconfig-url", pacUrl.toUtf8().constData());
    g_object_unref(proxy);
    GnomeMode("auto");
  }

  static void Kde(const QString &group) {
    QFile file(config_->filePath(QStringLiteral("kioslaverc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nsomething=else\n\n[Proxy Settings]\n" + group.toUtf8());
  }

  // A PAC file on the near server: far.invalid through a proxy that cannot be reached, then
  // through B; everything else direct.
  QString ServePac() {
    const QByteArray script = "function FindProxyForURL(url, host) {\n"
                              "  if (host == \"far.invalid\")\n"
                              "    return \"PROXY 127.0.0.1:" +
                              PortOf(LoopbackServer::RefusedUrl()) +
                              "; PROXY 127.0.0.1:" + QByteArray::number(proxyB_.Port()) +
                              "\";\n"
                              "  return \"DIRECT\";\n"
                              "}\n";
    near_.Answer("/proxy.pac", tServerAnswer::Ok(script));
    return near_.Url("/proxy.pac");
  }

  LoopbackServer near_, proxyA_, proxyB_;
  QProcessEnvironment saved_;
  static inline QTemporaryDir *config_ = nullptr;
  static inline tDaemon *bus_ = nullptr;
  static inline tDaemon *pacRunner_ = nullptr;
  static inline bool pacRunnerReady_ = false;
  static inline GDBusConnection *session_ = nullptr;

  // One row of the tables: the session, its settings, an address and who answered it
  // ("A", "B" or "direct").
  struct tCase {
    const char *name;
    const char *desktop;
    std::function<void()> settings;
    QString url;
    const char *expected;
  };
  void Run(const tCase &c) {
    Clear();
    if (*c.desktop) qputenv("XDG_CURRENT_DESKTOP", c.desktop);
    c.settings();
    EXPECT_EQ(Via(c.url).toStdString(), c.expected) << c.name;
  }
};

TEST_F(ProxyTest, DesktopAndEnvironmentChooseTheProxy) {
  const QString near = near_.Url("/file");
  const QString proxyA = ProxyUrl(proxyA_);
  const QString portB = QString::number(proxyB_.Port());
  const tCase cases[] = {
      {"environment", "", [&] { qputenv("http_proxy", proxyA.toUtf8()); }, kFarUrl, "A"},
      {"environment, no_proxy", "",
       [&] {
         qputenv("http_proxy", proxyA.toUtf8());
         qputenv("no_proxy", "127.0.0.1");
       },
       near, "direct"},
      {"no desktop: GNOME's settings unheard", "",
       [&] {
         GnomeManual(proxyB_.Port(), {});
         qputenv("http_proxy", proxyA.toUtf8());
       },
       kFarUrl, "A"},
      {"GNOME none: the environment", "GNOME", [&] { qputenv("http_proxy", proxyA.toUtf8()); },
       kFarUrl, "A"},
      {"GNOME manual wins over the environment", "ubuntu:GNOME",
       [&] {
         GnomeManual(proxyB_.Port(), {"localhost"});
         qputenv("http_proxy", proxyA.toUtf8());
       },
       kFarUrl, "B"},
      {"GNOME manual, no_proxy of the environment unheard", "GNOME",
       [&] {
         GnomeManual(proxyB_.Port(), {});
         qputenv("no_proxy", "127.0.0.1");
       },
       near, "B"},
      {"GNOME ignore-hosts", "GNOME", [&] { GnomeManual(proxyB_.Port(), {"127.0.0.0/8"}); }, near,
       "direct"},
      {"KDE manual", "KDE", [&] { Kde("ProxyType=1\nhttpProxy=http://127.0.0.1 " + portB + "\n"); },
       kFarUrl, "B"},
      {"KDE manual with a colon, NoProxyFor", "KDE",
       [&] {
         Kde("ProxyType=1\nhttpProxy[$e]=127.0.0.1:" + portB +
             "\nNoProxyFor=localhost,127.0.0.1\n");
       },
       near, "direct"},
      {"KDE none: the environment", "KDE",
       [&] {
         Kde("ProxyType=0\nhttpProxy=http://127.0.0.1 " + portB + "\n");
         qputenv("http_proxy", proxyA.toUtf8());
       },
       kFarUrl, "A"},
      {"KDE environment", "KDE",
       [&] {
         Kde("ProxyType=4\nhttpProxy=http_proxy\n");
         qputenv("http_proxy", proxyA.toUtf8());
       },
       kFarUrl, "A"},
      // ReversedException: NoProxyFor lists the only hosts that take the proxy.
      {"KDE manual, reversed exceptions, a listed host", "KDE",
       [&] {
         Kde("ProxyType=1\nhttpProxy=127.0.0.1:" + portB +
             "\nNoProxyFor=*.invalid\nReversedException=true\n");
       },
       kFarUrl, "B"},
      {"KDE manual, reversed exceptions, a host not listed", "KDE",
       [&] {
         Kde("ProxyType=1\nhttpProxy=127.0.0.1:" + portB +
             "\nNoProxyFor=far.invalid\nReversedException=true\n");
       },
       near, "direct"},
      {"KDE session: GNOME's settings unheard", "KDE",
       [&] {
         GnomeManual(proxyB_.Port(), {});
         qputenv("http_proxy", proxyA.toUtf8());
       },
       kFarUrl, "A"},
  };
  for (const tCase &c : cases) Run(c);
}

TEST_F(ProxyTest, PacScriptsRunInThePacRunner) {
  if (!pacRunnerReady_) GTEST_SKIP() << "glib-pacrunner (glib-networking-services) is missing";
  const QString pac = ServePac();
  const QString near = near_.Url("/file");
  const tCase cases[] = {
      // The first entry cannot be reached: the second carries the request.
      {"GNOME auto, second entry", "GNOME", [&] { GnomeAuto(pac); }, kFarUrl, "B"},
      {"GNOME auto, DIRECT", "GNOME", [&] { GnomeAuto(pac); }, near, "direct"},
      {"KDE script", "KDE", [&] { Kde("ProxyType=2\nProxy Config Script=" + pac + "\n"); }, kFarUrl,
       "B"},
      {"KDE script, DIRECT", "KDE", [&] { Kde("ProxyType=2\nProxy Config Script=" + pac + "\n"); },
       near, "direct"},
  };
  for (const tCase &c : cases) Run(c);
}

// A redirect is a new address: it takes the proxy that its own host gets. The PAC file
// sends the near host direct and far.invalid through B.
TEST_F(ProxyTest, EachHopOfARedirectTakesItsOwnProxy) {
  if (!pacRunnerReady_) GTEST_SKIP() << "glib-pacrunner (glib-networking-services) is missing";
  const QString pac = ServePac();
  near_.Answer("/hop", tServerAnswer::Redirect(302, kFarUrl));
  Clear();
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  GnomeAuto(pac);
  EXPECT_TRUE(CheckUrl(near_.Url("/hop")));
  ASSERT_EQ(proxyB_.Requests().size(), 1);
  EXPECT_EQ(proxyB_.Requests()[0].path, QByteArray(kFarUrl)); // the second hop only
  EXPECT_TRUE(near_.LastRequest("/hop"));
  EXPECT_TRUE(proxyA_.Requests().isEmpty());
}

// Ending a request while its PAC file is slow to come ends the lookup's thread at once.
TEST_F(ProxyTest, EndingARequestDuringASlowPacLookupTakesNoWait) {
  if (!pacRunnerReady_) GTEST_SKIP() << "glib-pacrunner (glib-networking-services) is missing";
  using namespace std::chrono_literals;
  tServerAnswer slow = tServerAnswer::Ok("function FindProxyForURL(url, host) { return \"DIRECT\"; }");
  slow.headerDelay = 3s;
  near_.Answer("/slow.pac", slow);
  Clear();
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  GnomeAuto(near_.Url("/slow.pac"));
  using tClock = std::chrono::steady_clock;
  tClock::time_point cancelled;
  {
    tUrlCheck check;
    QTimer::singleShot(300ms, [&] {
      cancelled = tClock::now();
      check.Cancel();
    });
    check.Run(kFarUrl, 10s, 10s);
  }
  // The check, its request and the lookup are gone; the PAC file is not even in yet.
  EXPECT_LT(tClock::now() - cancelled, 1s);
  EXPECT_TRUE(near_.LastRequest("/slow.pac"));
}

// The start-up probe on a network that only the proxy leads out of: the proxy's answer is a
// connection, whichever of the desktop's settings named the proxy. Run inside a network
// namespace with loopback alone (with-dead-resolver), GLib's network monitor says there is
// no network at all, and the answer still counts.
TEST_F(ProxyTest, TheProbeCountsAnAnswerThroughTheDesktopsProxy) {
  if (!qEnvironmentVariableIsEmpty("DEAD_RESOLVER_URL")) {
    ASSERT_FALSE(g_network_monitor_get_network_available(g_network_monitor_get_default()));
  }
  using namespace std::chrono_literals;
  tNetworkLimits limits;
  limits.probe = 5s;
  const QString proxyA = ProxyUrl(proxyA_);
  const QString portB = QString::number(proxyB_.Port());
  std::vector<tCase> cases = {
      {"environment", "", [&] { qputenv("http_proxy", proxyA.toUtf8()); }, kFarUrl, "A"},
      {"GNOME manual", "GNOME", [&] { GnomeManual(proxyB_.Port(), {"localhost"}); }, kFarUrl, "B"},
      {"KDE manual", "KDE", [&] { Kde("ProxyType=1\nhttpProxy=http://127.0.0.1 " + portB + "\n"); },
       kFarUrl, "B"},
  };
  if (pacRunnerReady_) {
    const QString pac = ServePac();
    cases.push_back({"GNOME auto", "GNOME", [pac] { GnomeAuto(pac); }, kFarUrl, "B"});
    cases.push_back({"KDE script", "KDE",
                     [pac] { Kde("ProxyType=2\nProxy Config Script=" + pac + "\n"); }, kFarUrl,
                     "B"});
  }
  for (const tCase &c : cases) {
    Clear();
    if (*c.desktop) qputenv("XDG_CURRENT_DESKTOP", c.desktop);
    c.settings();
    LoopbackServer &proxy = *c.expected == 'A' ? proxyA_ : proxyB_;
    const qsizetype before = proxy.Requests().size();
    tInternetProbe probe(limits);
    probe.SetAddresses({c.url});
    EXPECT_TRUE(probe.Run()) << c.name;
    EXPECT_EQ(proxy.Requests().size(), before + 1) << c.name;
  }
}

// What a message or the debug output may say of a proxy's address, and which hosts go
// around a proxy.
TEST(ProxyAddress, NamesNoSecretAndListsHostsAsLibcurlDoes) {
  const std::pair<QString, QString> names[] = {
      {"http://user:s3cret@127.0.0.1:80800", "127.0.0.1:80800"},
      {"user:p@ss/w:rd@proxy.example:3128/", "proxy.example:3128"},
      {"socks5h://[::1]:1080", "[::1]:1080"},
      {"http://proxy.example", "proxy.example:1080"},
      {"https://proxy.example", "proxy.example:443"},
  };
  for (const auto &[address, name] : names) EXPECT_EQ(ProxyHostPort(address), name) << address.toStdString();
  for (const char *readable : {"http://u:p@proxy:3128", "proxy:3128", "socks5://[::1]:1080", "proxy"})
    EXPECT_TRUE(IsReadableProxy(readable)) << readable;
  for (const char *malformed : {"http://u:p@127.0.0.1:80800", "ftp://proxy:21", "http://:3128",
                                "http://proxy:port", "http://[::1"})
    EXPECT_FALSE(IsReadableProxy(malformed)) << malformed;

  EXPECT_EQ(WithoutCredentials("Unsupported proxy syntax in 'http://user:s3cret@127.0.0.1:80800'",
                               {"http://user:s3cret@127.0.0.1:80800"}),
            "Unsupported proxy syntax in 'http://127.0.0.1:80800'");
  EXPECT_EQ(WithoutCredentials("proxy user:s3cret%21 and s3cret! and user",
                               {"user:s3cret%21@proxy:3128"}),
            "proxy *** and *** and ***");

  struct tHost {
    const char *host;
    const char *list;
    bool listed;
  };
  const tHost hosts[] = {
      {"far.example", "*", true},
      {"far.example", "ar.example", false},
      {"far.example", "localhost, .example", true},
      {"www.far.example", "*.far.example", true},
      {"notfar.example", "far.example", false},
      {"FAR.example.", "far.EXAMPLE", true},
      {"10.1.2.3", "10.0.0.0/8", true},
      {"10.1.2.3", "10.1.2.4 127.0.0.1", false},
      {"::1", "[::1]", true},
      {"127.0.0.1", "localhost", false},
      {"far.example", "", false},
  };
  for (const tHost &h : hosts) EXPECT_EQ(HostInList(h.host, h.list), h.listed) << h.host << " in " << h.list;
}

} // namespace
