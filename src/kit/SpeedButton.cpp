#include "kit/SpeedButton.h"

#include "kit/KeyPress.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

// The style would draw the frame only after a Tab; a button that its window gives the
// focus to shows it at once, so the button draws it itself.
void TSpeedButton::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.state &= ~QStyle::State_HasFocus;
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
  if (!hasFocus()) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.state |= QStyle::State_KeyboardFocusChange;
  focus.rect = rect().adjusted(2, 2, -2, -2);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void TSpeedButton::keyPressEvent(QKeyEvent *event) {
  if (IsPlainEnter(*event)) {
    if (!event->isAutoRepeat()) animateClick();
    return;
  }
  QToolButton::keyPressEvent(event);
}
