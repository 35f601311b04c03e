// A flat tool button (the classic speed button) that can also be used from the keyboard:
// it shows a focus frame whenever it has the focus, and Enter presses it as Space does.
#pragma once

#include <QToolButton>

class TSpeedButton : public QToolButton {
  Q_OBJECT
public:
  explicit TSpeedButton(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};
