// The About window's design: the caption bar over the client area with the icon, title and
// version, the copyright and contact lines, the system and processor lines and the two
// buttons, each with the settings the design gives it. TfrmAbout adds the behaviour (the
// filling, the animations, the handlers) on top.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class TDockPanel;
class TRxGradientCaption;
class TRxLabel;
class TVornBitBtn;
class TVornRxLabel;

class TfrmAboutDesign : public QDialog {
public:
  // The designed client area below the caption bar.
  static constexpr int kClientWidth = 476;
  static constexpr int kClientHeight = 179;
  // The dialog frame around caption bar and client area.
  static constexpr int kFrameWidth = 3;
  // The smallest window the system allows; animation 9 grows from it.
  static constexpr int kMinWindowWidth = 112;
  static constexpr int kMinWindowHeight = 28;

  TRxGradientCaption *RxGradientCaption = nullptr;
  TDockPanel *pnlGeneralPanel = nullptr;
  TDockPanel *pnlGeneralWork = nullptr;
  TDockPanel *pnlIconTitle = nullptr;
  QLabel *imgIcon = nullptr;
  TDockPanel *pnlTitleVM = nullptr;
  TRxLabel *lblTitle = nullptr;
  TDockPanel *pnlVersion = nullptr;
  TRxLabel *lblVM = nullptr;
  TRxLabel *lblVersion = nullptr;
  QLabel *lblBeta = nullptr;
  QLabel *lblNull = nullptr;
  TDockPanel *pnlCopyright = nullptr;
  QLabel *lblDisp = nullptr;
  TVornRxLabel *lblCopyright = nullptr;
  QLabel *lblEnd = nullptr;
  TVornRxLabel *lblTelephone = nullptr;
  TDockPanel *pnlInormation = nullptr;
  QFrame *BevelForm = nullptr;
  TDockPanel *pnlWindows = nullptr;
  QLabel *lblWindows = nullptr;
  TDockPanel *pnlCSDV = nullptr;
  QLabel *lblCSDV_B = nullptr;
  QLabel *lblCSDV = nullptr;
  QLabel *lblCSDV_E = nullptr;
  TDockPanel *pnlInfo = nullptr;
  QLabel *lblInfo = nullptr;
  TDockPanel *pnlButton = nullptr;
  TVornBitBtn *btnSysInfo = nullptr;
  TVornBitBtn *btnClose = nullptr;

protected:
  // Builds the controls: a frameless dialog of the designed size.
  explicit TfrmAboutDesign(QWidget *parent = nullptr);

  // The client area shows the designed contents at their designed size and cuts off what
  // does not fit while the window rolls or grows.
  QWidget *clientArea_ = nullptr;

private:
  void BuildControls();
};
