#include "transfer/DownloadEngine.h"

#include "language/TextPairs.h"
#include "transfer/UrlChecks.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

using tClock = std::chrono::steady_clock;

// The pauses before the attempts to continue: the first at once, then growing.
constexpr std::chrono::milliseconds kFirstPauses[] = {std::chrono::milliseconds(0),
                                                      std::chrono::milliseconds(500),
                                                      std::chrono::milliseconds(1000),
                                                      std::chrono::milliseconds(2000)};
// An attempt younger than this is not begun again when the network comes back: the
// system's reports come in bursts.
constexpr qint64 kAttemptRestartMs = 1000;

// Causes of a transfer that may go on with another request: the connection, not the server's
// answer or the disk, failed.
bool IsConnectionCause(tCauseKind kind) {
  switch (kind) {
  case tCauseKind::CutShort:
  case tCauseKind::NoAnswer:
  case tCauseKind::Stalled:
  case tCauseKind::TimedOut:
  case tCauseKind::Unreachable:
  case tCauseKind::ConnectionRefused:
  case tCauseKind::NameNotResolved:
  // A proxy on the way that went away, or is not back yet.
  case tCauseKind::ProxyNotFound:
  case tCauseKind::ProxyRefused:
  case tCauseKind::ProxyUnreachable:
  case tCauseKind::ProxyTimedOut:
    return true;
  default:
    return false;
  }
}

} // namespace

QLocale CountLocale() {
  QLocale locale;
  // The C locale leaves the separator out by default; the count always shows it.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale;
}

void tProgressView::SetCount(std::uint64_t count) {
  SetCountText(CountLocale().toString(static_cast<qulonglong>(count)));
}

void StepProgressBar(tProgressView &view) {
  const int position = view.BarPosition();
  view.SetBarPosition(position < view.BarMaximum() ? position + 1 : 0);
}

tDownloadEngine::tDownloadEngine(tProgressView &view, const tNetworkLimits &limits)
    : view_(view), limits_(limits) {
  // The request, the file and the view, tied together by the request's handlers. They run
  // inside libcurl: what the view throws there is kept and thrown again once the request
  // and the file are closed.
  request_.SetHandlers({[this] { return Guarded([this] { return Headers(); }); },
                        [this](const char *data, std::size_t size) {
                          return Guarded([&] { return Data(data, size); });
                        },
                        [this](tHttpEnd end) { Ended(end); }});
  attemptTimer_.setSingleShot(true);
  attemptTimer_.callOnTimeout([this] { Continue(); });
  quietTimer_.callOnTimeout([this] { CheckQuiet(); });
}

bool tDownloadEngine::DownloadToFile(const QString &DownloadUrl, const QString &TargetFileName,
                                     tPartFile *partFile) {
  outcome_ = tDownloadOutcome{};
  file_ = partFile ? partFile : &ownFile_;
  url_ = NormaliseUrl(DownloadUrl);
  target_ = TargetFileName;
  length_.reset();
  validator_.clear();
  end_.reset();
  opened_ = false;
  error_ = nullptr;
  pauses_ = 0;
  reached_ = 0;
  status_.clear();

  request_.SetResponseTimeout(limits_.response);
  request_.SetSilenceLimit(limits_.stall);
  request_.SetConnectTimeout(kConnectTimeout);
  request_.SetRange(std::nullopt);
  state_ = tTransferState::Connecting;
  if (!request_.Start(url_)) {
    state_ = tTransferState::Finished;
    outcome_.end = deOpenFailed;
    outcome_.cause = request_.Cause();
    return true;
  }
  {
    const auto finish = qScopeGuard([this] { Finish(); });
    running_ = true;
    wait_.exec();
  }
  if (error_) std::rethrow_exception(error_);
  outcome_.end = *end_;
  if (outcome_.end == deCompleted || outcome_.end == deStopped) outcome_.cause = {};
  return outcome_.end != deCompleted;
}

void tDownloadEngine::Stop() {
  stopRequested_ = true;
  if (!running_) return;
  if (!end_) end_ = deStopped;
  wait_.quit();
}

template <typename tCall> bool tDownloadEngine::Guarded(const tCall &call) {
  try {
    return call();
  } catch (...) {
    error_ = std::current_exception();
    wait_.quit();
    return false;
  }
}

