// A pull-style HTTP GET over libcurl's multi interface:
// open -> final status and declared length -> read chunks into the caller's buffer -> close.
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The user agent of every request the program makes.
inline constexpr const char *kUserAgent = "DizeROR:/1.0";
// How long a connection attempt may take before it fails.
inline constexpr std::chrono::seconds kConnectTimeout{20};
// How long the headers of the final answer may take once connected.
inline constexpr std::chrono::seconds kResponseTimeout{30};
// The answer time-out in force: kResponseTimeout, unless a test shortens it.
extern std::chrono::milliseconds HttpResponseTimeout;
// Redirects followed at most (http and https only).
inline constexpr long kMaxRedirects = 20;

// Called while a request waits for the network, at least every 16 ms.
// Returning false stops the wait: the call gives up with tHttpStatus::Stopped.
using tWaitCallback = std::function<bool()>;

enum class tHttpStatus {
  Ok,      // Open: the final answer's headers arrived. Read: bytes were read.
  Waiting, // Step: the final answer's headers are still to come
  End,     // Read: the body ended as declared (count is 0).
  Failed,  // the connection or the transfer failed, or the body ended short
  Stopped, // the wait callback asked to stop
};

struct tReadResult {
  tHttpStatus status;
  std::size_t count; // bytes placed in the buffer (0 unless status is Ok)
};

class tHttpRequest {
public:
  tHttpRequest();
  ~tHttpRequest();
  tHttpRequest(const tHttpRequest &) = delete;
  tHttpRequest &operator=(const tHttpRequest &) = delete;

  // Sends the GET (agent, no-cache headers, proxy from the environment,
  // redirects followed with the cookies that their hops set, TLS verified) and waits
  // for the final answer's headers.
  // The body is not read. Ok, Failed or Stopped. With a limit, the headers must have come
  // within that time from the call, name lookup and connection included; else Failed.
  tHttpStatus Open(const QString &url, const tWaitCallback &wait = {},
                   std::optional<std::chrono::milliseconds> limit = std::nullopt);

  // Open without waiting: Start sends the request (Ok, or Failed when it cannot be made),
  // then each Step runs it as far as it goes without blocking: Waiting while the headers are
  // still to come, then Ok or Failed. The same limits apply as for Open.
  tHttpStatus Start(const QString &url,
                    std::optional<std::chrono::milliseconds> limit = std::nullopt);
  tHttpStatus Step();

  // Final status code as text ("200"), empty when none arrived.
  QString StatusText() const;
  long StatusCode() const;
  // The body length that the final answer declares: its Content-Length when valid, and 0
  // for an answer that has no body by definition (204, 304).
  std::optional<std::uint64_t> DeclaredLength() const;

  // Reads up to size bytes of the body into buffer. Waits for data, calling wait
  // at least every 16 ms. No allocation per call.
  tReadResult Read(char *buffer, std::size_t size, const tWaitCallback &wait = {});

  // Ends the transfer and frees its handles; the destructor does it too.
  void Close();

  // Trusted CA bundle for TLS (tests use their own certificate); empty = system default.
  static void SetCaFile(const QString &path);

private:
  struct tImpl;
  std::unique_ptr<tImpl> impl_;
};
