#include "mainwindow/FrmURL.h"

#include "about/FrmAbout.h"
#include "kit/Colors.h"
#include "kit/CycleBar.h"
#include "kit/DesktopNotification.h"
#include "kit/DockPanel.h"
#include "kit/FocusReturn.h"
#include "kit/Gauge.h"
#include "kit/GradientCaption.h"
#include "kit/MessageDialog.h"
#include "kit/RxLabel.h"
#include "kit/SecretPanel.h"
#include "kit/Sound.h"
#include "kit/VornBitBtn.h"
#include "kit/WindowCreation.h"
#include "kit/WindowFrame.h"
#include "kit/WindowSystem.h"
#include "language/TextPairs.h"
#include "mainwindow/ControlHint.h"
#include "mainwindow/SaveDialog.h"
#include "mainwindow/TextLabel.h"
#include "startup/CursorSet.h"
#include "startup/FrmLoading.h"
#include "state/ProgramState.h"
#include "transfer/InternetWatch.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>

namespace {

// How long the window takes to fade out when it closes.
constexpr int kFadeMilliseconds = 500;

// Shrinks the label's face a pixel at a time until its text and shadow fit its width: some
// texts are as wide as their page at the design's size.
void ShrinkToFit(TRxLabel *label) {
  QFont font = label->font();
  while (label->sizeHint().width() > label->width() && font.pixelSize() > 8) {
    font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
  }
}

} // namespace

TfrmURL::TfrmURL(const tNetworkLimits &limits, QWidget *parent)
    : TfrmURLDesign(parent), limits_(limits) {
  // Closing frees the window.
  setAttribute(Qt::WA_DeleteOnClose);
  ConnectHandlers();
  // Key preview: Escape and F1 reach the window whichever control has the focus.
  qApp->installEventFilter(this);
  FormCreate();
}

TfrmURL::~TfrmURL() {
  qApp->removeEventFilter(this);
}

// The controls' signals to the window's handlers.
void TfrmURL::ConnectHandlers() {
  connect(GradientCaption, &TRxGradientCaption::moveFinished, this, &TfrmURL::WMExitSizeMove);
  connect(btnNoInet, &QToolButton::clicked, this, &TfrmURL::ExitClick);
  // OnChange: the user edits the text or picks an entry; code setting the text does not count.
  connect(cmbUrl->lineEdit(), &QLineEdit::textEdited, this, [this] { ComponentChange(cmbUrl); });
  // The box also reports an activation when the focus leaves it holding an entry's text (as
  // Enter sends it to Download); the text has not changed then, and the focus must not be
  // called back into the box.
  connect(cmbUrl, &QComboBox::activated, this, [this] {
    if (cmbUrl->currentText() != workPage_.ChangedText()) ComponentChange(cmbUrl);
  });
  connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownloadClick(btnDownload); });
  connect(btnExit, &QPushButton::clicked, this, &TfrmURL::ExitClick);
  connect(btnStop, &QToolButton::clicked, this, [this] { btnStopClick(btnStop); });
}

void TfrmURL::FormCreate() {
  WindowCreating("TfrmURL");
  ShowAboutProc = &TfrmURL::ShowAbout;
  SystemCommandHandler = &TfrmURL::AppMessage;
  AppShowHint();
  // The application's title. It is the application's name, not a display name:
  // the window system would append a display name to every window's title.
  QCoreApplication::setApplicationName(ProgramTitle);
  setWindowTitle(ProgramTitle);
  move(PlaceInWorkArea(width(), height(), paCentre, paCentre));
  SetupControls();
  AddAboutToSystemMenu();
}

