#include "about/FrmAbout.h"

#include "about/Launchers.h"
#include "about/SystemInfo.h"
#include "kit/Colors.h"
#include "kit/DockPanel.h"
#include "kit/FocusReturn.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/GradientCaption.h"
#include "kit/Placement.h"
#include "kit/RxLabel.h"
#include "kit/Sound.h"
#include "kit/VornBitBtn.h"
#include "kit/VornRxLabel.h"
#include "kit/WindowSystem.h"
#include "language/TextPairs.h"
#include "startup/Application.h"
#include "startup/CursorSet.h"
#include "startup/IconDrawing.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTime>
#include <cmath>

const QString kAboutHomePage = QStringLiteral("https://tarvel.example.org/");
const QString kAboutEmail = QStringLiteral("tarvel@example.org");
const QString kAboutContactText = QStringLiteral("tarvel@example.org");

QString CopyrightLine(const QString &years) {
  return QStringLiteral("Copyright © ") + years + QStringLiteral(" by the Tarvel developers");
}

QString AboutCaptionFor(const QString &executableFileName) {
  QString name = executableFileName;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  return QStringLiteral(" About for «") + name + QStringLiteral("» ...");
}

tAboutEnvironment DefaultAboutEnvironment() {
  tAboutEnvironment environment;
  environment.pause = Pause;
  environment.clockSecond = [] { return QTime::currentTime().second(); };
  environment.measureCpuSpeed = [] { return MeasureCpuSpeed(); };
  environment.queryProcessor = [] {
    tWindowsVersionEx info;
    QueryWindowsVersionEx(info);
    return info;
  };
  environment.systemName = SystemProductName;
  return environment;
}

tAboutEnvironment AboutEnvironment = DefaultAboutEnvironment();

QString FitProcessorLine(const tProcessorLine &line, const QFontMetrics &metrics, int width) {
  const QString whole = line.Text();
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  // Shaping may make the joined line a little wider than its pieces: shrink the room for
  // the name until the whole line fits, or until no name is left.
  static const QRegularExpression blanksBeforeEllipsis(QStringLiteral("\\s+…$"));
  for (int room = width - metrics.horizontalAdvance(line.head + line.tail);; --room) {
    QString name = room > 0 ? metrics.elidedText(line.name, Qt::ElideRight, room) : QString();
    name.replace(blanksBeforeEllipsis, QStringLiteral("…"));
    const QString text = line.head + name + line.tail;
    if (name.isEmpty() || metrics.horizontalAdvance(text) <= width) return text;
  }
}

namespace {

// The part of a hint before the bar is what the pop-up shows.
QString ShortHint(const QString &hint) {
  return hint.section(QLatin1Char('|'), 0, 0);
}
// A hint of the window: the pair's text between a leading blank and " |".
QString HintOf(const tTextPair &pair) {
  return QStringLiteral(" ") + Text(pair) + QStringLiteral(" |");
}

} // namespace

TfrmAbout::TfrmAbout(const QString &version, const QString &years,
                     const tAboutEnvironment &environment, QWidget *parent)
    : TfrmAboutDesign(parent), environment_(environment) {
  const tAboutEnvironment defaults = DefaultAboutEnvironment();
  if (!environment_.pause) environment_.pause = defaults.pause;
  if (!environment_.clockSecond) environment_.clockSecond = defaults.clockSecond;
  if (!environment_.measureCpuSpeed) environment_.measureCpuSpeed = defaults.measureCpuSpeed;
  if (!environment_.queryProcessor) environment_.queryProcessor = defaults.queryProcessor;
  if (!environment_.systemName) environment_.systemName = defaults.systemName;
  ConnectHandlers();
  // The designed outer size, also for a filling that stops before it keeps it.
  savedWidth_ = width();
  savedHeight_ = height();
  // An exception ends the filling where it happened and goes to the application's
  // handler; the window still opens with what it has.
  try {
    FormCreate(version, years);
  } catch (...) {
    if (!TApplication::HandleException(std::current_exception())) throw;
  }
}

TfrmAbout::~TfrmAbout() = default;

