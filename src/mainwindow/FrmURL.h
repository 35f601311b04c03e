// The program's main window: a caption bar over a notebook of four pages
// ("NoInet", "Work", "Check", "Load"). The download flow runs on it: the window is the
// flow's view (its pages, the URL box with its history, the save dialog, the messages) and
// the view on which the download engine shows a transfer.
#pragma once

#include "kit/Placement.h"
#include "mainwindow/FrmURLDesign.h"
#include "mainwindow/LoadProgress.h"
#include "mainwindow/WorkPage.h"
#include "platform/NetworkLimits.h"
#include "transfer/DownloadFlow.h"
#include "transfer/FlowView.h"

#include <QChar>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>

class QProgressBar;
class TSaveDialog;
class tInternetWatch;

// Tells the user who is not looking at window (another window is active, or a screen
// reader runs) how the transfer into target ended, with a desktop notification: "Download
// complete", "Download stopped" or "Error loading" over the file's name. True when sent.
bool AnnounceDownloadEnd(const QWidget *window, tDownloadEnd end, const QString &target);

class TfrmURL : public TfrmURLDesign, public tFlowView {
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
  void btnDownloadClick(QObject *) { flow_.Download(); }
  void btnStopClick(QObject *) { flow_.Stop(); }
  // Puts an address in the URL box as if the user had typed it there: the box's change
  // handling runs, now or at the window's first activation. The history is not touched.
  void EnterAddress(const QString &address);
  // Ends the program without a question, as a signal or the session's end asks: open
  // dialogs close unanswered, a running transfer stops as Stop answered Yes (its partial
  // data removed, a file the user had under that name kept), and the message loop exits with
  // code 0 once the transfer has returned (at once when none runs).
  void EndNow() { flow_.EndNow(); }

  // The "NoInet" page watches for the network: a quiet background probe at an interval, and
  // at once when the system reports a change of reachability. When the probe address
  // answers, InternetReturned turns to the "Work" page as if the start-up probe had passed.
  void WatchForInternet();
  void InternetReturned();
  void ShowNoInternetReason();

  // Sets the save dialog up from the proposed name and LastSaveFolder: title, folder,
  // default extension, the one-entry filter and the proposed name.
  void PrepareSaveDialog(TSaveDialog &dialog, const QString &proposed) const;

  // The time limits of the window's check, transfer and network watch; the program's own
  // unless set (tests shorten them). Read when each of them starts.
  void SetNetworkLimits(const tNetworkLimits &limits) { limits_ = limits; }

  // The download flow that runs on the window, and what its last transfer reported.
  tDownloadFlow &Flow() { return flow_; }
  const tDownloadFlow &Flow() const { return flow_; }
  const tDownloadOutcome &LastOutcome() const { return flow_.Outcome(); }

  // tProgressView: the engine sets the values per chunk; the widgets change only when what
  // they show does (see TLoadProgress).
  void ShowLoadPage() override;
  void SetInfoText(const QString &text) override { loadProgress_.SetInfoText(text); }
  void SetCountText(const QString &text) override { loadProgress_.SetCountText(text); }
  void SetCount(std::uint64_t count) override { loadProgress_.SetCount(count); }
  void TakeLabelsOutOfRow() override { loadProgress_.TakeLabelsOutOfRow(); }
  void PutLabelsBackInRow() override { loadProgress_.PutLabelsBackInRow(); }
  void ShowGauge(std::uint64_t maximum) override { loadProgress_.ShowGauge(maximum); }
  void ShowBar() override { loadProgress_.ShowBar(); }
  void AddToGauge(std::uint64_t count) override { loadProgress_.AddToGauge(count); }
  int BarPosition() const override { return loadProgress_.BarPosition(); }
  int BarMaximum() const override { return loadProgress_.BarMaximum(); }
  void SetBarPosition(int position) override { loadProgress_.SetBarPosition(position); }
  void ShowStatusLine(const QString &line) override { loadProgress_.ShowStatusLine(line); }
  void TransferEnded() override;

  // Puts the pending progress values into the widgets now.
  void ApplyProgress() { loadProgress_.Apply(); }

  // tFlowView: the rest of what the download flow asks of the window.
  void ShowCheckPage() override;
  void ShowWorkPage() override;
  QString TypedAddress() const override;
  void RememberAddress(const QString &address) override { workPage_.Remember(address); }
  QString ChooseTarget(const QString &proposed) override;
  void TransferOver() override { loadProgress_.End(); }
  void AnnounceEnd(tDownloadEnd end) override;
  bool ShowMessage(const QString &text, tFlowMessage kind) override;
  void CloseDialogs() override;

protected:
  // The steps of the Download sequence that reach outside the window. CheckAddress checks the
  // address and proposes the target name (the flow's check). RunSaveDialog asks for the
  // target, proposing a name; it gives the chosen path, empty when the user cancelled.
  tCheckResult CheckAddress(const QString &address) override;
  virtual QString RunSaveDialog(const QString &proposed);

  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void ConnectHandlers();

  tNetworkLimits limits_;
  QFont noInetFont_; // the "not connected" line's design font, before it shrinks to fit
  tDownloadFlow flow_{*this, limits_};
  TWorkPage workPage_{*this};
  TLoadProgress loadProgress_{*this};
  // Closing: the fade runs once, and a close during it is ignored.
  bool closing_ = false;
  bool closed_ = false;
  // An address was entered before the first activation; its change handling is due.
  bool addressPending_ = false;
  // Watches for the network while the "NoInet" page shows.
  tInternetWatch *internetWatch_ = nullptr;
};
