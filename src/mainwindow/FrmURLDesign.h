// The main window's design: the caption bar over a notebook of four pages, every control
// with the settings the design gives it. TfrmURL adds the behaviour (handlers, pages, the
// progress view) on top.
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class TCycleBar;
class TDockPanel;
class TGauge;
class TRxGradientCaption;
class TRxLabel;
class TSecretPanel;
class TTextLabel;
class TVornBitBtn;

// The notebook's pages.
enum tUrlPage : int { pgNoInet = 0, pgWork = 1, pgCheck = 2, pgLoad = 3 };

class TfrmURLDesign : public QWidget {
public:
  // Client area below the caption bar, inside the border.
  static constexpr int kClientWidth = 658;
  static constexpr int kClientHeight = 97;

  // The controls, under the names of the window design.
  TRxGradientCaption *GradientCaption = nullptr;
  QStackedWidget *_Notebook = nullptr;
  TDockPanel *pnlNoInet = nullptr;
  TRxLabel *lblNoInet = nullptr;
  QToolButton *btnNoInet = nullptr;
  TDockPanel *pnlGeneralPanel = nullptr;
  TDockPanel *pnlWorkingPanel = nullptr;
  QLabel *lblUrlTop = nullptr;
  TDockPanel *pnlUrlAdr = nullptr;
  QLabel *lblUrl = nullptr;
  QLabel *lblUrlNull = nullptr;
  TDockPanel *pnlUrl = nullptr;
  QComboBox *cmbUrl = nullptr;
  TDockPanel *pnlModeButtons = nullptr;
  TSecretPanel *SecretPanel = nullptr;
  TDockPanel *pnlDownload = nullptr;
  TVornBitBtn *btnDownload = nullptr;
  TDockPanel *pnlExit = nullptr;
  TVornBitBtn *btnExit = nullptr;
  TDockPanel *pnlCheck = nullptr;
  TRxLabel *lblCheck = nullptr;
  TDockPanel *pnlLoading = nullptr;
  TRxLabel *lblLoading = nullptr;
  TDockPanel *pnlInformation = nullptr;
  TTextLabel *lblInfo = nullptr;
  TTextLabel *lblLoad = nullptr;
  TTextLabel *lblByte = nullptr;
  TDockPanel *pnlLoadButton = nullptr;
  QLabel *lblLoad_Left = nullptr;
  QLabel *lblLoad_Right = nullptr;
  QLabel *lblLoad_Bottom = nullptr;
  TDockPanel *pnlIndication = nullptr;
  TGauge *Gauge = nullptr;
  TCycleBar *ProgressBar = nullptr;
  TDockPanel *pnlStop = nullptr;
  QToolButton *btnStop = nullptr;
  // The save dialog's title (the dialog itself is made for each use).
  QString SaveDialogTitle;

protected:
  // Builds the controls: a frameless top-level window of the designed size, on the "Work"
  // page.
  explicit TfrmURLDesign(QWidget *parent = nullptr);

private:
  void BuildControls();
};