// The controls' signals and events to the window's handlers.
void TfrmAbout::ConnectHandlers() {
  RxGradientCaption->installEventFilter(this);
  connect(RxGradientCaption, &TRxGradientCaption::moveFinished, this, &TfrmAbout::SnapAfterMove);
  connect(lblCopyright, &TRxLabel::clicked, this, &TfrmAbout::lblCopyrightClick);
  connect(lblTelephone, &TRxLabel::clicked, this, &TfrmAbout::lblTelephoneClick);
  connect(btnSysInfo, &QPushButton::clicked, this, &TfrmAbout::btnSysInfoClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAbout::FormCreate(const QString &version, const QString &years) {
  // 1. The About sound plays while the window gets ready.
  PlaySoundResource(QStringLiteral("VornAbout"));
  // 2. Centred for the client size.
  const QPoint target = PlaceInWorkArea(kClientWidth, ClientHeight(), paCentre, paCentre);
  targetLeft_ = target.x();
  targetTop_ = target.y();
  // 3. The horizontal step that keeps the diagonal slides on course. A work area
  // no taller (or no wider) than the window leaves no slope to follow: the slides
  // then move sideways by the vertical step, which always arrives.
  ratio_ = targetTop_ > 0 ? int(std::nearbyint(double(targetLeft_) / targetTop_ * step_)) : 0;
  if (ratio_ < 1) ratio_ = step_;
  // 4. The animation follows the clock.
  mode_ = ((environment_.clockSecond() % 10) + 10) % 10;
  // 5.
  savedClientHeight_ = ClientHeight();
  // 6. About half a second, before the window is visible.
  const double megahertz = environment_.measureCpuSpeed();

  // 7. The start of the animation. Where the program cannot place windows there is none:
  // the window shows at its final size where the window system puts it.
  const QRect work = WorkArea();
  const int workWidth = work.width(), workHeight = work.height();
  switch (WindowsCanBePlaced() ? mode_ : -1) {
  case -1:
    break;
  case 0:
    move(targetLeft_, targetTop_);
    SetClientHeight(1);
    break;
  case 1:
    move(targetLeft_, -height());
    break;
  case 2:
    move(workWidth, -height());
    break;
  case 3:
    move(workWidth, targetTop_);
    break;
  case 4:
    move(workWidth, workHeight);
    break;
  case 5:
    move(targetLeft_, workHeight);
    break;
  case 6:
    move(-width(), workHeight);
    break;
  case 7:
    move(-width(), targetTop_);
    break;
  case 8:
    move(-width(), -height());
    break;
  case 9: {
    step_ = 5;
    ratio_ = int(std::nearbyint(double(width()) / height() * step_));
    resize(kMinWindowWidth, kMinWindowHeight);
    // It grows from the centre: shown there from the start, not at a stored place.
    const QPoint centre = PlaceInWorkArea(width(), height(), paCentre, paCentre);
    move(centre);
    break;
  }
  default:
    break;
  }
  // A window manager may keep a window where it was first mapped, and one mapped off the
  // screen would stay out of sight: the slides start just inside the work area, at the
  // edge or corner they come from.
  if (mode_ >= 1 && mode_ <= 8) move(SnapIntoWorkArea(x(), y(), width(), height()));

  // 8. Cursors: arrows on the window and its panels, hands on what can be clicked.
  for (QWidget *widget : std::initializer_list<QWidget *>{
           this, clientArea_, pnlGeneralPanel, pnlGeneralWork, pnlIconTitle, pnlTitleVM, pnlVersion,
           pnlCopyright, pnlInormation, pnlWindows, pnlCSDV, pnlInfo, pnlButton})
    SetControlCursor(widget, 1);
  for (QWidget *widget :
       std::initializer_list<QWidget *>{lblCopyright, lblTelephone, btnSysInfo, btnClose})
    SetControlCursor(widget, 2);

  // 9. Hints and the contact text.
  lblCopyright->setToolTip(ShortHint(HintOf(txtOpenHomepage)));
  lblTelephone->setToolTip(ShortHint(HintOf(txtSendEmail)));
  btnSysInfo->setToolTip(ShortHint(HintOf(txtViewSystemInfo)));
  lblTelephone->setText(kAboutContactText);
  btnClose->setToolTip(ShortHint(Text(txtClickToClose)));

  // 10. Icon, title, version, copyright.
  DrawIconScaled(ApplicationIcon(), imgIcon, true);
  imgIcon->setAccessibleName(ProgramTitle); // a screen reader names the picture
  lblTitle->setText(ProgramTitle);
  lblVersion->setText(version);
  lblCopyright->setText(CopyrightLine(years));
  // A screen reader reads the name and the version as the window's description when it
  // opens ("Tarvel, v.m 3.1"); the painted labels alone are not read there.
  setAccessibleDescription(ProgramTitle + QStringLiteral(", ") + lblVM->text() + QLatin1Char(' ') +
                           version);

  // 11. The system line: its name, and the kernel release in brackets.
  lblWindows->setText(environment_.systemName());
  lblCSDV->setText(TrimControls(KernelRelease()));
  pnlCSDV->setVisible(!lblCSDV->text().isEmpty());

  // 12, 13. The processor line, shortened to its panel: it neither wraps nor scrolls.
  const tWindowsVersionEx info = environment_.queryProcessor();
  lblInfo->setText(FitProcessorLine(ProcessorLineParts(IsWow64(), info, megahertz),
                                    lblInfo->fontMetrics(), lblInfo->contentsRect().width()));

  for (TDockPanel *panel : {pnlVersion, pnlCopyright, pnlCSDV, pnlWindows})
    panel->Realign();
}

void TfrmAbout::SetBetaVisible(bool visible) {
  lblBeta->setVisible(visible);
  pnlVersion->Realign();
}

int TfrmAbout::ClientHeight() const {
  return height() - 2 * kFrameWidth - kCaptionBarHeight;
}

void TfrmAbout::SetClientHeight(int height) {
  resize(width(), height + 2 * kFrameWidth + kCaptionBarHeight);
}

void TfrmAbout::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  const int inner = width() - 2 * kFrameWidth;
  RxGradientCaption->setGeometry(kFrameWidth, kFrameWidth, inner, kCaptionBarHeight);
  clientArea_->setGeometry(kFrameWidth, kFrameWidth + kCaptionBarHeight, inner,
                           std::max(0, ClientHeight()));
}

// The classic dialog frame: light at the top left, dark at the bottom right.
void TfrmAbout::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QRect frame = rect().adjusted(0, 0, -1, -1);
  const QColor pairs[][2] = {{clBtnFace, QColor(0x40, 0x40, 0x40)}, {clWhite, clGray}};
  for (const auto &pair : pairs) {
    painter.setPen(pair[0]);
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(pair[1]);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    frame.adjust(1, 1, -1, -1);
  }
}

