// The program's 3D cursors under the numbers 1 to 6 (1 arrow, 2 hand, 3 wait,
// 4 size north-south, 5 size west-east, 6 move; 3 to 6 animated).
#pragma once

#include <QCursor>
#include <QString>

class QWidget;

// Installs the set; runs once before any window exists. A cursor that cannot be
// read leaves its number on the default cursor.
void InstallCursorSet();
// Gives the standard cursors back; runs once at exit.
void GiveBackCursorSet();

// The control shows cursor number (animated ones keep animating). A number
// without an entry shows the default cursor.
void SetControlCursor(QWidget *control, int number);
// The application-wide cursor override by number. It replaces any override in
// force instead of stacking on it; 0 removes the override.
void SetApplicationCursor(int number);

// What number shows right now (the current frame of an animated cursor; the
// default cursor for a number without an entry).
QCursor CursorOfNumber(int number);
// InstallCursorSet reading the six cursor files from folder instead of the
// embedded resources (":/cursors").
void InstallCursorSetFrom(const QString &folder);
