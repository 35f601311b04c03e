#include "download/DownloadEngine.h"

#include "app/ProgramState.h"
#include "download/UrlChecks.h"
#include "platform/HttpRequest.h"
#include "platform/PartFile.h"

#include <QLocale>
#include <QScopeGuard>
#include <QThread>
#include <memory>
#include <optional>

std::chrono::milliseconds DownloadStallLimit = kStallLimit;

namespace {

QLocale CountLocale() {
  QLocale locale;
  // The C locale leaves the separator out by default; the count always shows it.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale;
}

// Measures how long the server has been silent: the time spent waiting for data since the
// last bytes arrived, less the time spent processing messages (a modal Stop question
// pauses the transfer, and that pause is not the server's silence).
class tSilenceClock {
public:
  using tClock = std::chrono::steady_clock;
  void StartWaiting() { mark_ = tClock::now(); }
  void DataArrived() { silent_ = {}; }
  // Adds the time since the last mark; true when the silence has reached the limit.
  bool Expired() {
    const tClock::time_point now = tClock::now();
    silent_ += now - mark_;
    mark_ = now;
    return silent_ >= DownloadStallLimit;
  }

private:
  tClock::duration silent_{};
  tClock::time_point mark_{};
};

} // namespace

QString FormatCount(std::uint64_t count) {
  return CountLocale().toString(static_cast<qulonglong>(count));
}

void StepProgressBar(tProgressView &view, std::uint16_t pause) {
  const int position = view.BarPosition();
  view.SetBarPosition(position < view.BarMaximum() ? position + 1 : 0);
  view.ProcessMessages(pwAfterChunk);
  if (pause > 0) QThread::msleep(pause);
}

bool DownloadToFile(tProgressView &view, tDownloadOutcome *outcomeOut, tPartFile *partFile) {
  tDownloadOutcome local;
  tDownloadOutcome &outcome = outcomeOut ? *outcomeOut : local;
  outcome = tDownloadOutcome{};

  const QString url = NormaliseUrl(DownloadUrl);

  tHttpRequest request;
  // The window keeps painting and answering while the server is slow to answer; the page
  // shown meanwhile (the check's) refuses to close and starts nothing new.
  const tWaitCallback whileOpening = [&view] {
    view.ProcessMessages(pwOpening);
    return true;
  };
  if (request.Open(url, whileOpening) != tHttpStatus::Ok) return true;
  // StopRequested is cleared on every way out once the request is open.
  const auto clearStop = qScopeGuard([] { StopRequested = false; });
  // An error answer is a failed open: its body is no file the user asked for.
  if (request.StatusCode() >= 400) return true;
  const std::optional<std::uint64_t> length = request.DeclaredLength();

  view.TakeLabelsOutOfRow();
  view.ProcessMessages(pwNow);
  if (!length) {
    view.ShowBar();
    view.SetInfoText(QString::fromLatin1(kInfoDownloaded));
    ByteCount = 0;
  } else {
    view.ShowGauge(*length);
    view.SetInfoText(QString::fromLatin1(kInfoRemains));
    ByteCount = *length;
  }
  const QLocale locale = CountLocale();
  const auto showCount = [&] {
    view.SetCountText(locale.toString(static_cast<qulonglong>(ByteCount)));
  };
  showCount();
  StopRequested = false;
  view.ShowLoadPage();
  view.PutLabelsBackInRow();
  view.ProcessMessages(pwNow);

  const std::unique_ptr<char[]> buffer(new char[kChunkSize]);
  // The caller's file, which the caller settles after a failure; or one of our own, whose
  // partial data stays under the target's name.
  tPartFile ownFile;
  tPartFile &file = partFile ? *partFile : ownFile;
  if (!file.Open(TargetFileName)) {
    outcome.end = deCreateFailed;
    return true;
  }
  outcome.targetTouched = file.HoldsPartialData();

  tSilenceClock silence;
  bool stalled = false;
  const tWaitCallback wait = [&]() -> bool {
    if (silence.Expired()) {
      stalled = true;
      return false;
    }
    view.ProcessMessages(pwNow);
    silence.StartWaiting();
    return !StopRequested;
  };

  tDownloadEnd end = deCompleted;
  for (;;) {
    if (StopRequested) {
      end = deStopped;
      break;
    }
    silence.StartWaiting();
    const tReadResult read = request.Read(buffer.get(), kChunkSize, wait);
    if (read.status != tHttpStatus::Ok || read.count == 0) {
      if (read.status == tHttpStatus::Failed)
        end = deReadFailed;
      else if (read.status == tHttpStatus::Stopped)
        end = stalled ? deStalled : StopRequested ? deStopped : deReadFailed;
      else if (length && outcome.bytesWritten != *length)
        end = deReadFailed; // the body ended short of its declared length
      break;
    }
    silence.DataArrived();
    if (!file.WriteAll(buffer.get(), read.count)) {
      end = deWriteFailed;
      break;
    }
    outcome.bytesWritten += read.count;

    if (!length) {
      StepProgressBar(view, 0);
      ByteCount += read.count;
    } else {
      view.AddToGauge(read.count);
      ByteCount = ByteCount > read.count ? ByteCount - read.count : 0;
    }
    showCount();
    view.ProcessMessages(pwAfterChunk);
  }

  // A write error that the system reports only when the file is closed is a failed write too.
  if (end == deCompleted && !file.Commit()) end = deWriteFailed;
  file.Close();
  if (end != deCompleted && !partFile) file.Keep();
  request.Close();
  outcome.end = end;
  return end != deCompleted;
}
