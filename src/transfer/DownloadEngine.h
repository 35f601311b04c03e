// The download engine: copies the resource at DownloadUrl into the file TargetFileName in
// 32768-byte chunks and shows the progress on a tProgressView (the main window's "Load" page).
// It runs on the GUI thread, driven by the event loop: the request writes each piece of the
// body to the file as it arrives, while a local event loop waits for the end. Every event is
// processed meanwhile (the Stop button, F1, the close box), and a modal window that opens
// meanwhile (About, the Stop question) does not hold the transfer up.
#pragma once

#include "platform/NetworkLimits.h"
#include "transfer/ProgressView.h"

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>

// Bytes read from the network and written to the file at a time.
inline constexpr std::size_t kChunkSize = 32768;

// The info texts of the progress line (fixed English, not text pairs).
inline constexpr const char *kInfoRemains = "It remains to download ";
inline constexpr const char *kInfoDownloaded = "Downloaded ";

// How a transfer ended.
enum tDownloadEnd {
  deCompleted,    // the whole body is in the file
  deStopped,      // the user confirmed Stop; the bytes so far stay in the file
  deOpenFailed,   // no answer, or a final status of 400 or more: nothing shown, no file touched
  deCreateFailed, // the target file could not be created or emptied
  deReadFailed,   // the connection failed, or the body ended short of its declared length
  deStalled,      // the server sent nothing for the limits' stall time
  deWriteFailed,  // writing the file failed (a full disk, an I/O error)
};

// The details behind DownloadToFile's boolean, for the download flow.
struct tDownloadOutcome {
  tDownloadEnd end = deOpenFailed;
  // True when this transfer has partial data of its own: a temporary file beside
  // TargetFileName, or TargetFileName itself when it was created or emptied as a regular file.
  // Only then may the flow offer to delete the partial data after a failure or a stop: a file
  // that a failed open never touched (or a device such as /dev/full) stays as it was.
  bool targetTouched = false;
  // Body bytes written to the file.
  std::uint64_t bytesWritten = 0;
};

class tPartFile;

// Downloads DownloadUrl (normalised) into TargetFileName, through a temporary file beside it
// (tPartFile) that a completed transfer renames over the target. Returns true when the transfer
// failed or was stopped, false when it completed. Reads DownloadUrl and TargetFileName,
// writes ByteCount (bytes still to come with a declared length, bytes received without one)
// and clears StopRequested. When outcome is given it receives the details: targetTouched and
// bytesWritten as the transfer goes (so they are right also when an exception from the view
// leaves the call), end when the call returns. The file and the request are closed on every
// way out, exceptions included. With partFile the caller owns the file and decides after a
// failure or a stop whether the partial data is kept or discarded; without it the partial
// data stays under the target's name. limits gives the answer's time-out and the longest
// silence in the middle of the body.
bool DownloadToFile(tProgressView &view, tDownloadOutcome *outcome = nullptr,
                    tPartFile *partFile = nullptr, const tNetworkLimits &limits = {});

// True while DownloadToFile's transfer runs: from the request's start to its end (the end
// messages that follow are no longer part of it).
bool DownloadRunning();
// Ends the running transfer at once when StopRequested is set (the Stop question was
// answered Yes), also while the server sends nothing. Nothing else is read or written.
void StopDownloadNow();

// Steps the view's cycling bar: position + 1 while below the maximum, else 0; then sleeps
// pause milliseconds when pause is above 0. The window repaints from the event loop.
void StepProgressBar(tProgressView &view, std::uint16_t pause);

// The count as a whole number with the digits grouped by the default locale's thousands
// separator: 1234567 gives "1,234,567" under an English locale.
QString FormatCount(std::uint64_t count);
