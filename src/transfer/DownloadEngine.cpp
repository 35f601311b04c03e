#include "transfer/DownloadEngine.h"

#include "language/TextPairs.h"
#include "transfer/PartAnswer.h"
#include "transfer/UrlChecks.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <algorithm>

namespace {

using tClock = std::chrono::steady_clock;
using tState = tPartConnection::tState;

// How many connections a download has and why it added or left one: QT_LOGGING_RULES
// "tarvel.download.debug=true" shows it.
Q_LOGGING_CATEGORY(lcDownload, "tarvel.download", QtInfoMsg)
// An attempt younger than this is not begun again when the network comes back: the
// system's reports come in bursts.
constexpr qint64 kAttemptRestartMs = 1000;

} // namespace

tDownloadEngine::tDownloadEngine(tProgressView &view, const tNetworkLimits &limits)
    : view_(view), limits_(limits) {
  growTimer_.callOnTimeout([this] { Grow(); });
  quietTimer_.callOnTimeout([this] { CheckQuiet(); });
}

// A connection tied to the engine by its request's handlers. They run inside libcurl: what
// the view throws there is kept and thrown again once the requests and the file are closed.
tPartConnection &tDownloadEngine::NewConnection() {
  tPartConnection *c = &connections_.Add(limits_);
  c->Request().SetHandlers({[this, c] { return Guarded([this, c] { return Headers(*c); }); },
                            [this, c](const char *data, std::size_t size) {
                              return Guarded([&] { return Data(*c, data, size); });
                            },
                            [this, c](tHttpEnd end) { Ended(*c, end); }});
  c->AttemptTimer().callOnTimeout([this, c] { Continue(*c); });
  return *c;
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
  reached_ = 0;
  status_.clear();
  connections_.Clear();
  multi_ = false;
  parts_.Reset(0, 0);

  tPartConnection &first = NewConnection();
  state_ = tTransferState::Connecting;
  if (!first.Ask(url_, 0, std::nullopt, std::nullopt, {}, false)) {
    state_ = tTransferState::Finished;
    outcome_.end = deOpenFailed;
    outcome_.cause = first.Request().Cause();
    connections_.Clear();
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

// A final answer has come: the download's first, a part's, or a continuation's.
bool tDownloadEngine::Headers(tPartConnection &c) {
  if (end_) return false;
  if (!opened_) return FirstAnswer(c);
  if (c.Continuing()) return Continued(c);
  return PartAnswer(c);
}

// The download's first answer: an error answer, or a redirection the client could not
// follow, is a failed open (its body is no file the user asked for); otherwise the "Load"
// page shows, the target file is created or emptied and its room taken, and the answer
// says whether other connections may fetch parts of it.
bool tDownloadEngine::FirstAnswer(tPartConnection &c) {
  const tHttpRequest &request = c.Request();
  if (CauseOfStatus(request.StatusCode(), {})) return false;
  c.SetState(tState::Receiving);
  state_ = tTransferState::Receiving;
  lastByte_ = lastProgress_ = tClock::now();
  length_ = request.DeclaredLength();
  validator_ = request.Answer().Validator();
  parts_.Reset(length_.value_or(UINT64_MAX), c.Number());
  opened_ = true;
  ShowStart(true);
  quietTimer_.start(
      std::min<std::chrono::milliseconds>(limits_.quietNotice, std::chrono::seconds(1)));

  if (!file_->Open(target_)) return Failed(deCreateFailed, CauseOfFileError(file_->Error()));
  outcome_.targetTouched = file_->HoldsPartialData();
  if (length_ && !file_->Reserve(*length_))
    return Failed(deWriteFailed, CauseOfFileError(file_->Error()));

  // Parts go only into a file that takes bytes at any place.
  multi_ = limits_.mostConnections > 1 && OffersParts(request.Answer(), length_) &&
           file_->HoldsPartialData();
  outcome_.mostConnections = 1;
  if (multi_) {
    partUrl_ = request.FinalUrl();
    cookies_ = request.Cookies();
    growth_ = tConnectionGrowth(limits_);
    growth_.Start(lastByte_, 0);
    growTimer_.start(growth_.TickInterval());
  } else {
    qCDebug(lcDownload) << "one connection: the answer gives no parts (length, ranges, "
                           "validator or encoding)";
  }
  return true;
}

// The answer to a request for a part: a 206 of exactly that part of this version is taken.
// A server that refuses another connection (503, 429) keeps those that work; any other
// answer is not certain, and no more connections are opened. A whole body of another
// version starts the download over on this connection.
bool tDownloadEngine::PartAnswer(tPartConnection &c) {
  const tPartAsked asked{c.StreamFrom(), c.StreamEnd().value_or(*length_) - 1, *length_,
                         validator_};
  const tPartAnswer verdict = JudgePartAnswer(c.Request().StatusCode(), c.Request().Answer(), asked,
                                              connections_.Live() == 1);
  if (verdict == tPartAnswer::StartOver) return StartOver(c);
  if (verdict != tPartAnswer::Taken) return c.SetVerdict(verdict), false;
  c.SetState(tState::Receiving);
  UpdateState();
  return true;
}

// The answer to a request for the rest of a part after a break: a 206 that starts where the
// part goes on, of the same whole, is taken; a whole body (a server that ignores ranges, or
// a file that has changed) starts the file and the progress over.
bool tDownloadEngine::Continued(tPartConnection &c) {
  const tHttpRequest &request = c.Request();
  if (CauseOfStatus(request.StatusCode(), {})) return false;
  ShowStatus({});
  if (request.StatusCode() == 206) {
    const std::optional<tContentRange> range = request.Answer().ContentRange();
    const bool fits =
        range && range->first == c.StreamFrom() && (!length_ || range->total == length_);
    if (!fits) return Failed(deReadFailed, {tCauseKind::RangeMismatch});
    c.SetState(tState::Receiving);
    UpdateState();
    return true;
  }
  return StartOver(c);
}

// A whole body came: the file, the parts and the progress start over with it, on this one
// connection; the others are closed.
bool tDownloadEngine::StartOver(tPartConnection &c) {
  const tHttpRequest &request = c.Request();
  // The others close: at once where no request runs, else at their next byte or end.
  for (tPartConnection *other : connections_.All())
    if (other != &c && other->State() == tState::Waiting)
      connections_.Close(*other);
    else if (other != &c)
      other->SetVerdict(tPartAnswer::Uncertain);
  if (!file_->Restart()) return Failed(deWriteFailed, CauseOfFileError(file_->Error()));
  length_ = request.DeclaredLength();
  if (length_ && !file_->Reserve(*length_))
    return Failed(deWriteFailed, CauseOfFileError(file_->Error()));
  outcome_.bytesWritten = 0;
  parts_.Reset(length_.value_or(UINT64_MAX), c.Number());
  c.StartedOver(length_);
  // A new version counts its progress from its own start; the same one again (a server that
  // ignores ranges) must get past the furthest point before it counts as progress.
  const QByteArray validator = request.Answer().Validator();
  if (!validator.isEmpty() && validator != validator_) reached_ = 0;
  validator_ = validator;
  if (multi_) qCDebug(lcDownload) << "a whole body came: one connection from its start on";
  multi_ = false;
  growTimer_.stop();
  c.SetState(tState::Receiving);
  UpdateState();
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

// Body bytes of one connection: written into its part of the file as they come, then the
// bytes new to the file counted chunk by chunk on the view. A stream that reaches the end of
// its part goes on into the following part when nobody fetches that one, else it ends there.
bool tDownloadEngine::Data(tPartConnection &c, const char *data, std::size_t size) {
  if (stopRequested_) return Failed(deStopped, {});
  if (end_ || c.Verdict()) return false;
  lastByte_ = tClock::now();
  if (!status_.isEmpty()) ShowStatus({});
  c.Received(size);
  std::uint64_t added = 0;
  while (size > 0) {
    const std::optional<std::uint64_t> at = parts_.NextOf(c.Number());
    const std::size_t taken = at ? parts_.Take(c.Number(), size, added) : 0;
    if (taken > 0 && !file_->WriteAt(*at, data, taken))
      return Failed(deWriteFailed, CauseOfFileError(file_->Error()));
    data += taken;
    size -= taken;
    if (size > 0 && !parts_.Extend(c.Number(), c.StreamEnd().value_or(UINT64_MAX))) {
      c.SetPartDone();
      break;
    }
  }
  outcome_.bytesWritten = parts_.Done();
  if (outcome_.bytesWritten > reached_) {
    reached_ = outcome_.bytesWritten;
    lastProgress_ = lastByte_;
  }
  // A request that brought a fair amount starts the pauses afresh; one that breaks after a
  // few bytes each time waits longer each time.
  if (c.RequestBytes() >= limits_.minPart / 4) c.ResetPauses();
  for (std::uint64_t done = 0; done < added; done += kChunkSize) {
    const std::uint64_t chunk = std::min<std::uint64_t>(kChunkSize, added - done);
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
  return !c.PartDone();
}

bool tDownloadEngine::Failed(tDownloadEnd end, const tFailureCause &cause) {
  end_ = end;
  outcome_.cause = cause;
  return false;
}

// A connection's request has ended. A part that is done lets its connection take another;
// a connection that broke once the body had begun is made again; an answer that was not
// taken closes that connection; every other end is the transfer's.
void tDownloadEngine::Ended(tPartConnection &c, tHttpEnd end) {
  if (state_ == tTransferState::Finished) return;
  if (end_) return EndTransfer(c, end);
  if (const std::optional<tPartAnswer> verdict = c.Verdict()) {
    if (*verdict == tPartAnswer::Refused) return Refuse(c);
    if (connections_.Live() > 1) {
      qCDebug(lcDownload) << "connection" << c.Number()
                          << "got an answer that is not certain: no more connections";
      growth_.Halt();
      return Drop(c);
    }
    // The last connection: its answer is the download's.
    return EndTransfer(c, tHttpEnd::Failed);
  }
  if (c.PartDone() || (end == tHttpEnd::Complete && opened_)) return PartEnded(c);
  if (IsBreak(c, end)) {
    // A connection of the server's that never brought much is one it does not want.
    if (c.Number() != 0 && c.TotalBytes() < limits_.minPart / 4 && connections_.Live() > 1)
      return Refuse(c);
    return WaitToContinue(c);
  }
  if (opened_ && !c.Continuing() && c.Number() != 0 && connections_.Live() > 1) return Refuse(c);
  EndTransfer(c, end);
}

void tDownloadEngine::EndTransfer(tPartConnection &c, tHttpEnd end) {
  state_ = tTransferState::Finished;
  running_ = false;
  if (!end_) {
    outcome_.cause = c.Request().Cause();
    if (!opened_)
      end_ = deOpenFailed;
    else if (end == tHttpEnd::Complete)
      end_ = deCompleted;
    else if (outcome_.cause.kind == tCauseKind::None)
      end_ = deReadFailed, outcome_.cause = {tCauseKind::RangeMismatch};
    else
      end_ = deReadFailed;
  }
  wait_.quit();
  // A question still open about this transfer has no object any more.
  if (opened_) Guarded([this] { return view_.TransferEnded(), true; });
}

// A connection's part is done: the download is complete, or the connection takes a part
// nobody fetches, or half of the largest part left; else it closes.
void tDownloadEngine::PartEnded(tPartConnection &c) {
  if (!length_ || parts_.Complete()) return EndTransfer(c, tHttpEnd::Complete);
  c.SetState(tState::Connecting);
  if (AskPart(c)) return;
  qCDebug(lcDownload) << "connection" << c.Number() << "closes: no part left worth another";
  Drop(c);
}

// Gives the connection a part to fetch and asks for it. False when there is none worth it,
// or the request cannot be made.
bool tDownloadEngine::AskPart(tPartConnection &c) {
  const std::optional<tPartScheduler::tPart> part =
      parts_.Assign(c.Number(), multi_ ? limits_.minPart : UINT64_MAX / 4);
  if (!part) return false;
  qCDebug(lcDownload) << "connection" << c.Number() << "fetches bytes" << part->next << "to"
                      << part->end;
  c.Request().SetCookies(cookies_);
  const bool asked = c.Ask(partUrl_.isEmpty() ? url_ : partUrl_, part->next, part->end, length_,
                           validator_, false);
  UpdateState();
  return asked;
}

// The server does not take this connection: it closes, and the download stays with those
// that work. The only connection left goes on as after a break instead.
void tDownloadEngine::Refuse(tPartConnection &c) {
  if (connections_.Live() <= 1) return WaitToContinue(c);
  growth_.Refused(connections_.Live() - 1);
  qCDebug(lcDownload) << "connection" << c.Number() << "refused (" << c.Request().StatusText()
                      << "): staying at" << growth_.Cap() << "connections";
  Drop(c);
}

// The connection closes; its part, with the bytes in it, waits for another connection.
void tDownloadEngine::Drop(tPartConnection &c) {
  parts_.Release(c.Number());
  connections_.Close(c);
  UpdateState();
  // A part that nobody fetches goes to a connection that is free; with none left, this one
  // is opened again for it.
  if (parts_.HasUnowned() && connections_.Live() == 0 && !end_) {
    tPartConnection &next = NewConnection();
    if (!AskPart(next)) EndTransfer(next, tHttpEnd::Failed);
  }
}

bool tDownloadEngine::IsBreak(tPartConnection &c, tHttpEnd end) const {
  if (end_ || !opened_ || stopRequested_) return false;
  return end == tHttpEnd::Stalled || ((end == tHttpEnd::Failed || end == tHttpEnd::TimedOut) &&
                                      IsConnectionCause(c.Request().Cause().kind));
}

// The connection broke: the line says so when no other brings bytes, and its next attempt
// waits for its pause, or for the system's word that the network is back. After the bound
// without a new byte, the transfer fails with that cause.
void tDownloadEngine::WaitToContinue(tPartConnection &c) {
  if (tClock::now() - lastProgress_ >= limits_.reconnectBound) {
    end_ = deReadFailed;
    outcome_.cause = {
        tCauseKind::GaveUp, 0, {}, WholeSeconds(static_cast<long>(limits_.reconnectBound.count()))};
    return EndTransfer(c, tHttpEnd::Failed);
  }
  c.SetState(tState::Waiting);
  UpdateState();
  if (state_ == tTransferState::Waiting) ShowStatus(Text(txtConnectionLost));
  if (!networkReturn_) networkReturn_ = std::make_unique<tNetworkReturn>([this] { NetworkBack(); });
  c.AttemptTimer().start(c.NextPause(limits_.reconnectPauseMax));
}

// Asks for the rest of the connection's part: from where it goes on, as long as the
// resource is still the version begun; without a validator, the whole body again.
void tDownloadEngine::Continue(tPartConnection &c) {
  if (c.State() == tState::Receiving || state_ == tTransferState::Finished) return;
  const std::optional<std::uint64_t> next = parts_.NextOf(c.Number());
  if (!next) return Drop(c); // another connection took its part meanwhile
  c.Request().SetConnectTimeout(limits_.reconnectConnect);
  c.Request().SetCookies(multi_ ? cookies_ : QList<QByteArray>{});
  ++outcome_.continuations;
  const bool asked =
      c.Ask(multi_ ? partUrl_ : url_, *next, length_ ? parts_.EndOf(c.Number()) : std::nullopt,
            length_, validator_, true);
  UpdateState();
  if (!asked) {
    end_ = deReadFailed;
    outcome_.cause = c.Request().Cause();
    EndTransfer(c, tHttpEnd::Failed);
  }
}

// Once a window: another connection when the rate says it pays and a part is worth it.
void tDownloadEngine::Grow() {
  connections_.Sweep();
  if (!multi_ || end_) return growTimer_.stop();
  const int add = growth_.Tick(tClock::now(), parts_.Done(), connections_.Delivering(),
                               *length_ - parts_.Done());
  if (!growth_.Reason().empty())
    qCDebug(lcDownload).noquote() << QString::fromStdString(growth_.Reason());
  for (int i = 0;
       i < add && connections_.Live() < growth_.Cap() && parts_.WorthAnother(limits_.minPart);
       ++i) {
    tPartConnection &c = NewConnection();
    if (!AskPart(c)) Drop(c);
  }
  outcome_.mostConnections = std::max(outcome_.mostConnections, connections_.Live());
  if (growth_.Halted()) growTimer_.stop();
}

void tDownloadEngine::NetworkBack() {
  for (tPartConnection *c : connections_.All())
    if ((c->State() == tState::Waiting || (c->State() == tState::Connecting && c->Continuing() &&
                                           c->AttemptAge() >= kAttemptRestartMs)))
      Continue(*c);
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

// The transfer's state from its connections': receiving while any receives, waiting while
// all that are left wait.
void tDownloadEngine::UpdateState() {
  if (state_ == tTransferState::Finished) return;
  const tState leading = connections_.Leading().value_or(tState::Connecting);
  state_ = leading == tState::Receiving ? tTransferState::Receiving
           : leading == tState::Waiting ? tTransferState::Waiting
                                        : tTransferState::Connecting;
}

// Closes the requests and the file on every way out. A completed transfer puts its file
// under the target's name in one step; a write error that the system reports only then is
// a failed write too. A file that did not complete keeps only its bytes from the start on
// without a gap. After an exception the partial data goes (its owner discards it).
void tDownloadEngine::Finish() {
  running_ = false;
  state_ = tTransferState::Finished;
  connections_.CloseAll();
  growTimer_.stop();
  quietTimer_.stop();
  networkReturn_.reset();
  if (!status_.isEmpty() && !error_) ShowStatus({});
  status_.clear();
  if (!end_) end_ = opened_ ? deStopped : deOpenFailed;
  if (outcome_.mostConnections > 1)
    qCDebug(lcDownload) << "ended with" << outcome_.mostConnections << "connections at most";
  if (file_->IsOpen() && !error_) {
    if (end_ == deCompleted && !file_->Commit())
      Failed(deWriteFailed, CauseOfFileError(file_->Error()));
    if (end_ != deCompleted && length_) file_->Truncate(parts_.ContiguousDone());
    file_->Close();
    if (end_ != deCompleted && file_ == &ownFile_) file_->Keep();
  }
  file_->Close();
  if (error_ && file_ == &ownFile_) ownFile_.Discard();
  if (opened_) stopRequested_ = false;
}
