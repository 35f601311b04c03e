// The program's main window: a caption bar over a notebook of four pages
// ("NoInet", "Work", "Check", "Load"). The download flow runs on it (the URL box
// with its history, the Download and Stop buttons, the save dialog), and it is the
// view on which the download engine shows a transfer.
#pragma once

#include "kit/LauncherEntry.h"
#include "kit/Placement.h"
#include "mainwindow/ControlHint.h"
#include "mainwindow/FrmURLDesign.h"
#include "transfer/DownloadEngine.h"
#include "transfer/ProgressView.h"

#include <QChar>
#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class QProgressBar;
class TSaveDialog;
class tInternetWatch;

// The hint of the empty URL box.
inline const QString kUrlBoxHint =
    QStringLiteral(" address “Uniform Resource Locator” sensitive to the register |");

// How a download into target ended, as one line: "Download complete: name.bin".
QString DownloadEndStatus(tDownloadEnd end, const QString &target);

// Tells the user who is not looking at window (another window is active, or a screen
// reader runs) how the transfer into target ended, with a desktop notification: "Download
// complete", "Download stopped" or "Error loading" over the file's name. True when sent.
bool AnnounceDownloadEnd(const QWidget *window, tDownloadEnd end, const QString &target);

class TfrmURL : public TfrmURLDesign, public tProgressView {
  Q_OBJECT
public:
  // Creates the window (FormCreate runs here). The first page follows InternetAvailable.
  explicit TfrmURL(const tNetworkLimits &limits = {}, QWidget *parent = nullptr);
  ~TfrmURL() override;

  // The window's left, top, height and width, for dialogs shown over it.
  tOwnerFrame OwnerFrame() const;
  int Page() const;
  void SetPage(int page);

  // Handlers of the window.
  void FormCreate();
  void FormActivate();
  void FormCloseQuery(bool &canClose);
  void FormClose();
  void FormKeyDown(int key);
  void ExitClick();
  // The end of a move: the window is pushed back into the work area.
  void WMExitSizeMove();
  // The application-wide system command hook: 2024 opens the About window.
  static bool AppMessage(int command);
  // The hint look: Times New Roman 10 pt, navy on yellow.
  static void AppShowHint();

  void SetupControls();
  static void ShowAbout();
  void AddAboutToSystemMenu();
  static void SetProgressBarColors(QProgressBar *bar, const QColor &barColor,
                                   const QColor &backColor);

  // The download flow.
  void ComponentKeyPress(QObject *sender, QChar &key);
  void ComponentChange(QObject *sender);
  static std::int32_t TextWidthOf(const QString &text, const QFont &font);
  void btnDownloadClick(QObject *sender);
  void btnStopClick(QObject *sender);
  // Puts an address in the URL box as if the user had typed it there: the box's change
  // handling runs, now or at the window's first activation. The history is not touched.
  void EnterAddress(const QString &address);
  // Ends the program without a question, as a signal or the session's end asks: open
  // dialogs close unanswered, a running transfer stops as Stop answered Yes (its partial
  // data removed, a file the user had under that name kept), and the message loop exits with
  // code 0 once the transfer has returned (at once when none runs).
  void EndNow();

  // The "NoInet" page watches for the network: a quiet background probe at an interval, and
  // at once when the system reports a change of reachability. When the probe address
  // answers, InternetReturned turns to the "Work" page as if the start-up probe had passed.
  void WatchForInternet();
  void InternetReturned();

  // Sets the save dialog up from TargetFileName and LastSaveFolder: title, folder, default
  // extension, the one-entry filter and the proposed name.
  void PrepareSaveDialog(TSaveDialog &dialog) const;

  // The time limits of the window's check, transfer and network watch; the program's own
  // unless set (tests shorten them). Read when each of them starts.
  void SetNetworkLimits(const tNetworkLimits &limits) { limits_ = limits; }

  // What the last transfer reported (for tests).
  const tDownloadOutcome &LastOutcome() const { return lastOutcome_; }

  // tProgressView: the engine sets the values per chunk; the widgets take them at
  // screen rate (see ApplyProgress).
  void ShowLoadPage() override;
  void SetInfoText(const QString &text) override;
  void SetCountText(const QString &text) override;
  void TakeLabelsOutOfRow() override;
  void PutLabelsBackInRow() override;
  void ShowGauge(std::uint64_t maximum) override;
  void ShowBar() override;
  void AddToGauge(std::uint64_t count) override;
  int BarPosition() const override { return barPosition_; }
  int BarMaximum() const override;
  void SetBarPosition(int position) override;
  void TransferEnded() override;

  // Puts the pending progress values into the widgets now.
  void ApplyProgress();
  // The transfer has ended: the widgets take its last values and the taskbar entry shows no
  // progress any more (a value still pending would otherwise show it again).
  void EndTransferProgress();


protected:
  // The steps of the Download sequence that reach outside the window. CheckAddress checks the
  // address and proposes the target name; it gives the error message, empty when both are
  // good. RunSaveDialog asks for the target; false when the user cancelled.
  virtual QString CheckAddress(const QString &address);
  virtual bool RunSaveDialog();

  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void ConnectHandlers();
  // The URL box's description for a screen reader: how the last download ended (when the
  // page has just come back from it), the prompt's line while the box is empty, then the
  // box's hint.
  void UpdateBoxDescription();
  // The cursor of the control under the pointer, shown now.
  void ShowCursorUnderPointer();
  // The Download button's sequence; btnDownloadClick recovers the window when a step throws.
  void DownloadSequence();
  // Marks the progress values changed; the widgets take them at the next screen interval.
  void ScheduleProgress();

  tDownloadOutcome lastOutcome_;
  tNetworkLimits limits_;
  // The box's text as ComponentChange last saw it.
  QString changedText_;
  // How the last download ended, as a screen reader hears it on the "Work" page; empty when
  // the page did not come back from a download.
  QString endStatus_;
  // Progress values waiting for the next screen update.
  QString pendingInfo_;
  QString pendingCount_;
  int barPosition_ = 0;
  std::uint64_t pendingGauge_ = 0; // bytes not yet added to the gauge
  bool progressDirty_ = false;
  QTimer progressTimer_;
  QElapsedTimer sinceApply_;
  // Closing: the fade runs once, and a close during it is ignored.
  bool closing_ = false;
  bool closed_ = false;
  // An address was entered before the first activation; its change handling is due.
  bool addressPending_ = false;
  // The Download sequence runs; it does not start again inside itself.
  bool downloadRunning_ = false;
  // EndNow was called: no more questions, the program ends once a transfer has stopped.
  bool endingNow_ = false;
  // Watches for the network while the "NoInet" page shows.
  tInternetWatch *internetWatch_ = nullptr;
  // A transfer's progress on the program's taskbar entry; taken off when the window goes.
  TLauncherEntry launcherEntry_;
};
