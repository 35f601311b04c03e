// The cursor set: our cursor files, the animated-cursor reader, the frame
// decoder, and the numbered cursors on controls and on the application.
#include "startup/AniCursorFile.h"
#include "startup/CursorImage.h"
#include "startup/CursorSet.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads a cursor from the Qt resource folder ":/cursors/". If the file cannot be opened it returns
// an empty array, which the callers catch either with an emptiness check or by the reader or
// decoder failing.
QByteArray Resource(const QString &name) {
  QFile file(QStringLiteral(":/cursors/") + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// ---- a small builder of animated-cursor files

QByteArray U32s(std::initializer_list<quint32> values) {
  // Writes each value as four little-endian bytes, in the order given. For example, {36, 2} gives
  // eight bytes.
  QByteArray out;
  for (quint32 v : values) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
  }
  return out;
}

// A chunk is its four-character id, then the body's size as a little-endian 32-bit value, then the
// body. The size counts the body without the pad byte. For example, the 9-byte body "icon data"
// makes a chunk of 4 + 4 + 9 + 1 = 18 bytes.
QByteArray Chunk(const char *id, const QByteArray &body) {
  QByteArray out = QByteArray(id, 4) + U32s({quint32(body.size())}) + body;
  if (body.size() % 2) out.append('\0');
  return out;
}

// The header body is nine 32-bit values, so its first value, 36, equals its own byte count.
// Frames, steps, rate and flags are the fields the tests vary. The flags default of 1 is what
// well-formed test files carry; flags 0 is the "frames as raw bitmaps" case that the reader
// rejects.
QByteArray Anih(quint32 frames, quint32 steps, quint32 rate, quint32 flags = 1) {
  return Chunk("anih", U32s({36, frames, steps, 32, 32, 4, 1, rate, flags}));
}

// A "LIST" chunk whose body is "fram" followed by count "icon" chunks with the same content.
// Frames(2) with the default icon has a 4 + 2 × 18 = 40-byte body.
QByteArray Frames(int count, const QByteArray &icon = "icon data") {
  QByteArray body = "fram";
  for (int i = 0; i < count; ++i)
    body += Chunk("icon", icon);
  return Chunk("LIST", body);
}

// The RIFF size field counts the "ACON" form type as well as the chunks, hence the + 4.
QByteArray Riff(const QByteArray &chunks) {
  return "RIFF" + U32s({quint32(chunks.size() + 4)}) + "ACON" + chunks;
}

// ---- our cursor files

struct tAnimatedCase {
  // Each case lists the expected frame count and the sequence of frame indexes. Rates holds one
  // value per sequence step, not per frame: the move cursor has 5 frames but 8 steps. HotSpot
  // applies to every frame except the last, which uses LastFrameHotSpot.
  const char *File;
  int FrameCount;
  QList<int> Sequence;
  QList<int> Rates;
  QPoint HotSpot;
  QPoint LastFrameHotSpot;
};

const tAnimatedCase AnimatedCases[] = {
    {"cur3dgWait.ani",
     15,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     {14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 40, 5, 5, 5},
     {16, 15},
     {16, 16}},
    {"cur3dgMove.ani", 5, {0, 1, 2, 1, 0, 3, 4, 3}, {3, 3, 3, 3, 3, 3, 3, 3}, {12, 12}, {12, 12}},
    {"cur3dgSizeNS.ani", 3, {0, 1, 2, 1}, {5, 5, 5, 5}, {4, 9}, {4, 9}},
    {"cur3dgSizeWE.ani", 3, {0, 1, 2, 1}, {5, 5, 5, 5}, {9, 4}, {9, 4}},
};

// More than a monochrome picture: some opaque pixel neither black nor white.
bool HasColour(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Colour is compared with alpha forced to full. Any pixel that is not fully transparent
      // counts, whatever its alpha, as long as its RGB is neither pure black nor pure white.
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) && qRgb(qRed(p), qGreen(p), qBlue(p)) != qRgb(0, 0, 0) &&
          qRgb(qRed(p), qGreen(p), qBlue(p)) != qRgb(255, 255, 255))
        return true;
    }
  return false;
}

int TransparentPixels(const QImage &image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += qAlpha(image.pixel(x, y)) == 0;
  return count;
}

