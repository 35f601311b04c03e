// One connection of a download: its request, the part of the file it fetches, and its
// attempts to go on after a break. The download engine owns its connections and hears
// their requests' headers, bytes and ends.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/NetworkLimits.h"
#include "transfer/PartAnswer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <optional>

class tPartConnection {
public:
  enum class tState {
    Connecting, // a request is out, its answer has not come
    Receiving,  // the body comes
    Waiting,    // the connection broke: the next attempt waits for its time
  };

  // number is the connection's name in the part scheduler; the first connection of a
  // download is 0. Its requests take their bounds from limits: the first connection's
  // connect takes as long as any request's, a further one's as long as an attempt to
  // continue (a server that does not take it soon does not take it).
  tPartConnection(int number, const tNetworkLimits &limits);
  tPartConnection(const tPartConnection &) = delete;
  tPartConnection &operator=(const tPartConnection &) = delete;

  int Number() const { return number_; }
  tHttpRequest &Request() { return request_; }
  const tHttpRequest &Request() const { return request_; }
  QTimer &AttemptTimer() { return attemptTimer_; }

  tState State() const { return state_; }
  void SetState(tState state) { state_ = state; }
  // True once its body has brought bytes since its last request went out.
  bool Delivering() const { return state_ == tState::Receiving && requestBytes_ > 0; }

  // Sends a request for [from, end) (end exclusive; the whole rest when end is the file's
  // length or unknown) to url. continuing: it continues this connection's own part after a
  // break. False when the request cannot be made (Request().Cause() says why).
  bool Ask(const QString &url, std::uint64_t from, std::optional<std::uint64_t> end,
           std::optional<std::uint64_t> length, const QByteArray &validator, bool continuing);
  // Where the last request's bytes end (exclusive); none: the body's end.
  std::optional<std::uint64_t> StreamEnd() const { return streamEnd_; }
  std::uint64_t StreamFrom() const { return streamFrom_; }
  bool Continuing() const { return continuing_; }
  // The answer was the whole body of a file of length bytes (unknown: none): the stream
  // now covers it from its start on.
  void StartedOver(std::optional<std::uint64_t> length) {
    streamFrom_ = 0;
    streamEnd_ = length;
    partDone_ = false;
  }

  // Body bytes came on the current request.
  void Received(std::uint64_t size) {
    requestBytes_ += size;
    totalBytes_ += size;
  }
  // Bytes received over all its requests: a connection that brought enough has shown that
  // the server takes it.
  std::uint64_t TotalBytes() const { return totalBytes_; }
  // Bytes received on the current request.
  std::uint64_t RequestBytes() const { return requestBytes_; }

  // What its answer said when it was not taken (or it was closed for another's answer):
  // the engine closes it once its request has ended. Cleared by Ask.
  std::optional<tPartAnswer> Verdict() const { return verdict_; }
  void SetVerdict(tPartAnswer verdict) { verdict_ = verdict; }

  // Its part is done; the rest of its request's body is not wanted.
  bool PartDone() const { return partDone_; }
  void SetPartDone() { partDone_ = true; }

  // The pause before the next attempt to continue: the first at once, then growing to max.
  std::chrono::milliseconds NextPause(std::chrono::milliseconds max);
  void ResetPauses() { pauses_ = 0; }
  // Milliseconds since the last request went out; -1 before the first.
  qint64 AttemptAge() const { return attemptAge_.isValid() ? attemptAge_.elapsed() : -1; }

  // Ends the request and the pause at once.
  void Close();

private:
  int number_;
  tHttpRequest request_;
  QTimer attemptTimer_;
  QElapsedTimer attemptAge_;
  tState state_ = tState::Connecting;
  std::uint64_t streamFrom_ = 0;
  std::optional<std::uint64_t> streamEnd_;
  std::uint64_t requestBytes_ = 0;
  std::uint64_t totalBytes_ = 0;
  int pauses_ = 0;
  bool continuing_ = false;
  bool partDone_ = false;
  std::optional<tPartAnswer> verdict_;
};
