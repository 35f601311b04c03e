#include "transfer/InternetProbe.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QUrl>

// What each site answered and what the probe made of it, for whoever turns the debug output
// on (QT_LOGGING_RULES="tarvel.probe.debug=true").
Q_LOGGING_CATEGORY(lcProbe, "tarvel.probe", QtInfoMsg)

namespace {

// NetworkManager's word that the computer is fully connected (its own connectivity check).
// Other backends report a network that merely has a route, which says too little.
bool ServiceSaysOnline() {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    return false;
  const QNetworkInformation *information = QNetworkInformation::instance();
  return information &&
         information->backendName().compare(QLatin1String("networkmanager"), Qt::CaseInsensitive) ==
             0 &&
         information->reachability() == QNetworkInformation::Reachability::Online;
}

} // namespace

tInternetProbe::tInternetProbe(const tNetworkLimits &limits, QObject *parent)
    : QObject(parent), limits_(limits), addresses_(DefaultAddresses()),
      heedService_(qEnvironmentVariableIsEmpty(kProbeUrlVariable)) {}

tInternetProbe::~tInternetProbe() = default;

QStringList tInternetProbe::DefaultAddresses() {
  const QString fromEnvironment = qEnvironmentVariable(kProbeUrlVariable);
  if (!fromEnvironment.isEmpty()) return {fromEnvironment};
  QStringList addresses;
  for (const char *url : kProbeUrls)
    addresses += QString::fromLatin1(url);
  return addresses;
}

void tInternetProbe::SetAddresses(const QStringList &addresses) {
  addresses_ = addresses;
  heedService_ = false;
}

void tInternetProbe::Start() {
  Stop();
  running_ = true;
  trouble_ = tProbeTrouble::None;
  if (heedService_) {
    if (ServiceSaysOnline()) {
      qCDebug(lcProbe) << "NetworkManager reports full connectivity";
      Conclude(true);
      return;
    }
    // A report that comes while the sites are asked counts as well.
    if (QNetworkInformation *information = QNetworkInformation::instance())
      connect(information, &QNetworkInformation::reachabilityChanged, this,
              &tInternetProbe::ReachabilityChanged, Qt::UniqueConnection);
  }
  for (const QString &address : std::as_const(addresses_)) {
    auto request = std::make_unique<tHttpRequest>();
    tHttpRequest *const asked = request.get();
    request->SetResponseTimeout(limits_.response);
    // The headers tell all; the body is not read.
    request->SetHandlers({[] { return false; },
                          {},
                          [this, asked, address](tHttpEnd) { RequestEnded(asked, address); }});
    if (request->Start(NormaliseUrl(address), limits_.probe)) {
      requests_.push_back(std::move(request));
      ++pending_;
    }
  }
  if (pending_ == 0) Conclude(false);
}

void tInternetProbe::Stop() {
  ++round_; // an answer on its way is dropped
  EndRequests();
}

void tInternetProbe::EndRequests() {
  running_ = false;
  requests_.clear();
  pending_ = 0;
}

bool tInternetProbe::Run() {
  QEventLoop wait;
  bool connected = false;
  const QMetaObject::Connection finished =
      connect(this, &tInternetProbe::Finished, &wait, [&](bool answer) {
        connected = answer;
        wait.quit();
      });
  Start();
  wait.exec();
  disconnect(finished);
  return connected;
}

void tInternetProbe::RequestEnded(tHttpRequest *request, const QString &address) {
  if (!running_) return;
  qCDebug(lcProbe).noquote() << QUrl(NormaliseUrl(address)).host() << "answered"
                             << (request->StatusText().isEmpty() ? QStringLiteral("nothing")
                                                                 : request->StatusText())
                             << (request->ThroughProxy() ? "through a proxy" : "directly");
  if (IsAcceptedStatus(request->StatusText())) {
    Conclude(true);
    return;
  }
  // 407 comes only from a proxy; a 403 that a proxy hands on for a well-known site's root
  // page is the proxy's (or its filter's) refusal.
  if (request->StatusCode() == 407)
    trouble_ = tProbeTrouble::ProxyPassword;
  else if (request->StatusCode() == 403 && request->ThroughProxy() &&
           trouble_ == tProbeTrouble::None)
    trouble_ = tProbeTrouble::ProxyRefused;
  if (--pending_ == 0) Conclude(false);
}

void tInternetProbe::ReachabilityChanged() {
  if (running_ && ServiceSaysOnline()) Conclude(true);
}

void tInternetProbe::Conclude(bool connected) {
  qCDebug(lcProbe) << (connected ? "connected" : "no connection");
  if (connected) trouble_ = tProbeTrouble::None;
  EndRequests();
  // From the event loop: Start may conclude before its caller listens.
  QMetaObject::invokeMethod(
      this,
      [this, connected, round = round_] {
        if (round == round_) emit Finished(connected);
      },
      Qt::QueuedConnection);
}

void ProbeInternet(const tNetworkLimits &limits) {
  tInternetProbe probe(limits);
  InternetAvailable = probe.Run();
  InternetTrouble = probe.Trouble();
}
