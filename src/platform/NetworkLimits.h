// The time limits and intervals of the program's network work, in one small value that is
// handed to the requests and watches. The defaults are the program's; tests pass their own.
#pragma once

#include <chrono>
#include <cstdint>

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

// How long a download whose connection broke goes on trying to continue without receiving
// a single byte, before it gives up.
inline constexpr std::chrono::milliseconds kReconnectBound = std::chrono::minutes(10);
// How long one connection attempt of a download that continues may take: short, so that an
// attempt sent while the network is down does not hold the next one back once it is back.
inline constexpr std::chrono::milliseconds kReconnectConnectTimeout = std::chrono::seconds(4);
// The longest pause between two attempts to continue (the pauses grow up to it).
inline constexpr std::chrono::milliseconds kReconnectPauseMax = std::chrono::seconds(3);
// How long the body may pause before the progress line says that the server is awaited.
inline constexpr std::chrono::milliseconds kQuietNotice = std::chrono::seconds(5);

// Connections one download may open to its server at most.
inline constexpr int kMostConnections = 8;
// The smallest part another connection is opened or split off for.
inline constexpr std::uint64_t kMinPart = 1024 * 1024;
// How long one measurement of the download's rate takes, when the engine judges whether
// another connection pays.
inline constexpr std::chrono::milliseconds kGrowthWindow{400};

struct tNetworkLimits {
  std::chrono::milliseconds response = kResponseTimeout;   // a request's answer, once connected
  std::chrono::milliseconds probe = kProbeTimeLimit;       // the start-up and background probe
  std::chrono::milliseconds check = kCheckTimeLimit;       // the check of a typed address
  std::chrono::milliseconds watchInterval = kInternetWatchInterval; // between two probes
  std::chrono::milliseconds stall = kStallLimit;           // silence in the middle of a body
  std::chrono::milliseconds reconnectBound = kReconnectBound; // a broken download's last try
  std::chrono::milliseconds reconnectConnect = kReconnectConnectTimeout; // one attempt's connect
  std::chrono::milliseconds reconnectPauseMax = kReconnectPauseMax; // between two attempts
  std::chrono::milliseconds quietNotice = kQuietNotice; // a pause the progress line tells of
  int mostConnections = kMostConnections; // to one server, for one download
  std::uint64_t minPart = kMinPart;       // the smallest part worth another connection
  std::chrono::milliseconds growthWindow = kGrowthWindow; // one measurement of the rate
};
