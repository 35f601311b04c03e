// The table of numbered cursors that every window uses: numbers 1 to 6, each a
// static cursor or an animated one, shown on controls and as the application's
// override. A number without an entry shows the default cursor. The program's
// cursor set (startup/CursorSet.h) fills the table at start-up.
#pragma once

#include <QCursor>
#include <QList>
#include <QPair>
#include <memory>

class QWidget;

inline constexpr int kFirstCursorNumber = 1;
inline constexpr int kLastCursorNumber = 6;

// What one number holds: a static cursor (one frame, one step) or an animated one.
struct tCursorEntry {
  QList<QCursor> Frames;
  QList<int> Sequence; // frame per step
  QList<int> Rates;    // 1/60 s per step
  bool Animated() const { return Sequence.size() > 1; }
};
// Null: no entry, the number shows the default cursor.
using tCursorEntryRef = std::shared_ptr<const tCursorEntry>;

// Puts the entries into the table in the order given, keeping those they
// replace; every control and override that shows a number takes its new cursor.
// A second call first restores the kept entries.
void ReplaceCursorEntries(const QList<QPair<int, tCursorEntryRef>> &entries);
// Puts the entries kept by ReplaceCursorEntries back; nothing when none are kept.
void RestoreCursorEntries();

// The control shows cursor number (animated ones keep animating). A number
// without an entry shows the default cursor.
void SetControlCursor(QWidget *control, int number);
// The window system shows a new cursor only when the pointer moves: the control of window
// that is under the pointer shows its cursor now (after a page change, the arrow rather than
// the busy cursor of the page that went).
void ShowCursorUnderPointer(QWidget *window);
// The application-wide cursor override by number. It replaces any override in
// force instead of stacking on it; 0 removes the override.
void SetApplicationCursor(int number);

// What number shows right now (the current frame of an animated cursor; the
// default cursor for a number without an entry).
QCursor CursorOfNumber(int number);
