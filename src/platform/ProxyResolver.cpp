#include "platform/ProxyResolver.h"

#include "platform/ProxyAddress.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QTextStream>
#include <QUrl>
#include <initializer_list>
#include <mutex>
#include <system_error>

// GLib's headers use "signals" as a name; Qt's keyword must not stand in their way.
#undef signals
#include <gio/gio.h>

namespace {

// Owners of GLib's references and allocations.
struct tUnrefObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename tObject> using tGObject = std::unique_ptr<tObject, tUnrefObject>;
struct tFreeStrv {
  void operator()(gchar **list) const { g_strfreev(list); }
};
using tStrv = std::unique_ptr<gchar *, tFreeStrv>;
struct tFreeError {
  void operator()(GError *error) const { g_error_free(error); }
};
using tError = std::unique_ptr<GError, tFreeError>;
struct tUnrefVariant {
  void operator()(GVariant *value) const { g_variant_unref(value); }
};
using tVariant = std::unique_ptr<GVariant, tUnrefVariant>;
struct tFreeString {
  void operator()(gchar *text) const { g_free(text); }
};
using tGString = std::unique_ptr<gchar, tFreeString>;

// A direct connection: no proxy, and none from the variables either.
tProxyChoice Direct() {
  return {{QString()}};
}

// An entry of GIO's or a PAC engine's answer as libcurl takes it. GIO's SOCKS proxies name
// hosts on the proxy's side, as libcurl's socks5h and socks4a do.
QString CurlProxy(const QString &entry) {
  const qsizetype colon = entry.indexOf(QLatin1String("://"));
  if (colon < 0) return {};
  const QString scheme = entry.left(colon).toLower();
  const QString rest = entry.mid(colon);
  if (scheme == QLatin1String("direct")) return QStringLiteral("");
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
      scheme == QLatin1String("socks4") || scheme == QLatin1String("socks4a"))
    return scheme + rest;
  if (scheme == QLatin1String("socks") || scheme == QLatin1String("socks5"))
    return QLatin1String("socks5h") + rest;
  return {}; // a kind libcurl cannot use
}

// A list of entries; entries libcurl cannot use are left out, and an answer with nothing
// usable left is a direct connection.
tProxyChoice ChoiceOf(const QStringList &entries) {
  tProxyChoice choice{{}};
  for (const QString &entry : entries) {
    const QString proxy = CurlProxy(entry);
    if (!proxy.isNull() && !choice.proxies.contains(proxy)) choice.proxies += proxy;
  }
  return choice.proxies.isEmpty() ? Direct() : choice;
}

QStringList ListOf(gchar **list) {
  QStringList entries;
  for (gchar **entry = list; entry && *entry; ++entry)
    entries += QString::fromUtf8(*entry);
  return entries;
}

// The PAC script at pacUrl (empty: found by WPAD) evaluated for url by glib-pacrunner on the
// session bus. A script that cannot be had or run leaves a direct connection.
tProxyChoice AskPacRunner(const QString &pacUrl, const QString &url, GCancellable *cancel) {
  GError *raw = nullptr;
  const tGObject<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, cancel, &raw));
  tError error(raw);
  if (!bus) return Direct();
  const QByteArray pac = pacUrl.toUtf8(), address = url.toUtf8();
  const tVariant answer(g_dbus_connection_call_sync(
      bus.get(), "org.gtk.GLib.PACRunner", "/org/gtk/GLib/PACRunner", "org.gtk.GLib.PACRunner",
      "Lookup", g_variant_new("(ss)", pac.constData(), address.constData()), G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancel, &raw));
  error.reset(raw);
  if (!answer) return Direct();
  gchar **raw_list = nullptr;
  g_variant_get(answer.get(), "(^as)", &raw_list);
  const tStrv list(raw_list);
  return ChoiceOf(ListOf(list.get()));
}

// GIO's GNOME resolver, new for each decision: it reads the settings as they are now.
// None when glib-networking is not installed.
tGObject<GProxyResolver> GnomeResolver() {
  g_proxy_resolver_get_default(); // loads GIO's modules
  GIOExtensionPoint *point = g_io_extension_point_lookup(G_PROXY_RESOLVER_EXTENSION_POINT_NAME);
  GIOExtension *gnome =
      point ? g_io_extension_point_get_extension_by_name(point, "gnome") : nullptr;
  if (!gnome) return nullptr;
  return tGObject<GProxyResolver>(
      G_PROXY_RESOLVER(g_object_new(g_io_extension_get_type(gnome), nullptr)));
}

