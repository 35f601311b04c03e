#include "mainwindow/TextLabel.h"

#include "kit/AccessibleEvents.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

TTextLabel::TTextLabel(const QString &text, QWidget *parent)
    : QWidget(parent), text_(text), spoken_(text), spokenPace_(0, [this] {
        if (spoken_ == text_) return;
        spoken_ = text_;
        NotifyNameChanged(this);
      }) {
  SetAccessibleRole(this, QAccessible::StaticText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TTextLabel::setText(const QString &text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
  spokenPace_.Changed();
}

void TTextLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QSize TTextLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text_), metrics.height()};
}

void TTextLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  style()->drawItemText(&painter, rect(), int(alignment_), palette(), isEnabled(), text_,
                        foregroundRole());
}
