/*
 * Draws a caption bar with a gradient, an icon button that opens a window menu, and minimise and
 * close buttons. It moves the owning window either by drag or from the menu. Button clicks and
 * menu items go through RunCommand, which passes About on to the SystemCommandHandler hook. An
 * event filter on the top-level window repaints on title changes and follows icon changes. A
 * filter on the icon button tells a single click apart from a double click. The single click opens
 * the menu after the double-click interval; the double click is handed to the bar as its own.
 */
#include "kit/GradientCaption.h"

#include "kit/AccessibleEvents.h"
#include "kit/Colors.h"
#include "kit/Fonts.h"
#include "kit/KitState.h"
#include "kit/WindowSystem.h"
#include "language/TextPairs.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

// The program sets this to handle commands the caption does not carry out itself. While it is
// empty, no command is handled.
std::function<bool(int command)> SystemCommandHandler;

// False when no handler is set, otherwise whatever the handler returns.
bool DispatchSystemCommand(int command) {
  return SystemCommandHandler ? SystemCommandHandler(command) : false;
}

namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 14;

// A classic caption button: a raised grey face with a black sign on it.
QIcon CaptionButtonIcon(bool close) {
  QPixmap picture(kButtonWidth, kButtonHeight);
  picture.fill(clBtnFace);
  QPainter painter(&picture);
  // The last column and the last row hold the black outer shadow. The grey inner shadow sits one
  // pixel inside them.
  const int right = kButtonWidth - 1, bottom = kButtonHeight - 1;
  painter.setPen(clWhite);
  painter.drawLine(0, 0, right - 1, 0);
  painter.drawLine(0, 0, 0, bottom - 1);
  painter.setPen(clGray);
  painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
  painter.drawLine(right - 1, 1, right - 1, bottom - 1);
  painter.setPen(clBlack);
  painter.drawLine(0, bottom, right, bottom);
  painter.drawLine(right, 0, right, bottom);
  if (close) {
    // Two strokes two pixels wide.
    for (int i = 0; i < 6; ++i) {
      // Each row draws two pixels on each diagonal. Row 3 covers columns 4 to 5 and 9 to 10, and
      // row 8 covers 9 to 10 and 4 to 5, so the strokes cross in the middle.
      painter.drawLine(4 + i, 3 + i, 5 + i, 3 + i);
      painter.drawLine(9 - i, 3 + i, 10 - i, 3 + i);
    }
  } else {
    // The minimise sign is a bar six pixels wide and two high near the bottom.
    painter.fillRect(4, 9, 6, 2, clBlack);
  }
  return QIcon(picture);
}

// The pop-up shows the hint's short part; a screen reader names the button by it.
QToolButton *MakeButton(QWidget *parent, const QIcon &icon, const QSize &size,
                        const tTextPair &hint) {
  auto *button = new QToolButton(parent);
  // Only the text before the first '|' is used. A hint without one is used whole.
  const QString shortPart = Text(hint).section(QLatin1Char('|'), 0, 0);
  button->setToolTip(shortPart);
  button->setAccessibleName(shortPart.trimmed());
  button->setIcon(icon);
  button->setIconSize(size);
  button->setFixedSize(size);
  // With no focus policy, clicking a caption button never takes the keyboard focus from the
  // window's controls.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; margin: 0; }"));
  return button;
}

} // namespace

