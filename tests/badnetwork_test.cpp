// The start-up probe and the address check on bad networks: a loopback port that drops every
// connection attempt, one that takes connections and never answers, and (when the test runs
// inside tests/support/with-dead-resolver) a name server that never answers. Each gives up
// within its time limit (shortened here; bench/network_waits shows the real ones) while the
// event loop runs. And the "NoInet" page comes back to life when the
// probe address starts to answer.
#include "kit/DockPanel.h"
#include "kit/GradientCaption.h"
#include "kit/RxLabel.h"
#include "kit/SecretPanel.h"
#include "kit/VornBitBtn.h"
#include "mainwindow/FrmURL.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"
#include "support/BlackHoleListener.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswer.h"
#include "support/SilentListener.h"
#include "transfer/InternetWatch.h"
#include "transfer/UrlChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

const QString kWrongUrl = QStringLiteral("Wrong “Uniform Resource Locator” address");
const QString kCheckingRefusal = QStringLiteral("Performs checking, interruption ignored");

enum class tNetwork { BlackHole, Silent, DeadResolver };

// One bad network for the length of a case; Url() is empty when it cannot be had here.
class tBadNetwork {
public:
  explicit tBadNetwork(tNetwork kind) {
    switch (kind) {
    case tNetwork::BlackHole:
      blackHole_.emplace();
      url_ = blackHole_->Url();
      break;
    case tNetwork::Silent:
      silent_.emplace();
      url_ = silent_->Url();
      break;
    case tNetwork::DeadResolver:
      url_ = qEnvironmentVariable("DEAD_RESOLVER_URL");
      break;
    }
  }
  const QString &Url() const { return url_; }

private:
  std::optional<BlackHoleListener> blackHole_;
  std::optional<SilentListener> silent_;
  QString url_;
};

class BadNetworkTest : public ::testing::TestWithParam<tNetwork> {
protected:
  void SetUp() override {
    network_ = std::make_unique<tBadNetwork>(GetParam());
    if (network_->Url().isEmpty())
      GTEST_SKIP() << "no dead resolver here: run under tests/support/with-dead-resolver";
  }
  void TearDown() override {
    qputenv(kProbeUrlVariable, probeUrl_);
  }
  std::unique_ptr<tBadNetwork> network_;
  const tNetworkLimits limits_{.probe = 1s, .check = 2s};
  const QByteArray probeUrl_ = qgetenv(kProbeUrlVariable);
};

TEST_P(BadNetworkTest, TheProbeGivesUpWhileTheEventLoopRuns) {
  qputenv(kProbeUrlVariable, network_->Url().toUtf8());
  // Posted before the probe starts; it runs while the probe waits, not after it.
  bool probing = false;
  bool deliveredWhileProbing = false;
  QTimer::singleShot(0, [&] { deliveredWhileProbing = probing; });
  InternetAvailable = true;
  probing = true;
  ProbeInternet(limits_);
  probing = false;
  EXPECT_FALSE(InternetAvailable);
  EXPECT_TRUE(deliveredWhileProbing);
}

// Counts the paints of one widget that happen while a condition holds.
class tPaintCounter : public QObject {
public:
  tPaintCounter(QWidget *widget, std::function<bool()> condition)
      : condition_(std::move(condition)) {
    widget->installEventFilter(this);
  }
  int count = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint && condition_()) ++count;
    return false;
  }

private:
  std::function<bool()> condition_;
};

