// The download flow without a window: a scripted view answers its questions and records what
// the flow asks of it, and the transfers come from the loopback server.
#include "language/Language.h"
#include "platform/HttpRequest.h"
#include "support/BlackHoleListener.h"
#include "support/FileBytes.h"
#include "support/LoopbackServer.h"
#include "support/SilentListener.h"
#include "transfer/DownloadFlow.h"
#include "transfer/FlowView.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <ostream>
#include <sys/resource.h>

// Readable QStrings in failure messages.
void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kRemoveQuestion = QStringLiteral("Error when loading. Remove the saved file?");
const QString kWrongUrl = QStringLiteral("Wrong “Uniform Resource Locator” address");
const QString kAbortQuestion = QStringLiteral("Are you sure you want to abort this process?");

// A view that records the flow's steps as short words and answers from a script: the check's
// cause, the target chosen (empty: cancelled), the answers to questions in order (No once
// they run out). With Check set, the check is the flow's own. OnCheckPage and OnLoadPage run,
// from the event loop, once the check or the transfer shows.
class tScriptedView : public tFlowView {
public:
  tFailureCause checkCause;
  std::function<tCheckResult(const QString &)> Check;
  QString target;
  QList<bool> answers;
  std::function<void()> OnCheckPage;
  std::function<void()> OnLoadPage;
  std::function<void()> OnChosen;                    // as the save dialog closes
  std::function<void(const QString &)> OnStatusLine; // a line in place of the count
  QStringList steps;

  void ShowCheckPage() override {
    steps << "check page";
    if (OnCheckPage) QTimer::singleShot(0, OnCheckPage);
  }
  void ShowWorkPage() override { steps << "work page"; }
  QString TypedAddress() const override { return address; }
  tCheckResult CheckAddress(const QString &typed) override {
    steps << "check " + typed;
    if (Check) return Check(typed);
    if (checkCause) return {{}, {}, checkCause};
    return {typed, QStringLiteral("proposed.bin"), {}};
  }
  void RememberAddress(const QString &typed) override { steps << "remember " + typed; }
  QString ChooseTarget(const QString &proposed) override {
    steps << "choose " + proposed;
    if (OnChosen) OnChosen();
    return target;
  }
  void TransferOver() override { steps << "over"; }
  void AnnounceEnd(tDownloadEnd end) override { steps << QStringLiteral("announce %1").arg(end); }
  bool ShowMessage(const QString &text, tFlowMessage kind) override {
    steps << QStringLiteral("message %1: %2").arg(int(kind)).arg(text);
    return !answers.isEmpty() && answers.takeFirst();
  }
  void CloseDialogs() override { steps << "close dialogs"; }

  // The progress view: only the page is of interest here.
  void ShowLoadPage() override {
    steps << "load page";
    if (OnLoadPage) QTimer::singleShot(0, OnLoadPage);
  }
  void SetInfoText(const QString &) override {}
  void SetCountText(const QString &) override {}
  void TakeLabelsOutOfRow() override {}
  void PutLabelsBackInRow() override {}
  void ShowGauge(std::uint64_t) override {}
  void ShowBar() override {}
  void AddToGauge(std::uint64_t) override {}
  int BarPosition() const override { return 0; }
  int BarMaximum() const override { return 100; }
  void SetBarPosition(int) override {}
  void ShowStatusLine(const QString &line) override {
    if (OnStatusLine) OnStatusLine(line);
  }

  QString address;
};

// The port of "http://127.0.0.1:<port>".
QByteArray PortOf(const QByteArray &url) {
  return url.mid(url.lastIndexOf(':') + 1);
}

QString Announced(tDownloadEnd end) {
  return QStringLiteral("announce %1").arg(end);
}

class FlowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    target_ = dir_.filePath("file.bin");
    // The user's earlier file under the chosen name.
    WriteFile(target_, "mine");
  }

  // What the folder holds besides the target: a partial file left over.
  QStringList Leftovers() const {
    return QDir(dir_.path()).entryList(QDir::Files).filter(QStringLiteral(".part"));
  }

  LoopbackServer server_;
  QTemporaryDir dir_;
  QString target_;
  tScriptedView view_;
  tNetworkLimits limits_;
  tDownloadFlow flow_{view_, limits_};
};