void ExpectCursorPicture(const tCursorImage &image, QPoint hotSpot, const QString &what) {
  SCOPED_TRACE(what.toStdString());
  EXPECT_EQ(image.Image.size(), QSize(32, 32));
  EXPECT_EQ(image.HotSpot, hotSpot);
  // The hot spot lies on the drawn shape, and much of the square shows the screen.
  EXPECT_EQ(qAlpha(image.Image.pixel(hotSpot)), 255);
  // 32 × 32 / 4 = 256, so more than a quarter of the square must be fully transparent.
  EXPECT_GT(TransparentPixels(image.Image), 32 * 32 / 4);
  EXPECT_TRUE(HasColour(image.Image));
}

TEST(CursorFiles, AnimatedCursorsHaveTheirFramesOrderRatesAndHotSpots) {
  for (const tAnimatedCase &c : AnimatedCases) {
    SCOPED_TRACE(c.File);
    const QByteArray data = Resource(QString::fromLatin1(c.File));
    ASSERT_FALSE(data.isEmpty());
    QString error;
    const std::optional<tAniCursorFile> file = ReadAniCursorFile(data, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->Frames.size(), c.FrameCount);
    EXPECT_EQ(file->Sequence, c.Sequence);
    EXPECT_EQ(file->Rates, c.Rates);
    // Every frame in the list is decoded on its own. Only the last index takes the separate hot
    // spot, which for the wait cursor is (16, 16) rather than (16, 15).
    for (int i = 0; i < file->Frames.size(); ++i) {
      const std::optional<tCursorImage> image = DecodeCursorImage(file->Frames[i]);
      ASSERT_TRUE(image) << "frame " << i;
      const bool last = i == file->Frames.size() - 1;
      ExpectCursorPicture(*image, last ? c.LastFrameHotSpot : c.HotSpot,
                          QStringLiteral("frame %1").arg(i));
    }
  }
}

TEST(CursorFiles, StaticCursorsHaveTheirHotSpots) {
  const struct {
    const char *File;
    QPoint HotSpot;
  } cases[] = {{"CUR3DARROW.cur", {0, 0}}, {"CUR3DHAND.cur", {12, 1}}};
  for (const auto &c : cases) {
    const std::optional<tCursorImage> image = DecodeCursorImage(Resource(c.File));
    ASSERT_TRUE(image) << c.File;
    ExpectCursorPicture(*image, c.HotSpot, QString::fromLatin1(c.File));
  }
}

TEST(CursorFiles, SixteenColourPictureWinsOverItsMonochromeVariant) {
  // The first frame of the wait cursor carries a monochrome variant after the
  // 16-colour picture; turning the directory round must not change the choice.
  const std::optional<tAniCursorFile> wait = ReadAniCursorFile(Resource("cur3dgWait.ani"));
  ASSERT_TRUE(wait);
  QByteArray frame = wait->Frames[0];
  // Bytes 4–5 of the icon directory hold the image count. With two images, the 16-byte entries lie
  // at offsets 6–21 and 22–37. The next lines swap them in place, so the byte size is unchanged.
  ASSERT_EQ(qFromLittleEndian<quint16>(frame.constData() + 4), 2);
  const QByteArray first = frame.mid(6, 16), second = frame.mid(22, 16);
  frame.replace(6, 16, second).replace(22, 16, first);
  const std::optional<tCursorImage> image = DecodeCursorImage(frame);
  ASSERT_TRUE(image);
  EXPECT_TRUE(HasColour(image->Image));
  EXPECT_EQ(image->HotSpot, QPoint(16, 15));
}

// ---- malformed input

TEST(AniCursorReader, ReadsAMinimalFileAndFallsBackToTheHeaderRate) {
  const std::optional<tAniCursorFile> file = ReadAniCursorFile(Riff(Anih(2, 2, 7) + Frames(2)));
  ASSERT_TRUE(file);
  // With no "seq " or "rate" chunk, the sequence is the frames in order and every step takes the
  // header's rate of 7. Frames holds the raw "icon" chunk bodies, without their ids or sizes.
  EXPECT_EQ(file->Frames, QList<QByteArray>({"icon data", "icon data"}));
  EXPECT_EQ(file->Sequence, QList<int>({0, 1}));
  EXPECT_EQ(file->Rates, QList<int>({7, 7}));
}

