// Reader of animated-cursor files (RIFF "ACON"): the frames as raw icon/cursor
// data, the play order and the display time of every step. Display-free; the
// frames are decoded into pictures elsewhere.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

struct tAniCursorFile {
  // Each frame is a complete ICO/CUR file image ("icon" chunk).
  QList<QByteArray> Frames;
  // One entry per step: the frame shown (always a valid index into Frames).
  QList<int> Sequence;
  // One entry per step: how long the step lasts, in 1/60 s (jiffies).
  QList<int> Rates;
};

// Upper bounds that keep a hostile header from asking for huge tables.
constexpr int MaxAniCursorFrames = 1024;
constexpr int MaxAniCursorSteps = 4096;

// Parses a whole animated-cursor file held in memory. A truncated or malformed
// file gives no result; *error (when given) then says what was wrong. Never
// reads outside data.
std::optional<tAniCursorFile> ReadAniCursorFile(QByteArrayView data, QString *error = nullptr);
