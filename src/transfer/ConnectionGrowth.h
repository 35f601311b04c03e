// When a download should open another connection to its server. A first look at the rate
// tells whether the rest is worth more connections (and looks go on while it is not: a burst
// at the start passes); the first step then asks for a few at once (a connection costs
// little: browsers keep six to a host). From then on it watches the total rate: once the
// connections it asked for all deliver, it judges them by the rate since it asked; while each
// step raised the rate by a clear margin over the one before (a server that caps each
// connection), it asks for more, up to the cap; once a step did not pay (a full link), it
// adds no more. A server that refused a connection (503, 429, a refused or reset connection)
// caps it at the number that worked. Servers send in bursts (nginx's rate limit allows a
// second's worth at once), so the first connection's rate is its average since its start.
// Display-free and clock-free: the engine hands it the time and the bytes.
#pragma once

#include "platform/NetworkLimits.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

class tConnectionGrowth {
public:
  using tClock = std::chrono::steady_clock;

  struct tSettings {
    std::chrono::milliseconds window{200};    // one measurement
    std::chrono::milliseconds firstLook{100}; // the first connection's before the first step
    int most = 8;                             // connections to one server at most
    int firstStep = 4;                        // the connections the first step goes to
    // A step from n to m connections pays when the rate grows by at least this share of
    // the ideal growth m/n - 1.
    double margin = 0.15;
    // Further connections pay for themselves only when the rest would take this long at the
    // first connection's rate.
    std::chrono::milliseconds worthTime{2000};
  };

  tConnectionGrowth() = default;
  explicit tConnectionGrowth(tSettings settings) : settings_(settings) {}
  // The program's settings: the window and the most connections of limits, the first look
  // an eighth of the window.
  explicit tConnectionGrowth(const tNetworkLimits &limits);
  // How often Tick should be called.
  std::chrono::milliseconds TickInterval() const {
    return std::max(std::chrono::milliseconds(1), settings_.firstLook / 2);
  }

  // The body of the first answer begins: one connection, nothing measured yet.
  void Start(tClock::time_point now, std::uint64_t done);
  // Called about once a window: the bytes in the file so far, the connections that deliver
  // now, the bytes still to come. Returns how many connections to add (0 mostly).
  int Tick(tClock::time_point now, std::uint64_t done, int delivering, std::uint64_t left);
  // A new connection was refused while working connections delivered: no more than those.
  void Refused(int working);
  // No connection is added any more (a server whose answers are not certain).
  void Halt();
  bool Halted() const { return halted_; }
  int Cap() const { return cap_; }
  // Why the last Tick decided as it did, for the debug output; empty when it waited.
  const std::string &Reason() const { return reason_; }

private:
  tSettings settings_;
  int cap_ = 8;
  bool halted_ = false;
  int asked_ = 1;    // connections asked for by the last step
  int measured_ = 0; // connections of the last measurement, 0 before the first
  double lastRate_ = 0;
  bool measuring_ = false;
  bool toldShortRest_ = false; // the debug output said the rest was short
  tClock::time_point start_{};
  std::uint64_t startDone_ = 0;
  tClock::time_point stepTime_{}; // when the last step asked, and the bytes done then
  std::uint64_t stepDone_ = 0;
  tClock::time_point judgeFrom_{}; // when its connections all delivered
  tClock::time_point windowStart_{};
  std::uint64_t windowDone_ = 0;
  std::string reason_;
};
