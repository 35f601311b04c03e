#include "kit/RxLabel.h"

#include "kit/AccessibleEvents.h"
#include "kit/KeyPress.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TRxLabel::TRxLabel(QWidget *parent) : TRxLabel(QString(), parent) {}

TRxLabel::TRxLabel(const QString &caption, QWidget *parent) : QWidget(parent), caption_(caption) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  updateLook();
}

void TRxLabel::setText(const QString &caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateLook();
  NotifyNameChanged(this);
}

void TRxLabel::setFontColor(const QColor &color) {
  fontColor_ = color;
  update();
}

void TRxLabel::SetShadowColor(const QColor &color) {
  shadowColor_ = color;
  update();
}

void TRxLabel::SetShadowSize(int pixels) {
  shadowSize_ = qMax(0, pixels);
  updateLook();
}

void TRxLabel::SetShadowPos(tShadowPos pos) {
  shadowPos_ = pos;
  update();
}

void TRxLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TRxLabel::setAutoSize(bool on) {
  autoSize_ = on;
  setSizePolicy(on ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                on ? QSizePolicy::Fixed : QSizePolicy::Preferred);
  updateLook();
}

void TRxLabel::setTransparent(bool on) {
  transparent_ = on;
  update();
}

void TRxLabel::setColor(const QColor &color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
}

QSize TRxLabel::textSize() const {
  return fontMetrics().size(0, caption_);
}

QSize TRxLabel::sizeHint() const {
  return textSize() + QSize(shadowSize_, shadowSize_);
}

// The room for the text: the label less the shadow's size on the side the shadow
// lies, so that text and shadow both stay inside the label.
static QRect TextArea(const QRect &bounds, int size, tShadowPos pos) {
  QRect area = bounds;
  if (pos == spRightTop || pos == spRightBottom)
    area.setRight(area.right() - size);
  else
    area.setLeft(area.left() + size);
  if (pos == spLeftTop || pos == spRightTop)
    area.setTop(area.top() + size);
  else
    area.setBottom(area.bottom() - size);
  return area;
}

static QPoint ShadowOffset(int size, tShadowPos pos) {
  const int dx = (pos == spRightTop || pos == spRightBottom) ? size : -size;
  const int dy = (pos == spLeftTop || pos == spRightTop) ? -size : size;
  return {dx, dy};
}

QRect TRxLabel::textRect() const {
  return QStyle::alignedRect(layoutDirection(), alignment_, textSize(),
                             TextArea(rect(), shadowSize_, shadowPos_));
}

void TRxLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!transparent_) painter.fillRect(rect(), palette().color(QPalette::Window));
  if (caption_.isEmpty()) return;
  painter.setFont(font());
  const QRect area = TextArea(rect(), shadowSize_, shadowPos_);
  if (shadowSize_ > 0) {
    painter.setPen(shadowColor_);
    painter.drawText(area.translated(ShadowOffset(shadowSize_, shadowPos_)), alignment_, caption_);
  }
  painter.setPen(isEnabled() ? fontColor_
                             : palette().color(QPalette::Disabled, QPalette::WindowText));
  painter.drawText(area, alignment_, caption_);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = textRect().adjusted(-1, 0, 1, 0).intersected(rect());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void TRxLabel::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange)
    updateLook();
  else if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
    update();
  QWidget::changeEvent(event);
}

void TRxLabel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton &&
      isSignalConnected(QMetaMethod::fromSignal(&TRxLabel::clicked))) {
    pressed_ = true;
    event->accept();
  } else {
    event->ignore();
  }
}

void TRxLabel::mouseReleaseEvent(QMouseEvent *event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = false;
  if (rect().contains(event->position().toPoint())) emit clicked();
}

// A label that takes the focus (a link) is clicked with Space or Enter as well.
void TRxLabel::keyPressEvent(QKeyEvent *event) {
  const bool space = event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier;
  if ((space || IsPlainEnter(*event)) &&
      isSignalConnected(QMetaMethod::fromSignal(&TRxLabel::clicked))) {
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TRxLabel::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  update();
}

void TRxLabel::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  update();
}

void TRxLabel::updateLook() {
  if (autoSize_) {
    updateGeometry();
    resize(sizeHint());
  }
  update();
}
