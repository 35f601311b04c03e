// The About window, its animations, and the launchers it uses.
#include "about/FrmAbout.h"
#include "about/Launchers.h"
#include "about/SystemInfo.h"
#include "kit/DockPanel.h"
#include "kit/GradientCaption.h"
#include "kit/MessageDialog.h"
#include "kit/Placement.h"
#include "kit/RxLabel.h"
#include "kit/VornBitBtn.h"
#include "kit/VornMsg.h"
#include "kit/VornRxLabel.h"
#include "platform/InstanceObject.h"
#include "platform/WatchedLaunch.h"
#include "platform/WatchedLaunch.h"
#include "startup/Application.h"
#include "state/ProgramState.h"
#include "support/ModalAnswer.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Runs the event loop until done() holds or a generous bound passes.
bool ProcessUntil(const std::function<bool()> &done, int boundMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < boundMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Calls act() from the event loop every few milliseconds until it returns true;
// used to answer modal windows from inside their loops.
void Repeatedly(std::function<bool()> act) {
  auto *timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
    if (act()) timer->deleteLater();
  });
  timer->start(10);
}

// Puts a recording opener in place of the desktop's for the life of the object.
struct RecordingOpener {
  std::vector<QString> opened;
  tTargetOpener previous;
  RecordingOpener() {
    previous = SetTargetOpener([this](const QString &target) { opened.push_back(target); });
  }
  ~RecordingOpener() { SetTargetOpener(previous); }
};

// Stand-ins for the desktop's openers, alone on PATH for the life of the object. Each
// appends its name, its argument count and its first argument to a record, then ends
// with the shell command given to EndWith.
struct StandInOpeners {
  QTemporaryDir bin;
  QByteArray savedPath = qgetenv("PATH");
  StandInOpeners() { qputenv("PATH", bin.path().toUtf8()); }
  ~StandInOpeners() { qputenv("PATH", savedPath); }
  // No ending: no opener on PATH at all.
  void EndWith(const char *ending) {
    for (const char *name : {"xdg-open", "xdg-email"}) {
      QFile script(bin.filePath(name));
      script.remove();
      if (!ending) continue;
      ASSERT_TRUE(script.open(QIODevice::WriteOnly));
      script.write(
          QStringLiteral("#!/bin/sh\nprintf '%s|%s|%s\\n' \"${0##*/}\" \"$#\" \"$1\" >> '%1'\n%2\n")
              .arg(bin.filePath("record"), QString::fromUtf8(ending))
              .toUtf8());
      script.close();
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }
  QString LastRecord() const {
    QFile record(bin.filePath("record"));
    if (!record.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(record.readAll()).trimmed().section(QLatin1Char('\n'), -1);
  }
};

bool OpenersRunning() {
  return LaunchesWatched() > 0;
}

} // namespace

TEST(Launchers, QuoteIfNeeded) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"", ""},
      {"msinfo32.exe", "\"msinfo32.exe\""},
      {"a b", "\"a b\""},
      {"\"already quoted\"", "\"already quoted\""},
      {"\"half", "\"half"},
      {" ", "\" \""},
  };
  for (const auto &[text, quoted] : cases)
    EXPECT_EQ(QuoteIfNeeded(text), quoted) << text.toStdString();
}

TEST(Launchers, PageAndMailOpenOnlyWithAnAddress) {
  RecordingOpener opener;
  ProgramTitle = QStringLiteral("Tarvel Pro 3");
  OpenPage(QString());
  OpenMailTo(QString());
  EXPECT_TRUE(opener.opened.empty());

  OpenPage(QStringLiteral("https://example.org/a?b=c"));
  OpenMailTo(QStringLiteral("me@example.org"));
  // The title's blanks go into the subject as they are.
  EXPECT_EQ(opener.opened, std::vector<QString>({"https://example.org/a?b=c",
                                                 "mailto:me@example.org?subject=Tarvel Pro 3"}));
  ProgramTitle = QStringLiteral("Tarvel");
}

