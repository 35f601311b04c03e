// The "Load" page's progress line, gauge and cycling bar, and the taskbar entry's progress.
// The download engine changes the values per chunk, maybe thousands of times a second; the
// widgets change only when what the user sees changes, each at its own pace:
// - the count, a number people read, a few times a second (and its last value at the end);
// - the gauge when its filled width in device pixels or its percentage moves, and the bar's
//   step, at most 20 times a second (on an X server every repaint waits for the server once);
// - the taskbar entry when the gauge has moved, a few times a second at most.
// Between those moments a chunk costs a few additions and comparisons: no clock, no
// formatting, no timer started.
// A screen reader reads the gauge's percentage by itself; of a transfer of unknown size it
// is told the progress line ("Downloaded 1,234 byte") at the pace it reads a gauge, as the
// description of the cycling bar and of the Stop button (a reader speaks the new
// description of the control with the keyboard focus).
#pragma once

#include "kit/EventPace.h"
#include "kit/LauncherEntry.h"

#include <QLocale>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <limits>

class TfrmURLDesign;

class TLoadProgress {
public:
  // The shortest time between two changes of the count's text.
  static constexpr int kCountIntervalMs = 250;

  // design's Load page widgets show the values; it must outlive this object.
  explicit TLoadProgress(TfrmURLDesign &design);

  // The values of the progress view: see tProgressView.
  void SetInfoText(const QString &text);
  // The count as a number, written with the user's grouping when it is shown.
  void SetCount(std::uint64_t count);
  // The count as a text.
  void SetCountText(const QString &text);
  void TakeLabelsOutOfRow();
  void PutLabelsBackInRow();
  void ShowGauge(std::uint64_t maximum);
  void ShowBar();
  void AddToGauge(std::uint64_t count);
  int BarPosition() const { return barPosition_; }
  int BarMaximum() const;
  void SetBarPosition(int position);
  // A line in place of the progress line (info text, count, " byte "); empty brings the
  // progress line back. A screen reader hears a new line once, where it hears the count.
  void ShowStatusLine(const QString &line);

  // Puts the pending values into the widgets now.
  void Apply();
  // The shortest time between two tellings of the count (kReaderProgressIntervalMs).
  void SetSpokenCountInterval(int intervalMs) { spokenCount_.SetInterval(intervalMs); }
  // The transfer has ended: the widgets take its last values and the taskbar entry shows no
  // progress any more (a value still pending would otherwise show it again).
  void End();

private:
  // The count's text, written from the number when one is pending.
  const QString &CountText();
  // The count changed: shown now when it has not been for an interval, else at the
  // interval's end.
  void CountChanged();
  // Shows the count's text and the info text (or the status line in their place).
  void ShowLine();
  // The gauge or the bar has a visible change: it is shown at the next frame.
  void ScheduleFrame();
  void ShowFrame();
  // Tells a screen reader the progress line of a transfer of unknown size; with an empty
  // text, takes it back.
  void TellCount(const QString &line);

  TfrmURLDesign &design_;
  const QLocale locale_;
  QString info_;
  QString countText_;
  std::uint64_t count_ = 0;
  bool countNumberPending_ = false; // count_ is newer than countText_
  bool countChanged_ = false;       // the count has changed since it was last shown
  QString status_;                  // shown in place of the progress line when not empty
  int barPosition_ = 0;
  std::int64_t gaugeProgress_ = 0; // the gauge's progress, ahead of the widget's
  std::int64_t gaugeNextVisible_ = std::numeric_limits<std::int64_t>::max();
  bool countSpoken_ = false; // the cycling bar shows: the count is told
  tEventPace spokenCount_;
  QTimer countTimer_; // runs while the count changes
  QTimer frameTimer_;
  // A transfer's progress on the program's taskbar entry; taken off when the window goes.
  TLauncherEntry launcherEntry_;
};
