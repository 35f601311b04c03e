#include "kit/Gauge.h"

#include "kit/AccessibleEvents.h"

#include <QPainter>
#include <algorithm>

TGauge::TGauge(QWidget *parent)
    : QWidget(parent), foreColor_(Qt::black), backColor_(Qt::white),
      spokenPace_(kSpokenIntervalMs, [this] {
        const int percent = PercentDone();
        if (percent == spokenPercent_) return;
        spokenPercent_ = percent;
        NotifyValueChanged(this, percent);
      }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGauge::SetProgress(std::int64_t value) {
  progress_ = std::clamp<std::int64_t>(value, 0, maxValue_);
  Changed();
}

void TGauge::AddProgress(std::int64_t count) {
  // Saturating add: a huge count must not wrap around past the maximum.
  const std::int64_t room = maxValue_ - progress_;
  SetProgress(count >= room ? maxValue_ : progress_ + count);
}

void TGauge::SetMaxValue(std::int64_t value) {
  maxValue_ = std::max<std::int64_t>(value, 1);
  progress_ = std::clamp<std::int64_t>(progress_, 0, maxValue_);
  Changed();
}

int TGauge::PercentDone() const {
  // 128-bit product: progress * 100 overflows 64 bits for lengths near 2^63.
  return static_cast<int>(static_cast<__int128>(progress_) * 100 / maxValue_);
}

int TGauge::FilledWidth() const {
  return static_cast<int>(static_cast<__int128>(progress_) * width() / maxValue_);
}

void TGauge::SetForeColor(const QColor &color) {
  foreColor_ = color;
  update();
}

void TGauge::SetBackColor(const QColor &color) {
  backColor_ = color;
  update();
}

void TGauge::SetFontColor(const QColor &color) {
  fontColor_ = color;
  update();
}

// Repaints only when what the gauge shows changes, so a caller may update it
// after every chunk of a transfer at no drawing cost. A screen reader hears of a new
// whole percentage, at its pace: never of a change of the progress alone.
void TGauge::Changed() {
  const int percent = PercentDone();
  if (percent != spokenPercent_) spokenPace_.Changed();
  const int filled = FilledWidth();
  if (percent == shownPercent_ && filled == shownWidth_) return;
  shownPercent_ = percent;
  shownWidth_ = filled;
  update();
}

void TGauge::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  shownPercent_ = PercentDone();
  shownWidth_ = FilledWidth();
  const QRect all = rect();
  painter.fillRect(all, backColor_);
  painter.fillRect(QRect(0, 0, shownWidth_, all.height()), foreColor_);
  painter.setFont(font());
  painter.setPen(fontColor_);
  painter.drawText(all, Qt::AlignCenter, QString::asprintf("%d%%", shownPercent_));
}
