#include "platform/ProxyAddress.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

// An address cut into what a proxy's address holds: "scheme://user:password@host:port/".
struct tProxyParts {
  QString scheme;   // lower case, empty when none is written
  QString userInfo; // "user:password", empty when none
  QString host;     // an IPv6 address keeps its brackets
  QString port;     // as written, empty when none
  bool readable = true;
};

tProxyParts PartsOf(const QString &address) {
  tProxyParts parts;
  QString rest = address.trimmed();
  if (const qsizetype colon = rest.indexOf(QLatin1String("://")); colon >= 0) {
    parts.scheme = rest.left(colon).toLower();
    rest = rest.mid(colon + 3);
  }
  // Everything up to the last "@" is the user and password, even where a "/" or a second
  // "@" stands in them unescaped: no part of them may be taken for the host.
  if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
    parts.userInfo = rest.left(at);
    rest = rest.mid(at + 1);
  }
  static const QRegularExpression end(QStringLiteral("[/?#]"));
  if (const qsizetype cut = rest.indexOf(end); cut >= 0) rest.truncate(cut);
  qsizetype portAt = -1;
  if (rest.startsWith(QLatin1Char('['))) {
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    if (close < 0) {
      parts.readable = false;
    } else if (close + 1 < rest.size()) {
      if (rest[close + 1] == QLatin1Char(':'))
        portAt = close + 1;
      else
        parts.readable = false;
    }
  } else {
    portAt = rest.lastIndexOf(QLatin1Char(':'));
  }
  parts.host = portAt >= 0 ? rest.left(portAt) : rest;
  if (portAt >= 0) parts.port = rest.mid(portAt + 1);
  return parts;
}

// A host of a no_proxy entry or of an address: the brackets of an IPv6 address and a final
// dot of a name go.
QString BareHost(QString host) {
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
    host = host.mid(1, host.size() - 2);
  if (host.endsWith(QLatin1Char('.'))) host.chop(1);
  return host;
}

bool EntryMatches(const QString &host, const QHostAddress &address, QString entry) {
  if (!address.isNull()) {
    // An address matches an address or a network, never a name.
    const qsizetype slash = entry.indexOf(QLatin1Char('/'));
    const QHostAddress base(BareHost(slash < 0 ? entry : entry.left(slash)));
    if (base.isNull() || base.protocol() != address.protocol()) return false;
    if (slash < 0) return base.isEqual(address);
    bool ok = false;
    const int bits = entry.mid(slash + 1).toInt(&ok);
    return ok && address.isInSubnet(base, bits);
  }
  if (entry.startsWith(QLatin1String("*."))) entry.remove(0, 1);
  if (entry.startsWith(QLatin1Char('.'))) entry.remove(0, 1);
  entry = BareHost(entry);
  if (entry.isEmpty() || entry.size() > host.size()) return false;
  if (!host.endsWith(entry, Qt::CaseInsensitive)) return false;
  return entry.size() == host.size() || host[host.size() - entry.size() - 1] == QLatin1Char('.');
}

} // namespace

QString ProxyHostPort(const QString &proxy) {
  const tProxyParts parts = PartsOf(proxy);
  if (parts.host.isEmpty()) return {};
  const QString port = !parts.port.isEmpty()                    ? parts.port
                       : parts.scheme == QLatin1String("https") ? QStringLiteral("443")
                                                                : QStringLiteral("1080");
  return parts.host + QLatin1Char(':') + port;
}

bool IsReadableProxy(const QString &proxy) {
  static const QStringList kSchemes{"",       "http",    "https",  "socks4",
                                    "socks4a", "socks5", "socks5h"};
  const tProxyParts parts = PartsOf(proxy);
  if (!parts.readable || !kSchemes.contains(parts.scheme) || parts.host.isEmpty()) return false;
  if (parts.port.isEmpty()) return true;
  bool number = false;
  const int port = parts.port.toInt(&number);
  return number && port >= 1 && port <= 65535 &&
         parts.port.indexOf(QRegularExpression(QStringLiteral("[^0-9]"))) < 0;
}

QString WithoutCredentials(QString text, const QStringList &addresses) {
  static const QRegularExpression written(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^\\s/'\"]*@"));
  text.replace(written, QStringLiteral("\\1"));
  for (const QString &address : addresses) {
    const QString userInfo = PartsOf(address).userInfo;
    if (userInfo.isEmpty()) continue;
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    QStringList secrets{userInfo, userInfo.left(colon)};
    if (colon >= 0) secrets += userInfo.mid(colon + 1);
    for (const QString &secret : QStringList(secrets))
      secrets += QUrl::fromPercentEncoding(secret.toUtf8());
    for (const QString &secret : secrets)
      if (!secret.isEmpty()) text.replace(secret, QStringLiteral("***"));
  }
  return text;
}

bool HostInList(const QString &host, const QString &list) {
  const QString trimmed = list.trimmed();
  if (trimmed.isEmpty()) return false;
  if (trimmed == QLatin1String("*")) return true;
  const QString bare = BareHost(host);
  const QHostAddress address(bare);
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  for (const QString &entry : trimmed.split(separators, Qt::SkipEmptyParts))
    if (EntryMatches(bare, address, entry)) return true;
  return false;
}
