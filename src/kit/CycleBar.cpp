#include "kit/CycleBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

TCycleBar::TCycleBar(QWidget *parent) : QProgressBar(parent) {}

void TCycleBar::setValue(int value) {
  value = std::clamp(value, minimum(), std::max(minimum(), maximum()));
  if (value == position_) return;
  position_ = value;
  update();
}

void TCycleBar::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.progress = position_;
  painter.drawControl(QStyle::CE_ProgressBar, option);
}