TEST(AniCursorReader, RejectsMalformedFiles) {
  const QByteArray frames2 = Frames(2);
  // Each case starts from the well-formed minimal file built above and changes one thing. This
  // includes sizes larger than the data, counts near the 32-bit limit, and a list cut two bytes
  // into its last icon chunk.
  const struct {
    const char *What;
    QByteArray Data;
  } cases[] = {
      {"empty", QByteArray()},
      {"not RIFF", "RIFX" + Riff(Anih(2, 2, 7) + frames2).mid(4)},
      {"not ACON", Riff(Anih(2, 2, 7) + frames2).replace(8, 4, "WAVE")},
      {"RIFF size beyond the data", Riff(Anih(2, 2, 7) + frames2).replace(4, 4, U32s({100000}))},
      {"chunk size beyond the list", Riff(Anih(2, 2, 7) + frames2 + "junk" + U32s({0xFFFFFFF0}))},
      {"no header", Riff(frames2)},
      {"short header", Riff(Chunk("anih", U32s({36, 2, 2})) + frames2)},
      {"two headers", Riff(Anih(2, 2, 7) + Anih(2, 2, 7) + frames2)},
      {"frames as raw bitmaps", Riff(Anih(2, 2, 7, 0) + frames2)},
      {"no frames", Riff(Anih(2, 2, 7))},
      {"fewer frames than counted", Riff(Anih(3, 3, 7) + frames2)},
      {"more frames than counted", Riff(Anih(1, 1, 7) + frames2)},
      {"zero frames", Riff(Anih(0, 0, 7) + Frames(0))},
      {"huge frame count", Riff(Anih(0xFFFFFFFF, 1, 7) + frames2)},
      {"huge step count", Riff(Anih(2, 0xFFFFFFFF, 7) + frames2)},
      {"zero steps", Riff(Anih(2, 0, 7) + frames2)},
      {"empty frame", Riff(Anih(2, 2, 7) + Frames(2, QByteArray()))},
      {"more steps than frames, no sequence", Riff(Anih(2, 3, 7) + frames2)},
      {"sequence names a missing frame",
       Riff(Anih(2, 3, 7, 3) + Chunk("seq ", U32s({0, 1, 2})) + frames2)},
      {"short sequence", Riff(Anih(2, 3, 7, 3) + Chunk("seq ", U32s({0, 1})) + frames2)},
      {"short rate table", Riff(Anih(2, 2, 7) + Chunk("rate", U32s({7})) + frames2)},
      {"frame list cut inside an icon chunk",
       Riff(Anih(1, 1, 7) + Chunk("LIST", "fram" + Chunk("icon", "abcd").chopped(2)))},
  };
  for (const auto &c : cases) {
    QString error;
    // A rejection must also explain itself: a null result with an empty error fails the case.
    EXPECT_FALSE(ReadAniCursorFile(c.Data, &error)) << c.What;
    EXPECT_FALSE(error.isEmpty()) << c.What;
  }
}

TEST(AniCursorReader, EveryTruncationOfARealFileFailsCleanly) {
  // Each prefix is copied into a buffer of its own size, so an over-read would
  // leave the buffer (and show under a memory checker).
  const QByteArray data = Resource("cur3dgSizeNS.ani");
  // The whole file must read first, so each failure below is caused by the truncation alone. Every
  // proper prefix is tried, from 0 bytes up to one byte short.
  ASSERT_TRUE(ReadAniCursorFile(data));
  for (qsizetype n = 0; n < data.size(); ++n) {
    const QByteArray prefix(data.constData(), n);
    EXPECT_FALSE(ReadAniCursorFile(prefix)) << "length " << n;
  }
}

