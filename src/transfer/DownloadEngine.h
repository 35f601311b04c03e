// The download engine: copies the resource at an address into a file in 32768-byte chunks
// and shows the progress on a tProgressView (the main window's "Load" page). It runs on the
// GUI thread, driven by the event loop: the request writes each piece of the body to the
// file as it arrives, while a local event loop waits for the end. Every event is processed
// meanwhile (the Stop button, F1, the close box), and a modal window that opens meanwhile
// (About, the Stop question) does not hold the transfer up.
//
// A connection that breaks in the middle of the body does not end the download: the engine
// asks again for the rest (Range, with If-Range naming the version it has begun), at once,
// then after growing pauses and whenever the system says the network is back, until a long
// bound passes without a byte. A server that sends the whole body instead starts the file
// over, so a finished file is never a mix of two versions.
//
// A server that caps each connection does not cap the download: where the first answer
// allows it (a length, ranges, a validator, no encoding), further connections fetch other
// parts of the same version into the same file, as many as keep raising the rate (see
// tConnectionGrowth and tPartScheduler).
#pragma once

#include "platform/FailureCause.h"
#include "platform/HttpRequest.h"
#include "platform/NetworkLimits.h"
#include "platform/NetworkReturn.h"
#include "platform/PartFile.h"
#include "transfer/ConnectionGrowth.h"
#include "transfer/PartConnections.h"
#include "transfer/PartScheduler.h"
#include "transfer/ProgressView.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// Bytes read from the network and written to the file at a time.
inline constexpr std::size_t kChunkSize = 32768;

// How a transfer ended.
enum tDownloadEnd {
  deCompleted,    // the whole body is in the file
  deStopped,      // the user confirmed Stop; the bytes so far stay in the file
  deOpenFailed,   // no answer, an error status or a redirection without a target: nothing
                  // shown, no file touched
  deCreateFailed, // the target file could not be created or emptied
  deReadFailed,   // the connection failed and did not come back, or the answer to the
                  // request for the rest was an error
  deWriteFailed,  // writing the file failed (a full disk, an I/O error)
};

// Where a transfer stands.
enum class tTransferState {
  Idle,       // no transfer yet
  Connecting, // a request is out, its answer has not come
  Receiving,  // the body comes
  Waiting,    // the connection broke: the next attempt to continue waits for its time
  Finished,   // the transfer has ended
};

// The details behind DownloadToFile's boolean, for the download flow.
struct tDownloadOutcome {
  tDownloadEnd end = deOpenFailed;
  // True when this transfer has partial data of its own: a temporary file beside the
  // target, or the target itself when it was created or emptied as a regular file. Only
  // then may the flow offer to delete the partial data after a failure or a stop: a file
  // that a failed open never touched (or a device such as /dev/full) stays as it was.
  bool targetTouched = false;
  // Body bytes in the file.
  std::uint64_t bytesWritten = 0;
  // Why it failed; none for a completed or stopped transfer.
  tFailureCause cause;
  // Requests that continued the body after a break.
  int continuations = 0;
  // The most connections that fetched parts at once.
  int mostConnections = 0;
};

class tDownloadEngine {
public:
  // limits are read when each transfer starts (the answer's time-out, the longest silence
  // in the middle of the body, the bounds of continuing); view and limits must outlive the
  // engine.
  tDownloadEngine(tProgressView &view, const tNetworkLimits &limits);
  tDownloadEngine(const tDownloadEngine &) = delete;
  tDownloadEngine &operator=(const tDownloadEngine &) = delete;

  // Downloads DownloadUrl (normalised) into TargetFileName, through a temporary file beside
  // it (tPartFile) that a completed transfer renames over the target. Returns true when the
  // transfer failed or was stopped, false when it completed. Writes ByteCount (bytes still
  // to come with a declared length, bytes received without one) and clears StopRequested.
  // Outcome gives the details: targetTouched and bytesWritten as the transfer goes (so they
  // are right also when an exception from the view leaves the call), end and cause when the
  // call returns. The file and the request are closed on every way out, exceptions
  // included. With partFile the caller owns the file and decides after a failure or a stop
  // whether the partial data is kept or discarded; without it the partial data stays under
  // the target's name.
  bool DownloadToFile(const QString &DownloadUrl, const QString &TargetFileName,
                      tPartFile *partFile = nullptr);

  const tDownloadOutcome &Outcome() const { return outcome_; }
  tTransferState State() const { return state_; }
  // True while a transfer runs: from the request's start to its end, waits to continue
  // included (the end messages that follow are no longer part of it).
  bool Running() const { return running_; }
  // The Stop question was answered Yes: StopRequested is set, and a running transfer ends
  // at once, in whatever state it is. Nothing else is read or written.
  void Stop();
  bool StopRequested() const { return stopRequested_; }
  std::uint64_t ByteCount() const { return byteCount_; }

private:
  template <typename tCall> bool Guarded(const tCall &call);
  tPartConnection &NewConnection();
  bool Headers(tPartConnection &c);
  bool FirstAnswer(tPartConnection &c);
  bool PartAnswer(tPartConnection &c);
  bool Continued(tPartConnection &c);
  bool StartOver(tPartConnection &c);
  void ShowStart(bool first);
  bool Data(tPartConnection &c, const char *data, std::size_t size);
  bool Failed(tDownloadEnd end, const tFailureCause &cause);
  void Ended(tPartConnection &c, tHttpEnd end);
  void EndTransfer(tPartConnection &c, tHttpEnd end);
  void PartEnded(tPartConnection &c);
  void Refuse(tPartConnection &c);
  void Drop(tPartConnection &c);
  bool IsBreak(tPartConnection &c, tHttpEnd end) const;
  void WaitToContinue(tPartConnection &c);
  void Continue(tPartConnection &c);
  bool AskPart(tPartConnection &c);
  void Grow();
  void NetworkBack();
  void CheckQuiet();
  void ShowStatus(const QString &line);
  void ShowCount();
  void UpdateState();
  void Finish();

  tProgressView &view_;
  const tNetworkLimits &limits_;
  QEventLoop wait_;
  tPartFile ownFile_;
  tPartFile *file_ = &ownFile_;
  QString url_;
  QString target_;
  tDownloadOutcome outcome_;
  tTransferState state_ = tTransferState::Idle;
  std::optional<std::uint64_t> length_; // the whole body's length, when the server gave it
  QByteArray validator_;                // what names the version begun (If-Range)
  std::optional<tDownloadEnd> end_;
  std::uint64_t byteCount_ = 0;
  bool stopRequested_ = false;
  bool opened_ = false;
  bool running_ = false;
  std::exception_ptr error_;

  // The connections by their numbers (a closed one leaves an empty place), the parts they
  // fetch, and whether more may come: the first answer allows parts, at the address it
  // came from, with the cookies it was given.
  tPartConnections connections_;
  tPartScheduler parts_;
  tConnectionGrowth growth_;
  QTimer growTimer_;
  bool multi_ = false;
  QString partUrl_;
  QList<QByteArray> cookies_;

  // Continuing after a break: when the last byte came, when the file last grew past the
  // furthest point reached (a server that breaks at the same place each time makes no
  // progress), the line shown in place of the count, and the system's word that the network
  // is back (watched from the first break on).
  std::chrono::steady_clock::time_point lastByte_{};
  std::chrono::steady_clock::time_point lastProgress_{};
  std::uint64_t reached_ = 0;
  QTimer quietTimer_;
  QString status_;
  std::unique_ptr<tNetworkReturn> networkReturn_;
};
