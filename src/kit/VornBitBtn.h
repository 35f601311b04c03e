// A push button that draws a glyph beside its caption in its own font and colour,
// and changes that colour and style while the mouse pointer is over it (also when
// the button is disabled).
#pragma once

#include "kit/Fonts.h"

#include <QColor>
#include <QPixmap>
#include <QPushButton>

class TVornBitBtn : public QPushButton {
  Q_OBJECT
public:
  explicit TVornBitBtn(QWidget *parent = nullptr);
  explicit TVornBitBtn(const QString &caption, QWidget *parent = nullptr);

  void SetCaption(const QString &caption) { setText(caption); }

  // The text colour (the font is the widget's own font, set with setFont).
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor &color);

  // The glyph drawn left of the caption. Pixels of the transparent colour are left
  // out (pass an invalid colour for a picture that has its own alpha).
  QPixmap glyph() const { return glyph_; }
  void setGlyph(const QPixmap &glyph, const QColor &transparentColor = QColor());
  // Pixels between glyph and caption (default 4).
  int spacing() const { return spacing_; }
  void setSpacing(int pixels);

  // The look while hovered. Setting it stores and repaints; the current look stays
  // until the pointer leaves and enters again.
  QColor FontColorMove() const { return fontColorMove_; }
  void SetFontColorMove(const QColor &color);
  tFontStyles FontStyleMove() const { return fontStyleMove_; }
  void SetFontStyleMove(tFontStyles style);

  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override;

protected:
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void PointerEntered();
  void PointerLeft();

private:
  QColor fontColor_{Qt::black};
  QPixmap glyph_;
  int spacing_ = 4;
  QColor fontColorMove_;
  tFontStyles fontStyleMove_;
  QColor savedFontColor_{Qt::black};
  tFontStyles savedFontStyle_;
  bool hovered_ = false;
};
