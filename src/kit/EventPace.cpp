/*
 * Changed tells at once when an interval has passed since the last telling. Otherwise it marks a
 * change pending and arms the single-shot timer for the rest of the interval.
 */
#include "kit/EventPace.h"

#include <utility>

tEventPace::tEventPace(int intervalMs, std::function<void()> tell, QObject *parent)
    : QObject(parent), intervalMs_(intervalMs), tell_(std::move(tell)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (pending_) Tell();
  });
}

void tEventPace::Changed() {
  const qint64 since = sinceTold_.isValid() ? sinceTold_.elapsed() : intervalMs_;
  if (since >= intervalMs_) return Tell();
  pending_ = true;
  // An armed timer is left alone. With 1000 ms, changes at 300 and 600 ms are told once, at 1000.
  if (!timer_.isActive()) timer_.start(int(intervalMs_ - since));
}

void tEventPace::Restart() {
  pending_ = false;
  timer_.stop();
  sinceTold_.start();
}

void tEventPace::Tell() {
  pending_ = false;
  timer_.stop();
  sinceTold_.start();
  tell_();
}
