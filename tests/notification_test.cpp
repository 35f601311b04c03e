// The desktop notification at the end of a download, on a session bus of the test's own
// (dbus-daemon) with a stand-in notification service that records what it is sent. The bus
// reads no service folders of the machine: a notification service that the desktop installs
// for activation (Plasma's, dunst's) must not take the notices meant for the stand-in.
#include "kit/DesktopNotification.h"
#include "mainwindow/FrmURL.h"
#include "state/ProgramState.h"
#include "support/ChosenTargetWindow.h"
#include "support/LoopbackServer.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDBusConnection>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct tNotice {
  QString app, icon, summary, body;
};

// Answers Notify as a notification service does and keeps what it got.
class tStandInService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  std::vector<tNotice> notices;
  QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
  int capabilityQuestions = 0;
public slots:
  QStringList GetCapabilities() {
    ++capabilityQuestions;
    return capabilities;
  }
  uint Notify(const QString &app, uint, const QString &icon, const QString &summary,
              const QString &body, const QStringList &, const QVariantMap &, int) {
    notices.push_back({app, icon, summary, body});
    return uint(notices.size());
  }
};

class NotificationTest : public ::testing::Test {
protected:
  // One bus for the whole program: the program's connection to it is made once.
  static void SetUpTestSuite() {
    ProgramTitle = QStringLiteral("Tarvel");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
    // An activatable notification service on the data path, as a desktop installs one; it
    // would never answer.
    data_ = new QTemporaryDir;
    QDir(data_->path()).mkpath(QStringLiteral("dbus-1/services"));
    QFile service(data_->filePath(QStringLiteral("dbus-1/services/org.freedesktop.Notifications.service")));
    if (service.open(QIODevice::WriteOnly))
      service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/sleep 600\n");
    service.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data_->path());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), data_->path());
    daemon_ = new QProcess;
    daemon_->setProcessEnvironment(environment);
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + QStringLiteral(SESSION_BUS_CONFIG),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!daemon_->waitForReadyRead(20000)) return;
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  static void TearDownTestSuite() {
    if (!daemon_) return;
    daemon_->terminate();
    daemon_->waitForFinished(10000);
    delete daemon_;
    daemon_ = nullptr;
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    if (address_.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  }
  void TearDown() override {
    if (service_) StopService();
  }

  // The stand-in service on the bus, on a connection of its own.
  void StartService(const QStringList *capabilities = nullptr) {
    ForgetNotificationCapabilities();
    service_ = std::make_unique<tStandInService>();
    if (capabilities) service_->capabilities = *capabilities;
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("stand-in"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                   service_.get(), QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }
  void StopService() {
    QDBusConnection bus(QStringLiteral("stand-in"));
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    service_.reset();
  }
  // Waits until the service has count notices, or a generous while has passed.
  bool Received(std::size_t count) {
    return QTest::qWaitFor([&] { return service_->notices.size() >= count; }, 10000) &&
           service_->notices.size() == count;
  }
  // Nothing more reaches the service: a notice sent now is the next to arrive, since the bus
  // keeps the order of one connection's messages.
  bool NothingMoreArrives() {
    const std::size_t count = service_->notices.size();
    if (!SendDesktopNotification(QStringLiteral("marker"), QString()) || !Received(count + 1))
      return false;
    const bool next = service_->notices.back().summary == QStringLiteral("marker");
    service_->notices.pop_back();
    return next;
  }

  static inline QProcess *daemon_ = nullptr;
  static inline QTemporaryDir *data_ = nullptr;
  static inline QString address_;
  std::unique_ptr<tStandInService> service_;
};

// Without a service the notices are dropped and nothing of the failed question is kept: a
// service that comes later is asked for its capabilities and gets the next notice alone.
TEST_F(NotificationTest, NothingFailsWithoutAService) {
  ForgetNotificationCapabilities();
  QWidget window;
  EXPECT_TRUE(SendDesktopNotification(QStringLiteral("Download complete"), QStringLiteral("a")));
  EXPECT_TRUE(AnnounceDownloadEnd(&window, deCompleted, QStringLiteral("/tmp/a.zip")));
  EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
      QStringLiteral("org.freedesktop.Notifications")));
  // The bus's refusal of the question reaches the notices through Qt's D-Bus thread and
  // the event loop, however busy the machine: the service may start only once it is in,
  // or the question and the dropped notices would go to it.
  ASSERT_TRUE(QTest::qWaitFor([] { return !NotificationsAwaitAnswer(); }, 10000));

  StartService();
  EXPECT_TRUE(SendDesktopNotification(QStringLiteral("Download stopped"), QStringLiteral("b")));
  ASSERT_TRUE(Received(1));
  EXPECT_EQ(service_->notices[0].summary, QStringLiteral("Download stopped"));
  EXPECT_EQ(service_->notices[0].body, QStringLiteral("b"));
  EXPECT_EQ(service_->capabilityQuestions, 1);
}