// The opener gets the target as its one argument, runs while the caller goes on, and a
// failure to start, a crash or a non-zero exit within the watch shows the box once it
// has ended. An opener that outlives the watch is no longer reported.
TEST(Launchers, AnOpenerThatFailsIsReportedInABox) {
  StandInOpeners openers;
  ProgramTitle = QStringLiteral("Tarvel");
  struct Case {
    const char *ending; // nullptr: no opener on PATH
    bool mail;
    bool box;
  };
  const Case cases[] = {
      {"exit 3", false, true}, // xdg-open without a browser set up
      {"exit 0", false, false},    {"exit 3", true, true}, {"exit 0", true, false},
      {"kill -9 $$", false, true}, {nullptr, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.ending ? c.ending : "no opener") + (c.mail ? ", mail" : ", page"));
    openers.EndWith(c.ending);
    tModalAnswer answer;
    if (c.box) answer.ClickButton("OK");
    if (c.mail)
      OpenMailTo(QStringLiteral("me@example.org"));
    else
      OpenPage(QStringLiteral("https://example.org/a b;c"));
    // A box is shown before its opener's process is freed.
    ASSERT_TRUE(ProcessUntil([] { return !OpenersRunning(); }));
    EXPECT_FALSE(answer.AnyUnexpected());
    ASSERT_EQ(answer.Seen().size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(answer.Seen()[0].windowTitle, " ");
      EXPECT_EQ(answer.Seen()[0].text, "Unable to start \"Load Page\".\n\nMake sure you have it "
                                       "properly set-up on your system.");
    }
    if (c.ending) {
      EXPECT_EQ(openers.LastRecord(), c.mail ? "xdg-email|1|mailto:me@example.org?subject=Tarvel"
                                             : "xdg-open|1|https://example.org/a b;c");
    }
  }
  EXPECT_EQ(UnableToStartText(),
            "Unable to start \"Load Page\".\r\rMake sure you have it properly set-up on your "
            "system.");
}

// Seen from outside: an opener that fails at once shows the box; one that stays beyond
// the watch (xdg-open running a browser; a watch of 1 s here) is not reported when it
// fails later, and a program that ends while it runs leaves it running, quietly.
TEST(Launchers, AProgramEndsQuietlyWhileItsOpenerStillRuns) {
  StandInOpeners openers;
  const QString pidFile = openers.bin.filePath(QStringLiteral("pid"));
  struct Case {
    QString ending;
    const char *watchMs;
    const char *runMs;
    QString output;
    bool stillRunning;
  };
  const Case cases[] = {
      {QStringLiteral("exit 3"), "5000", "3000", QStringLiteral("box\nend\n"), false},
      {QStringLiteral("exit 0"), "5000", "3000", QStringLiteral("end\n"), false},
      {QStringLiteral("/bin/sleep 3; exit 1"), "1000", "5000", QStringLiteral("end\n"), false},
      {QStringLiteral("echo $$ > '%1'; exec /bin/sleep 60").arg(pidFile), "1000", "2500",
       QStringLiteral("end\n"), true},
      // The program ends while the opener is still watched.
      {QStringLiteral("echo $$ > '%1'; exec /bin/sleep 60").arg(pidFile), "5000", "1000",
       QStringLiteral("end\n"), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ending.toStdString());
    openers.EndWith(c.ending.toUtf8().constData());
    QFile::remove(pidFile);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), openers.bin.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), openers.bin.path()); // Qt asks for one
    program.setProcessEnvironment(environment);
    const QString guardName = QStringLiteral("opener-test-%1").arg(::getpid());
    program.start(QStringLiteral(OPENER_HELPER),
                  {QString::fromLatin1(c.watchMs), QStringLiteral("https://example.org/"),
                   QString::fromLatin1(c.runMs), guardName});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), c.output);
    // Nothing on the terminal (offscreen, a box makes Qt note what the platform lacks).
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    if (c.output == QStringLiteral("end\n")) {
      EXPECT_EQ(errors, QString());
    }
    EXPECT_FALSE(errors.contains(QStringLiteral("QProcess"))) << errors.toStdString();
    if (c.stillRunning) {
      QFile file(pidFile);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const pid_t pid = pid_t(file.readAll().trimmed().toInt());
      ASSERT_GT(pid, 0);
      // Neither ended nor left to us: the opener runs on after the program.
      EXPECT_EQ(::kill(pid, 0), 0);
      // It holds nothing of the program's: a start right now is the first instance.
      EXPECT_EQ(tInstanceObject(openers.bin.path(), guardName).Outcome(),
                tInstanceObject::ioCreated);
      ::kill(pid, SIGKILL);
    }
  }
}

