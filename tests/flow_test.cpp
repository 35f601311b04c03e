// The download flow without a window: a scripted view answers its questions and records what
// the flow asks of it, and the transfers come from the loopback server.
#include "state/ProgramState.h"
#include "support/FileBytes.h"
#include "support/LoopbackServer.h"
#include "transfer/DownloadFlow.h"
#include "transfer/FlowView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable QStrings in failure messages.
void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kRemoveQuestion = QStringLiteral("Error when loading. Remove the saved file?");
const QString kAbortQuestion = QStringLiteral("Are you sure you want to abort this process?");

// A view that records the flow's steps as short words and answers from a script: the check's
// message, the target chosen (empty: cancelled), the answers to questions in order (No once
// they run out). OnLoadPage runs, from the event loop, once the transfer shows.
class tScriptedView : public tFlowView {
public:
  QString checkMessage;
  QString target;
  QList<bool> answers;
  std::function<void()> OnLoadPage;
  QStringList steps;

  void ShowCheckPage() override { steps << "check page"; }
  void ShowWorkPage() override { steps << "work page"; }
  QString TypedAddress() const override { return address; }
  QString CheckAddress(const QString &typed) override {
    steps << "check " + typed;
    DownloadUrl = typed;
    TargetFileName = QStringLiteral("proposed.bin");
    return checkMessage;
  }
  void RememberAddress(const QString &typed) override { steps << "remember " + typed; }
  bool ChooseTarget() override {
    steps << "choose";
    if (target.isEmpty()) return false;
    TargetFileName = target;
    return true;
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

  QString address;
};

QString Announced(tDownloadEnd end) {
  return QStringLiteral("announce %1").arg(end);
}

class FlowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    target_ = dir_.filePath("file.bin");
    StopRequested = false;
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
  const QString removeAsked = "message 2: " + kRemoveQuestion;

  struct tCase {
    const char *name;
    QString address;
    QString checkMessage;
    bool chosen;
    QList<bool> answers;
    QStringList steps;
    QByteArray file; // what the target holds afterwards
  };
  const QList<tCase> cases = {
      {"check refused", ok, "Wrong URL", true, {},
       {"check page", "check " + ok, "work page", "message 0: Wrong URL"}, "mine"},
      {"save cancelled", ok, {}, false, {},
       {"check page", "check " + ok, "remember " + ok, "choose", "work page"}, "mine"},
      {"complete", ok, {}, true, {},
       {"check page", "check " + ok, "remember " + ok, "choose", "load page", "over",
        Announced(deCompleted), "work page"},
       body},
      {"cut short, partial data removed", cut, {}, true, {true},
       {"check page", "check " + cut, "remember " + cut, "choose", "load page", "over",
        Announced(deReadFailed), removeAsked, "work page"},
       "mine"},
      {"cut short, partial data kept", cut, {}, true, {false},
       {"check page", "check " + cut, "remember " + cut, "choose", "load page", "over",
        Announced(deReadFailed), removeAsked, "work page"},
       LoopbackServer::Pattern(5000)},
  };
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(target_, "mine");
    view_.steps.clear();
    view_.address = c.address;
    view_.checkMessage = c.checkMessage;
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
  };
  const QList<tCase> cases = {
      {"refused by the server", "/gone.bin", target_, deOpenFailed},
      {"folder missing", "/ok.bin", dir_.filePath("missing/file.bin"), deCreateFailed},
  };
  for (const tCase &c : cases) {
    SCOPED_TRACE(c.name);
    view_.steps.clear();
    view_.address = server_.Url(c.path);
    view_.target = c.target;
    flow_.Download();
    EXPECT_EQ(flow_.Outcome().end, c.end);
    // The page may never have shown; the end is reported as an error.
    EXPECT_EQ(view_.steps.mid(view_.steps.indexOf("over")), QStringList({"over", Announced(c.end),
                                               "message 0: Error loading", "work page"}));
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
                                      "remember " + view_.address, "choose", "load page",
                                      "close dialogs", "over", "work page"}));
  // The partial data went, the earlier file stayed.
  EXPECT_EQ(ReadFile(target_), QByteArray("mine"));
  EXPECT_EQ(Leftovers(), QStringList());

  // With no transfer, the loop ends at once.
  tDownloadFlow idle(view_, limits_);
  QTimer::singleShot(0, [&idle] { idle.EndNow(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
