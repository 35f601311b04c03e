#include "transfer/ConnectionGrowth.h"

#include <algorithm>

tConnectionGrowth::tConnectionGrowth(const tNetworkLimits &limits) {
  settings_.window = limits.growthWindow;
  settings_.firstLook = limits.growthWindow / 8;
  settings_.most = limits.mostConnections;
}

void tConnectionGrowth::Start(tClock::time_point now, std::uint64_t done) {
  halted_ = false;
  cap_ = settings_.most;
  asked_ = 1;
  measured_ = 0;
  lastRate_ = 0;
  measuring_ = false;
  toldShortRest_ = false;
  stepTime_ = windowStart_ = judgeFrom_ = start_ = now;
  stepDone_ = windowDone_ = startDone_ = done;
  reason_.clear();
}

int tConnectionGrowth::Tick(tClock::time_point now, std::uint64_t done, int delivering,
                            std::uint64_t left) {
  reason_.clear();
  if (halted_) return 0;
  if (measured_ == 0) {
    // The first look: the first connection's average since it began.
    if (now - start_ < settings_.firstLook) return 0;
    measuring_ = true;
    windowStart_ = start_;
    windowDone_ = startDone_;
  }
  if (!measuring_) {
    // The connections the last step asked for are judged once they all deliver (or those
    // that do, when the others are slow to come), by the rate since the step: a server that
    // sends a second's worth at once does so on each new connection as on the first, whose
    // average since its start they are held against.
    if (delivering < asked_ && now - stepTime_ < 10 * settings_.window) return 0;
    measuring_ = true;
    windowStart_ = stepTime_;
    windowDone_ = stepDone_;
    judgeFrom_ = now;
  }
  // The rate since the window began. A step pays as soon as it shows a clear gain (bursts
  // only make a gain show sooner); it has not paid only once a whole window passed without.
  const auto elapsed = now - windowStart_;
  if (elapsed <= tClock::duration::zero()) return 0;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double rate = double(done - windowDone_) / seconds;
  const bool judged = measured_ > 0 && delivering > measured_;
  const bool pays =
      judged && rate >= lastRate_ * (1 + settings_.margin * (double(delivering) / measured_ - 1));
  if (measured_ > 0 && !pays && now - judgeFrom_ < settings_.window) return 0;
  // Judged: a window that goes on (nothing came) begins afresh.
  windowStart_ = judgeFrom_ = now;
  windowDone_ = done;
  if (rate <= 0 || delivering <= 0) { // nothing came: nothing to judge by
    if (measured_ == 0) measuring_ = false;
    return 0;
  }
  if (judged && !pays) {
    halted_ = true;
    reason_ = std::to_string(delivering) + " connections brought " +
              std::to_string(int(rate / 1024)) + " KiB/s against " +
              std::to_string(int(lastRate_ / 1024)) + " KiB/s with " + std::to_string(measured_) +
              ": no more";
    return 0;
  }
  // Whether the rest is worth more connections at all. On the first connection this is
  // asked look after look, with its average since it began: a burst at the start (a second's
  // worth at once) makes the rest look short at first, and the average soon shows the true
  // rate. Later steps go on while the parts are worth it (the scheduler's minimum).
  const double worthSeconds = std::chrono::duration<double>(settings_.worthTime).count();
  const bool restIsShort = delivering == 1 && double(left) < rate * worthSeconds;
  if (restIsShort && measured_ == 0) {
    if (!toldShortRest_)
      reason_ = "the rest comes within " + std::to_string(settings_.worthTime.count()) +
                " ms at " + std::to_string(int(rate / 1024)) +
                " KiB/s: one connection while that holds";
    toldShortRest_ = true;
    measuring_ = false;
    return 0;
  }
  lastRate_ = rate;
  measured_ = delivering;
  const int next =
      std::min({cap_, settings_.most, delivering == 1 ? settings_.firstStep : 2 * delivering});
  if (next <= delivering) {
    halted_ = true;
    reason_ = std::to_string(delivering) + " connections, as many as the server takes";
    return 0;
  }
  if (restIsShort) { // back to one connection after refusals
    halted_ = true;
    reason_ = "the rest comes within " + std::to_string(settings_.worthTime.count()) + " ms at " +
              std::to_string(int(rate / 1024)) + " KiB/s: no more connections";
    return 0;
  }
  asked_ = next;
  measuring_ = false;
  stepTime_ = now;
  stepDone_ = done;
  reason_ = std::to_string(delivering) + " connections bring " + std::to_string(int(rate / 1024)) +
            " KiB/s: asking for " + std::to_string(next);
  return next - delivering;
}

void tConnectionGrowth::Refused(int working) {
  cap_ = std::max(1, std::min(cap_, working));
  asked_ = std::min(asked_, cap_);
}

void tConnectionGrowth::Halt() {
  halted_ = true;
}
