// The program's embedded pictures: the 32 x 32 program icon and the 16 x 16
// button glyphs (transparent background).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The 32 x 32, 16-colour program icon (a globe with a download arrow).
QPixmap ApplicationIcon();
// The same picture as a window icon.
QIcon ApplicationWindowIcon();
// A 16 x 16 glyph by name: "cross" (red cross), "check" (green check mark),
// "info" (information sign in a speech bubble), "download", "stop", "exit".
// An unknown name gives a null pixmap.
QPixmap Glyph(const QString &name);
