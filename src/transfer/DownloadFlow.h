// The download flow: the Download button's sequence (check the address, remember it, ask
// for the target, transfer into a partial file, report the end), the Stop button's question,
// and the end of the program while a check or a transfer runs. It drives the window through
// tFlowView, and owns what it waits for: the check's request and the transfer.
#pragma once

#include "platform/NetworkLimits.h"
#include "transfer/DownloadEngine.h"
#include "transfer/FlowView.h"
#include "transfer/UrlChecks.h"

#include <QString>

// How a download ended, in words: "Download complete", "Download stopped" or "Error loading".
QString DownloadEndSummary(tDownloadEnd end);
// How a download into target ended, as one line: "Download complete: name.bin".
QString DownloadEndStatus(tDownloadEnd end, const QString &target);

// Where the flow stands. An end request (EndNow) has one rule in each: Idle ends the program
// at once; Checking ends the check; ChoosingTarget closes the dialog and transfers nothing;
// Transferring stops the transfer and removes its partial data. The sequence moves from step
// to step only through Enter, which refuses once an end is requested.
enum class tFlowState { Idle, Checking, ChoosingTarget, Transferring };

class tDownloadFlow {
public:
  // limits are read when each check and transfer starts; both must outlive the flow.
  tDownloadFlow(tFlowView &view, const tNetworkLimits &limits);
  tDownloadFlow(const tDownloadFlow &) = delete;
  tDownloadFlow &operator=(const tDownloadFlow &) = delete;

  // The Download button: runs the sequence, unless it runs already (a queued click that
  // slips into the check or the transfer). When a step throws, the window goes back to the
  // "Work" page and the exception goes on.
  void Download();
  // The check step (the view's CheckAddress calls it): asks the server whether the address
  // answers, within the limits' check bound, and proposes the target's name from it.
  tCheckResult CheckAddress(const QString &address);
  // The Stop button: asks, while the transfer goes on; Yes stops it at once.
  void Stop();
  // Ends the program without a question: open dialogs close unanswered, a running check
  // ends at once, a running transfer stops as Stop answered Yes (its partial data removed),
  // and the message loop exits with code 0 once the sequence has returned (at once when
  // none runs).
  void EndNow();

  // The address the check accepted, and the target: first the proposed name, then the full
  // path chosen for it.
  const QString &DownloadUrl() const { return downloadUrl_; }
  const QString &TargetFileName() const { return targetFileName_; }
  // The transfer (benchmarks drive it directly), and what it reported last.
  tDownloadEngine &Transfer() { return transfer_; }
  const tDownloadEngine &Transfer() const { return transfer_; }
  const tDownloadOutcome &Outcome() const { return transfer_.Outcome(); }
  tFlowState State() const { return state_; }

private:
  void Sequence();
  // Moves the sequence on to state; false (and nothing changes) once an end is requested.
  bool Enter(tFlowState state);
  void Report(tPartFile &file);

  tFlowView &view_;
  const tNetworkLimits &limits_;
  tUrlCheck check_;
  tDownloadEngine transfer_;
  QString downloadUrl_;
  QString targetFileName_;
  tFlowState state_ = tFlowState::Idle;
  // EndNow was called: no more questions, the program ends once the sequence has returned.
  bool endingNow_ = false;
};