// The opener inherits no descriptor above 2 (not the window system's connection, the
// network's sockets or an open file) and the environment as the program was given it.
TEST(Launchers, AnOpenerGetsOnlyTheStandardDescriptorsAndTheUsersEnvironment) {
  StandInOpeners openers;
  ASSERT_TRUE(QFile::link(QStringLiteral(STANDIN_OPENER), openers.bin.filePath("xdg-open")));
  const QString record = openers.bin.filePath(QStringLiteral("record"));
  qputenv("STANDIN_RECORD", QFile::encodeName(record));
  // A descriptor that would be inherited if nothing closed it.
  const int inheritable = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(inheritable, 3);
  tModalAnswer answer;
  OpenPage(QStringLiteral("https://example.org/"));
  ASSERT_TRUE(ProcessUntil([] { return !OpenersRunning(); }));
  ::close(inheritable);
  qunsetenv("STANDIN_RECORD");
  EXPECT_TRUE(answer.Seen().empty());
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  QStringList fds = lines.takeFirst().split(u' ');
  fds.removeFirst(); // "fds"
  fds.sort();
  EXPECT_EQ(fds, (QStringList{"0", "1", "2"}));
  QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
  environment.append(QStringLiteral("STANDIN_RECORD=") + record);
  environment.removeDuplicates();
  environment.sort();
  lines.sort();
  EXPECT_EQ(lines, environment);
}

TEST(Launchers, ExecuteFileStartsAProgramWithOneArgumentAndNoShell) {
  QTemporaryDir bin, work;
  ASSERT_TRUE(bin.isValid() && work.isValid());
  const QString out = bin.filePath("out.txt");
  // Stands in for the first system-information tool: writes its arguments and folder.
  const QString tool = bin.filePath(SystemInfoTools().first());
  QFile script(tool);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\n{ echo \"$#\"; echo \"$1\"; pwd; } > '%1.part'\n"
                              "mv '%1.part' '%1'\n")
                   .arg(out)
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const QByteArray path = qgetenv("PATH");
  // The stand-in comes first; the rest of PATH serves the script's own commands.
  qputenv("PATH", bin.path().toUtf8() + ":" + path);
  const unsigned started =
      ExecuteFile("msinfo32.exe", "a b; touch x $HOME", "open", nullptr, work.path(), kShowNormal);
  const unsigned otherVerb =
      ExecuteFile("msinfo32.exe", QString(), "print", nullptr, QString(), kShowNormal);
  qputenv("PATH", QByteArray("/nonexistent-folder"));
  const unsigned noTool =
      ExecuteFile("\"msinfo32.exe\"", QString(), "open", nullptr, QString(), kShowNormal);
  const unsigned missing =
      ExecuteFile("/nonexistent-folder/prog", QString(), "open", nullptr, QString(), kShowNormal);
  qputenv("PATH", path);

  EXPECT_GT(started, 32u);
  EXPECT_LE(otherVerb, 32u);
  EXPECT_LE(noTool, 32u);
  EXPECT_LE(missing, 32u);
  ASSERT_TRUE(ProcessUntil([&] { return QFile::exists(out); }));
  QFile result(out);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(result.readAll()),
            "1\na b; touch x $HOME\n" + QDir(work.path()).canonicalPath() + "\n");
  EXPECT_FALSE(QFile::exists(work.filePath("x")));
}

TEST(AboutTexts, CaptionFromTheExecutableName) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"Tarvel.exe", " About for «Tarvel» ..."},
      {"tarvel", " About for «tarvel» ..."},
      {"my.prog.bin", " About for «my.prog» ..."},
  };
  for (const auto &[name, caption] : cases)
    EXPECT_EQ(AboutCaptionFor(name), caption);
}

namespace {

// A window whose clock second picks mode, whose pauses only record where the
// window is, and whose processor runs at 3190 MHz.
struct AboutFixture {
  std::vector<QRect> track;
  std::function<void()> onPause;
  TfrmAbout *window = nullptr;
  tAboutEnvironment Environment(int second) {
    tAboutEnvironment environment;
    environment.clockSecond = [second] { return second; };
    environment.measureCpuSpeed = [] { return 3190.0; };
    environment.pause = [this](std::uint32_t) {
      if (window) track.push_back(window->geometry());
      if (onPause) onPause();
    };
    return environment;
  }
};

constexpr int kOuterWidth = TfrmAbout::kClientWidth + 2 * TfrmAbout::kFrameWidth;
constexpr int kOuterHeight =
    TfrmAbout::kClientHeight + kCaptionBarHeight + 2 * TfrmAbout::kFrameWidth;

} // namespace

