// An HTTP GET over libcurl that runs from the event loop (see tCurlLoop): Start sends it, and
// the request reports the final answer's headers, the body's bytes and its end through
// handlers. Nothing blocks and nothing polls: whatever event loop runs moves it, a modal
// dialog's included.
#pragma once

#include "platform/AnswerHeaders.h"
#include "platform/EasySetup.h"
#include "platform/FailureCause.h"
#include "platform/NetworkLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// How long a connection attempt may take before it fails.
inline constexpr std::chrono::seconds kConnectTimeout{20};

// How a request ended.
enum class tHttpEnd {
  Complete, // the body ended as declared
  Failed,   // no final answer, the connection or the transfer failed, or the body ended short
  TimedOut, // the final answer's headers did not come within the request's limit
  Stalled,  // the server sent no body bytes for the silence limit
  Declined, // a handler returned false: the rest of the answer was not wanted
  HandlerFailed, // the Headers or Data handler threw: HandlerError holds what it threw
};

class tHttpRequest {
public:
  // The handlers run on the request's thread. Headers and Data run inside libcurl: they may
  // change state and write files, but must not open an event loop of their own (a modal
  // dialog); what they throw ends the request, and End hears of it as HandlerFailed. End
  // runs from the event loop, once per started request (unless Close or the destructor
  // comes first); the request may be destroyed or started again from there.
  struct tHandlers {
    // The final answer's headers have come: StatusCode and DeclaredLength hold. False
    // declines the body.
    std::function<bool()> headers;
    // Body bytes, as they arrive. False ends the request.
    std::function<bool(const char *data, std::size_t size)> data;
    std::function<void(tHttpEnd end)> end;
  };

  tHttpRequest();
  ~tHttpRequest();
  tHttpRequest(const tHttpRequest &) = delete;
  tHttpRequest &operator=(const tHttpRequest &) = delete;

  void SetHandlers(tHandlers handlers);

  // Sends the GET (agent, no-cache headers, the proxy that the desktop's settings or the
  // environment choose for the address (see ProxyResolver.h), redirects followed with
  // the cookies that their hops set and each hop through the proxy its own address gets,
  // TLS verified). With a limit, the final answer's
  // headers must come within that time (name lookup and connection included), else the
  // request ends TimedOut. False, and no End, when the request cannot be made; Cause then
  // says why (an address that is no http or https address, a thread that cannot start).
  bool Start(const QString &url, std::optional<std::chrono::milliseconds> limit = std::nullopt);
  // Once the headers have come, the longest silence between body bytes; past it the request
  // ends Stalled. Unset: no limit.
  void SetSilenceLimit(std::optional<std::chrono::milliseconds> limit);
  // How long the final answer's headers may take once the first connection stands; past it
  // the request ends TimedOut. kResponseTimeout unless set; read by the next Start.
  void SetResponseTimeout(std::chrono::milliseconds timeout);
  // How long one connection attempt may take (kConnectTimeout unless set; a Start limit that
  // is shorter wins); read by the next Start.
  void SetConnectTimeout(std::chrono::milliseconds timeout);
  // The next Start asks for the body from range's byte on, with If-Range (none: the whole
  // body). The answer is a 206 with its Content-Range, or a 200 with the whole body.
  void SetRange(std::optional<tRangeRequest> range);
  // Cookies the next Start sends (libcurl's cookie lines, as Cookies gives them).
  void SetCookies(QList<QByteArray> cookies);
  // Ends the request at once, without End. The destructor does it too. Not from a handler
  // that runs inside libcurl (Headers, Data): those decline by returning false.
  void Close();
  bool IsRunning() const;

  // Final status code as text ("200"), empty when none arrived.
  QString StatusText() const;
  long StatusCode() const;
  // The body length that the final answer declares: its Content-Length when valid, and 0
  // for an answer that has no body by definition (204, 304).
  std::optional<std::uint64_t> DeclaredLength() const;
  // The final answer's headers (valid from the headers handler on).
  const tAnswerHeaders &Answer() const;
  // Whether the request goes (or went) through a proxy: the one chosen for its last hop,
  // the desktop's or the environment's, with their exceptions (no_proxy) heard.
  bool ThroughProxy() const;
  // The address that gave the final answer, after the redirections followed.
  QString FinalUrl() const;
  // The cookies the request holds once the final answer's headers have come (those the
  // redirections and the answer set, and those it was given), as libcurl's cookie lines.
  const QList<QByteArray> &Cookies() const;
  // Body bytes received so far.
  std::uint64_t Received() const;
  // Why the request failed, once it has ended: the transport's failure, the bound that ran
  // out, or the final answer's error status (also when a handler declined it). None for a
  // good answer and for a handler's own end.
  const tFailureCause &Cause() const;
  // What a handler threw, from the End of a HandlerFailed request until the next Start. End
  // passes it on (std::rethrow_exception) when the program's handler should see it.
  std::exception_ptr HandlerError() const;

  // Trusted CA bundle for TLS (tests use their own certificate); empty = system default.
  static void SetCaFile(const QString &path);

  struct tImpl;

private:
  std::unique_ptr<tImpl> impl_;
};
