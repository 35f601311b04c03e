#include "kit/FocusReturn.h"

#include <QApplication>

namespace {

// The window that the focus was last given back to. Its activation takes a round trip to
// the window system: a modal window that opens right after the last one closed (a second
// question) finds no active window yet, and returns the focus here.
QPointer<QWidget> lastReturned;

} // namespace

tFocusReturn::tFocusReturn() : window_(QApplication::activeWindow()) {
  if (!window_) window_ = lastReturned;
}

tFocusReturn::~tFocusReturn() {
  if (!window_ || !window_->isVisible()) return;
  const QWidget *active = QApplication::activeWindow();
  if (active && active != window_) return;
  lastReturned = window_;
  window_->activateWindow();
}
