// What the download flow needs of the window it runs on: beyond the progress view of a
// transfer, its pages, the typed address and its history, the check of the address, the
// choice of the target and the messages. The main window implements it; tests bring their
// own.
#pragma once

#include "platform/FailureCause.h"
#include "transfer/DownloadEngine.h"
#include "transfer/ProgressView.h"

#include <QString>

// The kinds of message the flow shows.
enum class tFlowMessage { Error, Question, WarningQuery };

// What the check of an address gives the flow.
struct tCheckResult {
  QString address;     // the address to download (as typed), once the check accepted it
  QString target;      // the proposed file name; empty when none follows from the address
  tFailureCause cause; // why the address failed the check; none when it passed
};

class tFlowView : public tProgressView {
public:
  // The "Check" page, on the screen before the check starts.
  virtual void ShowCheckPage() = 0;
  // Back on the "Work" page, with the URL box's change handling run.
  virtual void ShowWorkPage() = 0;

  // The address in the URL box.
  virtual QString TypedAddress() const = 0;
  // Checks the address and proposes the target's name (tDownloadFlow::CheckAddress does).
  virtual tCheckResult CheckAddress(const QString &address) = 0;
  // The address goes to the top of the history, once, and the box is emptied.
  virtual void RememberAddress(const QString &address) = 0;
  // Asks for the target, proposing the name proposed; gives the chosen file's full path,
  // empty when the user cancelled.
  virtual QString ChooseTarget(const QString &proposed) = 0;

  // The transfer has returned: its last values are shown, and no progress any more.
  virtual void TransferOver() = 0;
  // Tells the user who is not looking at the window how the transfer ended.
  virtual void AnnounceEnd(tDownloadEnd end) = 0;

  // Shows a message; true when a question was answered Yes.
  virtual bool ShowMessage(const QString &text, tFlowMessage kind) = 0;
  // Closes open questions and dialogs unanswered.
  virtual void CloseDialogs() = 0;
};