void TfrmAbout::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (activationQueued_) return;
  activationQueued_ = true;
  // Close requests made before the opening has run are dropped with it.
  opening_ = true;
  QMetaObject::invokeMethod(this, &TfrmAbout::FormActivate, Qt::QueuedConnection);
}

bool TfrmAbout::AnimationStep() {
  QPointer<TfrmAbout> self(this);
  QCoreApplication::processEvents();
  if (!self) return false;
  environment_.pause(50);
  return true;
}

void TfrmAbout::FormActivate() {
  if (activated_) return;
  activated_ = true;
  opening_ = true;
  QPointer<TfrmAbout> self(this);
  const auto rest = qScopeGuard([this, self] {
    if (!self) return;
    opening_ = false;
    atRest_ = true;
    // Escape pressed while the window came in closes it now that it rests.
    if (escapePending_) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
  });

  // 1. The caption bar names the executable; the window's own title stays " About".
  RxGradientCaption->SetCaption(AboutCaptionFor(ExecutableFileName()));
  // 2.
  QCoreApplication::processEvents();
  if (!self) return;
  // 3. Centre the copyright line in its panel.
  pnlCopyright->Realign();
  lblDisp->resize((pnlCopyright->width() - (lblEnd->x() - lblCopyright->x())) / 2,
                  lblDisp->height());
  pnlCopyright->Realign();

  // 4. The opening animation. Coordinates are tracked here rather than read back,
  // so a window manager that holds the window elsewhere cannot stall a slide. Where the
  // program cannot place windows there is none.
  int left = x(), top = y();
  switch (WindowsCanBePlaced() ? mode_ : -1) {
  case -1:
    break;
  case 0:
    // Unrolls without processing input: clicks made meanwhile act afterwards.
    for (int h = ClientHeight(); h <= savedClientHeight_; ++h) {
      SetClientHeight(h);
      repaint();
    }
    break;
  case 9: {
    int width = this->width(), height = this->height();
    for (;;) {
      const QPoint centre = PlaceInWorkArea(width, height, paCentre, paCentre);
      targetLeft_ = centre.x();
      targetTop_ = centre.y();
      move(targetLeft_, y());
      move(targetLeft_, targetTop_);
      const int nextWidth = width + ratio_, nextHeight = height + step_;
      if (nextWidth > savedWidth_ || nextHeight > savedHeight_) {
        resize(savedWidth_, savedHeight_);
        const QPoint rested = PlaceInWorkArea(savedWidth_, savedHeight_, paCentre, paCentre);
        targetLeft_ = rested.x();
        targetTop_ = rested.y();
        move(targetLeft_, y());
        move(targetLeft_, targetTop_);
        step_ = 50;
        break;
      }
      width = nextWidth;
      height = nextHeight;
      resize(width, height);
      if (!AnimationStep()) return;
    }
    break;
  }
  default:
    for (;;) {
      const bool vertical = mode_ != 3 && mode_ != 7;
      const bool growing = mode_ == 1 || mode_ == 2 || mode_ == 8 || mode_ == 7;
      int next = 0;
      if (vertical)
        next = growing ? top + step_ : top - step_;
      else
        next = growing ? left + ratio_ : left - ratio_;
      const int target = vertical ? targetTop_ : targetLeft_;
      if (growing ? next > target : next < target) {
        if (vertical) top = targetTop_;
        if (!vertical || mode_ == 2 || mode_ == 4 || mode_ == 6 || mode_ == 8) left = targetLeft_;
        move(x(), top);
        move(left, top);
        break;
      }
      if (vertical)
        top = next;
      else
        left = next;
      if (mode_ == 2 || mode_ == 4) left -= ratio_;
      if (mode_ == 6 || mode_ == 8) left += ratio_;
      move(left, top);
      if (!AnimationStep()) return;
    }
    break;
  }
}