void TfrmURL::SetupControls() {
  SaveDialogTitle = Text(txtAssignTargetFile);
  SetControlCursor(this, 1);
  SetControlCursor(pnlNoInet, 3);
  noInetFont_ = lblNoInet->font();
  SetControlCursor(btnNoInet, 2);
  SetHint(btnNoInet, QString::fromUtf8(kExitHint));
  ShowNoInternetReason();
  btnNoInet->move(btnNoInet->x(), pnlNoInet->height() - btnNoInet->height() - 2);
  btnNoInet->move(pnlNoInet->width() - btnNoInet->width() - 2, btnNoInet->y());
  SetControlCursor(pnlGeneralPanel, 1);
  SetControlCursor(pnlWorkingPanel, 1);
  SetControlCursor(pnlUrlAdr, 1);
  SetHint(lblUrl, Text(txtUrlHint));
  SetControlCursor(pnlUrl, 1);
  SetControlCursor(cmbUrl, 2);
  cmbUrl->setEditText(QString());
  SetHint(cmbUrl, kUrlBoxHint);
  cmbUrl->setGeometry(pnlUrl->x(), pnlUrl->y(), pnlUrl->width(), cmbUrl->height());
  SetControlCursor(pnlModeButtons, 1);
  SetControlCursor(SecretPanel, 1);
  SecretPanel->AddLine(Text(txtEnterUrl));
  SetControlCursor(pnlDownload, 1);
  pnlDownload->hide();
  pnlModeButtons->Realign();
  SetControlCursor(btnDownload, 2);
  SetControlCursor(pnlExit, 1);
  SetControlCursor(btnExit, 2);
  SetHint(btnExit, QString::fromUtf8(kExitHint));
  btnExit->setGlyph(btnNoInet->icon().pixmap(16, 16));
  SetControlCursor(pnlCheck, 3);
  SetControlCursor(pnlLoading, 3);
  SetControlCursor(pnlInformation, 3);
  pnlInformation->move(pnlInformation->x(), pnlLoadButton->y() - pnlInformation->height());
  pnlInformation->move(pnlLoadButton->width() - pnlInformation->width(), pnlInformation->y());
  SetControlCursor(pnlLoadButton, 3);
  SetControlCursor(pnlIndication, 3);
  SetProgressBarColors(ProgressBar, clPurple, clLime);
  SetControlCursor(ProgressBar, 3);
  pnlIndication->Dock(ProgressBar, dkClient);
  SetControlCursor(Gauge, 3);
  pnlIndication->Dock(Gauge, dkClient);
  SetControlCursor(pnlStop, 3);
  SetControlCursor(btnStop, 2);
  SetHint(btnStop, QString::fromUtf8(kStopHint));
  btnStop->setAccessibleName(Text(txtStopName));
  Gauge->setAccessibleName(Text(txtProgressName));
  ProgressBar->setAccessibleName(Text(txtProgressName));
  SetPage(InternetAvailable ? pgWork : pgNoInet);
  SecretPanel->SetActive(Page() == pgWork);
  if (Page() == pgNoInet) WatchForInternet();
}

void TfrmURL::AddAboutToSystemMenu() {
  // The caption bar's menu ends with a separator and "&About..." (2024) already; there is
  // no task-bar button menu on this platform. Make sure the item is there.
  for (const QAction *action : GradientCaption->SystemMenu()->actions())
    if (action->data().toInt() == kAboutCommand) return;
  GradientCaption->SystemMenu()->addSeparator();
  QAction *about = GradientCaption->SystemMenu()->addAction(QStringLiteral("&About..."));
  about->setData(kAboutCommand);
  connect(about, &QAction::triggered, this, [] { DispatchSystemCommand(kAboutCommand); });
}

void TfrmURL::ShowAbout() {
  ShowAboutWindow(QStringLiteral("3.1"), QStringLiteral("2009-2013"), false);
}

bool TfrmURL::AppMessage(int command) {
  if (command != kAboutCommand) return false;
  CallShowAboutProc();
  return true;
}

void TfrmURL::AppShowHint() {
  ApplyHintLook();
}

void TfrmURL::SetProgressBarColors(QProgressBar *bar, const QColor &barColor,
                                   const QColor &backColor) {
  bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; }"
                                    "QProgressBar::chunk { background-color: %2; }")
                         .arg(backColor.name(), barColor.name()));
}

tOwnerFrame TfrmURL::OwnerFrame() const {
  const QRect frame = frameGeometry();
  return {frame.left(), frame.top(), frame.height(), frame.width()};
}

int TfrmURL::Page() const {
  return _Notebook->currentIndex();
}

// Every page change puts the focus on a control of the new page: the Exit button of
// "NoInet", the URL box of "Work", the caption "Checking..." (a page without controls;
// a screen reader then reads it) and the Stop button of "Load".
void TfrmURL::SetPage(int page) {
  const int previous = _Notebook->currentIndex();
  _Notebook->setCurrentIndex(page);
  if (page == pgWork) {
    // How the last download ended, for a screen reader when the page comes back from it;
    // any other way back to this page has nothing to report.
    workPage_.SetEndStatus(previous == pgLoad
                               ? DownloadEndStatus(flow_.Outcome().end, flow_.TargetFileName())
                               : QString());
  }
  ShowCursorUnderPointer(this);
  QWidget *const focus[] = {btnNoInet, cmbUrl, lblCheck, btnStop};
  if (page >= pgNoInet && page <= pgLoad) focus[page]->setFocus(Qt::OtherFocusReason);
}

