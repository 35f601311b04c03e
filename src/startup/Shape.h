// An ellipse filled with a brush colour inside a one-pixel outline, filling the
// control's bounds.
#pragma once

#include <QColor>
#include <QWidget>

class TShape : public QWidget {
  Q_OBJECT
public:
  explicit TShape(QWidget *parent = nullptr);

  void SetBrushColor(const QColor &color);
  void SetPenColor(const QColor &color);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor brush_{Qt::white};
  QColor pen_{Qt::black};
};
