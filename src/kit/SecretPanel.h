// A panel whose lines of text scroll horizontally, one after the other, and
// start again after the last; the text is drawn raised (a light copy above
// left, a dark copy below right). A timer of its own moves it while Active
// (1 pixel every 30 ms unless set otherwise); while stopped, the current line
// stands centred.
//
// Nobody sees a panel that is hidden or whose window is minimised: its timer
// rests then, and the text goes on from where it stood when the panel shows
// again. Each step repaints only the strip that the line covers.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRect>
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

  // Starts (true) or stops (false) the scrolling; a start begins with the
  // first line entering from the right.
  bool Active() const { return active_; }
  void SetActive(bool on);
  // True while the text moves: active, and on the screen.
  bool Moving() const { return timer_.isActive(); }
  // Milliseconds between two steps, and pixels per step.
  void SetInterval(int milliseconds);
  int Step() const { return step_; }
  void SetStep(int pixels);

  void SetTextColor(const QColor &color);
  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor &color);

  // Where the current line's left edge is now, for tests.
  int Offset() const { return offset_; }
  int CurrentLine() const { return current_; }
  // The strip that the current line covers where it stands now, raised copies
  // and slanted letters included.
  QRect LineStrip() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Advance();
  // Runs the timer exactly while the panel is active and can be seen.
  void FollowVisibility();
  int LineWidth() const;
  int TextLeft() const;
  int StripMargin() const;
  QColor ShownBackColor() const;
  // The current line as it is painted, over the back colour, from the strip's left edge.
  const QPixmap &LineImage();

  QStringList lines_;
  QTimer timer_;
  bool active_ = false;
  int step_ = 1;
  int offset_ = 0;
  int current_ = 0;
  mutable int lineWidth_ = -1;   // of the current line in the panel's font; -1: not measured
  mutable int stripMargin_ = -1; // see StripMargin; -1: not measured
  QPixmap lineImage_;            // null: to be drawn again
  QColor textColor_;
  QColor backColor_;
  QPointer<QWidget> watchedWindow_; // the window whose minimising stops the timer
};