TRxGradientCaption::TRxGradientCaption(QWidget *parent)
    : QWidget(parent), startColor_(clBlack), captionFont_(DesignFont("Tahoma", 11, fsBold)),
      captionColor_(clWhite) {
  setFixedHeight(kCaptionBarHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);

  // The icon starts empty. ShownIcon reads the window's icon, and the icon is set further down.
  iconButton_ = MakeButton(this, QIcon(), QSize(16, 16), txtSystemMenuHint);
  // The menu waits until the click can no longer become a double click: an open
  // menu would take the second click.
  menuDelay_.setSingleShot(true);
  connect(&menuDelay_, &QTimer::timeout, this, &TRxGradientCaption::PopupSystemMenu);
  connect(iconButton_, &QToolButton::clicked, this,
          [this] { menuDelay_.start(QApplication::doubleClickInterval()); });
  // The filter sees the icon button's presses before the button does, for the double-click
  // handling in eventFilter.
  iconButton_->installEventFilter(this);
  minimizeButton_ = MakeButton(this, CaptionButtonIcon(false), QSize(kButtonWidth, kButtonHeight),
                               txtMinimizeHint);
  connect(minimizeButton_, &QToolButton::clicked, this, [this] { RunCommand(kMinimizeCommand); });
  closeButton_ = MakeButton(this, CaptionButtonIcon(true), QSize(kButtonWidth, kButtonHeight),
                            txtClickToClose);
  connect(closeButton_, &QToolButton::clicked, this, [this] { RunCommand(kCloseCommand); });
  minimizeButton_->setVisible(minimizeShown_);
  closeButton_->setVisible(closeShown_);

  systemMenu_ = new QMenu(this);
  const auto add = [this](const QString &text, int command) {
    QAction *action = systemMenu_->addAction(text);
    // The command is stored in the action's data so that RebuildMenu can find the minimise item.
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  // Where the window system alone moves windows, a move starts only from a held button,
  // never from a menu: the item is left out there.
  add(QStringLiteral("&Move"), kMoveCommand)->setVisible(WindowsCanBePlaced());
  add(QStringLiteral("Mi&nimize"), kMinimizeCommand);
  add(QStringLiteral("&Close\tAlt+F4"), kCloseCommand);
  systemMenu_->addSeparator();
  add(QStringLiteral("&About..."), kAboutCommand);
  RebuildMenu();

  // Watching the top-level window lets the bar follow changes to its title and its icon.
  if (parent) parent->window()->installEventFilter(this);
  iconButton_->setIcon(ShownIcon());

  // Alt+Space opens the window's menu, as on every desktop, whichever control has the focus.
  auto *menuKey = new QShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Space), this);
  menuKey->setContext(Qt::WindowShortcut);
  connect(menuKey, &QShortcut::activated, this, &TRxGradientCaption::PopupSystemMenu);
}

TRxGradientCaption::~TRxGradientCaption() = default;

void TRxGradientCaption::SetCaption(const QString &text) {
  caption_ = text;
  update();
  NotifyNameChanged(this);
}

QString TRxGradientCaption::ShownText() const {
  // An empty caption falls back to the window's title, which stays current through the filter on
  // title changes.
  return caption_.isEmpty() ? window()->windowTitle() : caption_;
}

void TRxGradientCaption::SetGradientActive(bool on) {
  gradientActive_ = on;
  update();
}

void TRxGradientCaption::SetStartColor(const QColor &color) {
  startColor_ = color;
  update();
}

void TRxGradientCaption::SetCaptionFont(const QFont &font) {
  captionFont_ = font;
  update();
}

void TRxGradientCaption::SetCaptionColor(const QColor &color) {
  captionColor_ = color;
  update();
}

void TRxGradientCaption::SetIcon(const QIcon &icon) {
  icon_ = icon;
  iconButton_->setIcon(ShownIcon());
}

QIcon TRxGradientCaption::ShownIcon() const {
  if (!icon_.isNull()) return icon_;
  // The window's own icon comes before the application's. It is skipped when the caption is itself
  // the top-level widget.
  if (window() != this && !window()->windowIcon().isNull()) return window()->windowIcon();
  return QApplication::windowIcon();
}

void TRxGradientCaption::SetMinimizeButton(bool shown) {
  minimizeShown_ = shown;
  minimizeButton_->setVisible(shown);
  RebuildMenu();
  PlaceButtons();
}

void TRxGradientCaption::SetCloseButton(bool shown) {
  closeShown_ = shown;
  closeButton_->setVisible(shown);
  PlaceButtons();
}

// The minimise item follows the minimise button.
void TRxGradientCaption::RebuildMenu() {
  for (QAction *action : systemMenu_->actions())
    if (action->data().toInt() == kMinimizeCommand) action->setVisible(minimizeShown_);
}

void TRxGradientCaption::RunCommand(int command) {
  QWidget *target = window();
  switch (command) {
  case kMoveCommand:
    if (!WindowsCanBePlaced()) break;
    // The window follows the pointer from where it is now until a click.
    keyMoving_ = true;
    // The offset keeps the pointer over the same spot of the window while it follows. With the
    // window at (100, 50) and the pointer at (300, 60), the window stays 200 pixels to the
    // pointer's left.
    dragOffset_ = QCursor::pos() - target->pos();
    setMouseTracking(true);
    // Grabbing the mouse sends every move, and the click that ends the move, to the bar even when
    // the pointer is off it.
    grabMouse();
    break;
  case kMinimizeCommand:
    target->showMinimized();
    break;
  case kCloseCommand:
    target->close();
    break;
  case kAboutCommand:
    DispatchSystemCommand(kAboutCommand);
    break;
  default:
    break;
  }
}

