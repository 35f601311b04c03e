#include "platform/ProxyPlan.h"

#include "platform/ProxyAddress.h"

#include <QLoggingCategory>
#include <QUrl>

// The proxies chosen for each address, for whoever turns the debug output on
// (QT_LOGGING_RULES="tarvel.proxy.debug=true"): hosts and ports only, never a password.
Q_LOGGING_CATEGORY(lcProxy, "tarvel.proxy", QtInfoMsg)

tProxyPlan::tStart tProxyPlan::Lookup(CURL *easy, const QString &url,
                                      std::function<void()> ready) {
  Cancel();
  left_.clear();
  proxy_.clear();
  startError_ = 0;
  // The choice names its exceptions itself: libcurl applies no no_proxy of its own.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  if (SessionProxySource() == tProxySource::Environment) {
    Use(easy, url, EnvironmentChoice(url));
    return tStart::Decided;
  }
  lookup_ = std::make_unique<tProxyLookup>(
      url, [this, easy, url, ready = std::move(ready)](tProxyChoice choice) {
        lookup_.reset();
        Use(easy, url, choice);
        ready();
      });
  if (const int error = lookup_->StartError()) {
    lookup_.reset();
    startError_ = error;
    return tStart::Failed;
  }
  return tStart::Waiting;
}

void tProxyPlan::Use(CURL *easy, const QString &url, const tProxyChoice &choice) {
  if (lcProxy().isDebugEnabled()) {
    QStringList names;
    for (const QString &proxy : choice.proxies)
      names += proxy.isEmpty() ? QStringLiteral("direct") : ProxyHostPort(proxy);
    qCDebug(lcProxy).noquote() << QUrl(url).host() << "goes" << names.join(QLatin1String(", "));
  }
  left_ = choice.proxies;
  UseNext(easy);
}

// The next entry of the choice; "" makes the connection direct.
void tProxyPlan::UseNext(CURL *easy) {
  proxy_ = left_.isEmpty() ? QByteArray() : left_.takeFirst().toUtf8();
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy_.constData());
}

bool tProxyPlan::Next(CURL *easy, CURLcode result) {
  const bool unreachable = result == CURLE_COULDNT_RESOLVE_PROXY ||
                           result == CURLE_COULDNT_CONNECT || result == CURLE_PROXY;
  if (!unreachable || proxy_.isEmpty() || left_.isEmpty()) return false;
  UseNext(easy);
  return true;
}

void tProxyPlan::Cancel() {
  lookup_.reset();
}

bool tProxyPlan::ThroughProxy() const {
  return !proxy_.isEmpty();
}

QString tProxyPlan::ProxyName() const {
  return proxy_.isEmpty() ? QString() : ProxyHostPort(ProxyAddress());
}

bool tProxyPlan::ProxyReadable() const {
  return proxy_.isEmpty() || IsReadableProxy(ProxyAddress());
}