TEST_F(FlowTest, TheSequenceFromCheckToReport) {
  const QByteArray body = LoopbackServer::Pattern(300000);
  server_.Answer("/ok.bin", tServerAnswer::Ok(body));
  server_.Answer("/cut.bin", tServerAnswer::CutShort(LoopbackServer::Pattern(5000), 9000));
  const QString ok = server_.Url("/ok.bin");
  const QString cut = server_.Url("/cut.bin");
  // A server that breaks off at the same place every time: the download gives up after
  // the bound without a new byte.
  limits_.reconnectBound = std::chrono::seconds(1);
  const QString removeAsked = "message 2: " + kRemoveQuestion +
                              "\nThe connection broke off and did not come back within 1 second.";

  struct tCase {
    const char *name;
    QString address;
    tFailureCause checkCause;
    bool chosen;
    QList<bool> answers;
    QStringList steps;
    QByteArray file; // what the target holds afterwards
  };
  const QList<tCase> cases = {
      {"check refused", ok, {tCauseKind::HttpStatus, 404, "Not Found"}, true, {},
       {"check page", "check " + ok, "work page",
        "message 0: " + kWrongUrl + "\nThe server answered 404 Not Found."},
       "mine"},
      // The dialog reads "&" as an access-key mark: outside text keeps its own.
      {"check refused, a reason with an ampersand", ok,
       {tCauseKind::HttpStatus, 403, "Forbidden & Gone"}, true, {},
       {"check page", "check " + ok, "work page",
        "message 0: " + kWrongUrl + "\nThe server answered 403 Forbidden && Gone."},
       "mine"},
      {"save cancelled", ok, {}, false, {},
       {"check page", "check " + ok, "remember " + ok, "choose proposed.bin", "work page"},
       "mine"},
      {"complete", ok, {}, true, {},
       {"check page", "check " + ok, "remember " + ok, "choose proposed.bin", "load page", "over",
        Announced(deCompleted), "work page"},
       body},
      {"cut short, partial data removed", cut, {}, true, {true},
       {"check page", "check " + cut, "remember " + cut, "choose proposed.bin", "load page",
        "over", Announced(deReadFailed), removeAsked, "work page"},
       "mine"},
      {"cut short, partial data kept", cut, {}, true, {false},
       {"check page", "check " + cut, "remember " + cut, "choose proposed.bin", "load page",
        "over", Announced(deReadFailed), removeAsked, "work page"},
       LoopbackServer::Pattern(5000)},
  };
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(target_, "mine");
    view_.steps.clear();
    view_.address = c.address;
    view_.checkCause = c.checkCause;
    view_.target = c.chosen ? target_ : QString();
    view_.answers = c.answers;
    flow_.Download();
    EXPECT_EQ(view_.steps, c.steps);
    EXPECT_EQ(ReadFile(target_), c.file);
    EXPECT_EQ(Leftovers(), QStringList());
  }
}

TEST_F(FlowTest, AFailureWithoutPartialDataIsAnErrorAndTouchesNothing) {
  server_.Answer("/ok.bin", tServerAnswer::Ok("body"));
  server_.Answer("/gone.bin", tServerAnswer::Status(404, "gone"));
  struct tCase {
    const char *name;
    QByteArray path;
    QString target;
    tDownloadEnd end;
    QString cause;
  };
  const QList<tCase> cases = {
      {"refused by the server", "/gone.bin", target_, deOpenFailed,
       "The server answered 404 Not Found."},
      {"folder missing", "/ok.bin", dir_.filePath("missing/file.bin"), deCreateFailed,
       "The file could not be written (No such file or directory)."},
  };
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.name);
    view_.steps.clear();
    view_.address = server_.Url(c.path);
    view_.target = c.target;
    flow_.Download();
    EXPECT_EQ(flow_.Outcome().end, c.end);
    // The page may never have shown; the end is reported as an error.
    EXPECT_EQ(view_.steps.mid(view_.steps.indexOf("over")),
              QStringList({"over", Announced(c.end), "message 0: Error loading\n" + c.cause,
                           "work page"}));
    EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
    EXPECT_EQ(Leftovers(), QStringList());
  }
}