// The final answer has come: an error answer, or a redirection the client could not follow,
// is a failed open (its body is no file the user asked for); otherwise the "Load" page shows
// and the target file is created or emptied. An answer to a request that continues the body
// goes on in the same file.
bool tDownloadEngine::Headers() {
  if (CauseOfStatus(request_.StatusCode(), {})) return false;
  state_ = tTransferState::Receiving;
  lastByte_ = tClock::now();
  if (opened_) return Continued();
  lastProgress_ = lastByte_;
  length_ = request_.DeclaredLength();
  validator_ = request_.Answer().Validator();
  opened_ = true;
  ShowStart(true);
  quietTimer_.start(std::min<std::chrono::milliseconds>(limits_.quietNotice, std::chrono::seconds(1)));

  if (!file_->Open(target_)) return Failed(deCreateFailed, CauseOfFileError(file_->Error()));
  outcome_.targetTouched = file_->HoldsPartialData();
  return true;
}

// The answer to a request for the rest: a 206 that starts where the file ends, of the same
// whole, is appended; a whole body (a server that ignores ranges, or a file that has changed)
// starts the file and the progress over.
bool tDownloadEngine::Continued() {
  ShowStatus({});
  if (request_.StatusCode() == 206) {
    const std::optional<tContentRange> range = request_.Answer().ContentRange();
    const bool fits = range && range->first == file_->Written() &&
                      (!length_ || range->total == length_);
    return fits || Failed(deReadFailed, {tCauseKind::RangeMismatch});
  }
  if (!file_->Restart()) return Failed(deWriteFailed, CauseOfFileError(file_->Error()));
  outcome_.bytesWritten = 0;
  length_ = request_.DeclaredLength();
  // A new version counts its progress from its own start; the same one again (a server that
  // ignores ranges) must get past the furthest point before it counts as progress.
  const QByteArray validator = request_.Answer().Validator();
  if (!validator.isEmpty() && validator != validator_) reached_ = 0;
  validator_ = validator;
  ShowStart(false);
  return true;
}

// The progress line, the gauge or the bar, from the start of the body; the first time with
// the "Load" page.
void tDownloadEngine::ShowStart(bool first) {
  view_.TakeLabelsOutOfRow();
  if (!length_) {
    view_.ShowBar();
    view_.SetInfoText(QString::fromUtf8(kInfoDownloaded));
    byteCount_ = 0;
  } else {
    view_.ShowGauge(*length_);
    view_.SetInfoText(QString::fromUtf8(kInfoRemains));
    byteCount_ = *length_;
  }
  ShowCount();
  if (first) {
    stopRequested_ = false;
    view_.ShowLoadPage();
  }
  view_.PutLabelsBackInRow();
}

// Body bytes: written to the file as they come, then counted chunk by chunk on the view.
bool tDownloadEngine::Data(const char *data, std::size_t size) {
  if (stopRequested_) return Failed(deStopped, {});
  lastByte_ = tClock::now();
  if (!status_.isEmpty()) ShowStatus({});
  if (!file_->WriteAll(data, size)) return Failed(deWriteFailed, CauseOfFileError(file_->Error()));
  outcome_.bytesWritten += size;
  if (file_->Written() > reached_) {
    reached_ = file_->Written();
    lastProgress_ = lastByte_;
    pauses_ = 0;
  }
  for (std::size_t done = 0; done < size; done += kChunkSize) {
    const std::size_t chunk = std::min(kChunkSize, size - done);
    if (!length_) {
      StepProgressBar(view_);
      byteCount_ += chunk;
    } else {
      view_.AddToGauge(chunk);
      byteCount_ = byteCount_ > chunk ? byteCount_ - chunk : 0;
    }
    ShowCount();
    if (stopRequested_) return Failed(deStopped, {});
  }
  return true;
}

bool tDownloadEngine::Failed(tDownloadEnd end, const tFailureCause &cause) {
  end_ = end;
  outcome_.cause = cause;
  return false;
}

// A request has ended. A connection that broke once the body had begun is made again;
// every other end is the transfer's.
void tDownloadEngine::Ended(tHttpEnd end) {
  if (state_ == tTransferState::Finished) return;
  if (IsBreak(end)) return WaitToContinue();
  state_ = tTransferState::Finished;
  running_ = false;
  if (!end_) {
    outcome_.cause = request_.Cause();
    switch (end) {
    case tHttpEnd::Complete:
      end_ = opened_ ? deCompleted : deOpenFailed;
      break;
    default: // failed, timed out, or declined at an error answer
      end_ = opened_ ? deReadFailed : deOpenFailed;
      break;
    }
  }
  wait_.quit();
  // A question still open about this transfer has no object any more.
  if (opened_) Guarded([this] { return view_.TransferEnded(), true; });
}

