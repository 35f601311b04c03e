// Hover look of the push button and the shadow label, driven by real pointer
// moves over a shown window, and the shadow label's painting.
#include "kit/Colors.h"
#include "kit/Fonts.h"
#include "kit/RxLabel.h"
#include "kit/VornBitBtn.h"
#include "kit/VornRxLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HoverTest : public ::testing::Test {
protected:
  void SetUp() override { window.resize(300, 200); }
  void show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    away();
  }
  // Moves the pointer over a control of the window, or to an empty corner.
  void over(QWidget *control) { QTest::mouseMove(&window, control->geometry().center()); }
  void away() { QTest::mouseMove(&window, QPoint(295, 195)); }

  QWidget window;
};

struct ButtonCase {
  const char *caption;
  QColor color;
  tFontStyles style;
  QColor colorMove;
  tFontStyles styleMove;
};

TEST_F(HoverTest, ButtonTakesTheHoverLookAndGivesItBack) {
  const ButtonCase cases[] = {
      {"Download", clGreen, {}, clTeal, {}},                  // colour only, stays plain
      {"Yes", clGreen, fsBold, clTeal, fsBold},               // colour only, stays bold
      {"Close", clRed, fsBold, clFuchsia, fsBold},            //
      {"Same", clNavy, fsBold, clNavy, fsBold | fsUnderline}, // style only
      {"Plain", clBlack, fsItalic, clRed, {}},                // loses its italic while hovered
  };
  show();
  for (const ButtonCase &c : cases) {
    SCOPED_TRACE(c.caption);
    TVornBitBtn button(QString::fromLatin1(c.caption), &window);
    button.setGeometry(10, 10, 120, 28);
    button.setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, c.style));
    button.setFontColor(c.color);
    button.SetFontColorMove(c.colorMove);
    button.SetFontStyleMove(c.styleMove);
    button.show();

    over(&button);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(button.fontColor(), c.colorMove);
    EXPECT_EQ(FontStyleOf(button.font()), c.styleMove);
    away();
    EXPECT_EQ(button.fontColor(), c.color);
    EXPECT_EQ(FontStyleOf(button.font()), c.style);
    // Font face and size survive the round trip.
    EXPECT_EQ(button.font().pixelSize(), 11);
  }
}

TEST_F(HoverTest, DisabledControlsStillHover) {
  TVornBitBtn button(QStringLiteral("Close"), &window);
  button.setGeometry(10, 10, 120, 28);
  button.setFontColor(clRed);
  button.SetFontColorMove(clFuchsia);
  button.SetFontStyleMove(fsBold);
  button.setEnabled(false);
  TVornRxLabel label(QStringLiteral("contact"), &window);
  label.move(10, 100);
  label.setFontColor(clNavy);
  label.SetFontColorMove(clRed);
  label.SetFontStyleMove(fsUnderline);
  label.setEnabled(false);
  show();

  over(&button);
  EXPECT_EQ(button.fontColor(), clFuchsia);
  EXPECT_TRUE(button.font().bold());
  over(&label);
  EXPECT_EQ(button.fontColor(), clRed);
  EXPECT_FALSE(button.font().bold());
  EXPECT_EQ(label.fontColor(), clRed);
  EXPECT_TRUE(label.font().underline());
  away();
  EXPECT_EQ(label.fontColor(), clNavy);
  EXPECT_FALSE(label.font().underline());
}

TEST_F(HoverTest, SettersWhileHoveredWaitForTheNextEnter) {
  TVornBitBtn button(QStringLiteral("Exit"), &window);
  button.setGeometry(10, 10, 120, 28);
  button.setFontColor(clRed);
  button.SetFontColorMove(clFuchsia);
  button.SetFontStyleMove({});
  show();

  over(&button);
  button.SetFontColorMove(clBlue);
  button.SetFontStyleMove(fsItalic);
  EXPECT_EQ(button.fontColor(), clFuchsia);
  EXPECT_FALSE(button.font().italic());
  away();
  EXPECT_EQ(button.fontColor(), clRed);
  over(&button);
  EXPECT_EQ(button.fontColor(), clBlue);
  EXPECT_TRUE(button.font().italic());
}

TEST_F(HoverTest, LookSetByCodeWhileHoveredIsReplacedAtLeave) {
  TVornRxLabel label(QStringLiteral("copyright"), &window);
  label.move(10, 10);
  label.setFont(DesignFont(QStringLiteral("MS Sans Serif"), 13, fsBold));
  label.setFontColor(clBlue);
  label.SetShadowColor(clWhite);
  label.SetFontColorMove(clBlue);
  label.SetShadowColorMove(clYellow);
  label.SetFontStyleMove(fsBold | fsUnderline);
  show();

  over(&label);
  EXPECT_EQ(label.fontColor(), clBlue);
  EXPECT_EQ(label.shadowColor(), clYellow);
  EXPECT_EQ(FontStyleOf(label.font()), fsBold | fsUnderline);
  label.setFontColor(clGreen);
  label.SetShadowColor(clBlack);
  label.setFont(WithFontStyle(label.font(), fsItalic));
  away();
  EXPECT_EQ(label.fontColor(), clBlue);
  EXPECT_EQ(label.shadowColor(), clWhite);
  EXPECT_EQ(FontStyleOf(label.font()), tFontStyles(fsBold));
}