TEST_F(FlowTest, StopAsksWhileTheTransferGoesOn) {
  struct tCase {
    const char *name;
    tServerAnswer answer;
    QList<bool> answers; // the Stop question, then the removal question
    tDownloadEnd end;
    QByteArray file;
  };
  const QByteArray body = LoopbackServer::Pattern(40000);
  const QList<tCase> cases = {
      {"Yes stops at once, partial data removed", tServerAnswer::Endless(), {true, true},
       deStopped, "mine"},
      {"No lets the transfer finish", tServerAnswer::Drip(body, 4000, std::chrono::milliseconds(20)),
       {false}, deCompleted, body},
  };
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.name);
    server_.Answer("/file.bin", c.answer);
    view_.address = server_.Url("/file.bin");
    view_.target = target_;
    view_.answers = c.answers;
    view_.steps.clear();
    view_.OnLoadPage = [this] { flow_.Stop(); };
    flow_.Download();
    EXPECT_EQ(flow_.Outcome().end, c.end);
    EXPECT_TRUE(view_.steps.contains("message 1: " + kAbortQuestion));
    EXPECT_EQ(ReadFile(target_), c.file);
    EXPECT_EQ(Leftovers(), QStringList());
    // A Stop once the transfer is over asks nothing.
    const qsizetype asked = view_.steps.size();
    flow_.Stop();
    EXPECT_EQ(view_.steps.size(), asked);
  }
}

