// The command line: what it asks for, the real program answering help and version
// without a display, and the main window taking an address as if it were typed.
#include "kit/DockPanel.h"
#include "kit/SecretPanel.h"
#include "mainwindow/FrmURL.h"
#include "startup/CommandLine.h"
#include "state/ProgramState.h"

#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

TEST(CommandLine, ReadsAnAddressHelpVersionAndRefusesTheRest) {
  const QString usage = QStringLiteral("Usage: tarvel [options] [URL]\n");
  struct {
    QStringList arguments;
    tCommandAction action;
    QString address;
  } const cases[] = {
      {{}, caRun, {}},
      {{QStringLiteral("http://example.org/a b.zip")},
       caRun,
       QStringLiteral("http://example.org/a b.zip")},
      // After "--" an address may start with a dash.
      {{QStringLiteral("--"), QStringLiteral("-odd")}, caRun, QStringLiteral("-odd")},
      {{QStringLiteral("--help")}, caHelp, {}},
      {{QStringLiteral("-h"), QStringLiteral("http://example.org/")}, caHelp, {}},
      {{QStringLiteral("--version")}, caVersion, {}},
      {{QStringLiteral("-v")}, caVersion, {}},
      {{QStringLiteral("--bogus")}, caUsageError, {}},
      {{QStringLiteral("-help")}, caUsageError, {}},
      {{QStringLiteral("http://a/"), QStringLiteral("http://b/")}, caUsageError, {}},
      // Qt's own options and their values are Qt's, in either spelling.
      {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
       caVersion,
       {}},
      {{QStringLiteral("--display"), QStringLiteral(":3"), QStringLiteral("-qwindowgeometry"),
        QStringLiteral("640x480+0+0"), QStringLiteral("-reverse"),
        QStringLiteral("-style=fusion"), QStringLiteral("http://example.org/")},
       caRun,
       QStringLiteral("http://example.org/")},
      {{QStringLiteral("-platform")}, caRun, {}},
      {{QStringLiteral("-platformx"), QStringLiteral("offscreen")}, caUsageError, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const tCommandLine line = ParseCommandLine(QStringList{QStringLiteral("tarvel")} + c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.address, c.address);
    switch (c.action) {
    case caRun:
      EXPECT_EQ(line.text, QString());
      break;
    case caHelp:
      EXPECT_TRUE(line.text.startsWith(usage));
      break;
    case caVersion:
      EXPECT_EQ(line.text, QStringLiteral("Tarvel 3.1\n"));
      break;
    case caUsageError:
      // The reason first, then the usage.
      EXPECT_TRUE(line.text.startsWith(QStringLiteral("tarvel: ")));
      EXPECT_TRUE(line.text.contains(QLatin1Char('\n') + usage));
      break;
    }
  }
}

// The real program, with X11 asked for and no display to reach: creating the application
// object would end it at once, so these answers come before any display is touched.
TEST(CommandLine, TheProgramAnswersHelpAndVersionWithoutADisplay) {
  struct {
    QString argument;
    int exitCode;
    QString out;
    QString errStart;
  } const cases[] = {
      {QStringLiteral("--version"), 0, QStringLiteral("Tarvel 3.1\n"), {}},
      {QStringLiteral("-platform offscreen --version"), 0, QStringLiteral("Tarvel 3.1\n"), {}},
      {QStringLiteral("--help"), 0, QStringLiteral("Usage: tarvel"), {}},
      {QStringLiteral("--bogus"), 2, {}, QStringLiteral("tarvel: Unknown option 'bogus'.\nUsage:")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.argument.toStdString());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARVEL_PROGRAM), c.argument.split(u' '));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
    EXPECT_TRUE(c.errStart.isEmpty() ? err.isEmpty() : err.startsWith(c.errStart))
        << err.toStdString();
  }
}

// The address stands in the box as if typed: the Download button replaces the scrolling
// prompt, and the history stays empty. Given before the window's first activation (as at
// start-up) it takes effect at that activation.
TEST(CommandLine, TheMainWindowTakesAnAddressAsIfTyped) {
  const QString address = QStringLiteral("http://127.0.0.1:9/files/sample.bin");
  for (const bool beforeActivation : {true, false}) {
    SCOPED_TRACE(beforeActivation);
    MainWindowActivated = false;
    InternetAvailable = true;
    UrlChangeBusy = false;
    QPointer<TfrmURL> window = new TfrmURL;
    if (beforeActivation) window->EnterAddress(address);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    if (!beforeActivation) window->EnterAddress(address);
    EXPECT_EQ(window->Page(), pgWork);
    EXPECT_EQ(window->cmbUrl->currentText(), address);
    EXPECT_FALSE(window->pnlDownload->isHidden());
    EXPECT_TRUE(window->SecretPanel->isHidden());
    EXPECT_EQ(window->cmbUrl->count(), 0);
    // Nothing is checked until Download is pressed.
    EXPECT_EQ(window->Flow().DownloadUrl(), QString());
    delete window.data();
  }
}
