// The "Load" page's progress: what a chunk costs the widgets. The count changes at a reading
// pace, the gauge only when it would show something else, and the end shows the last values
// at once.
#include "kit/Gauge.h"
#include "mainwindow/FrmURLDesign.h"
#include "mainwindow/LoadProgress.h"
#include "mainwindow/TextLabel.h"
#include "transfer/DownloadEngine.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct tLoadPage : TfrmURLDesign {
  tLoadPage() : TfrmURLDesign(nullptr) {}
};

QString Count(std::uint64_t count) {
  return CountLocale().toString(static_cast<qulonglong>(count));
}

} // namespace

// The first count shows at once; a count that changes every millisecond then changes the
// label at most once per interval, and the end shows the last one at once.
TEST(LoadProgress, TheCountChangesAtAReadingPaceAndEndsOnItsLastValue) {
  tLoadPage design;
  TLoadProgress progress(design);
  std::uint64_t count = 1000000;
  progress.ShowGauge(count);
  progress.SetCount(count);
  EXPECT_EQ(design.lblLoad->text(), Count(count));
  int changes = 0;
  QString shown = design.lblLoad->text();
  QElapsedTimer clock;
  clock.start();
  constexpr int kSpanMs = 1000;
  while (clock.elapsed() < kSpanMs) {
    progress.SetCount(--count);
    QTest::qWait(1);
    if (design.lblLoad->text() == shown) continue;
    shown = design.lblLoad->text();
    ++changes;
  }
  EXPECT_GE(changes, 2);
  EXPECT_LE(changes, kSpanMs / TLoadProgress::kCountIntervalMs + 1);
  progress.SetCount(--count);
  progress.End();
  EXPECT_EQ(design.lblLoad->text(), Count(count));
}

// Chunks that stay short of the gauge's next pixel or percentage leave it alone; the chunk
// that reaches it brings all the bytes so far, and the end the rest.
TEST(LoadProgress, ChunksTouchTheGaugeOnlyWhenItShowsSomethingElse) {
  tLoadPage design;
  TLoadProgress progress(design);
  progress.ShowGauge(std::uint64_t{1} << 30);
  const std::int64_t next = design.Gauge->NextVisibleProgress();
  constexpr std::int64_t kChunk = 16384;
  std::int64_t added = 0;
  for (; added + kChunk < next; added += kChunk)
    progress.AddToGauge(kChunk);
  QTest::qWait(100);
  EXPECT_EQ(design.Gauge->Progress(), 0);
  progress.AddToGauge(kChunk);
  added += kChunk;
  EXPECT_TRUE(QTest::qWaitFor([&] { return design.Gauge->Progress() == added; }, 5000));
  progress.AddToGauge(100);
  progress.End();
  EXPECT_EQ(design.Gauge->Progress(), added + 100);
}