TEST_F(FlowTest, EndNowStopsTheTransferAndEndsTheLoopWithoutAQuestion) {
  server_.Answer("/endless", tServerAnswer::Endless());
  view_.address = server_.Url("/endless");
  view_.target = target_;
  view_.OnLoadPage = [this] { flow_.EndNow(); };
  QTimer::singleShot(0, [this] { flow_.Download(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(flow_.Outcome().end, deStopped);
  EXPECT_EQ(view_.steps, QStringList({"check page", "check " + view_.address,
                                      "remember " + view_.address, "choose proposed.bin",
                                      "load page", "close dialogs", "over", "work page"}));
  // The partial data went, the earlier file stayed.
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());

  // With no transfer, the loop ends at once.
  tDownloadFlow idle(view_, limits_);
  QTimer::singleShot(0, [&idle] { idle.EndNow(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

// An end requested just as the save dialog closes (a signal, the session's end) transfers
// nothing: no request goes out, the earlier file stays.
TEST_F(FlowTest, EndNowAsTheDialogClosesTransfersNothing) {
  server_.Answer("/file.bin", tServerAnswer::Ok("body"));
  view_.address = server_.Url("/file.bin");
  view_.target = target_;
  view_.OnChosen = [this] { flow_.EndNow(); };
  QTimer::singleShot(0, [this] { flow_.Download(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(view_.steps, QStringList({"check page", "check " + view_.address,
                                      "remember " + view_.address, "choose proposed.bin",
                                      "close dialogs", "work page"}));
  EXPECT_TRUE(server_.Requests().isEmpty());
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());
}

// While a broken transfer waits to try again, an end request ends the program at once and
// leaves nothing behind.
TEST_F(FlowTest, EndNowWhileWaitingToTryAgainEndsAtOnce) {
  limits_.reconnectPauseMax = std::chrono::seconds(60);
  tServerAnswer breaks = tServerAnswer::Resumable(LoopbackServer::Pattern(200000), "\"v1\"", 50000);
  breaks.ranges = false;
  breaks.resets = 1000;
  server_.Answer("/file.bin", breaks);
  view_.address = server_.Url("/file.bin");
  view_.target = target_;
  std::chrono::steady_clock::time_point endAt{};
  view_.OnStatusLine = [&](const QString &line) {
    if (line.isEmpty() || flow_.Transfer().Outcome().continuations < 2 ||
        endAt != std::chrono::steady_clock::time_point{})
      return;
    QTimer::singleShot(100, [&] {
      EXPECT_EQ(flow_.Transfer().State(), tTransferState::Waiting);
      endAt = std::chrono::steady_clock::now();
      flow_.EndNow();
    });
  };
  QTimer::singleShot(0, [this] { flow_.Download(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  ASSERT_NE(endAt, std::chrono::steady_clock::time_point{});
  EXPECT_LT(std::chrono::steady_clock::now() - endAt, std::chrono::seconds(1));
  EXPECT_EQ(flow_.Outcome().end, deStopped);
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());
}

// Each failure of the check says why, under the message, as the view receives it.
class FlowCauseTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    view_.Check = [this](const QString &typed) { return flow_.CheckAddress(typed); };
    view_.target = target_;
  }
  void TearDown() override {
    tHttpRequest::SetCaFile({});
    interfaceLanguage = lnEnglish;
    UseProxy({}, {});
  }
  // A proxy variable for the next checks; none for an empty name.
  static void UseProxy(const char *variable, const QByteArray &value) {
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"})
      qunsetenv(name);
    if (variable) qputenv(variable, value);
  }
  // The message the view was given after the check of address.
  QString MessageFor(const QString &address) {
    view_.steps.clear();
    view_.address = address;
    flow_.Download();
    const QStringList messages = view_.steps.filter(QStringLiteral("message "));
    return messages.size() == 1 ? messages.first().mid(QStringLiteral("message 0: ").size())
                                : QStringLiteral("(%1 messages)").arg(messages.size());
  }
};

std::int64_t Utc(int year, int month, int day) {
  return QDate(year, month, day).startOfDay(Qt::UTC).toSecsSinceEpoch();
}

TEST_F(FlowCauseTest, EveryFailedCheckNamesItsCause) {
  server_.Answer("/missing", tServerAnswer::Status(404, "not here"));
  server_.Answer("/broken", tServerAnswer::Status(500, "broken"));
  server_.Answer("/private", tServerAnswer::Status(401, "who are you?"));
  server_.Answer("/loop", tServerAnswer::Redirect(302, "/loop"));
  server_.Answer("/nowhere", tServerAnswer::Status(302, "a redirection page"));
  LoopbackServer selfSigned(true);
  LoopbackServer expired(tTestCertificate{.validFrom = Utc(2024, 6, 1), .validUntil = Utc(2025, 6, 1)});
  LoopbackServer early(tTestCertificate{.validFrom = Utc(2098, 1, 2), .validUntil = Utc(2099, 1, 1)});
  LoopbackServer otherName(tTestCertificate{.names = "DNS:files.example,DNS:www.files.example"});
  LoopbackServer tooOld(tTestCertificate{.newestVersion = TLS1_1_VERSION});
  SilentListener silent;
  server_.Answer("/forbidden", tServerAnswer::Status(403, "not for you"));
  BlackHoleListener blackHole;
  const QByteArray refusedProxy = LoopbackServer::RefusedUrl("").toUtf8();
  const QByteArray refusedPort = PortOf(refusedProxy);
  const QByteArray droppingPort = PortOf(blackHole.Url("").toUtf8());

  struct tCase {
    QString address;
    QString trusted; // the certificate file trusted for the row
    QString cause;
    const char *proxyVariable = nullptr; // a proxy variable set for the row
    QByteArray proxy{};
  };
  const QList<tCase> cases = {
      {server_.Url("/missing"), {}, "The server answered 404 Not Found."},
      {server_.Url("/broken"), {}, "The server answered 500 Internal Server Error."},
      {server_.Url("/private"), {}, "The server asks for a user name and password."},
      {server_.Url("/loop"), {}, "The server redirected too many times."},
      {server_.Url("/nowhere"), {}, "The server answered 302 Found without saying where to."},
      {selfSigned.Url("/f"), {},
       "The server's certificate is self-signed: nobody vouches for it."},
      {expired.Url("/f"), expired.CaFile(),
       "The server's certificate has expired (valid until 2025-06-01)."},
      {early.Url("/f"), early.CaFile(),
       "The server's certificate is not valid yet (valid from 2098-01-02)."},
      {otherName.Url("/f"), otherName.CaFile(),
       "The server's certificate is for another name (files.example, www.files.example)."},
      {LoopbackServer::RefusedUrl("/f"), {}, "The server refused the connection."},
      {"http://files.invalid/f", {}, "No server is known by the name files.invalid."},
      {silent.Url("/f"), {}, "The server did not answer within 1 second."},
      {tooOld.Url("/f"), tooOld.CaFile(),
       "The server's security settings are too old to connect safely."},
      // A secure address of a port that speaks plain HTTP.
      {"https://127.0.0.1:" + QString::number(server_.Port()) + "/f", {},
       "The server does not speak a secure connection on this port (try http://)."},
      // A proxy's failure is the proxy's, named by host and port, never by its password.
      {"http://files.invalid/f", {},
       "The proxy server 127.0.0.1:" + refusedPort + " refused the connection.", "http_proxy",
       refusedProxy},
      {"http://files.invalid/f", {},
       "The proxy server 127.0.0.1:" + droppingPort + " did not answer within 1 second.",
       "http_proxy", "http://user:s3cret@127.0.0.1:" + droppingPort},
      {"http://files.invalid/f", {}, "The proxy server's address 127.0.0.1:80800 is not valid.",
       "http_proxy", "http://user:s3cret@127.0.0.1:80800"},
      {"http://files.invalid/f", {}, "The proxy server files.invalid:1080 cannot be found.",
       "all_proxy", "user:s3cret@files.invalid"},
      // A site reached directly answers for itself, whatever proxy another scheme has.
      {server_.Url("/forbidden"), {}, "The server answered 403 Forbidden.", "https_proxy",
       refusedProxy},
  };
  limits_.check = std::chrono::seconds(1);
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    tHttpRequest::SetCaFile(c.trusted);
    UseProxy(c.proxyVariable, c.proxy);
    EXPECT_EQ(MessageFor(c.address), kWrongUrl + "\n" + c.cause);
  }
  // Nothing was saved on the way.
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(FlowCauseTest, TheCauseSpeaksTheInterfaceLanguage) {
  server_.Answer("/missing", tServerAnswer::Status(404, "not here"));
  SilentListener silent;
  limits_.check = std::chrono::seconds(1);
  interfaceLanguage = lnRussian;
  const QString wrongUrl = QStringLiteral("Неправильный адрес “Uniform Resource Locator”");
  EXPECT_EQ(MessageFor(server_.Url("/missing")), wrongUrl + "\nСервер ответил 404 Not Found.");
  EXPECT_EQ(MessageFor(silent.Url("/f")),
            wrongUrl + "\nСервер не ответил в течение 1 секунды.");
  UseProxy("http_proxy", "http://user:s3cret@127.0.0.1:80800");
  EXPECT_EQ(MessageFor("http://files.invalid/f"),
            wrongUrl + "\nАдрес прокси-сервера 127.0.0.1:80800 недопустим.");
}

// A signal during "Checking...": the check ends at once, and so does the program.
TEST_F(FlowCauseTest, EndNowEndsTheCheckAtOnce) {
  SilentListener silent;
  limits_.check = std::chrono::seconds(60);
  limits_.response = std::chrono::seconds(60);
  view_.address = silent.Url("/file.bin");
  view_.OnCheckPage = [this] { flow_.EndNow(); };
  QTimer::singleShot(0, [this] { flow_.Download(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QCoreApplication::exec(), 0);
  // Far below the bounds that a check left running would wait for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(view_.steps, QStringList({"check page", "check " + view_.address, "close dialogs"}));
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());
}

// A file that takes no byte (a full disk) leaves nothing to ask about: the empty partial file
// goes without a question, and the message says why.
TEST_F(FlowTest, AnEmptyPartialFileGoesWithoutAQuestion) {
  server_.Answer("/file.bin", tServerAnswer::Ok(LoopbackServer::Pattern(10000)));
  view_.address = server_.Url("/file.bin");
  view_.target = target_;
  view_.answers = {true};
  // No file of this process may grow: every write fails before its first byte.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit none = old;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  flow_.Download();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(flow_.Outcome().end, deWriteFailed);
  EXPECT_EQ(view_.steps.filter("message"),
            QStringList{"message 0: Error loading\nThe file could not be written (File too large)."});
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());
}

} // namespace
