// The windows of start-up: the icon drawing, the splash window, the
// already-running window and the guard's error messages.
#include "ProgramBody.h"
#include "kit/Colors.h"
#include "kit/DockPanel.h"
#include "kit/Placement.h"
#include "kit/RxLabel.h"
#include "kit/VornBitBtn.h"
#include "kit/WindowCreation.h"
#include "language/Language.h"
#include "language/TextPairs.h"
#include "mainwindow/SaveDialog.h"
#include "startup/Application.h"
#include "startup/FrmLoading.h"
#include "startup/FrmRunning.h"
#include "startup/IconDrawing.h"
#include "startup/InstanceGuard.h"
#include "startup/ProgramEnd.h"
#include "startup/Shape.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"
#include "support/ModalAnswer.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// An icon whose left half is red and right half blue.
QPixmap TwoColourIcon(int width, int height) {
  QPixmap icon(width, height);
  icon.fill(Qt::blue);
  QPainter painter(&icon);
  painter.fillRect(0, 0, width / 2, height, Qt::red);
  return icon;
}

QColor PixelOf(const QLabel &image, int x, int y) {
  return image.pixmap().toImage().pixelColor(x, y);
}

// Sends a mouse event to control at a point inside it.
void SendMouse(QWidget *control, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButton button) {
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(control, &event);
}

QByteArray ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(IconDrawing, ScalesByHeightAndCutsOff) {
  struct Case {
    QSize icon;
    QSize image;
    QPoint lastPainted; // bottom-right pixel of the drawn icon inside the image
    QColor farCorner;   // the image's bottom-right pixel
  };
  const std::vector<Case> cases = {
      {{32, 32}, {64, 64}, {63, 63}, Qt::blue},
      {{48, 48}, {64, 64}, {63, 63}, Qt::blue},        // ratio 4/3 fills the image
      {{32, 16}, {64, 64}, {63, 63}, Qt::red},         // 128 x 64, only the left half fits
      {{16, 16}, {64, 32}, {31, 31}, Qt::transparent}, // 32 x 32, the rest stays clear
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.icon.width() << "x" << c.icon.height());
    QLabel image;
    image.resize(c.image);
    DrawIconScaled(TwoColourIcon(c.icon.width(), c.icon.height()), &image, true);
    EXPECT_EQ(image.pixmap().size(), c.image);
    EXPECT_EQ(PixelOf(image, 0, 0), QColor(Qt::red));
    EXPECT_NE(PixelOf(image, c.lastPainted.x(), c.lastPainted.y()).alpha(), 0);
    EXPECT_EQ(PixelOf(image, c.image.width() - 1, c.image.height() - 1), c.farCorner);
  }
  QLabel opaque;
  opaque.resize(64, 32);
  DrawIconScaled(TwoColourIcon(16, 16), &opaque, false);
  EXPECT_EQ(PixelOf(opaque, 63, 31), QColor(Qt::white));
}

TEST(SplashWindow, ShowsIconAndLoadingUntilRemoved) {
  ProgramTitle = QStringLiteral("Tarvel");
  ShowSplashWindow();
  auto *splash = qobject_cast<TfrmLoading *>(frmLoading.data());
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash->size(), QSize(345, 108));
  EXPECT_EQ(splash->pnlGeneralWork->geometry(), QRect(12, 12, 321, 84));
  EXPECT_EQ(splash->imgIcon->pixmap().size(), QSize(64, 64));
  EXPECT_EQ(splash->lblLoading->text(), "Loading");
  EXPECT_EQ(splash->windowTitle(), "Tarvel");
  EXPECT_EQ(splash->lblLoading->font().pixelSize(), 64);
  // Against the right edge of the card's border, its full client height.
  const QRect label = splash->lblLoading->geometry();
  EXPECT_EQ(label.right(), 310);
  EXPECT_EQ(label.top(), 10);
  EXPECT_EQ(label.height(), 64);
  // Across the left and the top edge: the raised outer bevel, ten pixels of olive
  // border, the lowered inner bevel, then the white card.
  const QImage look = splash->grab().toImage();
  const std::pair<int, QColor> edge[] = {
      {0, clWhite}, {1, clOlive}, {10, clOlive}, {11, clGray}, {12, clWhite}};
  for (const auto &[at, colour] : edge) {
    SCOPED_TRACE(at);
    EXPECT_EQ(look.pixelColor(at, 50), colour);
    EXPECT_EQ(look.pixelColor(150, at), colour);
  }

  RemoveSplashWindow();
  EXPECT_FALSE(splash->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frmLoading.isNull());
  RemoveSplashWindow(); // a later activation finds nothing to remove
}

