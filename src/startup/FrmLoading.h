// The splash window: the program icon and "Loading" on a white card in an olive
// frame, on top of everything while the program starts.
#pragma once

#include <QRect>
#include <QWidget>

class QLabel;
class TDockPanel;
class TRxLabel;

class TfrmLoading : public QWidget {
  Q_OBJECT
public:
  explicit TfrmLoading(QWidget *parent = nullptr);

  TDockPanel *pnlGeneralPanel;
  TDockPanel *pnlGeneralWork;
  QLabel *imgIcon;
  TRxLabel *lblLoading;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FormCreate();
  void FormShow();
};

// A frameless frame flies from `from` to `to` on the screen; returns when it has
// arrived and is gone.
void AnimateFlyingRect(const QRect &from, const QRect &to);

// Start-up: creates the splash window, stores it in frmLoading, shows it centred
// on the screen and lets it paint before start-up goes on.
void ShowSplashWindow();
// The main window's first activation: hides and destroys the splash window.
// Later calls find nothing to remove and do nothing.
void RemoveSplashWindow();
