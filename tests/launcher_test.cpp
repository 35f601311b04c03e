// A transfer's progress on the program's taskbar entry: the LauncherEntry signals as a task
// manager receives them, on a session bus of the test's own (a dbus-daemon with a
// configuration of its own and no service folders, so no desktop service ever starts).
#include "kit/LauncherEntry.h"
#include "mainwindow/FrmURL.h"
#include "state/ProgramState.h"
#include "support/ChosenTargetWindow.h"
#include "support/LoopbackServer.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct tUpdate {
  QString path, interface, member, desktopId;
  bool visible = false;
  std::optional<double> progress;
};

// Listens to every LauncherEntry signal on the bus, as a task manager does.
class tTaskManager : public QObject {
  Q_OBJECT
public:
  std::vector<tUpdate> updates;
public slots:
  void Update(const QDBusMessage &message) {
    tUpdate update{message.path(), message.interface(), message.member(), {}, false, {}};
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 2) {
      update.desktopId = arguments[0].toString();
      const QVariantMap properties = qdbus_cast<QVariantMap>(arguments[1]);
      update.visible = properties.value(QStringLiteral("progress-visible")).toBool();
      if (properties.contains(QStringLiteral("progress")))
        update.progress = properties.value(QStringLiteral("progress")).toDouble();
    }
    updates.push_back(update);
  }
};

class LauncherEntryTest : public ::testing::Test {
protected:
  // One bus for the whole program: the program's connection to it is made once.
  static void SetUpTestSuite() {
    ProgramTitle = QStringLiteral("Tarvel");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
    // The tests' own bus configuration: no service folders, so nothing of the machine's
    // is started on demand.
    daemon_ = new QProcess;
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" SESSION_BUS_CONFIG), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    if (!daemon_->waitForReadyRead(20000)) return;
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  static void TearDownTestSuite() {
    if (daemon_) {
      daemon_->terminate();
      daemon_->waitForFinished(10000);
    }
    delete daemon_;
    daemon_ = nullptr;
  }
  void SetUp() override {
    if (address_.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    listener_ = std::make_unique<tTaskManager>();
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("listener"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.connect(QString(), QString(),
                            QStringLiteral("com.canonical.Unity.LauncherEntry"),
                            QStringLiteral("Update"), listener_.get(), SLOT(Update(QDBusMessage))));
    // The match rule is in place once a call on the same connection has come back.
    bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
  }
  void TearDown() override {
    if (!listener_) return;
    QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    listener_.reset();
  }

  // Waits until count updates have come, or a generous while has passed.
  bool Received(std::size_t count) {
    return QTest::qWaitFor([&] { return listener_->updates.size() >= count; }, 10000) &&
           listener_->updates.size() == count;
  }
  // Everything the program sent before now has arrived once a marker sent after it on the
  // same connection has: one connection's messages keep their order. The marker, for an entry
  // of its own, is taken off the list again.
  void Settle() {
    const QString marker = QStringLiteral("application://marker.desktop");
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/marker"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    signal << marker << QVariantMap();
    ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return !listener_->updates.empty() && listener_->updates.back().desktopId == marker;
        },
        10000));
    listener_->updates.pop_back();
  }
  const std::vector<tUpdate> &Updates() const { return listener_->updates; }

  static inline QProcess *daemon_ = nullptr;
  static inline QString address_;
  std::unique_ptr<tTaskManager> listener_;
};

TEST_F(LauncherEntryTest, TheNewestProgressGoesOutOncePerIntervalAndTheEndHidesIt) {
  {
    TLauncherEntry entry;
    // Chunk after chunk with no message processing between them: the first value goes out
    // at once, the others wait for the interval, and only the newest of them is sent.
    for (double fraction : {0.1, 0.2, 0.3, 0.4, 0.5})
      entry.SetProgress(fraction);
    ASSERT_TRUE(Received(2));
    entry.SetProgress(0.5); // no change, nothing to send
    entry.SetProgress(1.7); // clamped
    ASSERT_TRUE(Received(3));
    entry.Clear();
    ASSERT_TRUE(Received(4));
  } // the entry shows nothing any more, so its end sends nothing
  Settle();
  ASSERT_EQ(Updates().size(), 4u);
  const struct {
    bool visible;
    std::optional<double> progress;
  } expected[] = {{true, 0.1}, {true, 0.5}, {true, 1.0}, {false, std::nullopt}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const tUpdate &update = Updates()[i];
    EXPECT_EQ(update.interface, QStringLiteral("com.canonical.Unity.LauncherEntry"));
    EXPECT_EQ(update.member, QStringLiteral("Update"));
    EXPECT_EQ(update.desktopId, QStringLiteral("application://org.example.Tarvel.desktop"));
    EXPECT_EQ(update.visible, expected[i].visible);
    EXPECT_EQ(update.progress, expected[i].progress);
  }
}

TEST_F(LauncherEntryTest, UnknownLengthHidesTheProgressAndTheEntryEndHidesWhatItShows) {
  {
    TLauncherEntry entry;
    entry.SetProgressUnknown();
    ASSERT_TRUE(Received(1));
    EXPECT_FALSE(Updates()[0].visible);
    EXPECT_EQ(Updates()[0].progress, std::nullopt);
    entry.SetProgress(0.25); // the interval after the first update has not passed
    ASSERT_TRUE(Received(2));
    EXPECT_TRUE(Updates()[1].visible);
  } // the program ends while progress shows
  ASSERT_TRUE(Received(3));
  EXPECT_FALSE(Updates()[2].visible);
}

// Transfers through the main window: without a length the progress never shows; with one it
// shows from 0 and only grows while the file comes, and goes when the transfer ends.
TEST_F(LauncherEntryTest, TransfersShowTheirProgressOnTheEntry) {
  LoopbackServer server;
  // The file comes in pieces with pauses, for longer than the interval between updates.
  const QByteArray body = LoopbackServer::Pattern(64 << 10);
  server.Answer("/known.bin", tServerAnswer::Drip(body, 8 << 10, std::chrono::milliseconds(150)));
  server.Answer("/unknown.bin", tServerAnswer::WithoutLength(body));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("t.bin"));
  InitialiseProgramState();
  InternetAvailable = true;
  auto window = std::make_unique<tChosenTargetWindow>(target);
  window->show();

  // Without a length there is no fraction: the entry is told to show none.
  window->cmbUrl->setEditText(server.Url("/unknown.bin"));
  window->btnDownloadClick(nullptr);
  Settle();
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_FALSE(Updates()[0].visible);
  EXPECT_EQ(Updates()[0].progress, std::nullopt);

  listener_->updates.clear();
  window->cmbUrl->setEditText(server.Url("/known.bin"));
  window->btnDownloadClick(nullptr);
  Settle();
  ASSERT_GE(Updates().size(), 3u);
  EXPECT_TRUE(Updates().front().visible);
  EXPECT_EQ(Updates().front().progress, 0.0);
  for (std::size_t i = 1; i + 1 < Updates().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Updates()[i].visible);
    ASSERT_TRUE(Updates()[i].progress);
    EXPECT_GE(*Updates()[i].progress, *Updates()[i - 1].progress);
    EXPECT_LE(*Updates()[i].progress, 1.0);
  }
  EXPECT_FALSE(Updates().back().visible);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), body);
  file.close();

  const std::size_t afterTransfer = Updates().size();
  window.reset();
  Settle();
  // The entry shows nothing any more, so the window's end sends nothing.
  EXPECT_EQ(Updates().size(), afterTransfer);
}

} // namespace

#include "launcher_test.moc"
