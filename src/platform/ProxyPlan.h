// The proxy decision of one request, carried out on its easy handle: where the session has
// no desktop settings the environment's variables decide at once; otherwise the desktop's
// choice (tProxyLookup) is asked for. Either way the choice is set on the handle whole
// (libcurl reads no variable of its own), and its entries are tried in order, a proxy that
// cannot be reached giving way to the next. Each hop of a redirect chain is decided anew.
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
  enum class tStart {
    Decided, // the choice is set: the handle may go at once
    Waiting, // ready runs from the event loop once the choice is set
    Failed,  // no lookup thread could start: StartError holds the system's error number
  };
  // Starts the decision for url on easy.
  tStart Lookup(CURL *easy, const QString &url, std::function<void()> ready);
  // A transfer on easy failed with result before any answer: when the proxy in use could
  // not be reached and the choice has another entry, that entry is set and true returned.
  bool Next(CURL *easy, CURLcode result);
  // Drops a decision still running; what was decided stays readable.
  void Cancel();
  // Whether the request goes through a proxy: the one the decision chose for its last hop.
  bool ThroughProxy() const;
  // The proxy in use as a message names it (host:port, no user or password), empty when
  // the connection is direct; and whether libcurl can read its address.
  QString ProxyName() const;
  bool ProxyReadable() const;
  // The proxy's address as set, password included: only to take it out of a text.
  QString ProxyAddress() const { return QString::fromUtf8(proxy_); }
  int StartError() const { return startError_; }

private:
  void Use(CURL *easy, const QString &url, const tProxyChoice &choice);
  void UseNext(CURL *easy);

  std::unique_ptr<tProxyLookup> lookup_;
  QStringList left_; // the entries not tried yet
  QByteArray proxy_; // the one in use; empty: direct
  int startError_ = 0;
};
