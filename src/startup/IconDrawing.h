// Draws an icon into an image control at the image's height.
#pragma once

#include <QIcon>
#include <QPixmap>

class QLabel;

// Scales icon by image height / icon height (the width follows the same ratio),
// stretches it into (0, 0)-(right, bottom) of a picture of the image's size and
// shows that picture in image; what falls outside is cut off. With transparent
// the picture's background is see-through, otherwise white.
void DrawIconScaled(const QPixmap &icon, QLabel *image, bool transparent);
// The same with the icon's first (natural) size.
void DrawIconScaled(const QIcon &icon, QLabel *image, bool transparent);
