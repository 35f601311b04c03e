/*
 * Builds the start-up splash window and its flying-frame effect. ShowSplashWindow creates
 * TfrmLoading, stores it in frmLoading, centres it on the primary screen, then shows and paints it
 * at once. The first non-spontaneous show animates a frame from the screen's bottom-right corner
 * to the window. RemoveSplashWindow hides the window and schedules its deletion.
 */
#include "startup/FrmLoading.h"

#include "kit/AccessibleEvents.h"
#include "kit/Colors.h"
#include "kit/DockPanel.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/KitState.h"
#include "kit/RxLabel.h"
#include "kit/WindowCreation.h"
#include "kit/WindowSystem.h"
#include "language/Language.h"
#include "startup/CursorSet.h"
#include "startup/IconDrawing.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QThread>

TfrmLoading::TfrmLoading(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Matches the outer panel's geometry set below, so the panels fill the window exactly.
  setFixedSize(345, 108);
  setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, clBtnFace);
  palette.setColor(QPalette::WindowText, clBlack);
  setPalette(palette);
  setAutoFillBackground(true);

  pnlGeneralPanel = new TDockPanel(this);
  pnlGeneralPanel->setGeometry(0, 0, 345, 108);
  pnlGeneralPanel->SetBevelOuter(bvRaised);
  pnlGeneralPanel->SetBevelInner(bvLowered);
  pnlGeneralPanel->SetBorderWidth(10);
  pnlGeneralPanel->SetColor(clOlive);

  pnlGeneralWork = new TDockPanel(pnlGeneralPanel);
  pnlGeneralWork->SetBevelOuter(bvNone);
  pnlGeneralWork->SetBevelInner(bvNone);
  pnlGeneralWork->SetBorderWidth(10);
  pnlGeneralWork->SetColor(clWhite);
  // The white work panel fills the olive outer panel inside its 10-pixel border.
  pnlGeneralPanel->Dock(pnlGeneralWork, dkClient);

  imgIcon = new QLabel(pnlGeneralWork);
  imgIcon->setGeometry(10, 10, 64, 64);

  lblLoading = new TRxLabel(QStringLiteral("Loading"), pnlGeneralWork);
  lblLoading->setFont(DesignFont(QStringLiteral("Times New Roman"), 64, fsBold));
  lblLoading->setFontColor(clRed);
  lblLoading->SetShadowColor(clYellow);
  lblLoading->SetShadowSize(2);
  lblLoading->SetShadowPos(spRightTop);
  lblLoading->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  lblLoading->setTransparent(true);
  lblLoading->setAutoSize(true);
  pnlGeneralWork->Dock(lblLoading, dkRight, true);

  FormCreate();
}

void TfrmLoading::FormCreate() {
  WindowCreating("TfrmLoading");
  // No caption of its own: task switchers show the program's title.
  setWindowTitle(ProgramTitle);
  // The Russian word is longer, so the font shrinks to 36 points; Realign docks the label again to
  // its new size.
  if (interfaceLanguage == lnRussian) {
    QFont font = lblLoading->font();
    font.setPointSize(36);
    lblLoading->setFont(font);
    lblLoading->setText(QStringLiteral("Загрузка  "));
    pnlGeneralWork->Realign();
  }
  // A screen reader announces the splash as a window named by its word ("Loading"), with
  // the program's icon as a picture named by the program.
  SetAccessibleRole(this, QAccessible::Window);
  setAccessibleName(lblLoading->text().trimmed());
  imgIcon->setAccessibleName(ProgramTitle);
  // Number 3 is the animated wait cursor from the cursor set.
  SetControlCursor(this, 3);
  SetControlCursor(pnlGeneralPanel, 3);
  SetControlCursor(pnlGeneralWork, 3);
  DrawIconScaled(ApplicationIcon(), imgIcon, true);
}

void TfrmLoading::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A spontaneous show event from the window system, such as a restore, does not replay the
  // flight.
  if (!event->spontaneous()) FormShow();
}

void TfrmLoading::FormShow() {
  // Where the program cannot place windows, the frame could not fly: the window just shows.
  if (!WindowsCanBePlaced()) return;
  // From the empty rectangle at the screen's bottom-right corner to the place
  // where the window appears.
  const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // The flight starts from a zero-size rectangle just beyond the screen's bottom-right corner.
  AnimateFlyingRect(QRect(area.right() + 1, area.bottom() + 1, 0, 0), geometry());
}

namespace {

// The frame that flies: a title-bar coloured box with a light rim.
class tFlyingFrame : public QWidget {
public:
  // A borderless tool window that never takes focus and lets mouse events pass through.
  tFlyingFrame()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), clActiveCaption);
    painter.setPen(clSilver);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

} // namespace

void AnimateFlyingRect(const QRect &from, const QRect &to) {
  // Twelve frames of 15 ms each, about 180 ms plus the time spent painting; the caller is blocked
  // meanwhile.
  constexpr int kFrames = 12;
  constexpr unsigned long kFrameMs = 15;
  tFlyingFrame frame;
  for (int step = 1; step <= kFrames; ++step) {
    const double t = double(step) / kFrames;
    // Rounds to the nearest pixel in either direction. For example, from 0 to 345 at t = 1/12
    // gives 28.75 + 0.5, truncated to 29.
    auto between = [t](int a, int b) { return a + int((b - a) * t + (b >= a ? 0.5 : -0.5)); };
    // At least one pixel wide and high, since the start size is zero.
    frame.setGeometry(between(from.left(), to.left()), between(from.top(), to.top()),
                      qMax(1, between(from.width(), to.width())),
                      qMax(1, between(from.height(), to.height())));
    if (!frame.isVisible()) frame.show();
    frame.repaint();
    // Lets the frame paint and move while keeping clicks and keys from being handled mid-flight.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(kFrameMs);
  }
}

void ShowSplashWindow() {
  auto *splash = new TfrmLoading;
  frmLoading = splash;
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    splash->move(area.left() + (area.width() - splash->width()) / 2,
                 area.top() + (area.height() - splash->height()) / 2);
  }
  splash->show();
  // Paints immediately and processes events, so the splash is visible even before any event loop
  // runs.
  splash->repaint();
  QCoreApplication::processEvents();
}

void RemoveSplashWindow() {
  if (!frmLoading) return;
  frmLoading->hide();
  // The window is destroyed only when deferred deletions are next processed by an event loop.
  frmLoading->deleteLater();
}
