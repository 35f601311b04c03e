#include "transfer/PartConnection.h"

#include <iterator>

namespace {

// The pauses before the attempts to continue: the first at once, then growing.
constexpr std::chrono::milliseconds kFirstPauses[] = {
    std::chrono::milliseconds(0), std::chrono::milliseconds(500), std::chrono::milliseconds(1000),
    std::chrono::milliseconds(2000)};

} // namespace

tPartConnection::tPartConnection(int number, const tNetworkLimits &limits) : number_(number) {
  attemptTimer_.setSingleShot(true);
  request_.SetResponseTimeout(limits.response);
  request_.SetSilenceLimit(limits.stall);
  request_.SetConnectTimeout(number == 0 ? std::chrono::milliseconds(kConnectTimeout)
                                         : limits.reconnectConnect);
}

bool tPartConnection::Ask(const QString &url, std::uint64_t from, std::optional<std::uint64_t> end,
                          std::optional<std::uint64_t> length, const QByteArray &validator,
                          bool continuing) {
  request_.Close();
  attemptTimer_.stop();
  // The rest of a part after a break is asked for to the body's end when the part ends
  // there, as a single connection asks for it; a new part always by its bounds.
  const bool toTheEnd = !end || (continuing && length && *end >= *length);
  streamFrom_ = from;
  streamEnd_ = toTheEnd ? length : end;
  if (from == 0 && !continuing && toTheEnd)
    request_.SetRange(std::nullopt);
  else if (validator.isEmpty() && toTheEnd)
    request_.SetRange(std::nullopt); // nothing vouches for a rest: the whole body again
  else
    request_.SetRange(
        tRangeRequest{from, validator, toTheEnd ? std::nullopt : std::optional(*end - 1)});
  continuing_ = continuing;
  partDone_ = false;
  verdict_.reset();
  requestBytes_ = 0;
  state_ = tState::Connecting;
  attemptAge_.start();
  return request_.Start(url);
}

std::chrono::milliseconds tPartConnection::NextPause(std::chrono::milliseconds max) {
  const std::chrono::milliseconds pause =
      pauses_ < int(std::size(kFirstPauses)) ? kFirstPauses[pauses_] : max;
  ++pauses_;
  return std::min(pause, max);
}

void tPartConnection::Close() {
  attemptTimer_.stop();
  request_.Close();
}
