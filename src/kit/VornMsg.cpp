#include "kit/VornMsg.h"

#include "kit/AccessibleEvents.h"
#include "kit/Colors.h"
#include "kit/CursorTable.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/GradientCaption.h"
#include "kit/KitState.h"
#include "kit/MessageKind.h"
#include "kit/MessageLabel.h"
#include "kit/Sound.h"
#include "kit/VornBitBtn.h"
#include "kit/WindowCreation.h"
#include "kit/WindowFrame.h"
#include "language/TextPairs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

tOwnerFrame lastOwnerFrame;
bool layoutDone = false;

namespace {

constexpr int kMinimumWidth = 218;
constexpr int kMinimumHeight = 114;

// Font heights in pixels of the point sizes the kinds use (96 dots per inch).
constexpr int k14Points = 19;
constexpr int k24Points = 32;

} // namespace

TfrmVornMsg::TfrmVornMsg(QWidget *parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette face = palette();
  face.setColor(QPalette::Window, clBtnFace);
  setPalette(face);
  setAutoFillBackground(true);
  setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

  GradientCaption = new TRxGradientCaption(this);
  GradientCaption->SetGradientActive(false);
  GradientCaption->SetMinimizeButton(false);
  GradientCaption->SetCloseButton(true);
  connect(GradientCaption, &TRxGradientCaption::moveFinished, this, &TfrmVornMsg::MoveFinished);

  pnlGeneralPanel = new QWidget(this);

  imgIcon = new QLabel(pnlGeneralPanel);
  imgIcon->setGeometry(8, 8, 32, 32);

  lblTitle = new TMessageLabel(pnlGeneralPanel);
  lblTitle->move(48, 10);
  lblTitle->setFont(DesignFont(QStringLiteral("Times New Roman"), 16));
  lblTitle->setFontColor(clBlue);

  pnlButton = new QWidget(pnlGeneralPanel);
  pnlButton->setGeometry(35, 50, 175, 30);

  btnOk = new TVornBitBtn(QStringLiteral("Yes"), pnlButton);
  btnOk->setGeometry(0, 0, 75, 25);
  btnOk->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 13, fsBold));
  btnOk->setFontColor(clGreen);
  btnOk->SetFontColorMove(clTeal);
  btnOk->SetFontStyleMove(fsBold);
  btnOk->setGlyph(Glyph(QStringLiteral("check")));
  connect(btnOk, &QPushButton::clicked, this, &TfrmVornMsg::btnOkClick);

  btnClose = new TVornBitBtn(QStringLiteral("Cancel"), pnlButton);
  btnClose->setGeometry(80, 0, 90, 25);
  btnClose->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11, fsBold));
  btnClose->setFontColor(clRed);
  btnClose->SetFontColorMove(clTeal);
  btnClose->SetFontStyleMove(fsBold);
  btnClose->setGlyph(Glyph(QStringLiteral("cross")));
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  // Neither button is a default button, and the dialog itself holds the focus when it
  // opens: Enter and Space alone do nothing. Tab reaches the visible buttons in turn;
  // Space or Enter then presses the one with the focus.
  setFocusPolicy(Qt::StrongFocus);
  for (TVornBitBtn *button : {btnOk, btnClose}) {
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  setTabOrder(btnOk, btnClose);
  // A screen reader announces the dialog as an alert and reads its title, kind and message.
  SetAccessibleRole(this, QAccessible::AlertMessage);

  // Client area 210 x 80 as designed, inside the frame and below the caption bar.
  resize(210 + 2 * kWindowFrameWidth, 80 + kCaptionBarHeight + 2 * kWindowFrameWidth);
  FormCreate();
}

TfrmVornMsg::~TfrmVornMsg() = default;

void TfrmVornMsg::FormCreate() {
  WindowCreating("TfrmVornMsg");
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Out of sight below the screen until FormActivate has placed it.
  const QScreen *screen = QGuiApplication::primaryScreen();
  move(x(), (screen ? screen->geometry().height() : 0) + 1);
  setWindowIcon(QApplication::windowIcon().isNull() ? ApplicationWindowIcon()
                                                    : QApplication::windowIcon());
  SetControlCursor(this, 1);
  SetControlCursor(pnlGeneralPanel, 1);
  SetControlCursor(pnlButton, 1);
  SetControlCursor(btnOk, 2);
  SetControlCursor(btnClose, 2);
}