// During the check the main window repaints, and input is taken as on the "Check" page: a
// click on the close box gets the refusal, Escape answered Yes only leads to the refusal, F1
// opens the About window, and a second Download that slips in starts nothing. Then the check
// fails with its message.
TEST_P(BadNetworkTest, TheCheckGivesUpWhileTheWindowRepaintsAndRefusesToClose) {
  MainWindowActivated = false;
  InternetAvailable = true;
  QPointer<TfrmURL> window = new TfrmURL(limits_);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  window->cmbUrl->setFocus();
  QTest::keyClicks(window->cmbUrl, network_->Url());
  ASSERT_FALSE(window->pnlDownload->isHidden());
  int aboutOpened = 0;
  ShowAboutProc = [&aboutOpened] { ++aboutOpened; };

  bool checking = false;
  tPaintCounter paints(window->lblCheck, [&] { return checking && window->Page() == pgCheck; });
  // Once the check runs: the page is repainted (as when it is uncovered), then the input.
  QTimer::singleShot(100, window, [&] {
    ASSERT_EQ(window->Page(), pgCheck);
    checking = true;
    paints.count = 0;
    window->lblCheck->update();
    QTimer::singleShot(100, window, [&] {
      window->GradientCaption->CloseButtonWidget()->click();
      QTest::keyClick(window, Qt::Key_Escape);
      QTest::keyClick(window, Qt::Key_F1);
      window->btnDownload->click();
      checking = false;
    });
  });
  tModalAnswer answer;
  answer.ClickButton(QStringLiteral("Close")); // the close box: refused
  answer.ClickButton(QStringLiteral("Yes"));   // Escape: the exit question...
  answer.ClickButton(QStringLiteral("Close")); // ...and the refusal
  answer.ClickButton(QStringLiteral("Close")); // the check's failure
  window->btnDownload->click();
  ShowAboutProc = &TfrmURL::ShowAbout;

  EXPECT_GT(paints.count, 0);
  ASSERT_EQ(answer.Seen().size(), 4u);
  EXPECT_EQ(answer.Seen()[0].text, kCheckingRefusal);
  EXPECT_EQ(answer.Seen()[2].text, kCheckingRefusal);
  EXPECT_EQ(answer.Seen()[3].text,
            kWrongUrl + QStringLiteral("\nThe server did not answer within 2 seconds."));
  EXPECT_FALSE(answer.AnyUnexpected());
  EXPECT_EQ(aboutOpened, 1);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Page(), pgWork);
  EXPECT_EQ(window->cmbUrl->currentText(), network_->Url()); // the box keeps the address
  delete window.data();
}

INSTANTIATE_TEST_SUITE_P(Networks, BadNetworkTest,
                         ::testing::Values(tNetwork::BlackHole, tNetwork::Silent,
                                           tNetwork::DeadResolver),
                         [](const ::testing::TestParamInfo<tNetwork> &info) {
                           switch (info.param) {
                           case tNetwork::BlackHole:
                             return "BlackHole";
                           case tNetwork::Silent:
                             return "Silent";
                           case tNetwork::DeadResolver:
                             return "DeadResolver";
                           }
                           return "";
                         });

// Started without a connection, the window looks again and again; when the probe address
// answers it turns to the "Work" page as if the start-up probe had passed, and stops looking.
TEST(InternetWatch, TheOfflinePageTurnsToWorkWhenTheProbeAddressAnswers) {
  const QByteArray probeUrl = qgetenv(kProbeUrlVariable);
  LoopbackServer server;
  server.Answer("/", tServerAnswer::Status(503, "not yet"));
  qputenv(kProbeUrlVariable, server.Url("/").toUtf8());
  const auto probes = [&server] {
    int count = 0;
    for (const tRecordedRequest &request : server.Requests())
      count += request.path == "/";
    return count;
  };

  MainWindowActivated = false;
  InternetAvailable = false;
  QPointer<TfrmURL> window = new TfrmURL({.watchInterval = 200ms});
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(window->Page(), pgNoInet);
  EXPECT_FALSE(window->SecretPanel->Active());

  // A failing answer keeps the page; the watch keeps looking.
  EXPECT_TRUE(QTest::qWaitFor([&] { return probes() >= 2; }, 10000));
  EXPECT_EQ(window->Page(), pgNoInet);
  EXPECT_FALSE(InternetAvailable);

  server.Answer("/", tServerAnswer::Ok("home"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->Page() == pgWork; }, 10000));
  EXPECT_TRUE(InternetAvailable);
  EXPECT_TRUE(window->SecretPanel->Active());
  EXPECT_FALSE(window->SecretPanel->isHidden());
  EXPECT_TRUE(window->pnlDownload->isHidden());
  EXPECT_EQ(QApplication::focusWidget(), window->cmbUrl);

  // No probe once the network is back: the watch has stopped, so neither its interval nor a
  // report of the system's network starts one.
  const auto *watch = window->findChild<tInternetWatch *>();
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->IsWatching());

  delete window.data();
  qputenv(kProbeUrlVariable, probeUrl);
}

} // namespace
