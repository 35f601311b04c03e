/*
 * Reads the six cursor files and hands them to the cursor table as entries of frames, play order
 * and step times. A static file becomes a one-frame entry; an animated file has each of its frames
 * decoded separately. Any failure gives a null entry for that number.
 */
#include "startup/CursorSet.h"

#include "startup/AniCursorFile.h"
#include "startup/CursorImage.h"

#include <QFile>
#include <QPixmap>
#include <memory>
#include <optional>

namespace {

// No cursor file of ours comes near this; a bigger one is not read.
constexpr qint64 MaxCursorFileSize = 1 << 20;

using tEntry = tCursorEntryRef;

std::optional<QByteArray> ReadCursorFile(const QString &path) {
  QFile file(path);
  // Files over 1 MiB are refused before reading, and the read is capped at the same size.
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCursorFileSize) return std::nullopt;
  return file.read(MaxCursorFileSize);
}

QCursor ToCursor(const tCursorImage &image) {
  return QCursor(QPixmap::fromImage(image.Image), image.HotSpot.x(), image.HotSpot.y());
}

tEntry LoadStaticCursor(const QString &path) {
  const std::optional<QByteArray> data = ReadCursorFile(path);
  if (!data) return nullptr;
  const std::optional<tCursorImage> image = DecodeCursorImage(*data);
  if (!image) return nullptr;
  auto entry = std::make_shared<tCursorEntry>();
  entry->Frames = {ToCursor(*image)};
  // One frame with a single step and a rate of zero.
  entry->Sequence = {0};
  entry->Rates = {0};
  return entry;
}

tEntry LoadAnimatedCursor(const QString &path) {
  const std::optional<QByteArray> data = ReadCursorFile(path);
  if (!data) return nullptr;
  const std::optional<tAniCursorFile> file = ReadAniCursorFile(*data);
  if (!file) return nullptr;
  auto entry = std::make_shared<tCursorEntry>();
  for (const QByteArray &frame : file->Frames) {
    const std::optional<tCursorImage> image = DecodeCursorImage(frame);
    if (!image) return nullptr; // one bad frame spoils the whole cursor
    entry->Frames.append(ToCursor(*image));
  }
  // The indices refer to Frames in file order, since the frames are appended in that order and any
  // failure drops the whole entry.
  entry->Sequence = file->Sequence;
  entry->Rates = file->Rates;
  return entry;
}

} // namespace

void InstallCursorSetFrom(const QString &folder) {
  // A null entry from a failed load is passed along with its number.
  ReplaceCursorEntries({
      {1, LoadStaticCursor(folder + QStringLiteral("/CUR3DARROW.cur"))},
      {2, LoadStaticCursor(folder + QStringLiteral("/CUR3DHAND.cur"))},
      {3, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgWait.ani"))},
      {6, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgMove.ani"))},
      {4, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgSizeNS.ani"))},
      {5, LoadAnimatedCursor(folder + QStringLiteral("/cur3dgSizeWE.ani"))},
  });
}

void InstallCursorSet() {
  InstallCursorSetFrom(QStringLiteral(":/cursors"));
}

void GiveBackCursorSet() {
  RestoreCursorEntries();
}
