// A label that draws its caption twice: first in the shadow colour, offset by the
// shadow size in the shadow's direction, then in the font colour on top.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

// The direction in which the shadow lies from the text.
enum tShadowPos : std::uint8_t { spLeftTop, spLeftBottom, spRightBottom, spRightTop };

class TRxLabel : public QWidget {
  Q_OBJECT
public:
  explicit TRxLabel(QWidget *parent = nullptr);
  explicit TRxLabel(const QString &caption, QWidget *parent = nullptr);

  QString text() const { return caption_; }
  void setText(const QString &caption);
  void SetCaption(const QString &caption) { setText(caption); }

  // The text colour (the font is the widget's own font, set with setFont).
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor &color);

  QColor shadowColor() const { return shadowColor_; }
  void SetShadowColor(const QColor &color);
  int shadowSize() const { return shadowSize_; }
  void SetShadowSize(int pixels);
  tShadowPos shadowPos() const { return shadowPos_; }
  void SetShadowPos(tShadowPos pos);

  // Horizontal and vertical placement of the text in one value, for example
  // Qt::AlignHCenter | Qt::AlignBottom. Default: left, top.
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);

  // On (the default): the label takes the size of its text plus the shadow, and
  // follows every change of text, font or shadow.
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on);

  // Off (the default): the background is filled with the label's colour, which is
  // the palette's window colour (inherited from the parent unless set here).
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);
  void setColor(const QColor &color);

  QSize sizeHint() const override;
  // A label of fixed size may be laid out smaller than its text, which it then clips.
  QSize minimumSizeHint() const override { return autoSize_ ? sizeHint() : QSize(0, 0); }

  // The rectangle where the text is drawn, in widget coordinates.
  QRect textRect() const;

signals:
  // A left click: pressed and released over the label (or Space or Enter while a
  // label that takes the focus has it). While nothing is connected
  // here, mouse presses pass on to the parent (so a window can be dragged by its labels).
  void clicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

  // Re-measures (when auto-sized) and repaints after a change of text, font or shadow.
  void updateLook();

private:
  QSize textSize() const;

  QString caption_;
  QColor fontColor_{Qt::black};
  QColor shadowColor_{Qt::white};
  int shadowSize_ = 1;
  tShadowPos shadowPos_ = spLeftTop;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
  bool autoSize_ = true;
  bool transparent_ = false;
  bool pressed_ = false;
};