void TfrmURL::FormActivate() {
  if (MainWindowActivated) return;
  MainWindowActivated = true;
  RemoveSplashWindow();
  GradientCaption->SetCaption(QString::fromUtf8(kCaptionText));
  // The window's name stays the program's title; a screen reader reads the caption with it.
  setAccessibleDescription(QString::fromUtf8(kCaptionText));
  if (addressPending_) {
    addressPending_ = false;
    ComponentChange(cmbUrl);
  }
  QCoreApplication::processEvents();
}

void TfrmURL::FormCloseQuery(bool &canClose) {
  switch (Page()) {
  case pgCheck:
    canClose = false;
    ShowMessageOver(OwnerFrame(), QString::fromUtf8(kCheckingRefusal), mkInformation);
    break;
  case pgLoad:
    canClose = false;
    ShowMessageOver(OwnerFrame(), QString::fromUtf8(kLoadingRefusal), mkInformation);
    break;
  default:
    canClose = true;
    break;
  }
}

void TfrmURL::FormClose() {
  MainWindowActivated = false;
  SecretPanel->SetActive(false);
  if (internetWatch_) internetWatch_->Stop();
  // Where the program cannot place windows it cannot make them see-through either: the
  // window goes at once.
  if (!WindowsCanBePlaced()) return;
  // Fade out, then the window goes (it is freed on close; the program ends with it).
  QPropertyAnimation fade(this, "windowOpacity");
  fade.setDuration(kFadeMilliseconds);
  fade.setStartValue(1.0);
  fade.setEndValue(0.0);
  QEventLoop loop;
  connect(&fade, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
  fade.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TfrmURL::closeEvent(QCloseEvent *event) {
  if (closed_) return event->accept();
  // A close request while the window fades out changes nothing.
  if (closing_) return event->ignore();
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) return event->ignore();
  closing_ = true;
  FormClose();
  closed_ = true;
  event->accept();
}

void TfrmURL::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    if (ConfirmExit()) close();
  } else if (key == Qt::Key_F1) {
    CallShowAboutProc();
  }
}

void TfrmURL::ExitClick() {
  close();
}

void TfrmURL::WMExitSizeMove() {
  const QRect frame = frameGeometry();
  move(SnapIntoWorkArea(frame.left(), frame.top(), frame.width(), frame.height()));
}

bool TfrmURL::event(QEvent *event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(event);
}

void TfrmURL::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  DrawWindowFrame(painter, rect());
}

// A left double click on the border acts as one on the caption bar. One in the client
// area (it reaches the window from the controls that ignore it) does nothing.
void TfrmURL::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton ||
      _Notebook->geometry().contains(event->position().toPoint()))
    return;
  CallShowAboutProc();
}

bool TfrmURL::eventFilter(QObject *watched, QEvent *event) {
  // The window is on the screen: the splash goes now, also when a window manager keeps the
  // focus elsewhere and the first activation waits for the user's click.
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
    RemoveSplashWindow();
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto *widget = static_cast<QWidget *>(watched);
  if (widget->window() != this) return false;
  auto *keyEvent = static_cast<QKeyEvent *>(event);
  const int key = keyEvent->key();
  // Key preview: the window sees Escape and F1 before the control with the focus. They are
  // taken here, so that the parents of that control do not see them once more.
  if (key == Qt::Key_Escape || key == Qt::Key_F1) {
    FormKeyDown(key);
    return true;
  }
  if (widget == cmbUrl || widget == cmbUrl->lineEdit()) {
    QChar character;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      character = QChar(13);
    else if (keyEvent->text().size() == 1)
      character = keyEvent->text().at(0);
    else
      return false;
    ComponentKeyPress(cmbUrl, character);
    // A key replaced by character 0 never reaches the box.
    return character.isNull();
  }
  return false;
}

void TfrmURL::ShowLoadPage() {
  ApplyProgress();
  SetPage(pgLoad);
}

void TfrmURL::TransferEnded() {
  // The Stop question asks about a transfer that is over: it closes by itself, and the end
  // is reported as usual.
  CloseMessage(Text(txtAbortProcess));
}

void TfrmURL::ComponentKeyPress(QObject *, QChar &key) {
  if (key == QChar(13)) {
    // Enter goes to the next control in tab order instead of the box.
    key = QChar(0);
    focusNextChild();
  } else if (cmbUrl->currentText().isEmpty() && key == QChar(32)) {
    key = QChar(0);
    PlayBeep(0);
  }
}

void TfrmURL::ComponentChange(QObject *) {
  if (!MainWindowActivated || UrlChangeBusy) return;
  UrlChangeBusy = true;
  // Cleared on every way out, also when an exception leaves.
  const auto notBusy = qScopeGuard([] { UrlChangeBusy = false; });
  workPage_.Changed();
}

void TfrmURL::EnterAddress(const QString &address) {
  cmbUrl->setEditText(address);
  if (MainWindowActivated)
    ComponentChange(cmbUrl);
  else
    addressPending_ = true;
}

