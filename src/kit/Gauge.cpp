#include "kit/Gauge.h"

#include "kit/AccessibleEvents.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

__int128 CeilDiv(__int128 a, __int128 b) {
  return (a + b - 1) / b;
}

} // namespace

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

bool TGauge::SetProgress(std::int64_t value) {
  progress_ = std::clamp<std::int64_t>(value, 0, maxValue_);
  return Changed();
}

bool TGauge::AddProgress(std::int64_t count) {
  // Saturating add: a huge count must not wrap around past the maximum.
  const std::int64_t room = maxValue_ - progress_;
  return SetProgress(count >= room ? maxValue_ : progress_ + count);
}

std::int64_t TGauge::NextVisibleProgress() const {
  if (progress_ >= maxValue_) return std::numeric_limits<std::int64_t>::max();
  // The least p with a greater p * 100 / max, or a greater p * device width / max.
  __int128 next = CeilDiv((__int128(PercentDone()) + 1) * maxValue_, 100);
  if (const int device = DeviceWidth(); device > 0)
    next = std::min(next, CeilDiv((__int128(FilledWidth()) + 1) * maxValue_, device));
  return static_cast<std::int64_t>(std::min<__int128>(next, maxValue_));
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

int TGauge::DeviceWidth() const {
  return qRound(width() * devicePixelRatioF());
}

int TGauge::FilledWidth() const {
  return static_cast<int>(static_cast<__int128>(progress_) * DeviceWidth() / maxValue_);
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
bool TGauge::Changed() {
  const int percent = PercentDone();
  const int filled = FilledWidth();
  if (percent == shownPercent_ && filled == shownWidth_) return false;
  if (percent != shownPercent_ && percent != spokenPercent_) spokenPace_.Changed();
  if (percent == shownPercent_) {
    // Only the fill's edge moved: the strip between the old and the new edge repaints.
    const qreal ratio = devicePixelRatioF();
    const int from = static_cast<int>(std::floor(std::min(filled, shownWidth_) / ratio));
    const int to = static_cast<int>(std::ceil(std::max(filled, shownWidth_) / ratio));
    update(QRect(from, 0, std::max(to - from, 1), height()));
  } else {
    update();
  }
  shownPercent_ = percent;
  shownWidth_ = filled;
  return true;
}

QRect TGauge::TextStrip() {
  if (textHalfWidth_ < 0)
    textHalfWidth_ = fontMetrics().horizontalAdvance(QStringLiteral("100%")) / 2 + 2;
  return QRect(width() / 2 - textHalfWidth_, 0, 2 * textHalfWidth_, height());
}

void TGauge::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) textHalfWidth_ = -1;
  QWidget::changeEvent(event);
}

void TGauge::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  shownPercent_ = PercentDone();
  shownWidth_ = FilledWidth();
  const QRect all = rect();
  painter.fillRect(all, backColor_);
  painter.fillRect(QRectF(0, 0, shownWidth_ / devicePixelRatioF(), all.height()), foreColor_);
  // A strip beside the text (the fill's edge moving on) draws no text.
  if (!event->rect().intersects(TextStrip())) return;
  painter.setFont(font());
  painter.setPen(fontColor_);
  painter.drawText(all, Qt::AlignCenter, QString::asprintf("%d%%", shownPercent_));
}