TEST(AboutWindow, EachModeStartsWhereItShouldAndComesToRestAtTheTarget) {
  const QRect work = WorkArea();
  const int W = work.width(), H = work.height(), w = kOuterWidth, h = kOuterHeight;
  const QPoint target =
      PlaceInWorkArea(TfrmAbout::kClientWidth, TfrmAbout::kClientHeight, paCentre, paCentre);
  const int tl = target.x(), tt = target.y();
  // The slides come from beyond an edge or corner of the work area, but start just inside
  // it: a window manager may keep a window where it was mapped.
  const QPoint starts[] = {{tl, tt},    {tl, 0},    {W - w, 0}, {W - w, tt}, {W - w, H - h},
                           {tl, H - h}, {0, H - h}, {0, tt},    {0, 0}};
  for (int mode = 0; mode <= 9; ++mode) {
    SCOPED_TRACE(mode);
    AboutFixture fixture;
    TfrmAbout window("3.1", "2009-2013", fixture.Environment(40 + mode));
    fixture.window = &window;
    ASSERT_EQ(window.AnimationMode(), mode);
    if (mode == 9) {
      EXPECT_EQ(window.size(), QSize(TfrmAbout::kMinWindowWidth, TfrmAbout::kMinWindowHeight));
      EXPECT_EQ(window.Step(), 5);
    } else {
      EXPECT_EQ(window.pos(), starts[mode]);
      EXPECT_EQ(window.ClientHeight(), mode == 0 ? 1 : TfrmAbout::kClientHeight);
    }

    window.show();
    ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
    EXPECT_EQ(window.size(), QSize(w, h));
    EXPECT_EQ(window.ClientHeight(), TfrmAbout::kClientHeight);
    EXPECT_EQ(window.Step(), 50);
    if (mode == 9)
      EXPECT_EQ(window.pos(), PlaceInWorkArea(w, h, paCentre, paCentre));
    else
      EXPECT_EQ(window.pos(), target);
    // Mode 0 unrolls without pauses; the others step towards the target.
    if (mode == 0) {
      EXPECT_TRUE(fixture.track.empty());
    } else {
      ASSERT_GE(fixture.track.size(), 2u);
      EXPECT_NE(fixture.track.front(), fixture.track.back());
    }
    fixture.window = nullptr;
  }
}

TEST(AboutWindow, SlidesKeepATrueCourse) {
  // Mode 8 comes in from the top-left corner: every step moves down by 50 and
  // right by the ratio, and the last step lands on the target.
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(8));
  fixture.window = &window;
  const QPoint start = window.pos();
  window.show();
  ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
  ASSERT_FALSE(fixture.track.empty());
  for (std::size_t i = 0; i < fixture.track.size(); ++i) {
    EXPECT_EQ(fixture.track[i].top(), start.y() + 50 * int(i + 1));
    EXPECT_EQ(fixture.track[i].left(), start.x() + window.Ratio() * int(i + 1));
  }
  EXPECT_EQ(window.pos(), window.TargetPosition());
}

TEST(AboutWindow, CloseRequestsWhileSlidingInAreIgnored) {
  const std::vector<std::pair<const char *, std::function<void(TfrmAbout &)>>> requests = {
      {"Close button", [](TfrmAbout &w) { QTest::mouseClick(w.btnClose, Qt::LeftButton); }},
      {"caption close box",
       [](TfrmAbout &w) {
         QTest::mouseClick(w.RxGradientCaption->CloseButtonWidget(), Qt::LeftButton);
       }},
      {"close()", [](TfrmAbout &w) { w.close(); }},
  };
  for (const auto &[name, request] : requests) {
    SCOPED_TRACE(name);
    AboutFixture fixture;
    TfrmAbout window("3.1", "2009-2013", fixture.Environment(5));
    fixture.window = &window;
    bool requested = false;
    fixture.onPause = [&] {
      if (!requested && !window.AtRest()) {
        requested = true;
        request(window);
      }
    };
    window.show();
    ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
    EXPECT_TRUE(requested);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos(), window.TargetPosition());

    // At rest the same request closes it, sliding down off the screen.
    fixture.onPause = nullptr;
    fixture.track.clear();
    request(window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    ASSERT_FALSE(fixture.track.empty());
    EXPECT_GE(window.y(), QGuiApplication::primaryScreen()->geometry().height());
    fixture.window = nullptr;
  }
}

// Escape is the keyboard's way out: pressed while the window slides in, it closes the
// window as soon as the window rests.
TEST(AboutWindow, EscapeWhileSlidingInClosesOnceAtRest) {
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(5));
  fixture.window = &window;
  bool pressed = false;
  fixture.onPause = [&] {
    if (pressed || window.AtRest()) return;
    pressed = true;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    Qt::Key_Escape);
  };
  window.show();
  ASSERT_TRUE(ProcessUntil([&] { return !window.isVisible(); }));
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(window.AtRest());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  fixture.window = nullptr;
}

