// Answers the modal dialogs that a test's code opens. Schedule one answer per
// expected dialog, then call the code that runs the dialog's loop:
//
//   tModalAnswer answer;
//   answer.ClickButton("Yes");
//   EXPECT_TRUE(ConfirmExit());
//   EXPECT_EQ(answer.Seen().at(0).buttons, QStringList({"Yes", "Cancel"}));
//
// While the object lives, a timer watches for a new modal widget; once it has
// laid itself out, what it shows is recorded and the next scheduled answer is
// carried out. A dialog that finds no answer scheduled is recorded as
// unexpected and closed with Escape, so a test never hangs on it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

// The title that the desktop (task bar, window list) shows for a top-level
// window. Qt's window-system plugins show the window's title with " — " and the
// application's display name appended, once a display name has been set that
// the title does not already end with; an empty title shows the application's
// name.
QString DesktopTitle(const QWidget *window);

// What one modal widget showed when it was answered.
struct tModalSeen {
  QString className;   // e.g. "TfrmVornMsg"
  QString windowTitle; // as the desktop shows it (DesktopTitle)
  QString text;        // the message text (labels joined by "\n" when there are several)
  QStringList buttons; // visible buttons, left to right, "&" marks removed
  QRect geometry;      // outer frame on the screen
  bool unexpected = false;
};

class tModalAnswer : public QObject {
  Q_OBJECT
public:
  using tAction = std::function<void(QWidget *dialog)>;

  tModalAnswer();
  ~tModalAnswer() override;

  // Clicks the visible button whose caption (without "&") is caption; a dialog
  // without such a button is recorded as unexpected and closed with Escape.
  void ClickButton(const QString &caption);
  void PressEscape();
  void PressKey(int key);
  // Closes the window as its close box does.
  void CloseWindow();
  // Runs action on the dialog; the action must end the dialog's loop.
  void Run(tAction action);

  // Every modal widget answered so far, in order.
  const std::vector<tModalSeen> &Seen() const { return seen_; }
  // True when a dialog appeared without a scheduled answer (or without the button).
  bool AnyUnexpected() const;

  // The caption of a button as shown: "&" marks removed, "&&" kept as one "&".
  static QString PlainCaption(const QString &caption);
  // What a modal widget shows, as recorded in Seen().
  static tModalSeen Describe(QWidget *dialog);

private:
  void Poll();

  QTimer timer_;
  std::deque<tAction> actions_;
  std::vector<tModalSeen> seen_;
  QPointer<QWidget> candidate_; // seen once; answered at the next tick
  QPointer<QWidget> answered_;
};