// The main window hides its Download button's panel right after a click on it;
// when the panel comes back the button must have its normal look again.
TEST_F(HoverTest, HidingAHoveredControlGivesItsLookBack) {
  QWidget panel(&window);
  panel.setGeometry(0, 0, 150, 50);
  TVornBitBtn button(QStringLiteral("Download"), &panel);
  button.setGeometry(10, 10, 85, 25);
  button.setFontColor(clGreen);
  button.SetFontColorMove(clTeal);
  show();

  over(&button);
  ASSERT_EQ(button.fontColor(), clTeal);
  panel.hide();
  EXPECT_EQ(button.fontColor(), clGreen);
  away();
  panel.show();
  EXPECT_EQ(button.fontColor(), clGreen);
  over(&button);
  EXPECT_EQ(button.fontColor(), clTeal);
}

// A leave with no enter before it (possible after another control held the
// mouse) keeps the current look instead of restoring the never-saved black.
TEST(HoverEvents, UnpairedLeaveAndRepeatedEnterAreIgnored) {
  TVornBitBtn button(QStringLiteral("Close"));
  button.setFontColor(clRed);
  button.SetFontColorMove(clFuchsia);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.fontColor(), clRed);

  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&button, &enter);
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_EQ(button.fontColor(), clFuchsia);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.fontColor(), clRed);
}

// Bounding box of the pixels that match a colour exactly.
QRect PixelsOf(const QImage &image, const QColor &color) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(ShadowLabel, ShadowLiesInItsDirectionAndInsideTheLabel) {
  const struct {
    tShadowPos pos;
    QPoint offset;
  } cases[] = {
      {spLeftTop, {-2, -2}},
      {spLeftBottom, {-2, 2}},
      {spRightBottom, {2, 2}},
      {spRightTop, {2, -2}},
  };
  QFont font = DesignFont(QStringLiteral("Times New Roman"), 32, fsBold);
  font.setStyleStrategy(QFont::NoAntialias);
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.pos));
    TRxLabel label(QStringLiteral("Loading"));
    label.setFont(font);
    label.setColor(clWhite);
    label.setFontColor(clBlack);
    label.SetShadowColor(clRed);
    label.SetShadowSize(2);
    label.SetShadowPos(c.pos);
    EXPECT_EQ(label.size(), label.fontMetrics().size(0, label.text()) + QSize(2, 2));

    const QImage image = label.grab().toImage();
    const QRect text = PixelsOf(image, clBlack);
    const QRect shadow = PixelsOf(image, clRed);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    // The text covers part of its shadow; the far sides of the shadow stay visible.
    if (c.offset.x() > 0)
      EXPECT_EQ(shadow.right(), text.right() + 2);
    else
      EXPECT_EQ(shadow.left(), text.left() - 2);
    if (c.offset.y() > 0)
      EXPECT_EQ(shadow.bottom(), text.bottom() + 2);
    else
      EXPECT_EQ(shadow.top(), text.top() - 2);
    EXPECT_TRUE(label.rect().contains(text | shadow));
  }
}

TEST(ShadowLabel, AlignsTextAndFollowsItsSize) {
  TRxLabel label(QStringLiteral("Checking..."));
  label.setAutoSize(false);
  label.resize(400, 100);
  label.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  label.SetShadowSize(1);
  label.SetShadowPos(spRightTop);
  const QRect text = label.textRect();
  EXPECT_EQ(text.bottom(), 99);
  EXPECT_LE(qAbs(text.center().x() - 199), 1);
  label.setText(QStringLiteral("a much longer caption than before"));
  EXPECT_EQ(label.size(), QSize(400, 100));

  label.setAutoSize(true);
  const QSize grown = label.size();
  label.setFont(WithFontStyle(label.font(), fsBold));
  EXPECT_GE(label.width(), grown.width());
  label.setText(QStringLiteral("a"));
  EXPECT_LT(label.width(), grown.width());
}

class PressRecorder : public QWidget {
public:
  int presses = 0;

protected:
  void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(ShadowLabel, ClicksGoToListenersElsePressesPassToTheParent) {
  PressRecorder parent;
  parent.resize(200, 100);
  TRxLabel label(QStringLiteral("drag me"), &parent);
  label.move(10, 10);
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(parent.presses, 1);

  QSignalSpy clicked(&label, &TRxLabel::clicked);
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(parent.presses, 1);
  // Released outside the label: no click.
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(-20, 3));
  EXPECT_EQ(clicked.count(), 1);
}

// The designs' faces must scale to every height they use and have a bold that is
// really heavier (wider), or captions come out cramped or tiny.
TEST(DesignFonts, FacesScaleAndHaveABoldWeight) {
  InstallFontSubstitutes();
  const QString sample = QStringLiteral("Program is already running");
  for (const char *face : {"MS Sans Serif", "Tahoma", "Times New Roman", "Trebuchet MS"}) {
    SCOPED_TRACE(face);
    const QString family = QString::fromLatin1(face);
    const QFontMetrics small(DesignFont(family, 11));
    const QFontMetrics large(DesignFont(family, 32));
    const QFontMetrics bold(DesignFont(family, 32, fsBold));
    EXPECT_GT(large.horizontalAdvance(sample), 2 * small.horizontalAdvance(sample));
    EXPECT_GT(bold.horizontalAdvance(sample), large.horizontalAdvance(sample));
  }
}

} // namespace
