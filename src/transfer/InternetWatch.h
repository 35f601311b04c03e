// Looks again and again whether the probe (tInternetProbe) finds a connection, without ever
// blocking: while the main window says that there is no connection, it notices when the
// network is back. Besides the interval, a change of reachability that the system reports
// starts a probe. Each probe runs as the start-up probe does (same addresses, same time
// limit), from the event loop, so the window stays as responsive as when idle.
#pragma once

#include "transfer/InternetProbe.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class tInternetWatch : public QObject {
  Q_OBJECT
public:
  explicit tInternetWatch(const tNetworkLimits &limits = {}, QObject *parent = nullptr);
  ~tInternetWatch() override;

  // Starts a probe every limits.watchInterval from now on (none while one still runs),
  // until Stop or the first answer.
  void Start();
  // Probes at once (the network has changed), unless a probe runs already.
  void ProbeNow();
  void Stop();
  bool IsWatching() const { return watching_; }

signals:
  // The probe found a connection. The watch has stopped.
  void Answered();
  // A probe found none; InternetTrouble says what a proxy said.
  void Unanswered();

private:
  void ProbeEnded(bool connected);

  tNetworkLimits limits_;
  bool watching_ = false;
  bool reachabilityHeard_ = false; // listening to the system's reachability reports
  QTimer interval_;
  tInternetProbe probe_;
};