TEST(SplashWindow, RussianCaptionIsSmaller) {
  interfaceLanguage = lnRussian;
  TfrmLoading splash;
  interfaceLanguage = lnEnglish;
  EXPECT_EQ(splash.lblLoading->text(), "Загрузка  ");
  EXPECT_EQ(splash.lblLoading->font().pointSize(), 36);
  EXPECT_EQ(splash.lblLoading->geometry().right(), 310);
}

// Start-up reads the messages locale once and every text of the run follows it: the pairs,
// the splash's fixed caption and Qt's own texts in the save dialog.
TEST(InterfaceLanguage, FollowsTheLocaleOfTheEnvironment) {
  struct tCase {
    const char *language, *lcAll, *lcMessages, *lang;
    tLanguage expected;
    const char *yes, *saveTitle, *splash;
  };
  const tCase cases[] = {
      {"", "", "", "", lnEnglish, "Yes", "Please assign target file", "Loading"},
      {"", "", "", "C.UTF-8", lnEnglish, "Yes", "Please assign target file", "Loading"},
      {"", "", "", "ru_RU.UTF-8", lnRussian, "Да", "Пожалуйста, назначьте целевой файл",
       "Загрузка  "},
      {"", "", "ru_RU.UTF-8", "en_US.UTF-8", lnRussian, "Да", "Пожалуйста, назначьте целевой файл",
       "Загрузка  "},
      {"ru:en", "", "", "de_DE.UTF-8", lnRussian, "Да", "Пожалуйста, назначьте целевой файл",
       "Загрузка  "},
      {"en", "ru_RU.UTF-8", "", "", lnEnglish, "Yes", "Please assign target file", "Loading"},
  };
  const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  QByteArray saved[4];
  for (int i = 0; i < 4; ++i)
    saved[i] = qgetenv(names[i]);
  const auto restore = qScopeGuard([&] {
    for (int i = 0; i < 4; ++i)
      qputenv(names[i], saved[i]);
    FinaliseLanguage();
    interfaceLanguage = lnEnglish;
  });
  // Qt's Russian texts are there when Debian's translations package is installed.
  const bool qtRussian =
      QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm");
  for (const tCase &c : cases) {
    SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " LC_ALL=" + c.lcAll +
                 " LC_MESSAGES=" + c.lcMessages + " LANG=" + c.lang);
    const char *values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 4; ++i)
      qputenv(names[i], values[i]);
    InitialiseLanguage();
    EXPECT_EQ(interfaceLanguage, c.expected);
    EXPECT_EQ(Text(txtYes), QString::fromUtf8(c.yes));
    EXPECT_EQ(Text(txtAssignTargetFile), QString::fromUtf8(c.saveTitle));
    TfrmLoading splash;
    EXPECT_EQ(splash.lblLoading->text(), QString::fromUtf8(c.splash));
    TSaveDialog dialog;
    const auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    if (c.expected == lnEnglish)
      EXPECT_EQ(lookIn->text(), "Look in:");
    else if (qtRussian)
      EXPECT_EQ(lookIn->text(), QString::fromUtf8("Перейти к:"));
    FinaliseLanguage();
  }
}

// A screen reader meets the splash as a window named by its word, in either language.
TEST(SplashWindow, IsAWindowNamedByItsWord) {
  ProgramTitle = QStringLiteral("Tarvel"); // set before the splash shows
  const std::pair<tLanguage, QString> cases[] = {{lnEnglish, QStringLiteral("Loading")},
                                                 {lnRussian, QStringLiteral("Загрузка")}};
  for (const auto &[language, name] : cases) {
    interfaceLanguage = language;
    TfrmLoading splash;
    interfaceLanguage = lnEnglish;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&splash);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Window);
    EXPECT_EQ(access->text(QAccessible::Name), name);
    EXPECT_FALSE(
        QAccessible::queryAccessibleInterface(splash.imgIcon)->text(QAccessible::Name).isEmpty());
  }
}

class RunningWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramTitle = QStringLiteral("Tarvel");
    window = std::make_unique<TfrmRunning>();
    window->move(300, 300);
    window->show();
  }
  void TearDown() override { ShowAboutProc = nullptr; }
  std::unique_ptr<TfrmRunning> window;
};

