// The "Load" page's progress line, gauge and cycling bar, and the taskbar entry's progress.
// The download engine changes the values per chunk, maybe thousands of times a second; the
// widgets take them at screen rate, at most once per frame (on an X server every repaint
// waits for the server once). A screen reader reads the gauge's percentage by itself; of a
// transfer of unknown size it is told the progress line ("Downloaded 1,234 byte") at the
// pace it reads a gauge, as the description of the cycling bar and of the Stop button
// (a reader speaks the new description of the control with the keyboard focus).
#pragma once

#include "kit/EventPace.h"
#include "kit/LauncherEntry.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>

class TfrmURLDesign;

class TLoadProgress {
public:
  // design's Load page widgets show the values; it must outlive this object.
  explicit TLoadProgress(TfrmURLDesign &design);

  // The values of the progress view: see tProgressView.
  void SetInfoText(const QString &text);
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
  // Marks the values changed; the widgets take them at the next screen interval.
  void Schedule();
  // Tells a screen reader the progress line of a transfer of unknown size; with an empty
  // text, takes it back.
  void TellCount(const QString &line);

  TfrmURLDesign &design_;
  QString pendingInfo_;
  QString pendingCount_;
  QString status_; // shown in place of the progress line when not empty
  int barPosition_ = 0;
  std::uint64_t pendingGauge_ = 0; // bytes not yet added to the gauge
  bool dirty_ = false;
  bool countSpoken_ = false; // the cycling bar shows: the count is told
  tEventPace spokenCount_;
  QTimer timer_;
  QElapsedTimer sinceApply_;
  // A transfer's progress on the program's taskbar entry; taken off when the window goes.
  TLauncherEntry launcherEntry_;
};
