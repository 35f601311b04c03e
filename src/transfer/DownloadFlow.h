// The download flow: the Download button's sequence (check the address, remember it, ask
// for the target, transfer into a partial file, report the end), the Stop button's question,
// and the end of the program while a transfer runs. It drives the window through tFlowView.
#pragma once

#include "platform/NetworkLimits.h"
#include "transfer/DownloadEngine.h"

#include <QString>

class tFlowView;

// How a download ended, in words: "Download complete", "Download stopped" or "Error loading".
QString DownloadEndSummary(tDownloadEnd end);
// How a download into target ended, as one line: "Download complete: name.bin".
QString DownloadEndStatus(tDownloadEnd end, const QString &target);

class tDownloadFlow {
public:
  // limits are read when each check and transfer starts; both must outlive the flow.
  tDownloadFlow(tFlowView &view, const tNetworkLimits &limits);

  // The Download button: runs the sequence, unless it runs already (a queued click that
  // slips into the check or the transfer). When a step throws, the window goes back to the
  // "Work" page and the exception goes on.
  void Download();
  // The Stop button: asks, while the transfer goes on; Yes stops it at once.
  void Stop();
  // Ends the program without a question: open dialogs close unanswered, a running transfer
  // stops as Stop answered Yes (its partial data removed), and the message loop exits with
  // code 0 once the transfer has returned (at once when none runs).
  void EndNow();

  // What the last transfer reported.
  const tDownloadOutcome &Outcome() const { return outcome_; }

private:
  void Sequence();

  tFlowView &view_;
  const tNetworkLimits &limits_;
  tDownloadOutcome outcome_;
  // The sequence runs; it does not start again inside itself.
  bool running_ = false;
  // EndNow was called: no more questions, the program ends once a transfer has stopped.
  bool endingNow_ = false;
};
