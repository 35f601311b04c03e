// The gauge, the scrolling panel and the caption bar.
#include "kit/Colors.h"
#include "kit/Gauge.h"
#include "kit/GradientCaption.h"
#include "kit/KitState.h"
#include "kit/SecretPanel.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr std::int64_t k2To31 = std::int64_t{1} << 31;
constexpr std::int64_t k2To32 = std::int64_t{1} << 32;

// Whole percentages of 64-bit progress, also where 32-bit arithmetic or a
// 64-bit progress * 100 would overflow.
TEST(GaugeTest, PercentageOfLargeLengths) {
  struct tCase {
    std::int64_t maximum, progress;
    int percent;
  };
  const tCase cases[] = {
      {100, 37, 37},
      {100000, 99999, 99},
      {k2To31 + 1000, k2To31 / 2, 49},
      {k2To32 * 3, k2To32, 33},
      {k2To32 + 1, k2To32, 99},
      {k2To32, k2To32, 100},
      {std::int64_t{1} << 62, (std::int64_t{1} << 62) / 4 * 3, 75},
      {INT64_MAX, INT64_MAX / 2, 49},
      {1000, 5000, 100}, // clamped to the maximum
      {1000, -5, 0},
  };
  for (const tCase &test : cases) {
    SCOPED_TRACE(test.maximum);
    TGauge gauge;
    gauge.SetMaxValue(test.maximum);
    gauge.SetProgress(test.progress);
    EXPECT_EQ(gauge.PercentDone(), test.percent);
  }
}

TEST(GaugeTest, AddProgressClampsToTheMaximum) {
  TGauge gauge;
  gauge.SetMaxValue(k2To32 + 5);
  gauge.AddProgress(k2To31);
  gauge.AddProgress(k2To31);
  EXPECT_EQ(gauge.Progress(), k2To32);
  gauge.AddProgress(INT64_MAX); // must not wrap around
  EXPECT_EQ(gauge.Progress(), k2To32 + 5);
  EXPECT_EQ(gauge.PercentDone(), 100);
  // A smaller maximum pulls the progress down with it.
  gauge.SetMaxValue(10);
  EXPECT_EQ(gauge.Progress(), 10);
}

// The fill covers the done share from the left; the text colour is on top.
TEST(GaugeTest, PaintsFillAndBack) {
  TGauge gauge;
  gauge.resize(200, 30);
  gauge.SetForeColor(clLime);
  gauge.SetBackColor(clRed);
  gauge.SetMaxValue(4 * k2To32);
  gauge.SetProgress(k2To32); // a quarter: 50 pixels
  const QImage image = gauge.grab().toImage();
  EXPECT_EQ(image.pixelColor(2, 2), clLime);
  EXPECT_EQ(image.pixelColor(48, 2), clLime);
  EXPECT_EQ(image.pixelColor(52, 2), clRed);
  EXPECT_EQ(image.pixelColor(197, 27), clRed);
}

// Updates per chunk that change neither the percentage nor the filled width
// cause no repaint.
TEST(GaugeTest, RepaintsOnlyWhenTheLookChanges) {
  struct tPaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  TGauge gauge;
  gauge.resize(222, 30);
  gauge.SetMaxValue(1000000000);
  gauge.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
  QCoreApplication::processEvents();
  gauge.installEventFilter(&counter);
  for (int chunk = 0; chunk < 100; ++chunk)
    gauge.AddProgress(32768); // 3.2 MB of 1 GB
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  gauge.AddProgress(10000000); // to 1 %
  EXPECT_TRUE(QTest::qWaitFor([&counter] { return counter.paints > 0; }, 5000));
}

// A move of the fill's edge alone repaints the strip it crossed; what the screen shows after
// many such moves (across the percentage text too) is what a whole repaint shows.
TEST(GaugeTest, StripRepaintsAddUpToTheWholeGauge) {
  TGauge gauge;
  gauge.resize(600, 30);
  gauge.SetForeColor(clLime);
  gauge.SetBackColor(clRed);
  gauge.setFont(QFont(QStringLiteral("Sans"), 20, QFont::Bold));
  gauge.SetMaxValue(600000);
  gauge.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
  // Up to 301 pixels: the edge stops under the text "50%", a pixel after the last
  // change of the percentage.
  for (std::int64_t progress = 0; progress <= 302000; progress += 700) {
    gauge.SetProgress(progress);
    QCoreApplication::processEvents();
  }
  const QImage shown = gauge.screen()->grabWindow(gauge.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage whole = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), whole.size());
  EXPECT_TRUE(shown == whole);
}

