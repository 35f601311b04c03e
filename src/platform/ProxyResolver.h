// The proxy a request goes through, decided for the request's own address the way the
// desktop's programs decide it:
//
// - in a KDE Plasma session, KDE's settings (~/.config/kioslaverc, group [Proxy Settings]):
//   a manual proxy per scheme with its exceptions, a PAC address, or WPAD;
// - in a session that keeps GNOME's settings (GNOME, Unity, Cinnamon, MATE, Budgie,
//   Pantheon), GSettings org.gnome.system.proxy, resolved by GIO's GNOME resolver from
//   glib-networking (manual per scheme, ignore-hosts, auto with a PAC address);
// - where the desktop names no proxy (its mode is "none", KDE's "use the environment", no
//   desktop at all), libcurl's own reading of http_proxy, https_proxy, all_proxy and no_proxy.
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

// Where the session keeps its proxy settings.
enum class tProxySource {
  Environment, // no desktop settings: libcurl reads the variables
  Gnome,
  Kde,
};

// The source of this session, from XDG_CURRENT_DESKTOP.
tProxySource SessionProxySource();

struct tProxyChoice {
  // True: libcurl decides from the environment variables, as it does by itself.
  bool environment = true;
  // Otherwise the entries to try in order, as libcurl takes them ("http://host:port",
  // "socks5h://host:port"; a password stays inside the entry); "" is a direct connection.
  QStringList proxies;
  // Hosts that go direct whatever the entries say, in libcurl's no_proxy form.
  QString noProxy;
};

// Decides the proxy of one request on a thread of its own (settings are read, a PAC engine
// may be asked over D-Bus), and hands the choice to done from the main event loop. Going
// away cancels the decision: done is then never called.
class tProxyLookup {
public:
  tProxyLookup(const QString &url, std::function<void(tProxyChoice)> done);
  ~tProxyLookup();
  tProxyLookup(const tProxyLookup &) = delete;
  tProxyLookup &operator=(const tProxyLookup &) = delete;

  struct tShared;

private:
  std::shared_ptr<tShared> shared_;
  std::shared_ptr<std::function<void(tProxyChoice)>> receiver_;
};