void TRxGradientCaption::PopupSystemMenu() {
  systemMenu_->popup(iconButton_->mapToGlobal(QPoint(0, iconButton_->height())));
}

void TRxGradientCaption::PlaceButtons() {
  // Buttons are centred vertically and laid right to left with 2 pixel gaps. With a width of 200
  // and both buttons shown, close sits at x 182 and minimise at 164.
  const int top = (height() - kButtonHeight) / 2;
  int right = width() - 2;
  if (closeShown_) {
    right -= kButtonWidth;
    closeButton_->move(right, top);
    right -= 2;
  }
  if (minimizeShown_) minimizeButton_->move(right - kButtonWidth, top);
  iconButton_->move(3, (height() - iconButton_->height()) / 2);
}

void TRxGradientCaption::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  PlaceButtons();
}

void TRxGradientCaption::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (gradientActive_) {
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, startColor_);
    gradient.setColorAt(1, clActiveCaption);
    painter.fillRect(rect(), gradient);
  } else {
    painter.fillRect(rect(), clActiveCaption);
  }
  // The text stops short of the buttons by the same widths PlaceButtons uses, and starts at 22,
  // after the icon.
  int right = width() - 4;
  if (closeShown_) right -= kButtonWidth + 2;
  if (minimizeShown_) right -= kButtonWidth;
  const QRect textArea(22, 0, std::max(0, right - 22), height());
  painter.setFont(captionFont_);
  painter.setPen(captionColor_);
  const QString text =
      QFontMetrics(captionFont_).elidedText(ShownText(), Qt::ElideRight, textArea.width());
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TRxGradientCaption::mousePressEvent(QMouseEvent *event) {
  // During a move started from the menu, a press of any button ends the move.
  if (keyMoving_) {
    FinishMove();
    return;
  }
  if (event->button() == Qt::RightButton) {
    systemMenu_->popup(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Where only the window system can move windows, it takes the drag over.
  if (StartSystemMove(window())) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void TRxGradientCaption::mouseMoveEvent(QMouseEvent *event) {
  if (dragging_ || keyMoving_) window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void TRxGradientCaption::mouseReleaseEvent(QMouseEvent *event) {
  // Only a drag the bar runs itself ends on release. A move started from the menu ends on the next
  // press instead.
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  FinishMove();
}

void TRxGradientCaption::FinishMove() {
  if (keyMoving_) {
    releaseMouse();
    setMouseTracking(false);
  }
  dragging_ = false;
  keyMoving_ = false;
  emit moveFinished();
}

// A double click on the bar opens the About window; it never maximises.
void TRxGradientCaption::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  // The first press of the double click began a drag. It is cancelled so that later moves do not
  // carry the window.
  dragging_ = false;
  CallShowAboutProc();
}

bool TRxGradientCaption::eventFilter(QObject *watched, QEvent *event) {
  if (watched == iconButton_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // The second press of a double click does not push the button again.
    if (event->type() == QEvent::MouseButtonPress) return menuDelay_.isActive();
    // A double click on the icon is one on the bar, whose handling (and that of
    // anyone watching the bar) it gets; the menu it delayed does not open.
    menuDelay_.stop();
    // The position is mapped from the button into the bar's coordinates. Everything else is copied
    // from the original event.
    QMouseEvent onBar(QEvent::MouseButtonDblClick, iconButton_->mapTo(this, mouse->position()),
                      mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                      mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    QCoreApplication::sendEvent(this, &onBar);
    return true;
  }
  if (watched == window()) {
    if (event->type() == QEvent::WindowTitleChange) {
      update();
      // Screen readers hear of a new name only when the bar is showing the window title, not a
      // caption of its own.
      if (caption_.isEmpty()) NotifyNameChanged(this);
    }
    if (event->type() == QEvent::WindowIconChange && icon_.isNull())
      iconButton_->setIcon(ShownIcon());
  }
  return QWidget::eventFilter(watched, event);
}