void TfrmAbout::done(int result) {
  // The modal loop forgets close requests made while the window slides in; and a
  // window that is already leaving leaves only once.
  if (opening_ || closing_) return;
  closing_ = true;
  QPointer<TfrmAbout> self(this);
  FormClose();
  if (!self) return;
  QDialog::done(result);
}

void TfrmAbout::FormClose() {
  if (!WindowsCanBePlaced()) return;
  QPointer<TfrmAbout> self(this);
  if (mode_ == 0) {
    for (int h = savedClientHeight_; h >= 1; --h) {
      SetClientHeight(h);
      repaint();
    }
    return;
  }
  const QScreen *screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  const int left = x();
  for (int top = y(); top < screenHeight;) {
    top += step_;
    move(left, top);
    if (!AnimationStep()) return;
  }
}

void TfrmAbout::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    if (opening_)
      escapePending_ = true;
    else
      reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The caption bar's double click opens the About window elsewhere; here it does nothing.
bool TfrmAbout::eventFilter(QObject *watched, QEvent *event) {
  if (watched == RxGradientCaption && event->type() == QEvent::MouseButtonDblClick) return true;
  return QDialog::eventFilter(watched, event);
}

void TfrmAbout::SnapAfterMove() {
  const QPoint snapped = SnapIntoWorkArea(x(), y(), width(), height());
  move(x(), snapped.y());
  move(snapped.x(), snapped.y());
}

void TfrmAbout::lblCopyrightClick() {
  OpenPage(kAboutHomePage);
}

void TfrmAbout::lblTelephoneClick() {
  OpenMailTo(kAboutEmail);
}

// The button keeps the keyboard focus, where a screen reader has just read it. When no
// system-information tool starts, the box of the page and mail links says so.
void TfrmAbout::btnSysInfoClick() {
  btnSysInfo->setFocus(Qt::OtherFocusReason);
  if (ExecuteFile(QStringLiteral("msinfo32.exe"), QString(), QStringLiteral("open"), nullptr,
                  QString(), kShowNormal) <= 32)
    ShowUnableToStart();
}

void ShowAboutWindow(const QString &version, const QString &years, bool showBeta) {
  static bool open = false;
  if (open) return;
  open = true;
  const tFocusReturn focusReturn;
  QPointer<TfrmAbout> window;
  // Destroyed once, when the modal loop ends or when creating or showing it failed.
  const auto destroy = qScopeGuard([&window] {
    delete window.data();
    open = false;
  });
  window = new TfrmAbout(version, years, AboutEnvironment);
  window->SetBetaVisible(showBeta);
  // Where the compositor places windows, it puts About over the window it comes from.
  QWidget *owner = QApplication::activeModalWidget();
  SetTransientOwner(window, owner ? owner : QApplication::activeWindow());
  window->exec();
}