// Tab goes round the two links and the two buttons, Close first; Space or Enter on a
// link opens it. A screen reader sees the links as links with a press action.
TEST(AboutWindow, LinksAndButtonsAreReachedWithTabAndNamedForAScreenReader) {
  RecordingOpener opener;
  ProgramTitle = QStringLiteral("Tarvel");
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(1));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
  ASSERT_EQ(QApplication::focusWidget(), window.btnClose);
  const QWidget *order[] = {window.lblCopyright, window.lblTelephone, window.btnSysInfo,
                            window.btnClose};
  for (const QWidget *expected : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
  }
  QTest::keyClick(window.lblCopyright, Qt::Key_Space);
  QTest::keyClick(window.lblTelephone, Qt::Key_Return);
  ASSERT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(opener.opened[0], kAboutHomePage);

  for (TRxLabel *link : {static_cast<TRxLabel *>(window.lblCopyright),
                         static_cast<TRxLabel *>(window.lblTelephone)}) {
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Link);
    EXPECT_EQ(access->text(QAccessible::Name), link->text());
    ASSERT_NE(access->actionInterface(), nullptr);
    EXPECT_TRUE(access->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
  }
  // The press returns first; the link opens from the event loop.
  QAccessible::queryAccessibleInterface(window.lblCopyright)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opener.opened.size(), 2u);
  ASSERT_TRUE(ProcessUntil([&] { return opener.opened.size() == 3u; }));
  EXPECT_EQ(opener.opened[2], kAboutHomePage);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.lblTitle)->text(QAccessible::Name),
            QStringLiteral("Tarvel"));
  // The name and the version are read with the window.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Description),
            QStringLiteral("Tarvel, v.m 3.1"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.btnSysInfo)->text(QAccessible::Name),
            QStringLiteral("SysInfo..."));
}

TEST(AboutWindow, ModeZeroRollsUpWhenItCloses) {
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(30));
  window.show();
  ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.ClientHeight(), 1);
  EXPECT_EQ(window.pos(), window.TargetPosition());
}

TEST(AboutWindow, Contents) {
  ProgramTitle = QStringLiteral("Tarvel");
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(1));
  window.show();
  ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));

  EXPECT_EQ(window.windowTitle(), " About");
  EXPECT_EQ(window.RxGradientCaption->Caption(), AboutCaptionFor(ExecutableFileName()));
  EXPECT_EQ(window.lblTitle->text(), "Tarvel");
  EXPECT_EQ(window.lblVersion->text(), "3.1");
  EXPECT_EQ(window.lblVM->text(), "v.m");
  EXPECT_EQ(window.lblCopyright->text(), CopyrightLine("2009-2013"));
  EXPECT_TRUE(window.lblCopyright->text().contains("2009-2013"));
  EXPECT_EQ(window.lblTelephone->text(), kAboutContactText);

  // Tooltips show the hint's part before the bar, blanks included.
  EXPECT_EQ(window.lblCopyright->toolTip(), " open the homepage ");
  EXPECT_EQ(window.lblTelephone->toolTip(), " send eMail ");
  EXPECT_EQ(window.btnSysInfo->toolTip(), " view “System Information” ");
  EXPECT_EQ(window.btnClose->toolTip(), " click here to close ");

  // The system's name, the kernel in brackets, the processor at the injected speed.
  EXPECT_EQ(window.lblWindows->text(), SystemProductName());
  EXPECT_EQ(window.lblCSDV->text(), KernelRelease());
  EXPECT_FALSE(window.pnlCSDV->isHidden());
  tWindowsVersionEx info;
  QueryWindowsVersionEx(info);
  EXPECT_EQ(window.lblInfo->text(),
            FitProcessorLine(ProcessorLineParts(IsWow64(), info, 3190.0),
                             window.lblInfo->fontMetrics(), window.lblInfo->width()));
  EXPECT_TRUE(window.lblInfo->text().endsWith(QLocale().toString(3.19, 'f', 2) + " GHz"));

  // The copyright line sits in the middle of its panel.
  const int leftMargin = window.lblCopyright->x();
  const int rightMargin =
      window.pnlCopyright->width() - window.lblCopyright->geometry().right() - 1;
  EXPECT_GT(window.lblDisp->width(), 0);
  EXPECT_LE(std::abs(leftMargin - rightMargin), 1);

  // " BETA" at the right end when asked for; without it the version labels move there.
  const int panelRight = window.pnlVersion->DockRect().right();
  window.SetBetaVisible(true);
  EXPECT_EQ(window.lblBeta->geometry().right(), panelRight);
  EXPECT_EQ(window.lblVersion->geometry().right() + 1, window.lblBeta->x());
  window.SetBetaVisible(false);
  EXPECT_EQ(window.lblVersion->geometry().right(), panelRight);
  EXPECT_EQ(window.lblVM->geometry().right() + 1, window.lblVersion->x());
}

