// Paces what a screen reader hears from a widget whose content can change many times a
// second (a byte count, a gauge). A reader speaks every event it gets, in order; a flood of
// them fills its queue and it falls silent until the flood ends. The first change is told
// at once, later ones at most once per interval, and the last change of a burst is always
// told when its interval is over.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

// The pace of the widgets that change while a transfer runs: about once a second.
inline constexpr int kSpokenIntervalMs = 1000;
// How often a screen reader reads out a progress bar's new value (Orca's default): the pace
// of a text that a reader speaks whenever it changes, such as the count of a download.
inline constexpr int kReaderProgressIntervalMs = 10000;

class tEventPace : public QObject {
public:
  // tell sends the event for what the widget shows now. An interval of 0 tells every change.
  tEventPace(int intervalMs, std::function<void()> tell, QObject *parent = nullptr);

  void SetInterval(int intervalMs) { intervalMs_ = intervalMs; }
  // What the widget shows has changed.
  void Changed();
  // Starts over: a change still waiting is dropped, and the next one is told one interval
  // from now at the earliest.
  void Restart();

private:
  void Tell();

  int intervalMs_;
  std::function<void()> tell_;
  QTimer timer_;
  QElapsedTimer sinceTold_;
  bool pending_ = false;
};