tProxyChoice GnomeChoice(const QString &url, GCancellable *cancel) {
  constexpr const char *kSchema = "org.gnome.system.proxy";
  GSettingsSchemaSource *schemas = g_settings_schema_source_get_default();
  GSettingsSchema *schema =
      schemas ? g_settings_schema_source_lookup(schemas, kSchema, TRUE) : nullptr;
  if (!schema) return EnvironmentChoice(url);
  g_settings_schema_unref(schema);
  const tGObject<GSettings> settings(g_settings_new(kSchema));
  const tGString mode(g_settings_get_string(settings.get(), "mode"));
  if (g_strcmp0(mode.get(), "manual") != 0 && g_strcmp0(mode.get(), "auto") != 0)
    return EnvironmentChoice(url);
  const tGObject<GProxyResolver> resolver = GnomeResolver();
  if (!resolver) return EnvironmentChoice(url);
  GError *raw = nullptr;
  const tStrv list(g_proxy_resolver_lookup(resolver.get(), url.toUtf8().constData(), cancel, &raw));
  const tError error(raw);
  return list ? ChoiceOf(ListOf(list.get())) : Direct();
}

// KDE's settings file, group [Proxy Settings], as key -> value. KDE's markers after a key
// ("httpProxy[$e]") are dropped.
QHash<QString, QString> KdeProxySettings() {
  QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(folder)) folder = QDir::homePath() + QLatin1String("/.config");
  QFile file(folder + QLatin1String("/kioslaverc"));
  QHash<QString, QString> values;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return values;
  QTextStream in(&file);
  bool inGroup = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inGroup = line == QLatin1String("[Proxy Settings]");
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (!inGroup || equals <= 0 || line.startsWith(QLatin1Char('#'))) continue;
    QString key = line.left(equals).trimmed();
    if (const qsizetype marker = key.indexOf(QLatin1Char('[')); marker > 0) key.truncate(marker);
    values.insert(key, line.mid(equals + 1).trimmed());
  }
  return values;
}

// A manual proxy as KDE writes it ("http://proxy.example 8080", or with a colon) as libcurl
// takes it; a proxy without a scheme gets defaultScheme.
QString KdeProxyAddress(QString value, const QString &defaultScheme) {
  const qsizetype blank = value.lastIndexOf(QLatin1Char(' '));
  if (blank > 0) value = value.left(blank).trimmed() + QLatin1Char(':') + value.mid(blank + 1);
  if (value.isEmpty()) return {};
  if (!value.contains(QLatin1String("://"))) value = defaultScheme + QLatin1String("://") + value;
  return CurlProxy(value);
}

// KDE's exceptions ("localhost,.example.org,*.example.net,10.0.0.0/8") in libcurl's form.
QString KdeNoProxy(const QString &list) {
  QStringList hosts;
  for (QString host : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    host = host.trimmed();
    if (host.startsWith(QLatin1String("*."))) host.remove(0, 1);
    if (!host.isEmpty()) hosts += host;
  }
  return hosts.join(QLatin1Char(','));
}

tProxyChoice KdeChoice(const QString &url, GCancellable *cancel) {
  const QHash<QString, QString> settings = KdeProxySettings();
  switch (settings.value(QStringLiteral("ProxyType")).toInt()) {
  case 1: { // manual: the scheme's own proxy, else the SOCKS proxy, else none
    const bool https = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    QString proxy = KdeProxyAddress(
        settings.value(https ? QStringLiteral("httpsProxy") : QStringLiteral("httpProxy")),
        QStringLiteral("http"));
    if (proxy.isEmpty())
      proxy =
          KdeProxyAddress(settings.value(QStringLiteral("socksProxy")), QStringLiteral("socks5"));
    // NoProxyFor lists the hosts that go around the proxy; with ReversedException, the only
    // hosts that go through it.
    const bool listed = HostInList(QUrl(url).host(),
                                   KdeNoProxy(settings.value(QStringLiteral("NoProxyFor"))));
    const bool reversed =
        settings.value(QStringLiteral("ReversedException")).compare(QLatin1String("true"),
                                                                    Qt::CaseInsensitive) == 0;
    if (proxy.isEmpty() || listed != reversed) return Direct();
    return {{proxy}};
  }
  case 2: // a PAC address
    return AskPacRunner(settings.value(QStringLiteral("Proxy Config Script")), url, cancel);
  case 3: // WPAD
    return AskPacRunner(QString(), url, cancel);
  default: // none, or the environment's variables
    return EnvironmentChoice(url);
  }
}

