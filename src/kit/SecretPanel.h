// A panel whose lines of text scroll horizontally, one after the other, and
// start again after the last; the text is drawn raised (a light copy above
// left, a dark copy below right). A timer of its own moves it while Active
// (1 pixel every 30 ms unless set otherwise); while stopped, the current line
// stands centred.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class TSecretPanel : public QWidget {
  Q_OBJECT
public:
  explicit TSecretPanel(QWidget *parent = nullptr);

  QStringList Lines() const { return lines_; }
  void SetLines(const QStringList &lines);
  void AddLine(const QString &line);

  // Starts (true) or stops (false) the scrolling.
  bool Active() const { return timer_.isActive(); }
  void SetActive(bool on);
  // Milliseconds between two steps, and pixels per step.
  int Interval() const { return timer_.interval(); }
  void SetInterval(int milliseconds);
  int Step() const { return step_; }
  void SetStep(int pixels);

  QColor TextColor() const { return textColor_; }
  void SetTextColor(const QColor &color);
  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor &color);

  // Where the current line's left edge is now, for tests.
  int Offset() const { return offset_; }
  int CurrentLine() const { return current_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void Advance();

  QStringList lines_;
  QTimer timer_;
  int step_ = 1;
  int offset_ = 0;
  int current_ = 0;
  QColor textColor_;
  QColor backColor_;
};
