// The caption bar that our frameless windows draw at their top: the title
// (plain or over a gradient), a system-menu button with the window's commands
// and "&About...", optional minimise and close buttons. Dragging the bar moves
// the top-level window; releasing it ends the move (moveFinished).
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>

class QMenu;
class QAction;
class QToolButton;

// Command number of the "&About..." item of every system menu.
inline constexpr int kAboutCommand = 2024;

// The program-wide handler of system-menu commands, installed by the main
// window; it returns true when it handled the command. Empty: nothing happens.
extern std::function<bool(int command)> SystemCommandHandler;
// Hands a command to SystemCommandHandler; false when nobody handled it.
bool DispatchSystemCommand(int command);

class TRxGradientCaption : public QWidget {
  Q_OBJECT
public:
  // System-menu command numbers besides kAboutCommand.
  static constexpr int kMoveCommand = 0xF010;
  static constexpr int kMinimizeCommand = 0xF020;
  static constexpr int kCloseCommand = 0xF060;

  // The bar serves parent's top-level window; its height is kCaptionBarHeight.
  // Defaults: gradient on, start colour black, white bold "Tahoma" 11 px,
  // close button shown, minimise button hidden.
  explicit TRxGradientCaption(QWidget *parent = nullptr);
  ~TRxGradientCaption() override;

  // The text shown; while empty, the window's title is shown.
  QString Caption() const { return caption_; }
  void SetCaption(const QString &text);
  // The text the bar shows now (Caption, or the window's title).
  QString ShownText() const;
  // True: the background runs from StartColor (left) to clActiveCaption (right);
  // false: plain clActiveCaption.
  void SetGradientActive(bool on);
  QColor StartColor() const { return startColor_; }
  void SetStartColor(const QColor &color);
  void SetCaptionFont(const QFont &font);
  void SetCaptionColor(const QColor &color);
  // The picture of the system-menu button; while unset, the window's icon,
  // else the application's icon.
  void SetIcon(const QIcon &icon);

  void SetMinimizeButton(bool shown);
  void SetCloseButton(bool shown);

  // The system menu: "&Move", "Mi&nimize" (while the minimise button is shown),
  // "&Close", a separator and "&About..." (2024). Each action carries its command
  // number as data.
  QMenu *SystemMenu() const { return systemMenu_; }
  // Runs a system command as if it had been chosen in the menu.
  void RunCommand(int command);
  // Opens the system menu under the icon button.
  void PopupSystemMenu();

  // The system-menu button. A click on it opens the system menu once the time
  // for a double click has passed; a double click on it acts as one on the bar.
  QToolButton *IconButtonWidget() const { return iconButton_; }
  QToolButton *CloseButtonWidget() const { return closeButton_; }

signals:
  // The mouse button that dragged the window was released (or the pointer move
  // started by "&Move" ended): the window snaps into the work area on this.
  void moveFinished();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void RebuildMenu();
  void PlaceButtons();
  void FinishMove();
  QIcon ShownIcon() const;

  QString caption_;
  bool gradientActive_ = true;
  QColor startColor_;
  QFont captionFont_;
  QColor captionColor_;
  QIcon icon_;
  bool minimizeShown_ = false;
  bool closeShown_ = true;
  QToolButton *iconButton_ = nullptr;
  QToolButton *minimizeButton_ = nullptr;
  QToolButton *closeButton_ = nullptr;
  QMenu *systemMenu_ = nullptr;
  QTimer menuDelay_;       // runs from a click on the icon button until its menu opens
  bool dragging_ = false;  // a mouse button pressed on the bar drags the window
  bool keyMoving_ = false; // "&Move" chosen: the window follows the pointer until a click
  QPoint dragOffset_;
};