// The progress from which the gauge shows something else is exact: the next filled device
// pixel or the next whole percentage, whichever comes first; up to it nothing changes.
TEST(GaugeTest, KnowsTheNextProgressThatShows) {
  const struct {
    int width;
    std::int64_t maximum, progress;
  } cases[] = {
      {222, 1000, 0},          {222, 1000, 995},         {222, 256 << 20, 0},
      {222, 256 << 20, 12345}, {222, 4 * k2To32 + 7, k2To32}, {50, 1000000, 999999},
      {1000, 300, 150},        {0, 1000, 10},            {222, INT64_MAX, INT64_MAX / 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.maximum) + " " +
                 std::to_string(c.progress));
    TGauge gauge;
    gauge.resize(c.width, 30);
    gauge.SetMaxValue(c.maximum);
    gauge.SetProgress(c.progress);
    const std::int64_t next = gauge.NextVisibleProgress();
    ASSERT_GT(next, c.progress);
    ASSERT_LE(next, c.maximum);
    EXPECT_FALSE(gauge.SetProgress(next - 1));
    EXPECT_TRUE(gauge.SetProgress(next));
  }
  TGauge full;
  full.SetMaxValue(10);
  full.SetProgress(10);
  EXPECT_GT(full.NextVisibleProgress(), full.MaxValue());
}

// The lines come in one after the other from the right and start again after
// the last; stopping holds the text where it is.
TEST(SecretPanelTest, ScrollsCycledWhileActive) {
  TSecretPanel panel;
  panel.resize(60, 20);
  panel.SetLines({QStringLiteral("ab"), QStringLiteral("cd")});
  panel.SetInterval(1);
  panel.SetStep(7);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EXPECT_FALSE(panel.Active());
  panel.SetActive(true);
  EXPECT_TRUE(panel.Active());
  EXPECT_EQ(panel.CurrentLine(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&panel] { return panel.CurrentLine() == 1; }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&panel] { return panel.CurrentLine() == 0; }, 20000));

  panel.SetActive(false);
  const int offset = panel.Offset();
  EXPECT_FALSE(panel.Active());
  EXPECT_FALSE(panel.Moving());
  QTest::qWait(30); // an absence: at 1 ms a step, thirty steps would have come meanwhile
  EXPECT_EQ(panel.Offset(), offset);
}

// No timer runs while nobody can see the panel: its window minimised or hidden, or
// the panel itself hidden. Shown again, the text goes on from where it stood.
TEST(SecretPanelTest, RestsWhileUnseenAndGoesOnWhereItStood) {
  QWidget window;
  window.resize(300, 30);
  auto *panel = new TSecretPanel(&window);
  panel->setGeometry(0, 0, 300, 30);
  panel->SetLines({QStringLiteral("Please enter an address")});
  panel->SetInterval(1);
  panel->SetActive(true);
  EXPECT_FALSE(panel->Moving()); // not on the screen yet
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(panel->Moving());
  ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Offset() < 290; }, 20000));

  const std::pair<const char *, std::pair<std::function<void()>, std::function<void()>>> ways[] = {
      {"window minimised", {[&] { window.showMinimized(); }, [&] { window.showNormal(); }}},
      {"window hidden", {[&] { window.hide(); }, [&] { window.show(); }}},
      {"panel hidden", {[panel] { panel->hide(); }, [panel] { panel->show(); }}},
  };
  for (const auto &[what, hideAndShow] : ways) {
    SCOPED_TRACE(what);
    hideAndShow.first();
    EXPECT_FALSE(panel->Moving());
    EXPECT_TRUE(panel->Active());
    const int offset = panel->Offset();
    const int line = panel->CurrentLine();
    QTest::qWait(50); // an absence: at 1 ms a step, fifty steps would have come meanwhile
    EXPECT_EQ(panel->Offset(), offset);
    hideAndShow.second();
    EXPECT_TRUE(panel->Moving());
    EXPECT_EQ(panel->Offset(), offset);
    EXPECT_EQ(panel->CurrentLine(), line);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Offset() != offset; }, 20000));
  }
}

