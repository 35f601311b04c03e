// Decoding of one ICO or CUR file image (a static cursor, or one frame of an
// animated cursor) into a picture with its hot spot.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <optional>

struct tCursorImage {
  QImage Image; // ARGB32, transparent where the AND mask is set
  QPoint HotSpot;
};

// Decodes the richest image of the file: the largest, then the one with the
// most colours (so a 16-colour picture wins over its monochrome variant).
// Handles uncompressed 1-, 4-, 8-, 24- and 32-bit pictures with their AND mask,
// and PNG-compressed entries. The hot spot comes from a CUR directory entry
// (an ICO image gets its centre). A malformed file gives no result; nothing
// outside data is read.
std::optional<tCursorImage> DecodeCursorImage(QByteArrayView data);
