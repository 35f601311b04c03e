/*
 * Decodes ICO and CUR file images into ARGB32 pictures. DecodeCursorImage checks the 6-byte header
 * and the 16-byte directory entries, slices each entry's bytes after bounds checks, and decodes
 * them either as PNG through QImage or as an uncompressed bitmap through DecodeIconBitmap. It
 * keeps the largest image, then the deepest. Every read through U16 and U32 is preceded by a size
 * check against the view.
 */
#include "startup/CursorImage.h"

#include <QtEndian>
#include <cstdint>

namespace {

// Caps both sides of a decoded picture; a bitmap's stored height may reach twice this, since it
// covers the mask too.
constexpr int MaxSide = 256;

// The caller must ensure at plus 2 (or 4 for U32) lies within d; neither helper checks.
std::uint16_t U16(QByteArrayView d, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(d.data() + at);
}
std::uint32_t U32(QByteArrayView d, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(d.data() + at);
}

// Rows are padded to a multiple of four bytes. For example, width 5 at 1 bit gives (5+31)/32*4 = 4
// bytes, and at 24 bits gives (120+31)/32*4 = 16 bytes.
qsizetype RowBytes(int width, int bits) {
  return ((qsizetype(width) * bits + 31) / 32) * 4;
}

bool IsPng(QByteArrayView image) {
  return image.size() >= 8 && image.first(8) == QByteArrayView("\x89PNG\r\n\x1a\n", 8);
}

// Decodes a device-independent bitmap as stored in icon files: the header, the
// palette, the colour rows (bottom-up) and then the AND mask rows, the stored
// height covering both.
std::optional<QImage> DecodeIconBitmap(QByteArrayView dib) {
  // Forty bytes hold every header field read below, the last at offset 32.
  if (dib.size() < 40) return std::nullopt;
  const std::uint32_t headerSize = U32(dib, 0);
  const std::int32_t width = std::int32_t(U32(dib, 4));
  const std::int32_t doubleHeight = std::int32_t(U32(dib, 8));
  const int planes = U16(dib, 12);
  const int bits = U16(dib, 14);
  const std::uint32_t compression = U32(dib, 16);
  std::uint32_t colours = U32(dib, 32);
  if (headerSize < 40 || headerSize > std::uint32_t(dib.size())) return std::nullopt;
  // Negative (top-down) heights and odd stored heights are rejected, because half of the stored
  // height must be the picture's height.
  if (width <= 0 || width > MaxSide || doubleHeight <= 0 || doubleHeight > 2 * MaxSide ||
      doubleHeight % 2 != 0)
    return std::nullopt;
  if (planes != 1 || compression != 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const int height = doubleHeight / 2;

  // A colour count of 0 means the full table, e.g. 16 entries (64 bytes) at 4 bits. Pictures
  // deeper than 8 bits have no palette here.
  if (bits <= 8) {
    if (colours == 0) colours = 1u << bits;
    if (colours > (1u << bits)) return std::nullopt;
  } else {
    colours = 0;
  }
  const qsizetype paletteAt = headerSize;
  const qsizetype colourAt = paletteAt + qsizetype(colours) * 4;
  const qsizetype colourRow = RowBytes(width, bits);
  const qsizetype maskRow = RowBytes(width, 1);
  // For example, 32x32 at 4 bits gives a palette of 64 bytes, colour rows of 16 bytes (512 in
  // all), then mask rows of 4 bytes (128 in all).
  const qsizetype maskAt = colourAt + colourRow * height;
  // A 32-bit picture may come without a mask; every other one needs it.
  const bool hasMask = maskAt + maskRow * height <= dib.size();
  // maskAt beyond the data means the colour rows themselves are cut short.
  if (maskAt > dib.size() || (!hasMask && bits != 32)) return std::nullopt;

  QList<QRgb> palette;
  // Each palette entry is stored as blue, green, red and one unused byte.
  for (std::uint32_t i = 0; i < colours; ++i) {
    const qsizetype at = paletteAt + qsizetype(i) * 4;
    palette.append(
        qRgb(std::uint8_t(dib[at + 2]), std::uint8_t(dib[at + 1]), std::uint8_t(dib[at])));
  }

  // A palette index beyond a short palette reads as black (QList::value).
  QImage image(width, height, QImage::Format_ARGB32);
  bool anyAlpha = false;
  // Stored rows run bottom-up, so output row y reads stored row height-1-y.
  for (int y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const std::uint8_t *>(dib.data() + colourAt +
                                                             colourRow * (height - 1 - y));
    auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb pixel;
      switch (bits) {
      case 1:
        // The most significant bit, or the high nibble at 4 bits, is the leftmost pixel.
        pixel = palette.value((row[x / 8] >> (7 - x % 8)) & 1);
        break;
      case 4:
        pixel = palette.value((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
        break;
      case 8:
        pixel = palette.value(row[x]);
        break;
      case 24:
        pixel = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        break;
      default:
        pixel = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
        anyAlpha = anyAlpha || row[x * 4 + 3] != 0;
        break;
      }
      out[x] = pixel;
    }
  }
  // A 32-bit picture with any non-zero alpha keeps its own alpha and ignores the mask. With all
  // alpha bytes zero, the alpha channel counts as unused and the mask decides.
  if (bits == 32 && anyAlpha) return image;

  // Apply the AND mask: a set bit leaves the screen as it is. Where the colour
  // is not black as well, Windows would invert the screen; Qt cannot, so such
  // pixels show their colour.
  for (int y = 0; y < height; ++y) {
    auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
    // Only a 32-bit picture can get here without a mask; all its pixels become opaque.
    if (!hasMask) {
      for (int x = 0; x < width; ++x)
        out[x] |= 0xFF000000u;
      continue;
    }
    const auto *mask =
        reinterpret_cast<const std::uint8_t *>(dib.data() + maskAt + maskRow * (height - 1 - y));
    for (int x = 0; x < width; ++x) {
      const bool screen = (mask[x / 8] >> (7 - x % 8)) & 1;
      const bool black = (out[x] & 0x00FFFFFFu) == 0;
      out[x] = (screen && black) ? 0u : (out[x] | 0xFF000000u);
    }
  }
  return image;
}

} // namespace

// The header needs reserved word 0, type 1 (icon) or 2 (cursor) and at least one entry, and the
// whole directory must fit in data.
std::optional<tCursorImage> DecodeCursorImage(QByteArrayView data) {
  if (data.size() < 6) return std::nullopt;
  const int type = U16(data, 2);
  const int count = U16(data, 4);
  if (U16(data, 0) != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
  if (qsizetype(6) + qsizetype(count) * 16 > data.size()) return std::nullopt;

  std::optional<tCursorImage> best;
  int bestDepth = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = 6 + qsizetype(i) * 16;
    const std::uint32_t size = U32(data, entry + 8);
    const std::uint32_t offset = U32(data, entry + 12);
    // Compared in 64 bits, so offset plus size cannot wrap before the bounds test.
    if (offset > std::uint64_t(data.size()) || size > std::uint64_t(data.size()) - offset) continue;
    const QByteArrayView bytes = data.sliced(offset, size);

    QImage image;
    int depth = 32;
    if (IsPng(bytes)) {
      if (!image.loadFromData(bytes, "PNG")) continue;
      image = image.convertToFormat(QImage::Format_ARGB32);
    } else {
      std::optional<QImage> decoded = DecodeIconBitmap(bytes);
      if (!decoded) continue;
      image = *decoded;
      // Safe to read, since DecodeIconBitmap accepted at least 40 bytes. PNG entries count as
      // depth 32.
      depth = U16(bytes, 14);
    }
    // A PNG entry is not limited by the bitmap checks, so its size is tested here.
    if (image.isNull() || image.width() > MaxSide || image.height() > MaxSide) continue;

    const qsizetype area = qsizetype(image.width()) * image.height();
    if (best) {
      const qsizetype bestArea = qsizetype(best->Image.width()) * best->Image.height();
      // Only a strictly larger area, or an equal area with strictly greater depth, replaces the
      // best. For example, a 32x32 4-bit entry replaces a 32x32 1-bit one, but a 16x16 32-bit
      // entry never replaces a 32x32 1-bit one.
      if (area < bestArea || (area == bestArea && depth <= bestDepth)) continue;
    }
    QPoint hotSpot(image.width() / 2, image.height() / 2);
    // The CUR entry's hot spot is clamped into the chosen picture, whose size may differ from what
    // the entry claims.
    if (type == 2) {
      hotSpot = QPoint(qMin<int>(U16(data, entry + 4), image.width() - 1),
                       qMin<int>(U16(data, entry + 6), image.height() - 1));
    }
    best = tCursorImage{image, hotSpot};
    bestDepth = depth;
  }
  return best;
}
