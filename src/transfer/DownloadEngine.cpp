#include "transfer/DownloadEngine.h"

#include "language/TextPairs.h"
#include "transfer/UrlChecks.h"

#include <QScopeGuard>
#include <algorithm>

QLocale CountLocale() {
  QLocale locale;
  // The C locale leaves the separator out by default; the count always shows it.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale;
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
}

bool tDownloadEngine::DownloadToFile(const QString &DownloadUrl, const QString &TargetFileName,
                                     tPartFile *partFile) {
  outcome_ = tDownloadOutcome{};
  file_ = partFile ? partFile : &ownFile_;
  target_ = TargetFileName;
  length_.reset();
  end_.reset();
  opened_ = false;
  error_ = nullptr;

  request_.SetResponseTimeout(limits_.response);
  request_.SetSilenceLimit(limits_.stall);
  if (!request_.Start(NormaliseUrl(DownloadUrl))) {
    outcome_.end = deOpenFailed;
    outcome_.cause = {tCauseKind::Other, 0, DownloadUrl};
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
// and the target file is created or emptied.
bool tDownloadEngine::Headers() {
  if (CauseOfStatus(request_.StatusCode(), {})) return false;
  length_ = request_.DeclaredLength();
  opened_ = true;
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
  stopRequested_ = false;
  view_.ShowLoadPage();
  view_.PutLabelsBackInRow();

  if (!file_->Open(target_)) return Failed(deCreateFailed, CauseOfFileError(file_->Error()));
  outcome_.targetTouched = file_->HoldsPartialData();
  return true;
}

// Body bytes: written to the file as they come, then counted chunk by chunk on the view.
bool tDownloadEngine::Data(const char *data, std::size_t size) {
  if (stopRequested_) return Failed(deStopped, {});
  if (!file_->WriteAll(data, size)) return Failed(deWriteFailed, CauseOfFileError(file_->Error()));
  outcome_.bytesWritten += size;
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

void tDownloadEngine::Ended(tHttpEnd end) {
  running_ = false;
  if (!end_) {
    outcome_.cause = request_.Cause();
    switch (end) {
    case tHttpEnd::Complete:
      end_ = opened_ ? deCompleted : deOpenFailed;
      break;
    case tHttpEnd::Stalled:
      end_ = deStalled;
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

void tDownloadEngine::ShowCount() {
  view_.SetCountText(locale_.toString(static_cast<qulonglong>(byteCount_)));
}

// Closes the request and the file on every way out. A completed transfer puts its file
// under the target's name in one step; a write error that the system reports only then is
// a failed write too. After an exception the partial data goes (its owner discards it).
void tDownloadEngine::Finish() {
  running_ = false;
  request_.Close();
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
