// What the window system lets the program do with its own windows. On an X server the
// program places, moves and animates its windows itself; a Wayland compositor gives clients
// no positions, so there the compositor places windows (over their owner), moves them when
// asked at a press (startSystemMove), and shapes them only by what they paint.
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The Qt platform the program asks for before the application object exists, from the
// values of WAYLAND_DISPLAY and QT_QPA_PLATFORM: under Wayland, X11 first (XWayland, where the
// program can place its windows) and native Wayland when no X server answers. Empty: ask
// for nothing, Qt's own choice or the user's value stands.
QByteArray PlatformRequest(const QByteArray &waylandDisplay, const QByteArray &userPlatform);
// True when a client of the named Qt platform can put its windows where it wants.
bool PlatformPlacesWindows(const QString &platformName);

// The running application's platform: the program places (and animates) its windows.
bool WindowsCanBePlaced();
// The running application's platform clips windows to their masks. Elsewhere a mask only
// limits where the window takes the mouse: its shape must be painted on a see-through window.
bool WindowMasksWork();
// Where the program cannot place windows, asks the window system to move window with the
// mouse from the press going on now; true when the window system took the move over. False
// wherever the program moves its windows itself.
bool StartSystemMove(QWidget *window);
// Where the program cannot place windows, makes owner's window the transient parent of
// window (a dialog over its owner), so that the compositor places it there. Elsewhere, and
// without an owner, nothing changes.
void SetTransientOwner(QWidget *window, QWidget *owner);
