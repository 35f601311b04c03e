#include "startup/FrmRunning.h"

#include "kit/AccessibleEvents.h"
#include "kit/Colors.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/Placement.h"
#include "kit/RxLabel.h"
#include "kit/Sound.h"
#include "kit/VornBitBtn.h"
#include "kit/WindowCreation.h"
#include "kit/WindowSystem.h"
#include "language/TextPairs.h"
#include "startup/CursorSet.h"
#include "startup/Shape.h"
#include "state/ProgramState.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <memory>

static const QString kSansSerif = QStringLiteral("MS Sans Serif");

// A caption centred at the top of its bounds with a black one-pixel shadow to
// the right and up.
static TRxLabel *ShadowLabel(QWidget *parent, const QRect &bounds, int pixelSize,
                             const QColor &color) {
  auto *label = new TRxLabel(parent);
  label->setAutoSize(false);
  label->setTransparent(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(DesignFont(kSansSerif, pixelSize, fsBold));
  label->setFontColor(color);
  label->SetShadowColor(clBlack);
  label->SetShadowPos(spRightTop);
  label->SetShadowSize(1);
  label->setGeometry(bounds);
  return label;
}

TfrmRunning::TfrmRunning(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(500, 160);
  setFont(DesignFont(kSansSerif, 11, fsBold));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, clBlack);
  setPalette(palette);
  setAutoFillBackground(true);

  Shape = new TShape(this);
  Shape->setGeometry(10, 10, 480, 140);
  Shape->SetBrushColor(clRed);
  Shape->SetPenColor(clBlack);

  lblText = ShadowLabel(this, QRect(112, 30, 256, 24), 19, clAqua);
  lblText->setText(QStringLiteral("Program is already running"));
  lblTitle = ShadowLabel(this, QRect(30, 60, 440, 37), 32, clWhite);
  lblTitle->setText(QStringLiteral("lblTitle"));

  btnClose = new TVornBitBtn(QStringLiteral("Close"), this);
  btnClose->setGeometry(180, 110, 120, 28);
  btnClose->setFont(DesignFont(kSansSerif, 19, fsBold));
  btnClose->setFontColor(clRed);
  // Close has the focus: Space, Enter or Escape end the window.
  btnClose->setFocusPolicy(Qt::StrongFocus);
  btnClose->setAutoDefault(false);
  btnClose->setFocus(Qt::OtherFocusReason);
  // A screen reader announces the window as an alert with its line.
  SetAccessibleRole(this, QAccessible::AlertMessage);
  btnClose->setGlyph(Glyph(QStringLiteral("cross")));
  btnClose->SetFontColorMove(clFuchsia);
  btnClose->SetFontStyleMove(fsBold);
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  // The window, the shape and the two labels all move the window.
  for (QWidget *control : {static_cast<QWidget *>(this), static_cast<QWidget *>(Shape),
                           static_cast<QWidget *>(lblText), static_cast<QWidget *>(lblTitle)})
    control->installEventFilter(this);

  FormCreate();
}

void TfrmRunning::FormCreate() {
  WindowCreating("TfrmRunning");
  // No caption of its own: task switchers show the program's title.
  setWindowTitle(ProgramTitle);
  PlaySoundResource(QStringLiteral("VornVirus"));
  SetControlCursor(this, 1);
  SetControlCursor(btnClose, 2);
  lblText->setText(Text(txtAlreadyRunning));
  lblTitle->setText(ProgramTitle);
  // Named by its line; the program's name is read once, from its own label.
  setAccessibleName(lblText->text());
  btnClose->setText(Text(txtRunningClose));
  SetControlCursor(btnClose, 2);
  setMask(QRegion(rect(), QRegion::Ellipse));
  // Without masks the window stays a rectangle: it is see-through there and paints its
  // ellipse itself (the mask still keeps the mouse to the ellipse).
  if (!WindowMasksWork()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
  }
}

void TfrmRunning::paintEvent(QPaintEvent *) {
  if (!testAttribute(Qt::WA_TranslucentBackground)) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(clBlack);
  painter.drawEllipse(rect());
}

bool TfrmRunning::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    FormMouseDown(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return true;
  case QEvent::MouseMove:
    FormMouseMove(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return true;
  case QEvent::MouseButtonRelease:
    FormMouseUp();
    return true;
  default:
    return QDialog::eventFilter(watched, event);
  }
}

void TfrmRunning::FormMouseDown(QPoint globalPoint) {
  // Where only the window system can move windows, it takes the drag over and ends it.
  if (StartSystemMove(this)) return;
  SetApplicationCursor(6);
  SetControlCursor(Shape, 6);
  dragging_ = true;
  pressPoint_ = globalPoint;
  pressPlace_ = pos();
}

void TfrmRunning::FormMouseMove(QPoint globalPoint) {
  // The window follows the mouse's travel since the press.
  if (dragging_) move(pressPlace_ + (globalPoint - pressPoint_));
}

void TfrmRunning::FormMouseUp() {
  SetApplicationCursor(1);
  SetControlCursor(Shape, 1);
  SetControlCursor(btnClose, 2);
  if (dragging_) {
    const QRect frame = frameGeometry();
    move(SnapIntoWorkArea(frame.left(), frame.top(), frame.width(), frame.height()));
  }
  dragging_ = false;
}

void TfrmRunning::keyPressEvent(QKeyEvent *event) {
  FormKeyDown(event);
}

void TfrmRunning::FormKeyDown(QKeyEvent *event) {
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
}

void TfrmRunning::btnCloseClick() {
  close();
}

void TfrmRunning::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  NotifyAlert(this);
}

void ShowAlreadyRunning() {
  const auto overrideGone = qScopeGuard([] { SetApplicationCursor(0); });
  auto window = std::make_unique<TfrmRunning>();
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() + (area.height() - window->height()) / 2);
  }
  window->exec();
}
