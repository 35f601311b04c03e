#include "transfer/InternetWatch.h"

#include <QNetworkInformation>

tInternetWatch::tInternetWatch(const tNetworkLimits &limits, QObject *parent)
    : QObject(parent), limits_(limits), probe_(limits) {
  connect(&interval_, &QTimer::timeout, this, &tInternetWatch::ProbeNow);
  connect(&probe_, &tInternetProbe::Finished, this, &tInternetWatch::ProbeEnded);
}

tInternetWatch::~tInternetWatch() = default;

void tInternetWatch::Start() {
  watching_ = true;
  interval_.start(limits_.watchInterval);
  if (reachabilityHeard_) return;
  reachabilityHeard_ = true;
  // Where the system reports reachability (NetworkManager, or GLib's network monitor), a
  // change of it is a reason to look at once. Without a backend the interval alone serves.
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            &tInternetWatch::ProbeNow);
}

void tInternetWatch::ProbeNow() {
  if (!watching_ || probe_.IsRunning()) return;
  probe_.Start();
}

void tInternetWatch::Stop() {
  watching_ = false;
  interval_.stop();
  probe_.Stop();
}

void tInternetWatch::ProbeEnded(bool connected) {
  if (connected) {
    Stop();
    emit Answered();
    return;
  }
  InternetTrouble = probe_.Trouble();
  emit Unanswered();
}
