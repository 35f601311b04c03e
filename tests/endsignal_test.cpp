// The program ended from outside in the middle of a transfer (a signal, the session's end):
// it stops as Stop answered Yes, asks nothing, leaves no partial data and exits with code 0.
#include "support/FileBytes.h"
#include "support/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(EndSignals, ATransferEndedFromOutsideLeavesTheEarlierFileAndExitsWithZero) {
  constexpr std::uint64_t kHeldAt = 100000;
  LoopbackServer server;
  server.Answer("/big.bin", tServerAnswer::Gated(LoopbackServer::Pattern(2 * kHeldAt), kHeldAt));
  QTemporaryDir runtime; // Qt asks for one
  ASSERT_TRUE(runtime.isValid());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  struct {
    int signal; // 0: the session's end
    bool earlier;
    bool stopQuestionOpen = false;
  } const cases[] = {{SIGTERM, true},  {SIGTERM, false}, {SIGINT, true},
                     {SIGHUP, true},   {0, true},        {SIGTERM, true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.earlier ? ", earlier file" : "")
                                    << (c.stopQuestionOpen ? ", Stop question open" : ""));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("big.bin"));
    if (c.earlier) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("earlier");
    }
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.setProcessEnvironment(environment);
    QStringList arguments{server.Url("/big.bin"), target, QString::number(kHeldAt)};
    if (c.signal == 0) arguments << QStringLiteral("quit");
    if (c.stopQuestionOpen) arguments << QStringLiteral("question");
    helper.start(QStringLiteral(END_HELPER), arguments);
    ASSERT_TRUE(helper.waitForStarted());
    while (!helper.canReadLine() && helper.waitForReadyRead(60000)) {
    }
    ASSERT_EQ(helper.readLine(), "held\n");
    // Mid-way: the bytes so far are beside the target, which is as it was.
    EXPECT_EQ(ReadFile(target), c.earlier ? QByteArray("earlier") : QByteArray("<missing>"));
    if (c.signal != 0) ::kill(static_cast<pid_t>(helper.processId()), c.signal);
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(ReadFile(target), c.earlier ? QByteArray("earlier") : QByteArray("<missing>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              c.earlier ? QStringList{QStringLiteral("big.bin")} : QStringList{});
  }
  server.OpenGate();
}

} // namespace
