// What reaches stderr by default: debug output only when asked for, warnings always; and
// libcurl's account of a failed request is debug output.
#include "platform/HttpRequest.h"
#include "startup/LogRules.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct tLogged {
  QtMsgType type;
  QString category, text;
};
std::vector<tLogged> logged;

void Keep(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  logged.push_back({type, QString::fromLatin1(context.category), text});
}

} // namespace

TEST(LogRules, DebugOutputIsOffAndWarningsStayOn) {
  SetDefaultLogRules();
  for (const char *name : {"tarvel.network", "tarvel.anything", "default", "qt.qpa.xcb"}) {
    SCOPED_TRACE(name);
    const QLoggingCategory category(name);
    EXPECT_FALSE(category.isDebugEnabled());
    EXPECT_TRUE(category.isWarningEnabled());
    EXPECT_TRUE(category.isCriticalEnabled());
  }
}

// A request to a port where nobody listens fails at once; what libcurl said goes to the
// category's debug output, which a rule turns on.
TEST(LogRules, LibcurlsAccountOfAFailureIsDebugOutput) {
  quint16 port = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ntarvel.network.debug=true"));
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(Keep);
  QEventLoop loop;
  tHttpRequest request;
  tHttpEnd end = tHttpEnd::Complete;
  request.SetHandlers({{}, {}, [&](tHttpEnd e) {
                         end = e;
                         loop.quit();
                       }});
  ASSERT_TRUE(request.Start(QStringLiteral("http://127.0.0.1:%1/x.bin").arg(port)));
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  qInstallMessageHandler(previous);
  SetDefaultLogRules();
  EXPECT_EQ(end, tHttpEnd::Failed);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].type, QtDebugMsg);
  EXPECT_EQ(logged[0].category, QStringLiteral("tarvel.network"));
  EXPECT_TRUE(logged[0].text.contains(QStringLiteral("failed: libcurl"))) << logged[0].text.toStdString();
}
