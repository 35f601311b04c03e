// The bar that cycles while a transfer of unknown length runs. It looks and counts like a
// progress bar, but its position only shows that data moves, so a screen reader is not
// told of each step (a plain progress bar sends an event for every new value).
#pragma once

#include <QProgressBar>

class TCycleBar : public QProgressBar {
  Q_OBJECT
public:
  explicit TCycleBar(QWidget *parent = nullptr);

  // The position shown, clamped to the range.
  int value() const { return position_; }
  void setValue(int value);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int position_ = 0;
};
