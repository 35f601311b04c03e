#include "kit/VornRxLabel.h"

#include "kit/Colors.h"

#include <QEvent>

TVornRxLabel::TVornRxLabel(QWidget *parent) : TVornRxLabel(QString(), parent) {}

TVornRxLabel::TVornRxLabel(const QString &caption, QWidget *parent) : TRxLabel(caption, parent) {
  setCursor(Qt::PointingHandCursor);
  fontColorMove_ = clWhite;
  SetShadowColor(clWhite);
  shadowColorMove_ = clBlack;
  fontStyleMove_ = FontStyleOf(font());
  update();
}

void TVornRxLabel::SetFontColorMove(const QColor &color) {
  fontColorMove_ = color;
  update();
}

void TVornRxLabel::SetShadowColorMove(const QColor &color) {
  shadowColorMove_ = color;
  update();
}

void TVornRxLabel::SetFontStyleMove(tFontStyles style) {
  fontStyleMove_ = style;
  update();
}

// As for the hover button: a leave without a preceding enter, and a second enter,
// are ignored, so the saved look is always the one from just before the pointer came.
void TVornRxLabel::PointerEntered() {
  if (hovered_) return;
  hovered_ = true;
  savedFontColor_ = fontColor();
  savedShadowColor_ = shadowColor();
  setFontColor(fontColorMove_);
  SetShadowColor(shadowColorMove_);
  savedFontStyle_ = FontStyleOf(font());
  setFont(WithFontStyle(font(), fontStyleMove_));
}

void TVornRxLabel::PointerLeft() {
  if (!hovered_) return;
  hovered_ = false;
  setFontColor(savedFontColor_);
  SetShadowColor(savedShadowColor_);
  setFont(WithFontStyle(font(), savedFontStyle_));
}

bool TVornRxLabel::event(QEvent *event) {
  if (event->type() == QEvent::Enter)
    PointerEntered();
  else if (event->type() == QEvent::Leave)
    PointerLeft();
  return TRxLabel::event(event);
}