// Real processors as /proc/cpuinfo describes them: the line fits its panel in the
// label's font, the name is the short one or its start ending in "…", and the count
// and the speed always show.
// Real processors as /proc/cpuinfo describes them: the line fits its panel in the
// label's font, the name is the short one or its start ending in "…", and the count
// and the speed always show.
TEST(AboutWindow, ProcessorLineFitsItsPanel) {
  enum tName { whole, cut, either }; // either: depends on the font's exact widths
  struct Case {
    const char *model; // nullptr: no "model name" line at all
    int processors;
    tName name;
  };
  const Case cases[] = {
      {"Intel(R) Core(TM) i7-10750H CPU @ 2.60GHz", 12, either}, // laptop
      {"13th Gen Intel(R) Core(TM) i9-13900K", 32, either},      // desktop
      {"Intel(R) Xeon(R) Platinum 8380 CPU @ 2.30GHz", 160, either},
      {"AMD Ryzen 7 5800X 8-Core Processor", 16, either},
      {"AMD EPYC 7763 64-Core Processor", 256, whole},
      {"AMD Ryzen Threadripper PRO 5995WX 64-Cores", 128, either},
      {"AMD Ryzen 7 PRO 4750U with Radeon Graphics", 16, cut},
      {nullptr, 4, whole}, // an ARM board
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model ? c.model : "no model name");
    QString cpuinfo;
    for (int i = 0; i < c.processors; ++i) {
      cpuinfo += QStringLiteral("processor\t: %1\n").arg(i);
      cpuinfo += c.model ? QStringLiteral("model name\t: %1\nflags\t\t: fpu vme de\n").arg(c.model)
                         : QStringLiteral("BogoMIPS\t: 48.00\nFeatures\t: fp asimd evtstrm\n"
                                          "CPU implementer\t: 0x41\nCPU part\t: 0xd08\n");
    }
    AboutFixture fixture;
    tAboutEnvironment environment = fixture.Environment(1);
    environment.queryProcessor = [cpuinfo] {
      tWindowsVersionEx info;
      ParseCpuInfo(cpuinfo, info);
      return info;
    };
    TfrmAbout window("3.1", "2009-2013", environment);
    const QString text = window.lblInfo->text();
    EXPECT_EQ(window.lblInfo->width(), 297);
    EXPECT_LE(window.lblInfo->fontMetrics().horizontalAdvance(text), window.lblInfo->width())
        << text.toStdString();

    const QString head = IsWow64() ? "(64) " : "";
    const QString tail = QString::fromUtf8(", «CoProcessor»,  %1 CPU, %2 GHz")
                             .arg(c.processors)
                             .arg(QLocale().toString(3.19, 'f', 2));
    ASSERT_TRUE(text.startsWith(head) && text.endsWith(tail)) << text.toStdString();
    const QString name = text.mid(head.size(), text.size() - head.size() - tail.size());
    const QString shortName = ShortProcessorName(QString::fromUtf8(c.model ? c.model : ""));
    const bool isCut = name != shortName;
    if (c.name != either) {
      EXPECT_EQ(isCut, c.name == cut) << text.toStdString();
    }
    if (isCut) {
      EXPECT_TRUE(name.size() > 1 && name.endsWith(QChar(0x2026))) << text.toStdString();
      EXPECT_TRUE(shortName.startsWith(name.chopped(1))) << text.toStdString();
    }
  }
}

