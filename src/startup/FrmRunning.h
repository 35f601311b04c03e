// The window a second instance shows before it ends: a red ellipse on a black
// elliptic ring with "Program is already running", the program title and Close.
#pragma once

#include "language/Language.h"

#include <QDialog>
#include <QPoint>

class TRxLabel;
class TShape;
class TVornBitBtn;

inline constexpr tTextPair txtAlreadyRunning = {"Program is already running",
                                                "Программа уже запущена"};

class TfrmRunning : public QDialog {
  Q_OBJECT
public:
  explicit TfrmRunning(QWidget *parent = nullptr);

  TShape *Shape;
  TRxLabel *lblText;
  TRxLabel *lblTitle;
  TVornBitBtn *btnClose;

  bool Dragging() const { return dragging_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void FormCreate();
  void FormKeyDown(QKeyEvent *event);
  void FormMouseDown(QPoint globalPoint);
  void FormMouseMove(QPoint globalPoint);
  void FormMouseUp();
  void btnCloseClick();

  // The drag: the press point on the screen and the window's place at the press.
  bool dragging_ = false;
  QPoint pressPoint_;
  QPoint pressPlace_;
};

// Shows the window modally, centred on the screen, and destroys it when its
// loop ends (also when an exception leaves it).
void ShowAlreadyRunning();