TEST(CursorImageDecoder, RejectsTruncatedAndMalformedImages) {
  const QByteArray arrow = Resource("CUR3DARROW.cur");
  ASSERT_TRUE(DecodeCursorImage(arrow));
  for (qsizetype n = 0; n < arrow.size(); ++n)
    EXPECT_FALSE(DecodeCursorImage(QByteArray(arrow.constData(), n))) << "length " << n;

  // Each case patches a fresh copy of the arrow with a same-length replacement, so only the named
  // field differs from a valid file.
  auto patched = [&](qsizetype at, QByteArray bytes) {
    return QByteArray(arrow).replace(at, bytes.size(), bytes);
  };
  // A one-image file has a 6-byte directory header followed by one 16-byte entry. The cases below
  // therefore expect the bitmap header to start at byte 22. Entry offsets 14 and 18 are that
  // entry's size and offset fields, and the dib offsets follow the standard bitmap info header
  // layout.
  const qsizetype dib = 6 + 16;
  const struct {
    const char *What;
    QByteArray Data;
  } cases[] = {
      {"not an icon type", patched(2, QByteArray("\3\0", 2))},
      {"no images", patched(4, QByteArray("\0\0", 2))},
      {"image offset past the end", patched(18, U32s({0x7FFFFFF0}))},
      {"image size past the end", patched(14, U32s({0xFFFFFFFF}))},
      {"unknown bit count", patched(dib + 14, QByteArray("\5\0", 2))},
      {"compressed bitmap", patched(dib + 16, U32s({1}))},
      {"odd stored height", patched(dib + 8, U32s({63}))},
      {"huge width", patched(dib + 4, U32s({0x40000000}))},
      {"palette larger than the depth allows", patched(dib + 32, U32s({17}))},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(DecodeCursorImage(c.Data)) << c.What;
}

// ---- the numbered set

class CursorSet : public ::testing::Test {
protected:
  void SetUp() override { InstallCursorSet(); }
  // The application cursor is cleared before the set is given back. GiveBackCursorSet by itself
  // leaves an arrow override in place, as the give-back test shows, so the next test would inherit
  // it.
  void TearDown() override {
    SetApplicationCursor(0);
    GiveBackCursorSet();
  }
};

TEST_F(CursorSet, NumbersShowTheirCursorsOnControls) {
  const struct {
    int Number;
    QPoint HotSpot;
  } cases[] = {{1, {0, 0}}, {2, {12, 1}}, {3, {16, 15}}, {4, {4, 9}}, {5, {9, 4}}, {6, {12, 12}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Number);
    QWidget control;
    SetControlCursor(&control, c.Number);
    EXPECT_EQ(control.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(control.cursor().pixmap().size(), QSize(32, 32));
    EXPECT_EQ(control.cursor().hotSpot(), c.HotSpot);
    EXPECT_EQ(control.cursor(), CursorOfNumber(c.Number));
  }
  QWidget control;
  SetControlCursor(&control, 7);
  EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CursorSet, AnimatedNumberCyclesOnItsControlAndLetsGoOfADeadOne) {
  // The move cursor steps every 50 ms; a second control that dies meanwhile
  // must not trip the animation.
  QWidget control;
  auto doomed = std::make_unique<QWidget>();
  SetControlCursor(&control, 6);
  SetControlCursor(doomed.get(), 6);
  control.show();
  doomed->show();
  // The second control is destroyed while still registered for the animation. The wait below can
  // only pass if the next step still reaches the surviving control.
  doomed.reset();
  const QCursor first = control.cursor();
  ASSERT_TRUE(QTest::qWaitFor([&] { return control.cursor() != first; }, 5000));
  EXPECT_EQ(control.cursor(), CursorOfNumber(6));
  EXPECT_EQ(control.cursor().hotSpot(), QPoint(12, 12));
  // A control moved to a static number keeps that cursor when the animation steps on.
  SetControlCursor(&control, 2);
  const QCursor hand = control.cursor();
  const QCursor moving = CursorOfNumber(6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return CursorOfNumber(6) != moving; }, 5000));
  EXPECT_EQ(control.cursor(), hand);
}