// The system's name and the processor's come from outside (os-release, a hypervisor, a
// device tree): text that looks like markup shows as it is, every character laid out.
TEST(AboutWindow, SystemAndProcessorNamesShowAsPlainText) {
  const struct {
    const char *osRelease, *model, *name;
  } cases[] = {
      {"PRETTY_NAME=<b>\n", "<b>Intel</b> Core i7", "<b>"},
      {"PRETTY_NAME=\"Debian <i>12</i> &amp; <img src=x>\"\n", "AMD <font size=9>EPYC</font>",
       "Debian <i>12</i> &amp; <img src=x>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.model);
    AboutFixture fixture;
    tAboutEnvironment environment = fixture.Environment(1);
    const QString osRelease = QString::fromUtf8(c.osRelease);
    environment.systemName = [osRelease] { return PrettyNameFromOsRelease(osRelease); };
    const QString cpuinfo = QStringLiteral("processor\t: 0\nmodel name\t: %1\n").arg(c.model);
    environment.queryProcessor = [cpuinfo] {
      tWindowsVersionEx info;
      ParseCpuInfo(cpuinfo, info);
      return info;
    };
    TfrmAbout window("3.1", "2009-2013", environment);
    EXPECT_EQ(window.lblWindows->text(), c.name);
    EXPECT_TRUE(window.lblInfo->text().contains(c.model)) << window.lblInfo->text().toStdString();
    // Markup would take the tags out of the layout (or leave nothing at all to show).
    for (const QLabel *label : {window.lblWindows, window.lblInfo}) {
      const int advance = label->fontMetrics().horizontalAdvance(label->text());
      EXPECT_GE(label->sizeHint().width(), advance) << label->text().toStdString();
    }
    EXPECT_GE(window.lblWindows->width(),
              window.lblWindows->fontMetrics().horizontalAdvance(c.name));
  }
}

TEST(AboutWindow, ClickableLinesOpenTheHomePageAndANewMail) {
  RecordingOpener opener;
  ProgramTitle = QStringLiteral("Tarvel");
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(1));
  window.show();
  ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
  QTest::mouseClick(window.lblCopyright, Qt::LeftButton);
  QTest::mouseClick(window.lblTelephone, Qt::LeftButton);
  EXPECT_EQ(opener.opened,
            std::vector<QString>({kAboutHomePage, "mailto:" + kAboutEmail + "?subject=Tarvel"}));
}

// "SysInfo..." keeps the keyboard focus, pressed with the keyboard or clicked; when no
// system-information tool can start, the links' box says so, and the focus comes back to
// the button once the box has gone.
TEST(AboutWindow, SysInfoWithoutAToolSaysSoAndKeepsTheFocus) {
  struct Case {
    const char *name;
    bool tool;
    bool mouse;
  } const cases[] = {
      {"no tool, key", false, false}, {"no tool, mouse", false, true}, {"tool, key", true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    if (c.tool) {
      QFile script(bin.filePath(SystemInfoTools().first()));
      ASSERT_TRUE(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\nexit 0\n");
      script.close();
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    AboutFixture fixture;
    TfrmAbout window("3.1", "2009-2013", fixture.Environment(1));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
    tModalAnswer answer;
    if (!c.tool) answer.ClickButton("OK");
    if (c.mouse) {
      window.btnClose->setFocus();
      QTest::mouseClick(window.btnSysInfo, Qt::LeftButton);
    } else {
      window.btnSysInfo->setFocus();
      QTest::keyClick(window.btnSysInfo, Qt::Key_Space);
    }
    qputenv("PATH", path);
    EXPECT_FALSE(answer.AnyUnexpected());
    ASSERT_EQ(answer.Seen().size(), c.tool ? 0u : 1u);
    if (!c.tool) {
      EXPECT_EQ(answer.Seen()[0].windowTitle, " ");
      EXPECT_EQ(answer.Seen()[0].text, "Unable to start \"Load Page\".\n\nMake sure you have it "
                                       "properly set-up on your system.");
    }
    EXPECT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == window.btnSysInfo; }));
    EXPECT_TRUE(window.isVisible());
  }
}

TEST(AboutWindow, EndOfMoveSnapsIntoTheWorkArea) {
  AboutFixture fixture;
  TfrmAbout window("3.1", "2009-2013", fixture.Environment(1));
  window.show();
  ASSERT_TRUE(ProcessUntil([&] { return window.AtRest(); }));
  window.move(-60, -30);
  emit window.RxGradientCaption->moveFinished();
  EXPECT_EQ(window.pos(), SnapIntoWorkArea(-60, -30, window.width(), window.height()));
  EXPECT_EQ(window.pos(), WorkArea().topLeft());
}

