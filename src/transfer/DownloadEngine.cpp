#include "transfer/DownloadEngine.h"

#include "platform/HttpRequest.h"
#include "platform/PartFile.h"
#include "state/ProgramState.h"
#include "transfer/UrlChecks.h"

#include <QLocale>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <exception>
#include <optional>

namespace {

QLocale CountLocale() {
  QLocale locale;
  // The C locale leaves the separator out by default; the count always shows it.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale;
}

// One call of DownloadToFile: the request, the file and the view, tied together by the
// request's handlers, while a local event loop waits for the end. The handlers of the
// request run inside libcurl; what the view throws there is kept and thrown again once the
// request and the file are closed.
class tTransferRun {
public:
  // The caller's file, which the caller settles after a failure; or one of our own, whose
  // partial data stays under the target's name.
  tTransferRun(tProgressView &view, tDownloadOutcome &outcome, tPartFile *file)
      : view_(view), outcome_(outcome), file_(file ? *file : ownFile_), callerOwnsFile_(file) {}

  tDownloadEnd Run(const QString &url, const tNetworkLimits &limits) {
    request_.SetHandlers({[this] { return Guarded([this] { return Headers(); }); },
                          [this](const char *data, std::size_t size) {
                            return Guarded([&] { return Data(data, size); });
                          },
                          [this](tHttpEnd end) { Ended(end); }});
    request_.SetResponseTimeout(limits.response);
    request_.SetSilenceLimit(limits.stall);
    if (!request_.Start(url)) return deOpenFailed;
    {
      const auto finish = qScopeGuard([this] { Finish(); });
      running_ = true;
      wait_.exec();
    }
    if (error_) std::rethrow_exception(error_);
    return *end_;
  }

  bool Running() const { return running_; }

  // Stop was confirmed: the transfer ends now, also while the server is silent.
  void StopNow() {
    if (!end_) end_ = deStopped;
    wait_.quit();
  }

private:
  template <typename tCall> bool Guarded(const tCall &call) {
    try {
      return call();
    } catch (...) {
      error_ = std::current_exception();
      wait_.quit();
      return false;
    }
  }

  // The final answer has come: an error answer is a failed open; otherwise the "Load" page
  // shows and the target file is created or emptied.
  bool Headers() {
    if (request_.StatusCode() >= 400) return false; // its body is no file the user asked for
    length_ = request_.DeclaredLength();
    opened_ = true;
    view_.TakeLabelsOutOfRow();
    if (!length_) {
      view_.ShowBar();
      view_.SetInfoText(QString::fromLatin1(kInfoDownloaded));
      ByteCount = 0;
    } else {
      view_.ShowGauge(*length_);
      view_.SetInfoText(QString::fromLatin1(kInfoRemains));
      ByteCount = *length_;
    }
    ShowCount();
    StopRequested = false;
    view_.ShowLoadPage();
    view_.PutLabelsBackInRow();

    if (!file_.Open(TargetFileName)) {
      end_ = deCreateFailed;
      return false;
    }
    outcome_.targetTouched = file_.HoldsPartialData();
    return true;
  }

  // Body bytes: written to the file as they come, then counted chunk by chunk on the view.
  bool Data(const char *data, std::size_t size) {
    if (StopRequested) return Stopped();
    if (!file_.WriteAll(data, size)) {
      end_ = deWriteFailed;
      return false;
    }
    outcome_.bytesWritten += size;
    for (std::size_t done = 0; done < size; done += kChunkSize) {
      const std::size_t chunk = std::min(kChunkSize, size - done);
      if (!length_) {
        StepProgressBar(view_, 0);
        ByteCount += chunk;
      } else {
        view_.AddToGauge(chunk);
        ByteCount = ByteCount > chunk ? ByteCount - chunk : 0;
      }
      ShowCount();
      if (StopRequested) return Stopped();
    }
    return true;
  }

  bool Stopped() {
    end_ = deStopped;
    return false;
  }

  void Ended(tHttpEnd end) {
    running_ = false;
    if (!end_) {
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

  void ShowCount() { view_.SetCountText(locale_.toString(static_cast<qulonglong>(ByteCount))); }

  // Closes the request and the file on every way out. A completed transfer puts its file
  // under the target's name in one step; a write error that the system reports only then is
  // a failed write too. After an exception the partial data goes (its owner discards it).
  void Finish() {
    running_ = false;
    request_.Close();
    if (!end_) end_ = opened_ ? deStopped : deOpenFailed;
    if (file_.IsOpen() && !error_) {
      if (end_ == deCompleted && !file_.Commit()) end_ = deWriteFailed;
      file_.Close();
      if (end_ != deCompleted && !callerOwnsFile_) file_.Keep();
    }
    file_.Close();
    if (opened_) StopRequested = false;
  }

  tProgressView &view_;
  tDownloadOutcome &outcome_;
  tHttpRequest request_;
  QEventLoop wait_;
  tPartFile ownFile_;
  tPartFile &file_;
  const bool callerOwnsFile_;
  const QLocale locale_ = CountLocale();
  std::optional<std::uint64_t> length_;
  std::optional<tDownloadEnd> end_;
  bool opened_ = false;
  bool running_ = false;
  std::exception_ptr error_;
};

// The transfer that runs, for StopDownloadNow and DownloadRunning.
tTransferRun *currentRun = nullptr;

} // namespace

QString FormatCount(std::uint64_t count) {
  return CountLocale().toString(static_cast<qulonglong>(count));
}

void StepProgressBar(tProgressView &view, std::uint16_t pause) {
  const int position = view.BarPosition();
  view.SetBarPosition(position < view.BarMaximum() ? position + 1 : 0);
  if (pause > 0) QThread::msleep(pause);
}

bool DownloadToFile(tProgressView &view, tDownloadOutcome *outcomeOut, tPartFile *partFile,
                    const tNetworkLimits &limits) {
  tDownloadOutcome local;
  tDownloadOutcome &outcome = outcomeOut ? *outcomeOut : local;
  outcome = tDownloadOutcome{};

  tTransferRun run(view, outcome, partFile);
  tTransferRun *const outer = std::exchange(currentRun, &run);
  const auto restore = qScopeGuard([outer] { currentRun = outer; });
  outcome.end = run.Run(NormaliseUrl(DownloadUrl), limits);
  return outcome.end != deCompleted;
}

bool DownloadRunning() {
  return currentRun && currentRun->Running();
}

void StopDownloadNow() {
  if (currentRun && StopRequested) currentRun->StopNow();
}