void TfrmVornMsg::Prepare(const QString &text, std::uint8_t kind, bool stayOnTop,
                          const QString &title) {
  title_ = title;
  if (stayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetUpKind(kind);
  // A cause under the message wraps rather than make the dialog wider than the work area.
  lblTitle->setWrapRoom(WorkArea().width() - lblTitle->x() - 8 - 4 * EdgeHeight);
  lblTitle->setText(text);
  SetIcon(kind);
  // A screen reader reads the title, then the kind, then the message from its label (once,
  // as a stock message box is read); the buttons follow with Tab.
  setAccessibleDescription(imgIcon->accessibleName());
}

// Sound first, then the first button, the second button's caption and the
// text font. A kind above 7 keeps the design: no sound, "Yes" and "Cancel".
void TfrmVornMsg::SetUpKind(std::uint8_t kind) {
  switch (kind) {
  case mkInformation:
  case mkError:
    PlayBeep(2);
    break;
  case mkConfirmExit:
    PlaySoundResource(QStringLiteral("VornIncorrec"));
    break;
  case mkWarningQuery:
  case mkQuestion:
  case mkAlert:
  case mkAccentQuestion:
  case mkAccentWarning:
    PlayBeep(1);
    break;
  default:
    return;
  }

  const bool oneButton =
      kind == mkInformation || kind == mkError || kind == mkAlert || kind == mkAccentWarning;
  if (oneButton)
    btnOk->setVisible(false);
  else
    btnOk->SetCaption(Text(txtYes));

  if (oneButton)
    btnClose->SetCaption(Text(txtClose));
  else if (kind == mkQuestion || kind == mkAccentQuestion)
    btnClose->SetCaption(Text(txtNo));
  else
    btnClose->SetCaption(Text(txtCancel));

  const QString serif = QStringLiteral("Times New Roman");
  if (kind == mkConfirmExit) {
    lblTitle->setFont(DesignFont(serif, k14Points, fsBold));
    lblTitle->setFontColor(clPurple);
  } else if (kind == mkAlert) {
    lblTitle->setFont(DesignFont(serif, k24Points, fsBold));
    lblTitle->setFontColor(clRed);
  } else if (kind == mkAccentQuestion || kind == mkAccentWarning) {
    lblTitle->setFont(DesignFont(serif, k14Points, fsBold));
    lblTitle->setFontColor(clFuchsia);
  }
}

void TfrmVornMsg::SetIcon(std::uint8_t kind) {
  QStyle::StandardPixmap icon;
  tTextPair name;
  switch (kind) {
  case mkInformation:
    icon = QStyle::SP_MessageBoxInformation;
    name = txtIconInformation;
    break;
  case mkError:
    icon = QStyle::SP_MessageBoxCritical;
    name = txtIconError;
    break;
  case mkWarningQuery:
  case mkAlert:
  case mkAccentWarning:
    icon = QStyle::SP_MessageBoxWarning;
    name = txtIconWarning;
    break;
  case mkQuestion:
  case mkConfirmExit:
  case mkAccentQuestion:
    icon = QStyle::SP_MessageBoxQuestion;
    name = txtIconQuestion;
    break;
  default:
    imgIcon->clear();
    imgIcon->setAccessibleName(QString());
    return;
  }
  imgIcon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(32, 32));
  imgIcon->setAccessibleName(Text(name));
}

void TfrmVornMsg::FormActivate() {
  if (layoutDone) return;
  layoutDone = true;
  QCoreApplication::processEvents();
  Layout();
  // Titled, sized and in its place: a screen reader announces it now, once.
  NotifyAlert(this);
}

void TfrmVornMsg::Layout() {
  setWindowTitle(title_.isEmpty() ? ProgramTitle : title_);
  const int height = lblTitle->y() + lblTitle->height() + 40 + CaptionHeight + 4 * EdgeHeight;
  const int width = lblTitle->x() + lblTitle->width() + 8 + 4 * EdgeHeight;
  resize(std::max(width, kMinimumWidth), std::max(height, kMinimumHeight));
  pnlButton->move(pnlGeneralPanel->width() - pnlButton->width(),
                  pnlGeneralPanel->height() - pnlButton->height());
  move(PlaceOverOwner(lastOwnerFrame, this->width(), this->height()));
}

bool TfrmVornMsg::event(QEvent *event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

// A window system may never activate the dialog (no window manager): it lays
// itself out as soon as its loop runs all the same.
void TfrmVornMsg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // No button has the focus when the dialog opens.
  setFocus(Qt::OtherFocusReason);
  // The window system maps the dialog after this event: sized and placed now, it appears
  // where it belongs, not below the screen (a window manager may keep it where it appeared).
  if (!event->spontaneous()) Layout();
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) FormActivate();
  });
}

void TfrmVornMsg::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  GradientCaption->setGeometry(kWindowFrameWidth, kWindowFrameWidth,
                               width() - 2 * kWindowFrameWidth, kCaptionBarHeight);
  pnlGeneralPanel->setGeometry(kWindowFrameWidth, kWindowFrameWidth + kCaptionBarHeight,
                               width() - 2 * kWindowFrameWidth,
                               height() - 2 * kWindowFrameWidth - kCaptionBarHeight);
}

void TfrmVornMsg::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  DrawWindowFrame(painter, rect());
}

// The form sees keys before its controls; modifiers are not looked at.
void TfrmVornMsg::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Escape:
    close();
    break;
  case Qt::Key_F1:
    CallShowAboutProc();
    break;
  default:
    break;
  }
  event->accept();
}

// A left double click on the frame acts as one on the caption bar. One in the
// client area (it reaches the dialog from the controls that ignore it) does nothing.
void TfrmVornMsg::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton ||
      pnlGeneralPanel->geometry().contains(event->position().toPoint()))
    return;
  CallShowAboutProc();
}

void TfrmVornMsg::btnOkClick() {
  answer_ = true;
  close();
}

void TfrmVornMsg::MoveFinished() {
  const QPoint place = SnapIntoWorkArea(x(), y(), width(), height());
  move(place);
}

std::unique_ptr<TfrmVornMsg> BuildMessageDialog(const QString &text, std::uint8_t kind,
                                                bool stayOnTop, const QString &title) {
  auto dialog = std::make_unique<TfrmVornMsg>();
  dialog->Prepare(text, kind, stayOnTop, title);
  layoutDone = false;
  return dialog;
}
