// The single-instance guard across real processes: the marker lives exactly as
// long as the process that made it.
#include "app/InstanceCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A fresh guard name per test, so runs never meet each other or the program.
QString GuardName(const char *tag) {
  return QStringLiteral("Tarvel_guard_test_%1_%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QString::fromLatin1(tag));
}

// Starts the helper; with hold it keeps its marker until closed or killed.
std::unique_ptr<QProcess> StartHelper(const QString &name, int size, bool hold) {
  auto process = std::make_unique<QProcess>();
  QStringList arguments{name, QString::number(size)};
  if (hold) arguments << QStringLiteral("hold");
  process->start(QStringLiteral(GUARD_HELPER), arguments);
  return process;
}

QString AnswerOf(QProcess &process) {
  if (!process.canReadLine()) process.waitForReadyRead(10000);
  return QString::fromUtf8(process.readLine()).trimmed();
}

QString AskOnce(const QString &name, int size = 32) {
  auto process = StartHelper(name, size, false);
  const QString answer = AnswerOf(*process);
  process->waitForFinished(10000);
  return answer;
}

void Release(QProcess &process) {
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(10000));
}

} // namespace

TEST(InstanceGuard, MarkerLivesAsLongAsItsProcess) {
  const QString name = GuardName("life");
  EXPECT_EQ(AskOnce(name), "first"); // a process that ended leaves nothing behind

  auto holder = StartHelper(name, 32, true);
  ASSERT_EQ(AnswerOf(*holder), "first");
  EXPECT_EQ(AskOnce(name), "running");
  // Blanks and control characters around the name name the same marker.
  EXPECT_EQ(AskOnce(QStringLiteral("  \t") + name + QStringLiteral(" \n")), "running");
  EXPECT_EQ(AskOnce(name + QStringLiteral("_other")), "first");

  holder->kill(); // SIGKILL: no clean-up runs in the holder
  ASSERT_TRUE(holder->waitForFinished(10000));
  EXPECT_EQ(AskOnce(name), "first");

  auto second = StartHelper(name, 32, true);
  ASSERT_EQ(AnswerOf(*second), "first");
  Release(*second);
  EXPECT_EQ(AskOnce(name), "first");
}

TEST(InstanceGuard, ProcessesStartedTogetherFindExactlyOneFirst) {
  const QString name = GuardName("race");
  std::vector<std::unique_ptr<QProcess>> helpers;
  for (int i = 0; i < 8; ++i)
    helpers.push_back(StartHelper(name, 32, true));
  int first = 0;
  int running = 0;
  for (auto &helper : helpers) {
    const QString answer = AnswerOf(*helper);
    first += answer == "first";
    running += answer == "running";
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(running, 7);
  for (auto &helper : helpers)
    Release(*helper);
}

TEST(InstanceGuard, BadArgumentsAndRefusedNames) {
  struct Case {
    QString name;
    int size;
    tInstanceCheck expected;
  };
  const std::vector<Case> cases = {
      {QString(), 32, icIncorrectParameter},
      {QStringLiteral(" \t\r\n "), 32, icIncorrectParameter},
      {GuardName("size"), 0, icIncorrectParameter},
      // Longer than any name the system takes for the marker.
      {QString(200, u'x'), 32, icAllocateFailed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.left(20).toStdString());
    EXPECT_EQ(CheckFirstInstance(c.name, c.size), c.expected);
  }
  EXPECT_EQ(InstanceCheckMessage(icIncorrectParameter), "Incorrect parameter");
  EXPECT_EQ(InstanceCheckMessage(icAllocateFailed), "Invalid memory allocate.");
}

TEST(InstanceGuard, SameProcessAskingTwiceIsNoLongerFirst) {
  const QString name = GuardName("twice");
  EXPECT_EQ(CheckFirstInstance(name, 32), icFirst);
  EXPECT_EQ(CheckFirstInstance(QStringLiteral(" ") + name, 32), icAlreadyRunning);
  EXPECT_EQ(AskOnce(name), "running"); // still held by this process
}

// Whether a process holds the marker of that name, seen from outside without
// taking it: the bound abstract sockets are listed with a leading "@".
bool MarkerHeld(const QString &name) {
  QFile sockets(QStringLiteral("/proc/net/unix"));
  if (!sockets.open(QIODevice::ReadOnly)) return false;
  const QByteArray key = "@tarvel-instance." + QByteArray::number(::getuid()) + '.' + name.toUtf8();
  for (const QByteArray &line : sockets.readAll().split('\n'))
    if (line.endsWith(" " + key)) return true;
  return false;
}

TEST(InstanceGuard, TheProgramHoldsItsMarkerForItsWholeRun) {
  const QString name = QStringLiteral("One_Instalation_Program_Tarvel_01_May_2013");
  if (MarkerHeld(name)) GTEST_SKIP() << "a Tarvel runs on this machine already";
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A refused loopback port: the start-up probe fails at once and goes nowhere.
  environment.insert(QStringLiteral("TARVEL_PROBE_URL"), QStringLiteral("http://127.0.0.1:9/"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVEL_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  const QDeadlineTimer deadline(30000);
  while (!MarkerHeld(name) && !deadline.hasExpired() && program.state() == QProcess::Running)
    QThread::msleep(20);
  ASSERT_TRUE(MarkerHeld(name));
  EXPECT_EQ(program.state(), QProcess::Running);
  EXPECT_EQ(AskOnce(name), "running");

  program.kill();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_FALSE(MarkerHeld(name));
  EXPECT_EQ(AskOnce(name), "first");
}