// A step repaints the strip that the line covers before and after it, and nothing
// else of the window: not the rest of the panel, not a neighbour.
TEST(SecretPanelTest, AStepRepaintsOnlyTheStripOfTheLine) {
  struct tPaintRecorder : QObject {
    TSecretPanel *panel = nullptr;
    int paints = 0;
    QRegion outside; // painted beyond the line's strip
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() != QEvent::Paint) return false;
      ++paints;
      if (panel) {
        // Where the line stands now, and up to a few steps to the right, where it stood
        // before the steps since the last paint.
        const QRect strip = panel->LineStrip().adjusted(0, 0, 4, 0);
        outside |= static_cast<QPaintEvent *>(event)->region().subtracted(strip);
      }
      return false;
    }
  } onPanel, onNeighbour;
  QWidget window;
  window.resize(600, 60);
  auto *panel = new TSecretPanel(&window);
  panel->setGeometry(0, 0, 600, 30);
  panel->SetLines({QStringLiteral("abc")});
  panel->SetInterval(5);
  auto *neighbour = new QWidget(&window);
  neighbour->setGeometry(0, 30, 600, 30);
  panel->SetActive(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Well into the panel, away from its right edge.
  ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Offset() < 450; }, 20000));
  EXPECT_LT(panel->LineStrip().width(), 100);
  onPanel.panel = panel;
  panel->installEventFilter(&onPanel);
  neighbour->installEventFilter(&onNeighbour);
  ASSERT_TRUE(QTest::qWaitFor([&] { return onPanel.paints >= 5; }, 20000));
  EXPECT_TRUE(onPanel.outside.isEmpty())
      << onPanel.outside.boundingRect().x() << " " << onPanel.outside.boundingRect().width();
  EXPECT_EQ(onNeighbour.paints, 0);
}

// Gradient: the start colour on the left, the active-caption colour on the
// right; plain: the active-caption colour all over. The window title stands in
// for an empty caption text.
TEST(CaptionTest, GradientOrPlain) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Title"));
  window.resize(400, 40);
  TRxGradientCaption caption(&window);
  caption.resize(400, caption.height());
  EXPECT_EQ(caption.ShownText(), QStringLiteral("Title"));
  caption.SetCaption(QStringLiteral(" About"));
  EXPECT_EQ(caption.ShownText(), QStringLiteral(" About"));

  caption.SetStartColor(clLime);
  caption.SetGradientActive(true);
  QImage image = caption.grab().toImage();
  const int bottom = caption.height() - 1;
  EXPECT_EQ(image.pixelColor(0, bottom), clLime);
  const QColor right = image.pixelColor(image.width() - 1, bottom);
  EXPECT_NEAR(right.red(), clActiveCaption.red(), 3);
  EXPECT_NEAR(right.green(), clActiveCaption.green(), 3);
  EXPECT_NEAR(right.blue(), clActiveCaption.blue(), 3);

  caption.SetGradientActive(false);
  image = caption.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, bottom), clActiveCaption);
  EXPECT_EQ(caption.height(), 22);
}

// The icon button: a single click opens the system menu once the time for a
// double click is over; a double click opens the About window as one anywhere
// on the bar does, and its menu never opens.
TEST(CaptionTest, IconOpensTheMenuOnAClickAndAboutOnADoubleClick) {
  int abouts = 0;
  ShowAboutProc = [&abouts] { ++abouts; };
  QWidget window;
  window.resize(300, 60);
  auto *caption = new TRxGradientCaption(&window);
  caption->resize(300, caption->height());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QToolButton *icon = caption->IconButtonWidget();
  const QPoint onIcon = icon->mapTo(&window, icon->rect().center());
  QMenu *menu = caption->SystemMenu();

  // Through the window system's mouse events, which make the double click.
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, onIcon);
  EXPECT_EQ(abouts, 1);
  // An absence: the menu would open when the first click's delay is over, which nothing else
  // marks.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_FALSE(menu->isVisible());

  QTest::mouseDClick(caption, Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_EQ(abouts, 2);

  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onIcon);
  EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
  EXPECT_EQ(abouts, 2);
  menu->close();
  ShowAboutProc = nullptr;
}

} // namespace