// Nobody sees the cursor of a hidden control or of a minimised window: the animation
// rests until the control shows again.
TEST_F(CursorSet, AnimationRestsWhileNoControlIsOnTheScreen) {
  QWidget window;
  auto *control = new QWidget(&window);
  SetControlCursor(control, 6);
  // Records the control's cursor and reports whether it changed within the given wait. A false
  // result after 150 ms is taken to mean the animation is resting.
  const auto steps = [control](int wait) {
    const QCursor at = control->cursor();
    return QTest::qWaitFor([&] { return control->cursor() != at; }, wait);
  };
  // A resting animation shows itself only by not stepping: three steps of 50 ms go by.
  constexpr int kThreeSteps = 150;
  EXPECT_FALSE(steps(kThreeSteps)); // never shown yet
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(steps(5000));
  const std::pair<const char *, std::pair<std::function<void()>, std::function<void()>>> ways[] = {
      {"window minimised", {[&] { window.showMinimized(); }, [&] { window.showNormal(); }}},
      {"window hidden", {[&] { window.hide(); }, [&] { window.show(); }}},
      {"control hidden", {[control] { control->hide(); }, [control] { control->show(); }}},
  };
  for (const auto &[what, hideAndShow] : ways) {
    SCOPED_TRACE(what);
    hideAndShow.first();
    // This first wait may see one step that was already scheduled before hiding, so its result is
    // ignored. Only the following 150 ms must pass with no step.
    steps(kThreeSteps); // the step already due comes, then none
    EXPECT_FALSE(steps(kThreeSteps));
    hideAndShow.second();
    EXPECT_TRUE(steps(5000));
  }
}

TEST_F(CursorSet, ApplicationCursorReplacesTheOverrideAndAnimates) {
  SetApplicationCursor(6);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  const QCursor first = *QGuiApplication::overrideCursor();
  EXPECT_TRUE(QTest::qWaitFor([&] { return *QGuiApplication::overrideCursor() != first; }, 5000));

  SetApplicationCursor(1);
  EXPECT_EQ(*QGuiApplication::overrideCursor(), CursorOfNumber(1));
  // A single restore leaves no override. This shows that switching from 6 to 1 replaced the
  // override rather than pushing a second one.
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "overrides were stacked";

  SetApplicationCursor(3);
  // Number 0 removes the override entirely, even straight after an animated number.
  SetApplicationCursor(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CursorSet, GiveBackPutsEveryNumberOnTheDefaultCursor) {
  QWidget wait, hand;
  SetControlCursor(&wait, 3);
  SetControlCursor(&hand, 2);
  SetApplicationCursor(6);
  // The fixture's teardown calls GiveBackCursorSet again after this test's reinstall, so that
  // state is undone too.
  GiveBackCursorSet();
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(CursorOfNumber(n).shape(), Qt::ArrowCursor) << n;
  EXPECT_EQ(wait.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(hand.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
  // A fresh installation brings the set back onto the same controls.
  InstallCursorSet();
  EXPECT_EQ(wait.cursor(), CursorOfNumber(3));
  EXPECT_EQ(hand.cursor().hotSpot(), QPoint(12, 1));
}

TEST_F(CursorSet, UnreadableCursorsLeaveTheirNumbersOnTheDefault) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto write = [&](const QString &name, const QByteArray &data) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  };
  write("CUR3DARROW.cur", Resource("CUR3DARROW.cur"));
  // CUR3DHAND.cur is missing.
  const QByteArray wait = Resource("cur3dgWait.ani");
  // The folder gives each number a different fault. 1 and 5 are intact copies, 2 is missing, 3 is
  // cut in half and 6 is text. 4 passes the reader but its single 8-byte frame does not decode.
  write("cur3dgWait.ani", wait.first(wait.size() / 2));
  write("cur3dgMove.ani", "not a cursor at all");
  // Well-formed file whose one frame is no picture.
  write("cur3dgSizeNS.ani", Riff(Anih(1, 1, 5) + Frames(1, "garbage!")));
  write("cur3dgSizeWE.ani", Resource("cur3dgSizeWE.ani"));

  // Only 1 and 5 load. Every other number stays on the default arrow, both as a cursor and when
  // set on a control.
  InstallCursorSetFrom(folder.path());
  EXPECT_EQ(CursorOfNumber(1).hotSpot(), QPoint(0, 0));
  EXPECT_EQ(CursorOfNumber(1).shape(), Qt::BitmapCursor);
  EXPECT_EQ(CursorOfNumber(5).shape(), Qt::BitmapCursor);
  for (int n : {2, 3, 4, 6}) {
    EXPECT_EQ(CursorOfNumber(n).shape(), Qt::ArrowCursor) << n;
    QWidget control;
    SetControlCursor(&control, n);
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor) << n;
  }
}

} // namespace
