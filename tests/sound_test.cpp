// The embedded wave clips and the sound functions' failure paths.
#include "kit/Sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct WaveFormat {
  quint16 format = 0, channels = 0, bitsPerSample = 0;
  quint32 rate = 0, dataBytes = 0;
};

// Walks the RIFF chunks of a wave file; false when it is not a well-formed one.
bool ReadWave(const QByteArray &file, WaveFormat &wave) {
  // A wave file starts with twelve bytes: "RIFF", a little-endian size, then "WAVE"; anything
  // shorter or otherwise marked is refused.
  if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return false;
  // The RIFF size counts everything after its own eight bytes, so a truncated file or one with
  // trailing bytes fails here.
  if (qFromLittleEndian<quint32>(file.constData() + 4) != quint32(file.size() - 8)) return false;
  bool haveFormat = false, haveData = false;
  qsizetype at = 12;
  while (at + 8 <= file.size()) {
    const QByteArray id = file.mid(at, 4);
    const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
    const char *body = file.constData() + at + 8;
    // A chunk whose declared size runs past the end of the file rejects the whole file rather than
    // reading out of bounds.
    if (at + 8 + qsizetype(size) > file.size()) return false;
    if (id == "fmt " && size >= 16) {
      wave.format = qFromLittleEndian<quint16>(body);
      wave.channels = qFromLittleEndian<quint16>(body + 2);
      wave.rate = qFromLittleEndian<quint32>(body + 4);
      // Bits per sample sits at offset 14 of the format body, after the byte rate (offset 8) and
      // the block align (offset 12).
      wave.bitsPerSample = qFromLittleEndian<quint16>(body + 14);
      haveFormat = true;
    } else if (id == "data") {
      wave.dataBytes = size;
      haveData = true;
    }
    // Chunks of odd size carry one pad byte: a data chunk of 13749 bytes advances the walk by 8 +
    // 13749 + 1.
    at += 8 + size + (size & 1);
  }
  // Landing exactly on the end means no stray partial chunk header (fewer than eight bytes) is
  // left over.
  return haveFormat && haveData && at == file.size();
}

TEST(SoundClips, EmbeddedClipsHaveTheirFormats) {
  const struct {
    const char *name;
    quint32 rate, dataBytes;
  } clips[] = {
      {"VornIncorrec", 22050, 9952},
      {"VornAbout", 7000, 13749},
      {"VornVirus", 11025, 21009},
  };
  for (const auto &clip : clips) {
    SCOPED_TRACE(clip.name);
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(clip.name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    WaveFormat wave;
    ASSERT_TRUE(ReadWave(file.readAll(), wave));
    EXPECT_EQ(wave.format, 1); // PCM
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.bitsPerSample, 8);
    EXPECT_EQ(wave.rate, clip.rate);
    EXPECT_EQ(wave.dataBytes, clip.dataBytes);
  }
  // The beep clips are only checked for being well-formed wave files, not for any particular
  // format.
  for (int kind = 0; kind <= 5; ++kind) {
    QFile file(QStringLiteral(":/sounds/Beep%1.wav").arg(kind));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kind;
    WaveFormat wave;
    EXPECT_TRUE(ReadWave(file.readAll(), wave)) << kind;
  }
}

TEST(SoundClips, UnknownNamesGiveFalse) {
  // An empty name, a prefix, a name with an extension and a path all fail.
  for (const char *name : {"", "NoSuchClip", "VornAbout.mp3", "Vorn", "../sounds/VornAbout"})
    EXPECT_FALSE(PlaySoundResource(QString::fromLatin1(name))) << name;
}

// Whatever the machine has for audio, the calls come back quickly and quietly.
TEST(SoundClips, PlayingReturnsAtOnce) {
  QElapsedTimer timer;
  timer.start();
  PlaySoundResource(QStringLiteral("vornabout")); // any letter case
  PlaySoundResource(QStringLiteral("VORNVIRUS")); // replaces the first
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 127, 0x81, 255})
    PlayBeep(std::uint8_t(kind));
  // Five seconds is the bound that counts as returning at once.
  EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
