#include "transfer/DownloadFlow.h"

#include "language/TextPairs.h"
#include "platform/PartFile.h"
#include "state/ProgramState.h"
#include "transfer/FlowView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Asked after a failed or stopped transfer that left a file of its own behind.
const QString kRemoveQuestion = QStringLiteral("Error when loading. Remove the saved file?");

} // namespace

QString DownloadEndSummary(tDownloadEnd end) {
  return Text(end == deCompleted ? txtDownloadComplete
              : end == deStopped ? txtDownloadStopped
                                 : txtErrorLoading);
}

QString DownloadEndStatus(tDownloadEnd end, const QString &target) {
  return DownloadEndSummary(end) + QStringLiteral(": ") + QFileInfo(target).fileName();
}

tDownloadFlow::tDownloadFlow(tFlowView &view, const tNetworkLimits &limits)
    : view_(view), limits_(limits) {}

void tDownloadFlow::Download() {
  // Messages are processed while the address is checked and while the transfer runs; a
  // second Download that slips in there (a queued click) must not start a second sequence.
  if (running_) return;
  running_ = true;
  const auto notRunning = qScopeGuard([this] { running_ = false; });
  try {
    Sequence();
    if (endingNow_) QCoreApplication::exit(0);
  } catch (...) {
    // Whichever step broke, the window goes back to the input page, where it can be used and
    // closed again (the busy pages refuse to close). The exception goes on to the program's
    // handler.
    view_.ShowWorkPage();
    view_.TransferOver();
    throw;
  }
}

void tDownloadFlow::Sequence() {
  view_.ShowCheckPage();

  const QString typed = view_.TypedAddress();
  const QString message = view_.CheckAddress(typed);
  if (endingNow_) return;
  if (!message.isEmpty()) {
    view_.ShowWorkPage();
    view_.ShowMessage(message, tFlowMessage::Error);
    return;
  }

  view_.RememberAddress(typed);
  if (!view_.ChooseTarget() || endingNow_) {
    view_.ShowWorkPage();
    return;
  }
  QCoreApplication::processEvents();

  // Removes its partial data on every way out that did not settle it (an exception).
  tPartFile file;
  const bool failed = DownloadToFile(view_, &outcome_, &file, limits_);
  view_.TransferOver();
  if (endingNow_) {
    // The program is being ended: the partial data goes, the user's earlier file stays.
    file.Discard();
  } else {
    view_.AnnounceEnd(outcome_.end);
    if (failed) {
      // Only partial data of this transfer may be offered for deletion; a file the user
      // had, which a failed open never touched, stays as it was. Yes removes the partial
      // data (the earlier file stays), the other answer puts it under the chosen name.
      if (outcome_.targetTouched && file.HoldsPartialData()) {
        if (view_.ShowMessage(kRemoveQuestion, tFlowMessage::WarningQuery) || endingNow_)
          file.Discard();
        else
          file.Keep();
      } else {
        view_.ShowMessage(Text(txtErrorLoading), tFlowMessage::Error);
      }
    }
  }
  view_.ShowWorkPage();
  QCoreApplication::processEvents();
}

void tDownloadFlow::Stop() {
  // A click that arrives once the transfer has ended (a keyboard click is delivered a moment
  // later) asks nothing.
  if (!DownloadRunning()) return;
  // The transfer goes on under the question. Yes ends it at once; if it ends first, the
  // question closes by itself and its answer counts for nothing. A program being ended
  // stops the transfer whatever the question got.
  const bool stop = view_.ShowMessage(Text(txtAbortProcess), tFlowMessage::Question);
  if (!DownloadRunning()) return;
  StopRequested = stop || endingNow_;
  StopDownloadNow();
}

void tDownloadFlow::EndNow() {
  if (endingNow_) return;
  endingNow_ = true;
  // Open questions and dialogs go unanswered; their loops return before anything else runs.
  view_.CloseDialogs();
  if (running_) {
    // The transfer ends now, also while the server is silent; Download ends the program
    // after it.
    StopRequested = true;
    StopDownloadNow();
    return;
  }
  QCoreApplication::exit(0);
}
