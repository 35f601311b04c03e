// One look at whether the computer reaches the internet: a few well-known sites of different
// operators are asked at the same time, each through the proxy that the desktop chooses for
// it; the first "200" or "302" makes the answer yes, and none within the probe's limit no.
// So one blocked site (a country's or a company's filter) does not make the computer look
// offline. Where NetworkManager reports full connectivity, that is a yes as well.
// TARVEL_PROBE_URL, when set, is the one address asked, and only its answer counts.
#pragma once

#include "platform/HttpRequest.h"
#include "state/ProgramState.h"
#include "transfer/UrlChecks.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

// The root pages asked, of four operators.
inline constexpr const char *kProbeUrls[] = {
    "http://www.google.com/",
    "http://captive.apple.com/",
    "http://detectportal.firefox.com/",
    "http://www.wikipedia.org/",
};

class tInternetProbe : public QObject {
  Q_OBJECT
public:
  explicit tInternetProbe(const tNetworkLimits &limits = {}, QObject *parent = nullptr);
  ~tInternetProbe() override;

  // The addresses asked: TARVEL_PROBE_URL alone when set and not empty, else kProbeUrls.
  static QStringList DefaultAddresses();
  // Other addresses (tests); the connectivity service is then not heard.
  void SetAddresses(const QStringList &addresses);

  // Asks every address at once. Finished follows from the event loop, once, unless Stop
  // comes first.
  void Start();
  void Stop();
  bool IsRunning() const { return running_; }
  // Starts and waits in a local event loop (every event is processed meanwhile); the answer.
  bool Run();
  // Why the last probe found no connection, where a proxy said why.
  tProbeTrouble Trouble() const { return trouble_; }

signals:
  void Finished(bool connected);

private:
  void RequestEnded(tHttpRequest *request, const QString &address);
  void ReachabilityChanged();
  void Conclude(bool connected);
  void EndRequests();

  tNetworkLimits limits_;
  QStringList addresses_;
  bool heedService_ = true; // the connectivity service's word counts
  bool running_ = false;
  tProbeTrouble trouble_ = tProbeTrouble::None;
  std::vector<std::unique_ptr<tHttpRequest>> requests_;
  std::size_t pending_ = 0;
  unsigned round_ = 0; // counts the starts and stops
};

// InternetAvailable := whether the probe finds a connection within limits.probe, and
// InternetTrouble what a proxy said. Waits in a local event loop, as CheckUrl does.
void ProbeInternet(const tNetworkLimits &limits = {});
