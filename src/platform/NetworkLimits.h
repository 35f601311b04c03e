// The time limits and intervals of the program's network work, in one small value that is
// handed to the requests and watches. The defaults are the program's; tests pass their own.
#pragma once

#include <chrono>

// How long the headers of the final answer may take once connected.
inline constexpr std::chrono::seconds kResponseTimeout{30};
// How long the start-up probe may take, whatever the network does: name lookup, connection
// and the answer's headers together.
inline constexpr std::chrono::milliseconds kProbeTimeLimit = std::chrono::seconds(5);
// How long the check of a typed address may take, counted the same way.
inline constexpr std::chrono::milliseconds kCheckTimeLimit = std::chrono::seconds(15);
// The pause between two background probes while there is no connection.
inline constexpr std::chrono::milliseconds kInternetWatchInterval = std::chrono::seconds(15);
// How long the server may stay silent in the middle of a body before the transfer fails.
// Only the server's silence counts: the transfer goes on whatever window is open.
inline constexpr std::chrono::milliseconds kStallLimit = std::chrono::seconds(30);

struct tNetworkLimits {
  std::chrono::milliseconds response = kResponseTimeout;   // a request's answer, once connected
  std::chrono::milliseconds probe = kProbeTimeLimit;       // the start-up and background probe
  std::chrono::milliseconds check = kCheckTimeLimit;       // the check of a typed address
  std::chrono::milliseconds watchInterval = kInternetWatchInterval; // between two probes
  std::chrono::milliseconds stall = kStallLimit;           // silence in the middle of a body
};