TEST(AboutWindow, ShowAboutWindowDestroysTheWindowExactlyOnce) {
  const tAboutEnvironment saved = AboutEnvironment;
  AboutFixture fixture;
  AboutEnvironment = fixture.Environment(7);
  int destroyed = 0;
  bool betaHidden = false;
  Repeatedly([&] {
    TfrmAbout *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *about = qobject_cast<TfrmAbout *>(widget)) window = about;
    if (!window || !window->AtRest()) return false;
    QObject::connect(window, &QObject::destroyed, [&destroyed] { ++destroyed; });
    betaHidden = window->lblBeta->isHidden();
    QTest::mouseClick(window->btnClose, Qt::LeftButton);
    return true;
  });
  ShowAboutWindow("3.1", "2009-2013", false);
  AboutEnvironment = saved;
  QCoreApplication::processEvents();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(betaHidden);
  for (QWidget *widget : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<TfrmAbout *>(widget), nullptr);
}

namespace {

// The top-level window of type T that is showing, if any.
template <typename T> T *ShownWindow() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<T *>(widget); window && window->isVisible()) return window;
  return nullptr;
}

// Closes the next About window once it has come to rest; counts its destruction.
void CloseAboutWhenAtRest(int &destroyed, const std::function<void()> &atRest = nullptr) {
  Repeatedly([&destroyed, atRest] {
    TfrmAbout *window = ShownWindow<TfrmAbout>();
    if (!window || !window->AtRest()) return false;
    QObject::connect(window, &QObject::destroyed, [&destroyed] { ++destroyed; });
    if (atRest) atRest();
    QTest::mouseClick(window->btnClose, Qt::LeftButton);
    return true;
  });
}

} // namespace

// F1 in a message dialog opens the About window above it; closing the About
// window leaves the dialog open and answering.
TEST(AboutWindow, OpensFromAMessageDialogThatStaysOpen) {
  const tAboutEnvironment saved = AboutEnvironment;
  AboutFixture fixture;
  AboutEnvironment = fixture.Environment(7);
  ShowAboutProc = [] { ShowAboutWindow("3.1", "2009-2013", false); };
  int destroyed = 0;
  bool dialogBehind = false, dialogAfter = false;
  Repeatedly([&dialogAfter] {
    TfrmVornMsg *dialog = ShownWindow<TfrmVornMsg>();
    if (!dialog || !layoutDone) return false;
    QTest::keyClick(dialog, Qt::Key_F1); // returns when the About window has closed
    dialogAfter = dialog->isVisible();
    dialog->btnOk->click();
    return true;
  });
  CloseAboutWhenAtRest(destroyed,
                       [&dialogBehind] { dialogBehind = ShownWindow<TfrmVornMsg>() != nullptr; });
  EXPECT_TRUE(ShowMessageCentred(QStringLiteral("Go on?"), mkQuestion));
  ShowAboutProc = nullptr;
  AboutEnvironment = saved;
  QCoreApplication::processEvents();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(dialogBehind);
  EXPECT_TRUE(dialogAfter);
  EXPECT_EQ(ShownWindow<TfrmAbout>(), nullptr);
}

// An exception while the window is being filled goes to the application's
// handler; the window still opens, and later calls open it again. So does an
// exception in one of its click handlers: the window keeps working.
TEST(AboutWindow, ExceptionsInsideTheWindowGoToTheHandler) {
  auto *application = static_cast<TApplication *>(QApplication::instance());
  QStringList handled;
  application->OnException = [&handled](std::exception_ptr exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception &e) {
      handled.append(QString::fromUtf8(e.what()));
    }
  };
  RecordingOpener opener;
  const tAboutEnvironment saved = AboutEnvironment;
  AboutFixture fixture;
  // Second 9: the window grows, here from where the filling stopped, to its designed size.
  AboutEnvironment = fixture.Environment(9);
  AboutEnvironment.measureCpuSpeed = []() -> double { throw std::runtime_error("no counter"); };
  int destroyed = 0;
  QSize restingSize;
  CloseAboutWhenAtRest(destroyed,
                       [&restingSize] { restingSize = ShownWindow<TfrmAbout>()->size(); });
  ShowAboutWindow("3.1", "2009-2013", false);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(handled, QStringList({"no counter"}));
  EXPECT_EQ(restingSize, QSize(kOuterWidth, kOuterHeight));

  AboutEnvironment = fixture.Environment(7);
  SetTargetOpener([](const QString &) { throw std::runtime_error("no opener"); });
  bool stillOpen = false;
  CloseAboutWhenAtRest(destroyed, [&stillOpen] {
    TfrmAbout *window = ShownWindow<TfrmAbout>();
    QTest::mouseClick(window->lblCopyright, Qt::LeftButton);
    stillOpen = window->isVisible();
  });
  ShowAboutWindow("3.1", "2009-2013", false);
  application->OnException = nullptr;
  AboutEnvironment = saved;
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(handled, QStringList({"no counter", "no opener"}));
}