bool tDownloadEngine::IsBreak(tHttpEnd end) const {
  if (end_ || !opened_ || stopRequested_) return false;
  return end == tHttpEnd::Stalled ||
         ((end == tHttpEnd::Failed || end == tHttpEnd::TimedOut) &&
          IsConnectionCause(request_.Cause().kind));
}

// The connection broke: the line says so, and the next attempt waits for its pause, or for
// the system's word that the network is back. After the bound without a new byte, the
// transfer fails with that cause.
void tDownloadEngine::WaitToContinue() {
  if (tClock::now() - lastProgress_ >= limits_.reconnectBound) {
    end_ = deReadFailed;
    outcome_.cause = {tCauseKind::GaveUp, 0, {},
                      WholeSeconds(static_cast<long>(limits_.reconnectBound.count()))};
    return Ended(tHttpEnd::Failed);
  }
  state_ = tTransferState::Waiting;
  ShowStatus(Text(txtConnectionLost));
  if (!networkReturn_) networkReturn_ = std::make_unique<tNetworkReturn>([this] { NetworkBack(); });
  const std::chrono::milliseconds pause = pauses_ < int(std::size(kFirstPauses))
                                              ? kFirstPauses[pauses_]
                                              : limits_.reconnectPauseMax;
  ++pauses_;
  attemptTimer_.start(std::min(pause, limits_.reconnectPauseMax));
}

// Asks for the rest of the body: from the file's end on, as long as the resource is still
// the version begun; without a validator, the whole body again.
void tDownloadEngine::Continue() {
  if (state_ != tTransferState::Waiting && state_ != tTransferState::Connecting) return;
  attemptTimer_.stop();
  request_.Close();
  request_.SetConnectTimeout(limits_.reconnectConnect);
  if (validator_.isEmpty())
    request_.SetRange(std::nullopt);
  else
    request_.SetRange(tRangeRequest{file_->Written(), validator_});
  state_ = tTransferState::Connecting;
  ++outcome_.continuations;
  attemptAge_.start();
  if (!request_.Start(url_)) {
    end_ = deReadFailed;
    outcome_.cause = request_.Cause();
    Ended(tHttpEnd::Failed);
  }
}

void tDownloadEngine::NetworkBack() {
  if (state_ == tTransferState::Waiting ||
      (state_ == tTransferState::Connecting && opened_ && attemptAge_.isValid() &&
       attemptAge_.elapsed() >= kAttemptRestartMs))
    Continue();
}

// The body has paused for a while: the line says that the server is awaited.
void tDownloadEngine::CheckQuiet() {
  if (state_ == tTransferState::Receiving && status_.isEmpty() &&
      tClock::now() - lastByte_ >= limits_.quietNotice)
    Guarded([this] { return ShowStatus(Text(txtWaitingForServer)), true; });
}

void tDownloadEngine::ShowStatus(const QString &line) {
  if (line == status_) return;
  status_ = line;
  view_.ShowStatusLine(line);
}

void tDownloadEngine::ShowCount() {
  view_.SetCount(byteCount_);
}

// Closes the request and the file on every way out. A completed transfer puts its file
// under the target's name in one step; a write error that the system reports only then is
// a failed write too. After an exception the partial data goes (its owner discards it).
void tDownloadEngine::Finish() {
  running_ = false;
  state_ = tTransferState::Finished;
  request_.Close();
  attemptTimer_.stop();
  quietTimer_.stop();
  networkReturn_.reset();
  if (!status_.isEmpty() && !error_) ShowStatus({});
  status_.clear();
  if (!end_) end_ = opened_ ? deStopped : deOpenFailed;
  if (file_->IsOpen() && !error_) {
    if (end_ == deCompleted && !file_->Commit())
      Failed(deWriteFailed, CauseOfFileError(file_->Error()));
    file_->Close();
    if (end_ != deCompleted && file_ == &ownFile_) file_->Keep();
  }
  file_->Close();
  if (error_ && file_ == &ownFile_) ownFile_.Discard();
  if (opened_) stopRequested_ = false;
}