tProxyChoice Decide(const QString &url, GCancellable *cancel) {
  switch (SessionProxySource()) {
  case tProxySource::Gnome:
    return GnomeChoice(url, cancel);
  case tProxySource::Kde:
    return KdeChoice(url, cancel);
  case tProxySource::Environment:
    break;
  }
  return EnvironmentChoice(url);
}

// Where the choice is taken, on the thread that made the lookup. The lookup's thread asks for
// it by name, so that Qt makes the call and no object of ours crosses the threads: the
// choice itself passes under the lookup's lock, where ThreadSanitizer can see it pass.
class tLookupReceiver : public QObject {
  Q_OBJECT
public:
  explicit tLookupReceiver(std::function<void()> arrived) : arrived_(std::move(arrived)) {}
  Q_INVOKABLE void Arrived() { arrived_(); }

private:
  std::function<void()> arrived_;
};

// The first of the variables that is set and not empty.
QString FirstVariable(std::initializer_list<const char *> names) {
  for (const char *name : names)
    if (QString value = qEnvironmentVariable(name); !value.isEmpty()) return value;
  return {};
}

} // namespace

tProxySource SessionProxySource() {
  const QStringList desktops =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString &desktop : desktops)
    if (desktop.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0) return tProxySource::Kde;
  static const QStringList gnomeSettings{"GNOME", "Unity",  "X-Cinnamon", "Cinnamon",
                                         "MATE",  "Budgie", "Pantheon"};
  for (const QString &desktop : desktops)
    if (gnomeSettings.contains(desktop, Qt::CaseInsensitive)) return tProxySource::Gnome;
  return tProxySource::Environment;
}

tProxyChoice EnvironmentChoice(const QString &url) {
  const QUrl address(url);
  const QString scheme = address.scheme().toLower();
  // Only the lower-case http_proxy: a CGI program gets HTTP_PROXY from a request's header.
  QString proxy = scheme == QLatin1String("http")    ? FirstVariable({"http_proxy"})
                  : scheme == QLatin1String("https") ? FirstVariable({"https_proxy", "HTTPS_PROXY"})
                                                     : QString();
  if (proxy.isEmpty()) proxy = FirstVariable({"all_proxy", "ALL_PROXY"});
  if (proxy.isEmpty() || HostInList(address.host(), FirstVariable({"no_proxy", "NO_PROXY"})))
    return Direct();
  if (!proxy.contains(QLatin1String("://"))) proxy.prepend(QLatin1String("http://"));
  return {{proxy}};
}

// What the lookup and its thread share: the cancellation, the choice, and whether the
// lookup still takes it. The thread posts only under the lock, so the lookup, once it has
// set over, gets no post after it; and the choice passes under the same lock.
struct tProxyLookup::tShared {
  tGObject<GCancellable> cancel{g_cancellable_new()};
  std::mutex mutex;
  bool over = false;
  tProxyChoice choice;
};

tProxyLookup::tProxyLookup(const QString &url, std::function<void(tProxyChoice)> done)
    : done_(std::move(done)), shared_(std::make_shared<tShared>()),
      receiver_(std::make_unique<tLookupReceiver>([this] { Deliver(); })) {
  try {
    thread_ = std::thread([shared = shared_, url, receiver = receiver_.get()] {
      tProxyChoice choice = Decide(url, shared->cancel.get());
      const std::lock_guard lock(shared->mutex);
      if (shared->over) return;
      shared->choice = std::move(choice);
      // Runs on the receiver's thread while the lookup lives: its destructor takes the
      // receiver, and the post with it.
      QMetaObject::invokeMethod(receiver, "Arrived", Qt::QueuedConnection);
    });
  } catch (const std::system_error &error) {
    startError_ = error.code().value();
  }
}

tProxyLookup::~tProxyLookup() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->over = true;
  }
  g_cancellable_cancel(shared_->cancel.get());
  if (thread_.joinable()) thread_.join();
}

void tProxyLookup::Deliver() {
  tProxyChoice choice;
  {
    const std::lock_guard lock(shared_->mutex);
    choice = shared_->choice;
  }
  // A copy of done is called: it may end the lookup.
  const std::function<void(tProxyChoice)> done = done_;
  done(choice);
}

#include "ProxyResolver.moc"
