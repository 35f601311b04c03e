#include "platform/ProxyPlan.h"

#include <QtGlobal>

bool tProxyPlan::Lookup(CURL *easy, const QString &url, std::function<void()> ready) {
  Cancel();
  left_.clear();
  proxy_.clear();
  environment_ = true;
  if (SessionProxySource() == tProxySource::Environment) return false;
  lookup_ = std::make_unique<tProxyLookup>(url, [this, easy, ready = std::move(ready)](
                                                    tProxyChoice choice) {
    lookup_.reset();
    if (!choice.environment) {
      environment_ = false;
      left_ = choice.proxies;
      // The choice's own exceptions, and no_proxy of the environment no longer.
      curl_easy_setopt(easy, CURLOPT_NOPROXY, choice.noProxy.toUtf8().constData());
      UseNext(easy);
    }
    ready();
  });
  return true;
}

// The next entry of the choice; "" makes the connection direct, the variables unheard.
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
  if (!environment_) return !proxy_.isEmpty();
  for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  return false;
}
