// A horizontal gauge that fills from the left and shows the whole percentage
// done as "37%" in its centre. Progress and maximum are 64-bit. It repaints only when what
// it shows changes: the filled width in device pixels or the percentage. A screen reader
// hears of a new percentage at most about once a second.
#pragma once

#include "kit/EventPace.h"

#include <QColor>
#include <QWidget>
#include <cstdint>

class TGauge : public QWidget {
  Q_OBJECT
public:
  explicit TGauge(QWidget *parent = nullptr);

  std::int64_t Progress() const { return progress_; }
  // Clamped to 0 .. MaxValue. True when what the gauge shows has changed.
  bool SetProgress(std::int64_t value);
  // Adds count to the progress, clamped to MaxValue. True when what it shows has changed.
  bool AddProgress(std::int64_t count);
  // The least progress at which what the gauge shows (at its present size) changes: up to
  // there a caller may add to the progress without a call. Above MaxValue when it is full.
  std::int64_t NextVisibleProgress() const;
  std::int64_t MaxValue() const { return maxValue_; }
  // At least 1; the progress is clamped to the new maximum.
  void SetMaxValue(std::int64_t value);
  // Whole percentage done, 0 to 100.
  int PercentDone() const;

  void SetForeColor(const QColor &color);
  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor &color);
  // Colour of the percentage text (the font is the widget's own, setFont).
  QColor FontColor() const { return fontColor_; }
  void SetFontColor(const QColor &color);

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  bool Changed();
  // The width in device pixels, and the part of it that is filled.
  int DeviceWidth() const;
  int FilledWidth() const;
  // The strip around the centre that the percentage text can cover, in logical pixels.
  QRect TextStrip();

  std::int64_t progress_ = 0;
  std::int64_t maxValue_ = 100;
  QColor foreColor_;
  QColor backColor_;
  QColor fontColor_;
  int shownPercent_ = 0;
  int shownWidth_ = 0;
  int textHalfWidth_ = -1; // half the width of "100%" in the gauge's font; -1: not measured
  int spokenPercent_ = 0; // the percentage a screen reader was last told
  tEventPace spokenPace_;
};
