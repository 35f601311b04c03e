#include "transfer/DownloadFlow.h"

#include "language/TextPairs.h"
#include "platform/PartFile.h"
#include "transfer/FailureText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

QString DownloadEndSummary(tDownloadEnd end) {
  return Text(end == deCompleted ? txtDownloadComplete
              : end == deStopped ? txtDownloadStopped
                                 : txtErrorLoading);
}

QString DownloadEndStatus(tDownloadEnd end, const QString &target) {
  return DownloadEndSummary(end) + QStringLiteral(": ") + QFileInfo(target).fileName();
}

tDownloadFlow::tDownloadFlow(tFlowView &view, const tNetworkLimits &limits)
    : view_(view), limits_(limits), transfer_(view, limits) {}

void tDownloadFlow::Download() {
  // Messages are processed while the address is checked and while the transfer runs; a
  // second Download that slips in there (a queued click) must not start a second sequence.
  if (state_ != tFlowState::Idle || endingNow_) return;
  const auto idle = qScopeGuard([this] { state_ = tFlowState::Idle; });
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

tCheckResult tDownloadFlow::CheckAddress(const QString &address) {
  tCheckResult result;
  result.cause = CheckUrl(check_, address, limits_);
  if (result.cause) return result;
  result.address = address;
  result.target = TargetNameFromUrl(address);
  return result;
}

bool tDownloadFlow::Enter(tFlowState state) {
  if (endingNow_) return false;
  state_ = state;
  return true;
}

void tDownloadFlow::Sequence() {
  if (!Enter(tFlowState::Checking)) return;
  view_.ShowCheckPage();

  const QString typed = view_.TypedAddress();
  const tCheckResult checked = view_.CheckAddress(typed);
  if (endingNow_) return;
  const QString message = checked.cause || checked.address.isEmpty()
                              ? WithCause(Text(txtWrongUrl), checked.cause)
                          : checked.target.isEmpty() ? Text(txtBadFileName)
                                                     : QString();
  if (!message.isEmpty()) {
    view_.ShowWorkPage();
    view_.ShowMessage(message, tFlowMessage::Error);
    return;
  }
  downloadUrl_ = checked.address;
  targetFileName_ = checked.target;

  view_.RememberAddress(typed);
  if (!Enter(tFlowState::ChoosingTarget)) return;
  const QString chosen = view_.ChooseTarget(targetFileName_);
  if (chosen.isEmpty() || endingNow_) {
    view_.ShowWorkPage();
    return;
  }
  targetFileName_ = chosen;
  QCoreApplication::processEvents();
  // An end requested while the dialog closed (a signal, the session's end) transfers nothing.
  if (!Enter(tFlowState::Transferring)) {
    view_.ShowWorkPage();
    return;
  }

  // Removes its partial data on every way out that did not settle it (an exception).
  tPartFile file;
  const bool failed = transfer_.DownloadToFile(downloadUrl_, targetFileName_, &file);
  view_.TransferOver();
  if (endingNow_) {
    // The program is being ended: the partial data goes, the user's earlier file stays.
    file.Discard();
  } else {
    view_.AnnounceEnd(Outcome().end);
    if (failed) Report(file);
  }
  view_.ShowWorkPage();
  QCoreApplication::processEvents();
}

// A failed or stopped transfer: the message says why, and asks about partial data of this
// transfer only. A file the user had, which a failed open never touched, stays as it was;
// a temporary file that got no byte (a full disk) is no data to keep and goes unasked.
void tDownloadFlow::Report(tPartFile &file) {
  const tDownloadOutcome &outcome = Outcome();
  const bool partialData = outcome.targetTouched && file.HoldsPartialData() &&
                           !(file.IsTemporary() && file.Written() == 0);
  if (!partialData) {
    file.Discard();
    view_.ShowMessage(WithCause(Text(txtErrorLoading), outcome.cause), tFlowMessage::Error);
    return;
  }
  // Yes removes the partial data (the earlier file stays), the other answer puts it under
  // the chosen name.
  const QString question = WithCause(QString::fromUtf8(kRemoveQuestion), outcome.cause);
  if (view_.ShowMessage(question, tFlowMessage::WarningQuery) || endingNow_)
    file.Discard();
  else
    file.Keep();
}

void tDownloadFlow::Stop() {
  // A click that arrives once the transfer has ended (a keyboard click is delivered a moment
  // later) asks nothing.
  if (!transfer_.Running()) return;
  // The transfer goes on under the question. Yes ends it at once; if it ends first, the
  // question closes by itself and its answer counts for nothing. A program being ended
  // stops the transfer whatever the question got.
  const bool stop = view_.ShowMessage(Text(txtAbortProcess), tFlowMessage::Question);
  if (!transfer_.Running()) return;
  if (stop || endingNow_) transfer_.Stop();
}

void tDownloadFlow::EndNow() {
  if (endingNow_) return;
  endingNow_ = true;
  // Open questions and dialogs go unanswered; their loops return before anything else runs.
  view_.CloseDialogs();
  switch (state_) {
  case tFlowState::Idle:
    QCoreApplication::exit(0);
    return;
  case tFlowState::Checking:
    // The check ends now, also while the server is silent; Download ends the program after.
    check_.Cancel();
    return;
  case tFlowState::ChoosingTarget:
    // The dialog has closed unanswered; the sequence goes no further.
    return;
  case tFlowState::Transferring:
    // Stopped as Stop answered Yes, in whatever state the transfer is; its partial data goes.
    if (transfer_.Running()) transfer_.Stop();
    return;
  }
}
