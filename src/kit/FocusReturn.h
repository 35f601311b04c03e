// Gives the keyboard focus back to the window that had it before a modal window opened,
// once the modal window has gone. Without a window manager (and under some) the focus
// would otherwise stay nowhere, and the keyboard would reach no window at all.
#pragma once

#include <QPointer>
#include <QWidget>

class tFocusReturn {
public:
  // Remembers the active window; construct it before the modal window.
  tFocusReturn();
  // Activates that window again, if it is still shown and another window is not active.
  ~tFocusReturn();
  tFocusReturn(const tFocusReturn &) = delete;
  tFocusReturn &operator=(const tFocusReturn &) = delete;

private:
  QPointer<QWidget> window_;
};
