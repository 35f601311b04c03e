// What the download engine needs of the window that shows a transfer: the "Load" page, the
// progress line (info text, count, " byte "), a gauge or a cycling bar.
// The main window implements it with its widgets; tests and benchmarks bring their own.
//
// The engine changes the model values (gauge progress, count, bar position) after every
// chunk, from inside the request's handlers: a view must not open a loop of its own there.
// It should repaint only when what the user sees changes, not per chunk, and keep the cost of
// a call that changes nothing visible to a few operations.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

class tProgressView {
public:
  virtual ~tProgressView() = default;

  // Shows the notebook page 3, captioned "Load".
  virtual void ShowLoadPage() = 0;

  // The texts of lblInfo (the info text) and lblLoad (the count).
  virtual void SetInfoText(const QString &text) = 0;
  virtual void SetCountText(const QString &text) = 0;
  // The count (ByteCount), after every chunk. By default its text in CountLocale() goes to
  // SetCountText at once; a view that shows the count at a reading pace writes only the
  // texts it shows.
  virtual void SetCount(std::uint64_t count);

  // Takes lblInfo and lblLoad out of the right-aligned row (no alignment, left edge 0), so
  // that their texts can change without the row moving.
  virtual void TakeLabelsOutOfRow() = 0;
  // Puts lblLoad back into the right-aligned row, then lblInfo, so that the row reads
  // info text, count, " byte " from left to right.
  virtual void PutLabelsBackInRow() = 0;

  // The gauge visible with progress 0 and the given maximum; the bar hidden.
  virtual void ShowGauge(std::uint64_t maximum) = 0;
  // The bar visible at position 0; the gauge hidden.
  virtual void ShowBar() = 0;
  // Adds count to the gauge's progress; the gauge clamps it to its maximum.
  virtual void AddToGauge(std::uint64_t count) = 0;

  // The cycling bar (minimum 0), for StepProgressBar.
  virtual int BarPosition() const = 0;
  virtual int BarMaximum() const = 0;
  virtual void SetBarPosition(int position) = 0;

  // A line in place of the progress line while the transfer waits: for the connection to be
  // made again, or for a server that has sent nothing for a while. An empty line brings
  // the progress line back. A screen reader hears each new line once.
  virtual void ShowStatusLine(const QString &line) { (void)line; }

  // The transfer has ended (completed, failed or stopped), from the event loop. A question
  // about it that is still open has no object any more.
  virtual void TransferEnded() {}
};

// The locale the progress line's count is written in: the user's, with the thousands
// separator always shown (1234567 gives "1,234,567" under an English locale).
QLocale CountLocale();

// Steps the view's cycling bar: position + 1 while below the maximum, else 0. The window
// repaints from the event loop.
void StepProgressBar(tProgressView &view);
