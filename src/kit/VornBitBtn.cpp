#include "kit/VornBitBtn.h"

#include "kit/Colors.h"
#include "kit/KeyPress.h"

#include <QBitmap>
#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

TVornBitBtn::TVornBitBtn(QWidget *parent) : TVornBitBtn(QString(), parent) {}

TVornBitBtn::TVornBitBtn(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {
  setCursor(Qt::PointingHandCursor);
  fontColorMove_ = clWhite;
  fontStyleMove_ = FontStyleOf(font());
  update();
}

void TVornBitBtn::setFontColor(const QColor &color) {
  fontColor_ = color;
  update();
}

void TVornBitBtn::setGlyph(const QPixmap &glyph, const QColor &transparentColor) {
  glyph_ = glyph;
  if (!glyph_.isNull() && transparentColor.isValid())
    glyph_.setMask(glyph_.createMaskFromColor(transparentColor, Qt::MaskInColor));
  updateGeometry();
  update();
}

void TVornBitBtn::setSpacing(int pixels) {
  spacing_ = pixels;
  updateGeometry();
  update();
}

void TVornBitBtn::SetFontColorMove(const QColor &color) {
  fontColorMove_ = color;
  update();
}

void TVornBitBtn::SetFontStyleMove(tFontStyles style) {
  fontStyleMove_ = style;
  update();
}

// The look saved at an enter comes back at the matching leave. A leave without a
// preceding enter (the pointer released here after another control held the
// mouse) is ignored, and so is a second enter, which would save the hover look.
void TVornBitBtn::PointerEntered() {
  if (hovered_) return;
  hovered_ = true;
  savedFontColor_ = fontColor_;
  setFontColor(fontColorMove_);
  savedFontStyle_ = FontStyleOf(font());
  setFont(WithFontStyle(font(), fontStyleMove_));
}

void TVornBitBtn::PointerLeft() {
  if (!hovered_) return;
  hovered_ = false;
  setFontColor(savedFontColor_);
  setFont(WithFontStyle(font(), savedFontStyle_));
}

// Enter presses the focused button as Space does, default button or not.
void TVornBitBtn::keyPressEvent(QKeyEvent *event) {
  if (IsPlainEnter(*event)) {
    if (!event->isAutoRepeat()) click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

bool TVornBitBtn::event(QEvent *event) {
  if (event->type() == QEvent::Enter)
    PointerEntered();
  else if (event->type() == QEvent::Leave)
    PointerLeft();
  return QPushButton::event(event);
}

// The glyph's size in device-independent pixels; 0 x 0 without a glyph.
static QSize GlyphSize(const QPixmap &glyph) {
  return glyph.deviceIndependentSize().toSize();
}

QSize TVornBitBtn::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
  const int gap = (!glyph_.isNull() && !text.isEmpty()) ? spacing_ : 0;
  const QSize glyph = GlyphSize(glyph_);
  const QSize contents(glyph.width() + gap + text.width(), qMax(glyph.height(), text.height()));
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

void TVornBitBtn::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  if (isDown() || isChecked())
    contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));

  // Glyph and caption side by side, the pair centred in the button.
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
  const int gap = (!glyph_.isNull() && !text.isEmpty()) ? spacing_ : 0;
  const QSize glyph = GlyphSize(glyph_);
  const int total = glyph.width() + gap + text.width();
  int x = contents.left() + (contents.width() - total) / 2;
  if (!glyph_.isNull()) {
    const QPixmap shown =
        isEnabled() ? glyph_ : style()->generatedIconPixmap(QIcon::Disabled, glyph_, &option);
    painter.drawPixmap(x, contents.top() + (contents.height() - glyph.height()) / 2, shown);
    x += glyph.width() + gap;
  }
  painter.setFont(font());
  painter.setPen(isEnabled() ? fontColor_
                             : palette().color(QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(QRect(x, contents.top(), text.width(), contents.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, this->text());

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The frame shows whenever the button has the focus, not only after a Tab.
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}
