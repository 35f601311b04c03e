#include "download/InternetWatch.h"

#include "download/UrlChecks.h"

std::chrono::milliseconds InternetWatchInterval = kInternetWatchInterval;

tInternetWatch::tInternetWatch(QObject *parent) : QObject(parent) {
  connect(&interval_, &QTimer::timeout, this, &tInternetWatch::ProbeNow);
}

tInternetWatch::~tInternetWatch() = default;

void tInternetWatch::Start() {
  watching_ = true;
  interval_.start(InternetWatchInterval);
}

void tInternetWatch::ProbeNow() {
  if (!watching_ || request_) return;
  request_ = std::make_unique<tHttpRequest>();
  // The headers tell all; the body is not read.
  request_->SetHandlers({[] { return false; }, {}, [this](tHttpEnd) { ProbeEnded(); }});
  if (!request_->Start(NormaliseUrl(ProbeUrl()), ProbeTimeLimit)) request_.reset();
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
