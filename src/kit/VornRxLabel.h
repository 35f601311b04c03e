// A shadow label that changes its text colour, shadow colour and font style while
// the mouse pointer is over it (also when it is disabled).
#pragma once

#include "kit/Fonts.h"
#include "kit/RxLabel.h"

class TVornRxLabel : public TRxLabel {
  Q_OBJECT
public:
  explicit TVornRxLabel(QWidget *parent = nullptr);
  explicit TVornRxLabel(const QString &caption, QWidget *parent = nullptr);

  // The look while hovered. Setting it stores and repaints; the current look stays
  // until the pointer leaves and enters again.
  QColor FontColorMove() const { return fontColorMove_; }
  void SetFontColorMove(const QColor &color);
  void SetShadowColorMove(const QColor &color);
  tFontStyles FontStyleMove() const { return fontStyleMove_; }
  void SetFontStyleMove(tFontStyles style);

  bool isHovered() const { return hovered_; }

protected:
  bool event(QEvent *event) override;
  void PointerEntered();
  void PointerLeft();

private:
  QColor fontColorMove_;
  QColor shadowColorMove_;
  tFontStyles fontStyleMove_;
  QColor savedFontColor_{Qt::black};
  QColor savedShadowColor_{Qt::black};
  tFontStyles savedFontStyle_;
  bool hovered_ = false;
};
