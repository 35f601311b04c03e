#include "startup/AniCursorFile.h"

#include <QtEndian>
#include <cstdint>

namespace {

// The "anih" header: nine little-endian 32-bit fields.
struct tAniHeader {
  std::uint32_t HeaderSize = 0;
  std::uint32_t FrameCount = 0;
  std::uint32_t StepCount = 0;
  std::uint32_t DisplayRate = 0;
  std::uint32_t Flags = 0;
};
constexpr qsizetype AniHeaderSize = 36;
constexpr std::uint32_t FlagIconFrames = 1; // frames are ICO/CUR data, not raw bitmaps

std::uint32_t ReadU32(QByteArrayView data, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(data.data() + at);
}

bool Fail(QString *error, const QString &why) {
  if (error) *error = why;
  return false;
}

// One chunk of a RIFF list: four-character id and its body.
struct tChunk {
  QByteArrayView Id;
  QByteArrayView Body;
};

// Walks the chunks of a list body. Chunks are padded to an even size; a pad
// byte missing at the very end is tolerated, a body running past it is not.
class tChunkWalker {
public:
  explicit tChunkWalker(QByteArrayView list) : list_(list) {}

  // False at the end of the list or on a malformed chunk (then Broken() is true).
  bool Next(tChunk &chunk) {
    if (at_ >= list_.size()) return false;
    if (list_.size() - at_ < 8) return Break();
    const std::uint32_t size = ReadU32(list_, at_ + 4);
    if (size > std::uint64_t(list_.size() - at_ - 8)) return Break();
    chunk.Id = list_.sliced(at_, 4);
    chunk.Body = list_.sliced(at_ + 8, size);
    at_ += 8 + qsizetype(size) + (size & 1);
    return true;
  }
  bool Broken() const { return broken_; }

private:
  bool Break() {
    broken_ = true;
    return false;
  }
  QByteArrayView list_;
  qsizetype at_ = 0;
  bool broken_ = false;
};

// Reads a table of one 32-bit value per step.
bool ReadStepTable(QByteArrayView body, std::uint32_t steps, QList<int> &table) {
  if (std::uint64_t(body.size()) < std::uint64_t(steps) * 4) return false;
  table.clear();
  table.reserve(steps);
  for (std::uint32_t i = 0; i < steps; ++i) {
    const std::uint32_t value = ReadU32(body, qsizetype(i) * 4);
    if (value > std::uint32_t(INT32_MAX)) return false;
    table.append(int(value));
  }
  return true;
}

} // namespace

std::optional<tAniCursorFile> ReadAniCursorFile(QByteArrayView data, QString *error) {
  if (data.size() < 12 || data.first(4) != "RIFF" || data.sliced(8, 4) != "ACON") {
    Fail(error, QStringLiteral("not a RIFF \"ACON\" file"));
    return std::nullopt;
  }
  const std::uint32_t riffSize = ReadU32(data, 4);
  if (riffSize < 4 || riffSize > std::uint64_t(data.size() - 8)) {
    Fail(error, QStringLiteral("truncated file"));
    return std::nullopt;
  }

  std::optional<tAniHeader> header;
  std::optional<QByteArrayView> rateBody, sequenceBody;
  tAniCursorFile result;
  bool framesSeen = false;

  tChunkWalker walker(data.sliced(12, riffSize - 4));
  tChunk chunk;
  while (walker.Next(chunk)) {
    if (chunk.Id == "anih") {
      if (header || chunk.Body.size() < AniHeaderSize) {
        Fail(error, QStringLiteral("bad \"anih\" header"));
        return std::nullopt;
      }
      tAniHeader h;
      h.HeaderSize = ReadU32(chunk.Body, 0);
      h.FrameCount = ReadU32(chunk.Body, 4);
      h.StepCount = ReadU32(chunk.Body, 8);
      h.DisplayRate = ReadU32(chunk.Body, 28);
      h.Flags = ReadU32(chunk.Body, 32);
      header = h;
    } else if (chunk.Id == "rate") {
      rateBody = chunk.Body;
    } else if (chunk.Id == "seq ") {
      sequenceBody = chunk.Body;
    } else if (chunk.Id == "LIST" && chunk.Body.size() >= 4 && chunk.Body.first(4) == "fram") {
      if (framesSeen) {
        Fail(error, QStringLiteral("two frame lists"));
        return std::nullopt;
      }
      framesSeen = true;
      tChunkWalker frames(chunk.Body.sliced(4));
      tChunk icon;
      while (frames.Next(icon)) {
        if (icon.Id != "icon") continue;
        if (result.Frames.size() >= MaxAniCursorFrames) {
          Fail(error, QStringLiteral("too many frames"));
          return std::nullopt;
        }
        result.Frames.append(icon.Body.toByteArray());
      }
      if (frames.Broken()) {
        Fail(error, QStringLiteral("truncated frame list"));
        return std::nullopt;
      }
    }
  }
  if (walker.Broken()) {
    Fail(error, QStringLiteral("truncated chunk"));
    return std::nullopt;
  }

  if (!header) {
    Fail(error, QStringLiteral("no \"anih\" header"));
    return std::nullopt;
  }
  if (header->HeaderSize < AniHeaderSize) {
    Fail(error, QStringLiteral("bad \"anih\" header size"));
    return std::nullopt;
  }
  if (!(header->Flags & FlagIconFrames)) {
    Fail(error, QStringLiteral("frames are not icon data"));
    return std::nullopt;
  }
  if (header->FrameCount == 0 || header->FrameCount > MaxAniCursorFrames ||
      header->StepCount == 0 || header->StepCount > MaxAniCursorSteps) {
    Fail(error, QStringLiteral("bad frame or step count"));
    return std::nullopt;
  }
  if (std::uint32_t(result.Frames.size()) != header->FrameCount) {
    Fail(error, QStringLiteral("frame count does not match the frames present"));
    return std::nullopt;
  }
  for (const QByteArray &frame : result.Frames) {
    if (frame.isEmpty()) {
      Fail(error, QStringLiteral("empty frame"));
      return std::nullopt;
    }
  }

  const std::uint32_t steps = header->StepCount;
  if (sequenceBody) {
    if (!ReadStepTable(*sequenceBody, steps, result.Sequence)) {
      Fail(error, QStringLiteral("short \"seq \" chunk"));
      return std::nullopt;
    }
    for (int frame : result.Sequence) {
      if (std::uint32_t(frame) >= header->FrameCount) {
        Fail(error, QStringLiteral("sequence names a missing frame"));
        return std::nullopt;
      }
    }
  } else {
    // Without a sequence the steps show the frames in turn.
    if (steps > header->FrameCount) {
      Fail(error, QStringLiteral("more steps than frames and no sequence"));
      return std::nullopt;
    }
    for (std::uint32_t i = 0; i < steps; ++i)
      result.Sequence.append(int(i));
  }

  if (rateBody) {
    if (!ReadStepTable(*rateBody, steps, result.Rates)) {
      Fail(error, QStringLiteral("short \"rate\" chunk"));
      return std::nullopt;
    }
  } else {
    if (header->DisplayRate > std::uint32_t(INT32_MAX)) {
      Fail(error, QStringLiteral("bad display rate"));
      return std::nullopt;
    }
    result.Rates = QList<int>(qsizetype(steps), int(header->DisplayRate));
  }
  return result;
}