// Sent when another window is active, with the end and the file name (markup escaped);
// not sent while the user looks at the main window.
TEST_F(NotificationTest, SentOnlyWhenTheUserIsNotLooking) {
  StartService();
  QWidget window, other;
  window.show();
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  struct {
    tDownloadEnd end;
    const char *summary;
  } const cases[] = {{deCompleted, "Download complete"},
                     {deStopped, "Download stopped"},
                     {deReadFailed, "Error loading"},
                     {deOpenFailed, "Error loading"}};
  for (const auto &c : cases)
    EXPECT_TRUE(AnnounceDownloadEnd(&window, c.end, QStringLiteral("/tmp/x/a<b>&c.zip")));
  ASSERT_TRUE(Received(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(service_->notices[i].summary, QString::fromUtf8(cases[i].summary));
    EXPECT_EQ(service_->notices[i].body, QStringLiteral("a&lt;b&gt;&amp;c.zip"));
    EXPECT_EQ(service_->notices[i].app, QStringLiteral("Tarvel"));
    EXPECT_EQ(service_->notices[i].icon, QStringLiteral("org.example.Tarvel"));
  }

  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_FALSE(QAccessible::isActive());
  EXPECT_FALSE(AnnounceDownloadEnd(&window, deCompleted, QStringLiteral("/tmp/b.zip")));
  EXPECT_TRUE(NothingMoreArrives());
}

// The body is markup only for a service that says it reads markup; the capabilities are
// asked once; a control character in a file name never reaches the notice.
TEST_F(NotificationTest, TheBodyIsMarkupOnlyWhereTheServiceReadsIt) {
  const QStringList withMarkup{QStringLiteral("body"), QStringLiteral("body-markup")};
  const QStringList plain{QStringLiteral("body")};
  struct {
    const QStringList *capabilities;
    const char *body;
  } const cases[] = {{&withMarkup, "Tom &amp; Jerry&lt;1&gt;.zip"},
                     {&plain, "Tom & Jerry<1>.zip"}};
  QWidget window;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    StartService(c.capabilities);
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(AnnounceDownloadEnd(&window, deCompleted,
                                      QStringLiteral("/tmp/Tom & Jerry\n<1>\a.zip")));
    ASSERT_TRUE(Received(2));
    EXPECT_EQ(service_->notices[0].body, QString::fromUtf8(c.body));
    EXPECT_EQ(service_->notices[1].body, QString::fromUtf8(c.body));
    EXPECT_EQ(service_->capabilityQuestions, 1);
    StopService();
  }
}

// The download flow announces the end of a transfer that ran while another window was
// active, and stays quiet when its own window is active.
TEST_F(NotificationTest, TheDownloadFlowAnnouncesItsEnd) {
  StartService();
  LoopbackServer server;
  server.Answer("/f.bin", tServerAnswer::Ok("hello"));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("a<b>&c.bin"));
  InitialiseProgramState();
  InternetAvailable = true;
  MainWindowActivated = false;
  auto *window = new tChosenTargetWindow(target);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // The user turns to another window while the file comes.
  QWidget other;
  other.show();
  window->onLoadPage = [&other] {
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
  };

  window->cmbUrl->setEditText(server.Url("/f.bin"));
  window->btnDownloadClick(nullptr);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("hello"));
  ASSERT_TRUE(Received(1));
  EXPECT_EQ(service_->notices[0].summary, QStringLiteral("Download complete"));
  EXPECT_EQ(service_->notices[0].body, QStringLiteral("a&lt;b&gt;&amp;c.bin"));

  window->onLoadPage = nullptr;
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  window->cmbUrl->setEditText(server.Url("/f.bin"));
  window->btnDownloadClick(nullptr);
  EXPECT_TRUE(NothingMoreArrives());
  delete window;
}

} // namespace

#include "notification_test.moc"
