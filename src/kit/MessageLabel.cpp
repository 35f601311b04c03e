#include "kit/MessageLabel.h"

#include "kit/AccessibleEvents.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
} // namespace

TMessageLabel::TMessageLabel(QWidget *parent) : QWidget(parent) {
  FitToText();
}

QString TMessageLabel::ShownText(const QString &text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (shown.isEmpty()) shown = QStringLiteral(" ");
  return shown;
}

QStringList TMessageLabel::Lines(const QString &text) {
  return ShownText(text).split(QLatin1Char('\n'));
}

void TMessageLabel::setText(const QString &text) {
  text_ = text;
  FitToText();
  NotifyNameChanged(this);
}

void TMessageLabel::setFontColor(const QColor &color) {
  fontColor_ = color;
  update();
}

QSize TMessageLabel::sizeHint() const {
  return QFontMetrics(font()).size(kTextFlags, ShownText(text_));
}

void TMessageLabel::FitToText() {
  resize(sizeHint());
  update();
}

void TMessageLabel::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) FitToText();
  QWidget::changeEvent(event);
}

void TMessageLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(fontColor_);
  painter.drawText(rect(), kTextFlags, ShownText(text_));
}