TEST_F(RunningWindow, LooksAsDesigned) {
  EXPECT_EQ(window->size(), QSize(500, 160));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->lblText->text(), "Program is already running");
  EXPECT_EQ(window->lblTitle->text(), "Tarvel");
  EXPECT_EQ(window->windowTitle(), "Tarvel");
  EXPECT_EQ(window->btnClose->text(), "Close");
  EXPECT_EQ(window->Shape->geometry(), QRect(10, 10, 480, 140));
  // Clipped to the ellipse inside its bounds.
  const QRegion mask = window->mask();
  EXPECT_TRUE(mask.contains(QPoint(250, 80)));
  EXPECT_TRUE(mask.contains(QPoint(2, 80)));
  EXPECT_FALSE(mask.contains(QPoint(3, 3)));
  EXPECT_FALSE(mask.contains(QPoint(496, 156)));
}

TEST_F(RunningWindow, KeysEscapeClosesF1AsksForAboutOthersIgnored) {
  QTest::keyClick(window.get(), Qt::Key_F1); // no About window yet: nothing happens
  QTest::keyClick(window.get(), Qt::Key_Return);
  QTest::keyClick(window.get(), Qt::Key_A);
  EXPECT_TRUE(window->isVisible());
  int abouts = 0;
  ShowAboutProc = [&abouts] { ++abouts; };
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(abouts, 1);
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(RunningWindow, CloseButtonCloses) {
  QTest::mouseClick(window->btnClose, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(RunningWindow, DragWithAnyButtonThenSnapIntoWorkArea) {
  const QRect area = WorkArea();
  for (QWidget *control :
       {static_cast<QWidget *>(window->lblTitle), static_cast<QWidget *>(window->Shape),
        static_cast<QWidget *>(window.get())}) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      SCOPED_TRACE(testing::Message() << control->metaObject()->className() << " " << button);
      window->move(300, 300);
      const QPoint local(20, 20);
      const QPoint press = control->mapToGlobal(local);
      SendMouse(control, QEvent::MouseButtonPress, local, press, button);
      EXPECT_TRUE(window->Dragging());
      SendMouse(control, QEvent::MouseMove, local, press + QPoint(-40, 25), button);
      EXPECT_EQ(window->pos(), QPoint(260, 325));
      // Far off the screen, then released: back inside the work area.
      SendMouse(control, QEvent::MouseMove, local, press + QPoint(-5000, -5000), button);
      SendMouse(control, QEvent::MouseButtonRelease, local, press + QPoint(-5000, -5000), button);
      EXPECT_FALSE(window->Dragging());
      EXPECT_TRUE(area.contains(window->frameGeometry()))
          << window->pos().x() << "," << window->pos().y();
    }
  }
  // A release without a press moves nothing.
  window->move(-100, -100);
  SendMouse(window.get(), QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(-95, -95),
            Qt::LeftButton);
  EXPECT_EQ(window->pos(), QPoint(-100, -100));
}

TEST(AlreadyRunning, ShownModallyUntilEscapeOrClose) {
  ProgramTitle = QStringLiteral("Tarvel");
  tModalAnswer answer;
  answer.PressEscape();
  answer.ClickButton(QStringLiteral("Close"));
  ShowAlreadyRunning();
  ShowAlreadyRunning();
  ASSERT_EQ(answer.Seen().size(), 2u);
  EXPECT_FALSE(answer.AnyUnexpected());
  const tModalSeen &seen = answer.Seen()[0];
  EXPECT_EQ(seen.className, "TfrmRunning");
  EXPECT_EQ(seen.text, "Program is already running\nTarvel");
  // Centred on the screen.
  const QRect screen = QApplication::primaryScreen()->geometry();
  EXPECT_EQ(seen.geometry.topLeft(),
            QPoint((screen.width() - 500) / 2, (screen.height() - 160) / 2) + screen.topLeft());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(InstanceGuardMessages, BadArgumentsShowTheirTextAndEndTheProgram) {
  // A runtime folder of this test's own (mode 0700), so no marker lands anywhere shared.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const auto restore = qScopeGuard([&] {
    if (wasSet)
      qputenv("XDG_RUNTIME_DIR", previous);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  });
  struct Case {
    QString name;
    std::int32_t size;
    QString text;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("  \t "), 32, QStringLiteral("Incorrect parameter")},
      {QStringLiteral("Tarvel_startup_test"), 0, QStringLiteral("Incorrect parameter")},
      {QString(300, u'n'), 32, QStringLiteral("Invalid memory allocate.")},
  };
  for (const Case &c : cases) {
    tModalAnswer answer;
    answer.PressEscape();
    int exitCode = -1;
    try {
      IsFirstInstance(c.name, c.size);
    } catch (const tProgramEnd &end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].className, "TfrmVornMsg");
    EXPECT_EQ(answer.Seen()[0].text, c.text);
  }
}

