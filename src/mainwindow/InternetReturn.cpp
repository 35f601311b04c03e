// The "NoInet" page comes back to life: while it shows, the main window looks for the network,
// and turns to the "Work" page once the probe address answers.
#include "kit/SecretPanel.h"
#include "mainwindow/FrmURL.h"
#include "state/ProgramState.h"
#include "transfer/InternetWatch.h"

#include <QComboBox>
#include <QNetworkInformation>

void TfrmURL::WatchForInternet() {
  if (!internetWatch_) {
    internetWatch_ = new tInternetWatch(limits_, this);
    connect(internetWatch_, &tInternetWatch::Answered, this, &TfrmURL::InternetReturned);
    // Where the system reports reachability (NetworkManager, or GLib's network monitor), a
    // change of it is a reason to look at once. Without a backend the interval alone serves.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
      connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
              [this] {
                if (Page() == pgNoInet) internetWatch_->ProbeNow();
              });
  }
  internetWatch_->Start();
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
