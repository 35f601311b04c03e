// The proxy decision of one request, carried out on its easy handle: where the session has
// no desktop settings libcurl reads the variables by itself; otherwise the desktop's choice
// (tProxyLookup) is asked for, and its entries are tried in order, a proxy that cannot be
// reached giving way to the next.
#pragma once

#include "platform/ProxyResolver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <curl/curl.h>
#include <functional>
#include <memory>

class tProxyPlan {
public:
  // Starts the decision for url on easy. False when there is nothing to look up: the handle
  // may go at once. Otherwise ready runs from the event loop once the choice is set.
  bool Lookup(CURL *easy, const QString &url, std::function<void()> ready);
  // A transfer on easy failed with result before any answer: when the proxy in use could
  // not be reached and the choice has another entry, that entry is set and true returned.
  bool Next(CURL *easy, CURLcode result);
  // Drops a decision still running; what was decided stays readable.
  void Cancel();
  // Whether the request goes through a proxy: the desktop's, or one that the environment
  // names.
  bool ThroughProxy() const;

private:
  void UseNext(CURL *easy);

  std::unique_ptr<tProxyLookup> lookup_;
  QStringList left_;  // the entries not tried yet
  QByteArray proxy_;  // the one in use; empty: direct, or libcurl's choice from the environment
  bool environment_ = true;
};
