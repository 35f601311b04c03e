// The window-system queries of WindowSystem.h on the running application.
#include "kit/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

bool WindowsCanBePlaced() {
  return PlatformPlacesWindows(QGuiApplication::platformName());
}

// The platforms that place windows are the X server's, offscreen's and the like, which also
// clip to masks; Wayland does neither.
bool WindowMasksWork() {
  return WindowsCanBePlaced();
}

bool StartSystemMove(QWidget *window) {
  // On an X server Qt would hand the move to the window manager too, which ends it without
  // telling the program: the snap into the work area at its end would never run.
  if (WindowsCanBePlaced() || !window) return false;
  QWindow *handle = window->window()->windowHandle();
  return handle && handle->startSystemMove();
}

void SetTransientOwner(QWidget *window, QWidget *owner) {
  if (WindowsCanBePlaced() || !window || !owner) return;
  owner = owner->window();
  if (owner == window || !owner->windowHandle()) return;
  window->winId(); // the native window, which carries the relation
  if (QWindow *handle = window->windowHandle()) handle->setTransientParent(owner->windowHandle());
}
