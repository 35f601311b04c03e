#include "kit/SecretPanel.h"

#include "kit/Colors.h"
#include "kit/KitAccessible.h"

#include <QFontMetrics>
#include <QPainter>

TSecretPanel::TSecretPanel(QWidget *parent) : QWidget(parent) {
  InstallKitAccessibility();
  timer_.setInterval(30);
  connect(&timer_, &QTimer::timeout, this, &TSecretPanel::Advance);
}

void TSecretPanel::SetLines(const QStringList &lines) {
  lines_ = lines;
  current_ = 0;
  offset_ = width();
  update();
  NotifyNameChanged(this);
}

void TSecretPanel::AddLine(const QString &line) {
  lines_.append(line);
  update();
  NotifyNameChanged(this);
}

void TSecretPanel::SetActive(bool on) {
  if (on == timer_.isActive()) return;
  if (on) {
    current_ = 0;
    offset_ = width();
    timer_.start();
  } else {
    timer_.stop();
  }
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
  update();
}

void TSecretPanel::SetBackColor(const QColor &color) {
  backColor_ = color;
  update();
}

// One step to the left; a line that has left the panel gives way to the next
// one, entering from the right, and after the last line the first comes again.
void TSecretPanel::Advance() {
  if (lines_.isEmpty()) return;
  offset_ -= step_;
  const int lineWidth = QFontMetrics(font()).horizontalAdvance(lines_.at(current_));
  if (offset_ + lineWidth < 0) {
    current_ = (current_ + 1) % lines_.size();
    offset_ = width();
  }
  update();
}

void TSecretPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), backColor_.isValid() ? backColor_ : palette().color(QPalette::Window));
  if (lines_.isEmpty()) return;
  const QString &line = lines_.at(current_);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  // While stopped the line stands centred; running, it is at offset_.
  const int x = Active() ? offset_ : (width() - metrics.horizontalAdvance(line)) / 2;
  const int y = (height() - metrics.height()) / 2 + metrics.ascent();
  painter.setPen(clWhite);
  painter.drawText(x - 1, y - 1, line);
  painter.setPen(clGray);
  painter.drawText(x + 1, y + 1, line);
  painter.setPen(textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText));
  painter.drawText(x, y, line);
}
