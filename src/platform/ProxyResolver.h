// The proxy a request goes through, decided for the request's own address the way the
// desktop's programs decide it:
//
// - in a KDE Plasma session, KDE's settings (~/.config/kioslaverc, group [Proxy Settings]):
//   a manual proxy per scheme with its exceptions, a PAC address, or WPAD;
// - in a session that keeps GNOME's settings (GNOME, Unity, Cinnamon, MATE, Budgie,
//   Pantheon), GSettings org.gnome.system.proxy, resolved by GIO's GNOME resolver from
//   glib-networking (manual per scheme, ignore-hosts, auto with a PAC address);
// - where the desktop names no proxy (its mode is "none", KDE's "use the environment", no
//   desktop at all), http_proxy, https_proxy, all_proxy and no_proxy, read as libcurl reads
//   them.
//
// So a desktop's proxy wins over the variables where the desktop names one; a user who sets
// only the variables keeps what they did. PAC scripts run in glib-pacrunner (glib-networking's
// D-Bus service over libproxy's engine): GNOME's resolver asks it, and a KDE PAC or WPAD
// setting is handed to the same service.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

class QObject;

// Where the session keeps its proxy settings.
enum class tProxySource {
  Environment, // no desktop settings: the variables decide (EnvironmentChoice)
  Gnome,
  Kde,
};

// The source of this session, from XDG_CURRENT_DESKTOP.
tProxySource SessionProxySource();

struct tProxyChoice {
  // The entries to try in order, as libcurl takes them ("http://host:port",
  // "socks5h://host:port"; a password stays inside the entry); "" is a direct connection.
  // The hosts that go around a proxy are already left out: they get "".
  QStringList proxies{QString()};
};

// The choice that the environment's variables make for url, as libcurl would make it:
// http_proxy for http, https_proxy (or HTTPS_PROXY) for https, else all_proxy (or
// ALL_PROXY); a direct connection for a host that no_proxy (or NO_PROXY) lists. A proxy
// without a scheme is an http proxy.
tProxyChoice EnvironmentChoice(const QString &url);

// Decides the proxy of one request on a thread of its own (settings are read, a PAC engine
// may be asked over D-Bus), and hands the choice to done from the event loop of the thread
// that made the lookup. Going away cancels the decision and waits for the thread, which
// stops at once where it waits (a PAC engine's answer, the session bus): done is then never
// called, and no thread of a lookup outlives it.
class tProxyLookup {
public:
  tProxyLookup(const QString &url, std::function<void(tProxyChoice)> done);
  ~tProxyLookup();
  tProxyLookup(const tProxyLookup &) = delete;
  tProxyLookup &operator=(const tProxyLookup &) = delete;

  // The system's error number when the thread could not start (done is never called then);
  // 0 when it runs.
  int StartError() const { return startError_; }

  struct tShared;

private:
  void Deliver();

  std::function<void(tProxyChoice)> done_;
  std::shared_ptr<tShared> shared_;
  // Lives on the thread that made the lookup: the lookup's thread calls it there when the
  // choice is in, and a call not yet made goes with it.
  std::unique_ptr<QObject> receiver_;
  std::thread thread_;
  int startError_ = 0;
};
