#include "download/InternetWatch.h"

#include "download/UrlChecks.h"

std::chrono::milliseconds InternetWatchInterval = kInternetWatchInterval;

namespace {

// How often a running probe is driven on: short enough for a quick answer, and each step
// only does what the network has ready.
constexpr std::chrono::milliseconds kStepInterval{50};

} // namespace

tInternetWatch::tInternetWatch(QObject *parent) : QObject(parent) {
  connect(&interval_, &QTimer::timeout, this, &tInternetWatch::ProbeNow);
  step_.setInterval(kStepInterval);
  connect(&step_, &QTimer::timeout, this, &tInternetWatch::StepProbe);
}

tInternetWatch::~tInternetWatch() = default;

void tInternetWatch::Start() {
  watching_ = true;
  interval_.start(InternetWatchInterval);
}

void tInternetWatch::ProbeNow() {
  if (!watching_ || request_) return;
  request_ = std::make_unique<tHttpRequest>();
  if (request_->Start(NormaliseUrl(ProbeUrl()), ProbeTimeLimit) != tHttpStatus::Ok) {
    request_.reset();
    return;
  }
  step_.start();
  StepProbe();
}

void tInternetWatch::Stop() {
  watching_ = false;
  interval_.stop();
  step_.stop();
  request_.reset();
}

void tInternetWatch::StepProbe() {
  if (!request_) return;
  const tHttpStatus status = request_->Step();
  if (status == tHttpStatus::Waiting) return;
  const bool answered = status == tHttpStatus::Ok && IsAcceptedStatus(request_->StatusText());
  step_.stop();
  request_.reset();
  if (answered) {
    Stop();
    emit Answered();
  }
}
