#include "transfer/InternetWatch.h"

#include "transfer/UrlChecks.h"

#include <QNetworkInformation>

tInternetWatch::tInternetWatch(const tNetworkLimits &limits, QObject *parent)
    : QObject(parent), limits_(limits) {
  connect(&interval_, &QTimer::timeout, this, &tInternetWatch::ProbeNow);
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
  if (!watching_ || request_) return;
  request_ = std::make_unique<tHttpRequest>();
  request_->SetResponseTimeout(limits_.response);
  // The headers tell all; the body is not read.
  request_->SetHandlers({[] { return false; }, {}, [this](tHttpEnd) { ProbeEnded(); }});
  if (!request_->Start(NormaliseUrl(ProbeUrl()), limits_.probe)) request_.reset();
}

void tInternetWatch::Stop() {
  watching_ = false;
  interval_.stop();
  request_.reset();
}

void tInternetWatch::ProbeEnded() {
  const bool answered = IsAcceptedStatus(request_->StatusText());
  request_.reset();
  if (answered) {
    Stop();
    emit Answered();
  }
}