// The program body with a window whose creation breaks. The run has a marker of its own, so
// that a running copy of the program is not in its way, and probes a port that refuses.
TEST(ProgramBody, AWindowThatCannotBeMadeIsReportedAndEndsTheRun) {
  // The markers of these runs go to a runtime folder of the test's own.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
  const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const auto restoreRuntime = qScopeGuard([&] {
    if (runtimeWasSet)
      qputenv("XDG_RUNTIME_DIR", previousRuntime);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  });
  struct Case {
    QStringList failing; // the windows whose creation throws
    QString reportedIn;  // the class of the window that shows the report
    bool logged;
  };
  const std::vector<Case> cases = {
      // Once the handler is installed: logged and reported in the message dialog.
      {{"TfrmURL"}, "TfrmVornMsg", true},
      // The report's own dialog cannot be made either: the stock box shows it.
      {{"TfrmURL", "TfrmVornMsg"}, "QMessageBox", true},
      // Before the handler exists: the stock box, nothing logged.
      {{"TfrmLoading"}, "QMessageBox", false},
  };
  qputenv("TARVEL_PROBE_URL", "http://127.0.0.1:9/");
  auto &application = *static_cast<TApplication *>(QCoreApplication::instance());
  const QString log = LogPathForExecutable();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.failing.join(' ').toStdString());
    QFile::remove(log);
    OnWindowCreate = [&c](const QString &windowClass) {
      if (c.failing.contains(windowClass))
        throw std::runtime_error("no " + windowClass.toStdString());
    };
    tModalAnswer answer;
    answer.PressEscape();
    static int runs = 0;
    const QString guardName = QStringLiteral("Tarvel_startup_test_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(++runs);
    const int exitCode = RunProgram(application, guardName);
    OnWindowCreate = nullptr;

    EXPECT_NE(exitCode, 0);
    ASSERT_EQ(answer.Seen().size(), 1u);
    const tModalSeen &report = answer.Seen()[0];
    EXPECT_EQ(report.className, c.reportedIn);
    EXPECT_TRUE(report.text.startsWith("Exception condition: std::runtime_error"))
        << report.text.toStdString();
    const QByteArray record = "\tno " + c.failing[0].toLatin1() + ".\r";
    if (c.logged) {
      EXPECT_TRUE(ReadAll(log).endsWith(record));
    } else {
      EXPECT_FALSE(QFile::exists(log));
      EXPECT_TRUE(report.text.contains("no " + c.failing[0])) << report.text.toStdString();
    }
    // The splash went before the report; the handler went with the run.
    EXPECT_TRUE(frmLoading.isNull() || frmLoading->isHidden());
    EXPECT_FALSE(application.OnException);
    delete frmLoading.data();
  }
  QFile::remove(log);
  LogPath.clear();
}

// An exception that escapes an event handler before the exception handler is installed (here
// while the already-running window shows) must not unwind through the toolkit: the stock box
// reports it and the program ends with a failure code.
TEST(ProgramBodyDeathTest, AnExceptionBeforeTheHandlerEndsTheProgramAfterTheStockBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto showAlreadyRunningAndBreak = [] {
    tModalAnswer answer;
    answer.Run([](QWidget *box) {
      const tModalSeen seen = tModalAnswer::Describe(box);
      std::fprintf(stderr, "shown: %s: %s\n", qPrintable(seen.className),
                   qPrintable(QString(seen.text).replace('\n', '|')));
      box->close();
    });
    QTimer::singleShot(0, [] { throw std::runtime_error("early"); });
    ShowAlreadyRunning();
  };
  EXPECT_EXIT(showAlreadyRunningAndBreak(), testing::ExitedWithCode(kExitAfterException),
              "shown: QMessageBox: Exception condition: std::runtime_error\\|early\\|");
}
