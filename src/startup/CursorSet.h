// The program's 3D cursors under the numbers 1 to 6 (1 arrow, 2 hand, 3 wait,
// 4 size north-south, 5 size west-east, 6 move; 3 to 6 animated), read from
// their files into the cursor table that the windows show them from.
#pragma once

#include "kit/CursorTable.h"

#include <QString>

// Installs the set; runs once before any window exists. A cursor that cannot be
// read leaves its number on the default cursor.
void InstallCursorSet();
// Gives the standard cursors back; runs once at exit.
void GiveBackCursorSet();

// InstallCursorSet reading the six cursor files from folder instead of the
// embedded resources (":/cursors").
void InstallCursorSetFrom(const QString &folder);
