#include "kit/SecretPanel.h"

#include "kit/AccessibleEvents.h"
#include "kit/Colors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

TSecretPanel::TSecretPanel(QWidget *parent) : QWidget(parent) {
  // The panel paints all of itself: nothing beneath it needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  timer_.setInterval(30);
  connect(&timer_, &QTimer::timeout, this, &TSecretPanel::Advance);
}

void TSecretPanel::SetLines(const QStringList &lines) {
  lines_ = lines;
  current_ = 0;
  offset_ = width();
  lineWidth_ = -1;
  lineImage_ = QPixmap();
  update();
  NotifyNameChanged(this);
}

void TSecretPanel::AddLine(const QString &line) {
  lines_.append(line);
  lineWidth_ = -1;
  lineImage_ = QPixmap();
  update();
  NotifyNameChanged(this);
}

void TSecretPanel::SetActive(bool on) {
  if (on == active_) return;
  active_ = on;
  if (on) {
    current_ = 0;
    offset_ = width();
    lineWidth_ = -1;
    lineImage_ = QPixmap();
  }
  FollowVisibility();
  update();
}

void TSecretPanel::SetInterval(int milliseconds) {
  timer_.setInterval(std::max(1, milliseconds));
}

void TSecretPanel::SetStep(int pixels) {
  step_ = std::max(1, pixels);
}

void TSecretPanel::SetTextColor(const QColor &color) {
  textColor_ = color;
  lineImage_ = QPixmap();
  update();
}

void TSecretPanel::SetBackColor(const QColor &color) {
  backColor_ = color;
  lineImage_ = QPixmap();
  update();
}

void TSecretPanel::FollowVisibility() {
  QWidget *window = this->window();
  if (watchedWindow_ != window) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window != this) window->installEventFilter(this);
  }
  const bool seen = isVisible() && !window->isMinimized();
  if (active_ && seen && !lines_.isEmpty()) {
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
  }
}

void TSecretPanel::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  FollowVisibility();
}

void TSecretPanel::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Also a hide that the window system reports while the panel stays visible to Qt.
  timer_.stop();
}

void TSecretPanel::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) lineWidth_ = stripMargin_ = -1;
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
    lineImage_ = QPixmap();
  // A panel that is a window itself gets its own state changes here.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::WindowStateChange)
    FollowVisibility();
  QWidget::changeEvent(event);
}

bool TSecretPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) FollowVisibility();
  return QWidget::eventFilter(watched, event);
}

int TSecretPanel::LineWidth() const {
  if (lineWidth_ < 0)
    lineWidth_ = lines_.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(lines_.at(current_));
  return lineWidth_;
}

// While stopped the line stands centred; running, it is at offset_.
int TSecretPanel::TextLeft() const {
  return active_ ? offset_ : (width() - LineWidth()) / 2;
}

// The raised copies lie one pixel to either side; slanted and bold letters reach past
// their advance by a fraction of the font's height.
int TSecretPanel::StripMargin() const {
  if (stripMargin_ < 0) stripMargin_ = 2 + QFontMetrics(font()).height() / 3;
  return stripMargin_;
}

QRect TSecretPanel::LineStrip() const {
  if (lines_.isEmpty()) return {};
  const int margin = StripMargin();
  return QRect(TextLeft() - margin, 0, LineWidth() + 2 * margin, height()).intersected(rect());
}

QColor TSecretPanel::ShownBackColor() const {
  return backColor_.isValid() ? backColor_ : palette().color(QPalette::Window);
}

// Drawn once per line, colour, font and height: each step only copies it. Laying the text
// out and drawing it three times over cost most of the panel's time.
const QPixmap &TSecretPanel::LineImage() {
  const qreal ratio = devicePixelRatioF();
  const QSize size(LineWidth() + 2 * StripMargin(), height());
  if (!lineImage_.isNull() && lineImage_.deviceIndependentSize().toSize() == size &&
      lineImage_.devicePixelRatio() == ratio)
    return lineImage_;
  lineImage_ = QPixmap(size * ratio);
  lineImage_.setDevicePixelRatio(ratio);
  lineImage_.fill(ShownBackColor());
  QPainter painter(&lineImage_);
  const QString &line = lines_.at(current_);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int x = StripMargin();
  const int y = (height() - metrics.height()) / 2 + metrics.ascent();
  painter.setPen(clWhite);
  painter.drawText(x - 1, y - 1, line);
  painter.setPen(clGray);
  painter.drawText(x + 1, y + 1, line);
  painter.setPen(textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText));
  painter.drawText(x, y, line);
  return lineImage_;
}

// One step to the left; a line that has left the panel gives way to the next
// one, entering from the right, and after the last line the first comes again.
void TSecretPanel::Advance() {
  if (lines_.isEmpty()) return;
  const QRect before = LineStrip();
  offset_ -= step_;
  if (offset_ + LineWidth() < 0) {
    current_ = (current_ + 1) % lines_.size();
    lineWidth_ = -1;
    lineImage_ = QPixmap();
    offset_ = width();
  }
  repaint(QRegion(before) | LineStrip());
}

void TSecretPanel::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), ShownBackColor());
  if (lines_.isEmpty() || width() <= 0 || height() <= 0) return;
  painter.drawPixmap(TextLeft() - StripMargin(), 0, LineImage());
}