void TfrmURL::ShowCheckPage() {
  SetPage(pgCheck);
  QCoreApplication::processEvents();
}

void TfrmURL::ShowWorkPage() {
  SetPage(pgWork);
  ComponentChange(cmbUrl);
}

QString TfrmURL::TypedAddress() const {
  // What is checked, named and remembered is the address without the white space that a
  // paste brings along.
  return cmbUrl->currentText().trimmed();
}

tCheckResult TfrmURL::CheckAddress(const QString &address) {
  // The window stays alive while the server is asked: it repaints, answers the desktop and
  // takes input as the "Check" page does (a close is refused, F1 opens the About window).
  return flow_.CheckAddress(address);
}

QString TfrmURL::ChooseTarget(const QString &proposed) {
  // The window takes the keyboard focus back when the dialog goes.
  const tFocusReturn focusReturn;
  return RunSaveDialog(proposed);
}

void TfrmURL::PrepareSaveDialog(TSaveDialog &dialog, const QString &proposed) const {
  dialog.Prepare(SaveDialogTitle, LastSaveFolder, proposed);
}

QString TfrmURL::RunSaveDialog(const QString &proposed) {
  TSaveDialog dialog(this);
  PrepareSaveDialog(dialog, proposed);
  // The questions about the chosen file carry the save dialog's title, as the toolkit's
  // dialog asks them.
  const QString title = dialog.windowTitle();
  const QString chosen = dialog.Choose([this, &title](const QString &text, std::uint8_t kind) {
    return ShowMessageOver(OwnerFrame(), text, kind, false, title);
  });
  if (chosen.isEmpty()) return {};
  QString chosenFolder = QFileInfo(chosen).absolutePath();
  if (!chosenFolder.endsWith(QLatin1Char('/'))) chosenFolder += QLatin1Char('/');
  LastSaveFolder = chosenFolder;
  return chosen;
}

void TfrmURL::AnnounceEnd(tDownloadEnd end) {
  AnnounceDownloadEnd(this, end, flow_.TargetFileName());
}

bool TfrmURL::ShowMessage(const QString &text, tFlowMessage kind) {
  const std::uint8_t shown = kind == tFlowMessage::Question       ? mkQuestion
                             : kind == tFlowMessage::WarningQuery ? mkWarningQuery
                                                                  : mkError;
  return ShowMessageOver(OwnerFrame(), text, shown);
}

void TfrmURL::CloseDialogs() {
  // Their loops return before anything else runs.
  while (QWidget *modal = QApplication::activeModalWidget())
    if (!modal->close()) modal->hide();
}

bool AnnounceDownloadEnd(const QWidget *window, tDownloadEnd end, const QString &target) {
  if (window->isActiveWindow() && !QAccessible::isActive()) return false;
  return SendDesktopNotification(DownloadEndSummary(end),
                                 NotificationBodyText(QFileInfo(target).fileName()));
}

// The "NoInet" page comes back to life: while it shows, the window looks for the network,
// and turns to the "Work" page once the probe address answers.
void TfrmURL::WatchForInternet() {
  if (!internetWatch_) {
    internetWatch_ = new tInternetWatch(limits_, this);
    connect(internetWatch_, &tInternetWatch::Answered, this, &TfrmURL::InternetReturned);
    connect(internetWatch_, &tInternetWatch::Unanswered, this, &TfrmURL::ShowNoInternetReason);
  }
  internetWatch_->Start();
}

// The page's one line says why there is no connection where a proxy said why. A screen
// reader hears it with the focused Exit button, as the button's description, before its hint.
void TfrmURL::ShowNoInternetReason() {
  const tTextPair &reason = InternetTrouble == tProbeTrouble::ProxyPassword ? txtProxyPassword
                            : InternetTrouble == tProbeTrouble::ProxyRefused ? txtProxyRefused
                                                                             : txtNoInternet;
  lblNoInet->setFont(noInetFont_);
  lblNoInet->setText(Text(reason));
  ShrinkToFit(lblNoInet);
  btnNoInet->setAccessibleDescription(Text(reason) + QLatin1String(". ") +
                                      QString::fromUtf8(kExitHint).section(QLatin1Char('|'), 0, 0).trimmed());
}

void TfrmURL::InternetReturned() {
  if (Page() != pgNoInet) return;
  InternetAvailable = true;
  SetPage(pgWork);
  SecretPanel->SetActive(true);
  // The box's change handling shows the prompt or the Download button and gives the box the
  // focus; before the first activation it waits, as at start-up.
  if (MainWindowActivated)
    ComponentChange(cmbUrl);
  else
    cmbUrl->setFocus();
}
