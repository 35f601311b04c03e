// The main window and the download flow on it, offscreen, against the loopback server.
// Modal dialogs (messages, the save dialog and its questions) are answered by tModalAnswer.
#include "about/FrmAbout.h"
#include "kit/Colors.h"
#include "kit/CycleBar.h"
#include "kit/DockPanel.h"
#include "kit/Gauge.h"
#include "kit/GradientCaption.h"
#include "kit/KitAccessible.h"
#include "kit/Placement.h"
#include "kit/RxLabel.h"
#include "kit/SecretPanel.h"
#include "kit/VornBitBtn.h"
#include "language/Language.h"
#include "mainwindow/ControlHint.h"
#include "mainwindow/FrmURL.h"
#include "mainwindow/SaveDialog.h"
#include "mainwindow/TextLabel.h"
#include "mainwindow/WorkPage.h"
#include "startup/FrmLoading.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"
#include "support/LoopbackServer.h"
#include "support/ModalAnswer.h"
#include "transfer/UrlChecks.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString kWrongUrl = QStringLiteral("Wrong “Uniform Resource Locator” address");
const QString kBadFileName = QStringLiteral("File name is not specified or is invalid");
const QString kErrorLoading = QStringLiteral("Error loading");
const QString kRemoveQuestion = QStringLiteral("Error when loading. Remove the saved file?");
// The causes under the messages.
const QString kNotFound = QStringLiteral("\nThe server answered 404 Not Found.");
const QString kCutShort =
    QStringLiteral("\nThe connection broke off and did not come back within 1 second.");
const QString kAbortQuestion = QStringLiteral("Are you sure you want to abort this process?");

QByteArray ReadFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList History(const TfrmURL *window) {
  QStringList items;
  for (int i = 0; i < window->cmbUrl->count(); ++i)
    items.append(window->cmbUrl->itemText(i));
  return items;
}

// What the save dialog showed when it opened.
struct tSaveDialogSeen {
  QString title;
  QString folder;
  QStringList filters;
  QString suffix;
  QString proposedName;
};

// Types path into the save dialog's name box as the user does and presses Save. The
// dialog is accepted from the event loop, so that its own questions (create, replace)
// can be answered by further scheduled answers.
void Type(QFileDialog *dialog, const QString &path) {
  auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  if (!edit) {
    ADD_FAILURE() << "the save dialog has no name box";
    dialog->close();
    return;
  }
  edit->setText(path);
  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

// Answers the next modal widget, which must be the save dialog, by choosing path.
void ChooseInSaveDialog(tModalAnswer &answer, const QString &path,
                        tSaveDialogSeen *seen = nullptr) {
  answer.Run([path, seen](QWidget *dialog) {
    auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
    if (!fileDialog) {
      ADD_FAILURE() << "expected the save dialog, got " << dialog->metaObject()->className();
      dialog->close();
      return;
    }
    if (seen) {
      seen->title = fileDialog->windowTitle();
      seen->folder = fileDialog->directory().absolutePath();
      seen->filters = fileDialog->nameFilters();
      seen->suffix = fileDialog->defaultSuffix();
      if (auto *edit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        seen->proposedName = edit->text();
    }
    Type(fileDialog, path);
  });
}

// Runs action once from the event loop, as soon as condition holds.
void When(std::function<bool()> condition, std::function<void()> action) {
  auto *timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, condition, action] {
    if (!condition()) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ProgramTitle = QStringLiteral("Tarvel"); // as start-up sets it
    ASSERT_TRUE(folder_.isValid());
    LastSaveFolder = folder_.path() + QLatin1Char('/');
    UrlChangeBusy = false;
  }

  void TearDown() override { delete window_.data(); }

  // A new main window, shown and activated as at start-up; make builds it.
  TfrmURL *Open(
      bool internet = true, const std::function<TfrmURL *()> &make = [] { return new TfrmURL; }) {
    delete window_.data();
    MainWindowActivated = false;
    InternetAvailable = internet;
    window_ = make();
    // A server that breaks off at the same place every time is given up after a second.
    window_->SetNetworkLimits({.reconnectBound = std::chrono::seconds(1)});
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
    return window_;
  }

  // Types the address into the box as the user does and presses Download.
  void Download(const QString &url) {
    window_->cmbUrl->setFocus();
    QTest::keyClicks(window_->cmbUrl, url);
    ASSERT_FALSE(window_->pnlDownload->isHidden());
    window_->btnDownload->click();
  }

  QString Path(const QString &name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
  LoopbackServer server_;
  QPointer<TfrmURL> window_;
};

TEST_F(MainWindowTest, FirstPageFollowsTheConnectionProbe) {
  struct {
    bool internet;
    int page;
    bool scrolling;
  } const cases[] = {{false, pgNoInet, false}, {true, pgWork, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.internet);
    TfrmURL *window = Open(c.internet);
    EXPECT_EQ(window->Page(), c.page);
    EXPECT_EQ(window->SecretPanel->Active(), c.scrolling);
    EXPECT_EQ(window->_Notebook->size(), QSize(658, 97));
    EXPECT_EQ(window->GradientCaption->Caption(),
              QStringLiteral("Download from “Uniform Resource Locator” addresses"));
    EXPECT_TRUE(MainWindowActivated);
  }
  // The window as created: the red page's text and button, the empty box and its hint.
  TfrmURL *window = window_;
  EXPECT_EQ(window->lblNoInet->text(), QStringLiteral("Computer is not connected to Internet"));
  EXPECT_EQ(window->btnNoInet->geometry(), QRect(608, 73, 48, 22));
  EXPECT_EQ(window->btnNoInet->toolTip(), QStringLiteral(" close application and “EXIT” "));
  EXPECT_EQ(window->cmbUrl->currentText(), QString());
  EXPECT_EQ(HintOf(window->cmbUrl), kUrlBoxHint);
  EXPECT_TRUE(window->pnlDownload->isHidden());
  EXPECT_EQ(window->cmbUrl->width(), window->pnlUrl->width());
  EXPECT_EQ(window->pnlInformation->geometry(), QRect(210, 49, 444, 16));
  EXPECT_EQ(window->Gauge->FontColor(), QColor(Qt::black));
  EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Times New Roman"));
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::yellow));
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), QColor(0, 0, 0x80));
}

// The Russian texts are longer: the red page's, at the design's size about as wide as the
// page, stays whole with its shadow.
TEST_F(MainWindowTest, TheRussianNoConnectionTextFitsItsPage) {
  interfaceLanguage = lnRussian;
  const auto english = qScopeGuard([] { interfaceLanguage = lnEnglish; });
  TfrmURL *window = Open(false);
  EXPECT_EQ(window->lblNoInet->text(), QStringLiteral("Компьютер не подключен к Интернету"));
  EXPECT_LE(window->lblNoInet->sizeHint().width(), window->lblNoInet->width());
}

// The reason is read with the focused Exit button; a proxy's word replaces it in one line
// that fits, in both languages.
TEST_F(MainWindowTest, TheNoConnectionReasonIsReadWithTheExitButton) {
  const auto reset = qScopeGuard([] {
    interfaceLanguage = lnEnglish;
    InternetTrouble = tProbeTrouble::None;
  });
  struct {
    tLanguage language;
    tProbeTrouble trouble;
    const char *line;
  } const cases[] = {
      {lnEnglish, tProbeTrouble::None, "Computer is not connected to Internet"},
      {lnEnglish, tProbeTrouble::ProxyPassword, "Not connected: proxy asks for a password"},
      {lnRussian, tProbeTrouble::ProxyRefused, "Нет подключения: прокси-сервер отказывает в доступе"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    interfaceLanguage = c.language;
    InternetTrouble = c.trouble;
    TfrmURL *window = Open(false);
    EXPECT_EQ(window->lblNoInet->text(), QString::fromUtf8(c.line));
    EXPECT_LE(window->lblNoInet->sizeHint().width(), window->lblNoInet->width());
    EXPECT_TRUE(window->btnNoInet->hasFocus());
    const QString description =
        QAccessible::queryAccessibleInterface(window->btnNoInet)->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith(QString::fromUtf8(c.line))) << qPrintable(description);
    EXPECT_TRUE(description.contains(QStringLiteral("close application"))) << qPrintable(description);
  }
}

// A window manager that keeps the focus elsewhere: the window is shown but never activated.
class tNoActivation : public QObject {
protected:
  bool eventFilter(QObject *, QEvent *event) override {
    return event->type() == QEvent::WindowActivate;
  }
};

TEST_F(MainWindowTest, TheSplashGoesOnceTheWindowIsOnScreenEvenWithoutActivation) {
  ShowSplashWindow();
  const QPointer<QWidget> splash = frmLoading;
  ASSERT_TRUE(splash && splash->isVisible());
  MainWindowActivated = false;
  InternetAvailable = true;
  window_ = new TfrmURL;
  tNoActivation noActivation;
  window_->installEventFilter(&noActivation);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  EXPECT_FALSE(MainWindowActivated);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

TEST_F(MainWindowTest, ExitOnTheNoConnectionPageClosesWithoutAQuestion) {
  TfrmURL *window = Open(false);
  tModalAnswer answer;
  window->btnNoInet->click();
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_.isNull(); }, 5000));
  EXPECT_TRUE(answer.Seen().empty());
  EXPECT_FALSE(MainWindowActivated);
}

TEST_F(MainWindowTest, ClosingStopsTheScrollingFadesOutAndFreesTheWindow) {
  TfrmURL *window = Open();
  ASSERT_TRUE(window->SecretPanel->Active());
  EXPECT_TRUE(window->close());
  // The fade has run to its end before the window went; freeing it follows.
  EXPECT_EQ(window->windowOpacity(), 0.0);
  EXPECT_FALSE(window->SecretPanel->Active());
  EXPECT_FALSE(MainWindowActivated);
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_.isNull(); }, 5000));
}

TEST_F(MainWindowTest, CloseIsRefusedWhileCheckingOrLoading) {
  struct {
    int page;
    const char *text;
  } const cases[] = {
      {pgCheck, "Performs checking, interruption ignored"},
      {pgLoad, "if you want to stop download, please click button «STOP»"},
  };
  TfrmURL *window = Open();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.page);
    window->SetPage(c.page);
    tModalAnswer answer;
    answer.ClickButton(QStringLiteral("Close"));
    EXPECT_FALSE(window->close());
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(answer.Seen()[0].buttons, QStringList{QStringLiteral("Close")});
    EXPECT_TRUE(window->isVisible());
  }
  // Escape answered Yes during a transfer only leads to the refused close.
  tModalAnswer answer;
  answer.ClickButton(QStringLiteral("Yes"));
  answer.ClickButton(QStringLiteral("Close"));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_EQ(answer.Seen().size(), 2u);
  EXPECT_EQ(answer.Seen()[1].text, QString::fromUtf8(cases[1].text));
  EXPECT_FALSE(answer.AnyUnexpected());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, EscapeAsksBeforeTheWindowCloses) {
  struct {
    const char *answer;
    bool closes;
  } const cases[] = {{"Cancel", false}, {"Yes", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    TfrmURL *window = Open();
    window->cmbUrl->setFocus();
    tModalAnswer answer;
    answer.ClickButton(QString::fromLatin1(c.answer));
    // Key preview: the box has the focus, the window still sees Escape.
    QTest::keyClick(window->cmbUrl, Qt::Key_Escape);
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].buttons,
              (QStringList{QStringLiteral("Yes"), QStringLiteral("Cancel")}));
    if (c.closes)
      EXPECT_TRUE(QTest::qWaitFor([this] { return window_.isNull(); }, 5000));
    else
      EXPECT_TRUE(window->isVisible());
  }
}

// The window's fixed single border, drawn as the message dialog's, surrounds the
// caption bar and the client area, which keeps its designed size.
TEST_F(MainWindowTest, ASingleFixedBorderSurroundsCaptionAndClientArea) {
  TfrmURL *window = Open();
  EXPECT_EQ(window->size(), QSize(4 + 658 + 4, 4 + 22 + 97 + 4));
  EXPECT_EQ(window->GradientCaption->geometry(), QRect(4, 4, 658, 22));
  EXPECT_EQ(window->_Notebook->geometry(), QRect(4, 26, 658, 97));
  const QImage look = window->grab().toImage();
  const int right = look.width() - 1, bottom = look.height() - 1;
  const struct {
    QPoint at;
    QColor colour;
  } edges[] = {{{0, 60}, clSilver},      {{1, 60}, clWhite},          {{300, 0}, clSilver},
               {{300, 1}, clWhite},      {{right, 60}, clBlack},      {{right - 1, 60}, clGray},
               {{300, bottom}, clBlack}, {{300, bottom - 1}, clGray}, {{2, 60}, clBtnFace}};
  for (const auto &edge : edges)
    EXPECT_EQ(look.pixelColor(edge.at), edge.colour) << edge.at.x() << "," << edge.at.y();
}

TEST_F(MainWindowTest, AboutOpensFromF1TheSystemCommandAndACaptionOrBorderDoubleClick) {
  TfrmURL *window = Open();
  int opened = 0;
  ShowAboutProc = [&opened] { ++opened; };
  window->cmbUrl->setFocus();
  QTest::keyClick(window->cmbUrl, Qt::Key_F1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(DispatchSystemCommand(kAboutCommand));
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(DispatchSystemCommand(kAboutCommand + 1));
  QTest::mouseDClick(window->GradientCaption, Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_EQ(opened, 3);
  EXPECT_FALSE(window->isMaximized());
  // On the border it counts as on the caption; in the client area it does nothing.
  QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(1, 60));
  EXPECT_EQ(opened, 4);
  QTest::mouseDClick(window->pnlGeneralPanel, Qt::LeftButton, {}, QPoint(300, 5));
  EXPECT_EQ(opened, 4);
  ShowAboutProc = &TfrmURL::ShowAbout;
}

// The desktop shows each window under its design's title, with nothing appended:
// the main window and the message dialog under the program's title, the save
// dialog and its question under the dialog's title, the About window under its own.
TEST_F(MainWindowTest, WindowsCarryTheirDesignTitlesOnTheDesktop) {
  server_.Answer("/t.bin", tServerAnswer::Ok("x"));
  TfrmURL *window = Open();
  EXPECT_EQ(DesktopTitle(window), QStringLiteral("Tarvel"));

  tModalAnswer answer;
  ChooseInSaveDialog(answer, Path(QStringLiteral("t.bin")));
  answer.ClickButton(QStringLiteral("No")); // do not create the file
  answer.PressEscape();                     // cancel the save dialog
  Download(server_.Url("/t.bin"));
  window->SetPage(pgCheck);
  answer.ClickButton(QStringLiteral("Close"));
  EXPECT_FALSE(window->close());
  window->SetPage(pgWork);
  ASSERT_EQ(answer.Seen().size(), 4u);
  EXPECT_FALSE(answer.AnyUnexpected());
  const QString saveTitle = QStringLiteral("Please assign target file");
  EXPECT_EQ(answer.Seen()[0].windowTitle, saveTitle);
  EXPECT_EQ(answer.Seen()[1].windowTitle, saveTitle);
  EXPECT_EQ(answer.Seen()[3].className, QStringLiteral("TfrmVornMsg"));
  EXPECT_EQ(answer.Seen()[3].windowTitle, QStringLiteral("Tarvel"));

  tAboutEnvironment quick;
  quick.pause = [](std::uint32_t) {};
  quick.clockSecond = [] { return 1; };
  quick.measureCpuSpeed = [] { return 1000.0; };
  TfrmAbout about(QStringLiteral("3.1"), QStringLiteral("2009-2013"), quick);
  about.show();
  ASSERT_TRUE(QTest::qWaitFor([&about] { return about.AtRest(); }, 5000));
  EXPECT_EQ(DesktopTitle(&about), QStringLiteral(" About"));
}

TEST_F(MainWindowTest, EndOfAMoveSnapsIntoTheWorkArea) {
  TfrmURL *window = Open();
  window->move(-60, -40);
  emit window->GradientCaption->moveFinished();
  const QRect area = WorkArea();
  EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x();
  EXPECT_EQ(window->pos(), SnapIntoWorkArea(-60, -40, window->width(), window->height()));
}

TEST_F(MainWindowTest, TheBoxRefusesALeadingBlankAndSwapsPromptAndDownloadButton) {
  TfrmURL *window = Open();
  QComboBox *box = window->cmbUrl;
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(box->currentText(), QString());
  EXPECT_FALSE(window->SecretPanel->isHidden());
  EXPECT_TRUE(window->pnlDownload->isHidden());

  QTest::keyClicks(box, QStringLiteral("a b"));
  EXPECT_EQ(box->currentText(), QStringLiteral("a b"));
  EXPECT_TRUE(window->SecretPanel->isHidden());
  EXPECT_FALSE(window->pnlDownload->isHidden());
  // The Download button sits left of Exit, flush against it.
  EXPECT_EQ(window->pnlDownload->geometry().right() + 1, window->pnlExit->x());

  for (int i = 0; i < 3; ++i)
    QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->currentText(), QString());
  EXPECT_FALSE(window->SecretPanel->isHidden());
  EXPECT_TRUE(window->pnlDownload->isHidden());
}

TEST_F(MainWindowTest, TheBoxHintShowsAnAddressWiderThanTheBox) {
  TfrmURL *window = Open();
  QComboBox *box = window->cmbUrl;
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("host/a.zip"));
  EXPECT_EQ(HintOf(box), QString());
  EXPECT_EQ(box->toolTip(), QString());

  QString wide = QStringLiteral("host/");
  while (TWorkPage::TextWidthOf(wide, box->font()) + 7 <= box->width())
    wide += QStringLiteral("long");
  box->lineEdit()->clear();
  QTest::keyClicks(box, wide);
  EXPECT_EQ(HintOf(box), QStringLiteral(" ") + wide + QStringLiteral(" |"));
  EXPECT_EQ(box->toolTip(), QStringLiteral(" ") + wide + QStringLiteral(" "));

  box->lineEdit()->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(HintOf(box), kUrlBoxHint);
}

TEST_F(MainWindowTest, EnterMovesTheFocusAndASecondEnterClicks) {
  TfrmURL *window = Open();
  QComboBox *box = window->cmbUrl;
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("x"));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window->btnDownload);
  EXPECT_EQ(box->currentText(), QStringLiteral("x"));
  EXPECT_EQ(box->count(), 0);

  // An empty box: Enter goes to Exit, and a second Enter closes without a question.
  box->lineEdit()->clear();
  window->ComponentChange(box);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window->btnExit);
  tModalAnswer answer;
  QTest::keyClick(window->btnExit, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_.isNull(); }, 5000));
  EXPECT_TRUE(answer.Seen().empty());
}

// Input that arrives while the check runs (a second Enter on the focused Download button, a
// double click) finds the "Check" page, not the button: one check, one message.
TEST_F(MainWindowTest, InputQueuedDuringTheCheckStartsNoSecondDownload) {
  server_.Answer("/gone.zip", tServerAnswer::Status(404, "missing"));
  const QString url = server_.Url("/gone.zip");
  for (const bool keyboard : {true, false}) {
    SCOPED_TRACE(keyboard ? "Enter" : "double click");
    TfrmURL *window = Open();
    window->cmbUrl->setFocus();
    QTest::keyClicks(window->cmbUrl, url);
    QWindow *handle = window->windowHandle();
    const QPoint onButton = window->btnDownload->mapTo(window, QPoint(10, 10));
    // The second press is delivered by the processing right after the page change.
    const auto press = [handle, keyboard, onButton] {
      if (keyboard)
        QTest::keyClick(handle, Qt::Key_Return);
      else
        QTest::mouseClick(handle, Qt::LeftButton, {}, onButton);
    };
    if (keyboard) {
      QTest::keyClick(window->cmbUrl, Qt::Key_Return); // the focus goes to Download
      ASSERT_EQ(QApplication::focusWidget(), window->btnDownload);
    }
    const qsizetype before = server_.Requests().size();
    tModalAnswer answer;
    answer.ClickButton(QStringLiteral("Close"));
    QTimer::singleShot(0, press);
    press();
    // Whatever input is still queued is handled now: a second run would start here, and
    // it would ask the server and open its message before returning.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(server_.Requests().size() - before, 1);
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].text, kWrongUrl + kNotFound);
    EXPECT_EQ(window->Page(), pgWork);
  }
}

TEST_F(MainWindowTest, ACompletedDownloadShowsNoMessageAndKeepsTheAddress) {
  const QByteArray body = LoopbackServer::Pattern(100000);
  server_.Answer("/dir/file.zip", tServerAnswer::Ok(body));
  TfrmURL *window = Open();
  const QString url = server_.Url("/dir/file.zip");

  tModalAnswer answer;
  tSaveDialogSeen dialog;
  ChooseInSaveDialog(answer, Path(QStringLiteral("saved.zip")), &dialog);
  answer.ClickButton(QStringLiteral("Yes")); // create the new file
  Download(url);

  EXPECT_EQ(dialog.title, QStringLiteral("Please assign target file"));
  EXPECT_EQ(dialog.folder, QDir(folder_.path()).absolutePath());
  EXPECT_EQ(dialog.filters, QStringList{QStringLiteral("*.zip (*.zip)")});
  EXPECT_EQ(dialog.suffix, QStringLiteral("zip"));
  EXPECT_EQ(dialog.proposedName, QStringLiteral("file.zip"));
  ASSERT_EQ(answer.Seen().size(), 2u); // the save dialog and its create question
  EXPECT_FALSE(answer.AnyUnexpected());

  EXPECT_EQ(ReadFile(Path(QStringLiteral("saved.zip"))), body);
  EXPECT_EQ(window->LastOutcome().end, deCompleted);
  EXPECT_EQ(window->Page(), pgWork);
  EXPECT_EQ(window->cmbUrl->currentText(), QString());
  EXPECT_EQ(History(window), QStringList{url});
  EXPECT_FALSE(window->SecretPanel->isHidden());
  EXPECT_TRUE(window->pnlDownload->isHidden());
  EXPECT_EQ(window->Flow().DownloadUrl(), url);
  EXPECT_EQ(window->Flow().TargetFileName(), Path(QStringLiteral("saved.zip")));
  EXPECT_EQ(LastSaveFolder, folder_.path() + QLatin1Char('/'));
}

TEST_F(MainWindowTest, ASecondSaveDialogOpensInTheFolderChosenLast) {
  server_.Answer("/a.txt", tServerAnswer::Ok("a"));
  QTemporaryDir other;
  TfrmURL *window = Open();
  const QString url = server_.Url("/a.txt");
  tModalAnswer answer;
  tSaveDialogSeen first, second;
  ChooseInSaveDialog(answer, other.filePath(QStringLiteral("one.txt")), &first);
  answer.ClickButton(QStringLiteral("Yes"));
  Download(url);
  ChooseInSaveDialog(answer, other.filePath(QStringLiteral("two")), &second);
  answer.ClickButton(QStringLiteral("Yes"));
  Download(url);
  EXPECT_FALSE(answer.AnyUnexpected());
  EXPECT_EQ(second.folder, QDir(other.path()).absolutePath());
  // The default extension completes a name typed without one.
  EXPECT_EQ(ReadFile(other.filePath(QStringLiteral("two.txt"))), QByteArray("a"));
  EXPECT_EQ(History(window), QStringList{url});
  (void)window;
}

TEST_F(MainWindowTest, TheSaveDialogFilterAndExtensionFollowTheProposedName) {
  struct {
    const char *name;
    const char *filter;
    const char *suffix;
  } const cases[] = {
      {"file.zip", "*.zip (*.zip)", "zip"},
      {"archive.tar.gz", "*.gz (*.gz)", "gz"},
      {"get.php?id=5", "*.php?id=5 (*.php?id=5)", "php?id=5"},
      {"README", "*.* (*)", ""},
  };
  TfrmURL *window = Open();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TSaveDialog dialog;
    window->PrepareSaveDialog(dialog, QString::fromLatin1(c.name));
    EXPECT_EQ(dialog.nameFilters(), QStringList{QString::fromLatin1(c.filter)});
    EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(c.suffix));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(folder_.path()).absolutePath());
  }
}

// The save dialog's questions show a file name that looks like markup as it is.
TEST_F(MainWindowTest, TheSaveDialogsQuestionsShowTheFileNameAsItIs) {
  // No "/" in a name: markup without closing tags.
  const QString old = QStringLiteral("<i>old.bin"), fresh = QStringLiteral("<b>new<br>.bin");
  QFile existing(Path(old));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const QString missing = Path(QStringLiteral("<u>gone"));
  const struct {
    QString path, question;
  } cases[] = {
      {Path(old), TSaveDialog::ReplaceQuestion(old)},
      {Path(fresh), TSaveDialog::CreateQuestion(fresh)},
      {missing + QStringLiteral("/x.bin"), TSaveDialog::PathMissingText(missing)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    TSaveDialog dialog;
    dialog.setDirectory(folder_.path());
    tModalAnswer answer;
    ChooseInSaveDialog(answer, c.path);
    Qt::TextFormat format = Qt::AutoText;
    answer.Run([&format](QWidget *box) {
      if (auto *message = qobject_cast<QMessageBox *>(box)) format = message->textFormat();
      QTest::keyClick(box, Qt::Key_Escape); // No, or OK
    });
    answer.PressEscape(); // still in the save dialog: cancel it
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_EQ(answer.Seen().size(), 3u);
    EXPECT_FALSE(answer.AnyUnexpected());
    EXPECT_EQ(answer.Seen()[1].text, c.question);
    EXPECT_EQ(format, Qt::PlainText);
  }
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{old});
}

TEST_F(MainWindowTest, AFailedCheckOrAMissingNameKeepsTheBoxAndTheHistory) {
  server_.Answer("/", tServerAnswer::Ok("root"));
  server_.Answer("/gone.zip", tServerAnswer::Status(404, "missing"));
  struct {
    QString url;
    QString message;
  } const cases[] = {
      {server_.Url("/gone.zip"), kWrongUrl + kNotFound},
      {server_.Url("/"), kBadFileName},
      {server_.Url("/pub/.."), kBadFileName}, // the check asks for "/", which answers
      {LoopbackServer::RefusedUrl("/a.zip"),
       kWrongUrl + QStringLiteral("\nThe server refused the connection.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    TfrmURL *window = Open();
    tModalAnswer answer;
    answer.ClickButton(QStringLiteral("Close"));
    Download(c.url);
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].text, c.message);
    EXPECT_EQ(answer.Seen()[0].buttons, QStringList{QStringLiteral("Close")});
    EXPECT_EQ(window->Page(), pgWork);
    EXPECT_EQ(window->cmbUrl->currentText(), c.url);
    EXPECT_EQ(window->cmbUrl->count(), 0);
  }
}

// Every page change puts the focus on a control of the new page, Tab goes round the
// controls of "Work", and after the save dialog the window is active again with its box
// focused.
TEST_F(MainWindowTest, EveryPageFocusesOneOfItsControls) {
  const auto focusIn = [](const QWidget *control) {
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
  };
  TfrmURL *window = Open(false);
  EXPECT_TRUE(focusIn(window->btnNoInet));
  window = Open();
  EXPECT_TRUE(focusIn(window->cmbUrl));
  QTest::keyClicks(window->cmbUrl, QStringLiteral("x"));
  for (const QWidget *next :
       {static_cast<QWidget *>(window->btnDownload), static_cast<QWidget *>(window->btnExit),
        static_cast<QWidget *>(window->cmbUrl)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn(next)) << next->metaObject()->className();
  }
  window->SetPage(pgCheck);
  EXPECT_TRUE(focusIn(window->lblCheck));
  window->SetPage(pgLoad);
  EXPECT_TRUE(focusIn(window->btnStop));
  window->SetPage(pgWork);
  window->cmbUrl->lineEdit()->clear();

  server_.Answer("/f.bin", tServerAnswer::Ok("x"));
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    tModalAnswer answer;
    if (cancel) {
      answer.PressEscape();
    } else {
      ChooseInSaveDialog(answer, Path(QStringLiteral("f.bin")));
      answer.ClickButton(QStringLiteral("Yes")); // create the file
    }
    Download(server_.Url("/f.bin"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(focusIn(window->cmbUrl));
  }
}

// A screen reader finds the window and its controls by role and name.
TEST_F(MainWindowTest, ControlsHaveRolesAndNamesForScreenReaders) {
  TfrmURL *window = Open();
  struct {
    QWidget *control;
    QAccessible::Role role;
    QString name;
  } const cases[] = {
      {window, QAccessible::Window, window->windowTitle()},
      {window->cmbUrl, QAccessible::ComboBox, QStringLiteral("URL:")},
      {window->btnStop, QAccessible::Button, QStringLiteral("Stop")},
      {window->btnExit, QAccessible::Button, QStringLiteral("Exit")},
      {window->GradientCaption, QAccessible::TitleBar,
       QStringLiteral("Download from “Uniform Resource Locator” addresses")},
      {window->SecretPanel, QAccessible::StaticText,
       QStringLiteral("Please enter “Uniform Resource Locator” address")},
      {window->lblCheck, QAccessible::StaticText, QStringLiteral("Checking...")},
      {window->Gauge, QAccessible::ProgressBar, QStringLiteral("Download progress")},
      {window->ProgressBar, QAccessible::ProgressBar, QStringLiteral("Download progress")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.control->metaObject()->className());
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(c.control);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), c.role);
    EXPECT_EQ(access->text(QAccessible::Name), c.name);
  }
  EXPECT_FALSE(window->windowTitle().isEmpty());
}

TEST_F(MainWindowTest, ACancelledSaveDialogReturnsWithTheAddressInTheHistory) {
  server_.Answer("/f.bin", tServerAnswer::Ok("x"));
  TfrmURL *window = Open();
  const QString url = server_.Url("/f.bin");
  tModalAnswer answer;
  answer.PressEscape();
  Download(url);
  ASSERT_EQ(answer.Seen().size(), 1u);
  EXPECT_EQ(answer.Seen()[0].className, QStringLiteral("TSaveDialog"));
  EXPECT_EQ(window->Page(), pgWork);
  EXPECT_EQ(window->cmbUrl->currentText(), QString());
  EXPECT_EQ(History(window), QStringList{url});
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("f.bin"))));
  // The empty box's look: the prompt scrolls, no Download button.
  EXPECT_FALSE(window->SecretPanel->isHidden());
  EXPECT_TRUE(window->pnlDownload->isHidden());
}

// An address typed again as it stands in the history: Enter moves the focus to Download
// at once, and a second Enter presses it.
TEST_F(MainWindowTest, EnterAfterAnAddressRetypedFromTheHistoryMovesToDownload) {
  server_.Answer("/r.bin", tServerAnswer::Ok("x"));
  TfrmURL *window = Open();
  const QString url = server_.Url("/r.bin");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    tModalAnswer answer;
    answer.PressEscape(); // cancel the save dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::focusWidget(), window->cmbUrl);
    QTest::keyClicks(QApplication::focusWidget(), url);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), window->btnDownload);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answer.Seen().empty(); }, 10000));
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].className, QStringLiteral("TSaveDialog"));
    EXPECT_EQ(History(window), QStringList{url});
  }
}

// The box a screen reader meets: named by its label, its text as its only content, the
// hint in its description whether it holds text or not; the page and the box say the
// prompt's line while the box is empty.
TEST_F(MainWindowTest, TheUrlBoxIsALabelledEditableComboBox) {
  TfrmURL *window = Open();
  QComboBox *box = window->cmbUrl;
  QAccessibleInterface *access = QAccessible::queryAccessibleInterface(box);
  QAccessibleInterface *page =
      QAccessible::queryAccessibleInterface(window->_Notebook->widget(pgWork));
  ASSERT_NE(access, nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(access->role(), QAccessible::ComboBox);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("URL:"));
  const auto labels = access->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->object(), static_cast<QObject *>(window->lblUrl));
  EXPECT_EQ(labels[0].first->text(QAccessible::Name), QStringLiteral("URL:"));
  const QString hint =
      QStringLiteral("address “Uniform Resource Locator” sensitive to the register");
  const QString prompt = QStringLiteral("Please enter “Uniform Resource Locator” address");
  struct {
    const char *typed;
    QString pageDescription;
  } const cases[] = {{"", prompt}, {"abc", QString()}, {"", prompt}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    box->lineEdit()->clear();
    box->setFocus();
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    window->ComponentChange(box);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(box->lineEdit());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QString());
    EXPECT_EQ(field->text(QAccessible::Value), QString::fromLatin1(c.typed));
    EXPECT_EQ(access->text(QAccessible::Description),
              c.pageDescription.isEmpty() ? hint : c.pageDescription + QStringLiteral(". ") + hint);
    EXPECT_EQ(page->text(QAccessible::Description), c.pageDescription);
  }
}

TEST_F(MainWindowTest, RefusingToCreateTheFileKeepsTheSaveDialogOpen) {
  server_.Answer("/g.bin", tServerAnswer::Ok("x"));
  TfrmURL *window = Open();
  tModalAnswer answer;
  ChooseInSaveDialog(answer, Path(QStringLiteral("g.bin")));
  answer.ClickButton(QStringLiteral("No")); // do not create it
  answer.PressEscape();                     // the save dialog is still open: cancel it
  Download(server_.Url("/g.bin"));
  ASSERT_EQ(answer.Seen().size(), 3u);
  EXPECT_FALSE(answer.AnyUnexpected());
  EXPECT_EQ(answer.Seen()[2].className, QStringLiteral("TSaveDialog"));
  EXPECT_EQ(window->Page(), pgWork);
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("g.bin"))));
  EXPECT_EQ(server_.Requests().size(), 1); // the check only: no download was opened
}

TEST_F(MainWindowTest, AFolderThatDoesNotExistIsRefusedInTheSaveDialog) {
  server_.Answer("/h.bin", tServerAnswer::Ok("x"));
  TfrmURL *window = Open();
  tModalAnswer answer;
  ChooseInSaveDialog(answer, Path(QStringLiteral("missing/h.bin")));
  answer.ClickButton(QStringLiteral("OK")); // the path does not exist
  answer.PressEscape();                     // back in the save dialog: cancel it
  Download(server_.Url("/h.bin"));
  ASSERT_EQ(answer.Seen().size(), 3u);
  EXPECT_FALSE(answer.AnyUnexpected());
  EXPECT_TRUE(answer.Seen()[1].text.contains(QStringLiteral("does not exist")));
  EXPECT_EQ(answer.Seen()[2].className, QStringLiteral("TSaveDialog"));
  EXPECT_EQ(window->Page(), pgWork);
  EXPECT_FALSE(QDir(Path(QStringLiteral("missing"))).exists());
  EXPECT_EQ(server_.Requests().size(), 1);
}

TEST_F(MainWindowTest, HistoryKeepsEachAddressOnceMostRecentFirst) {
  for (const char *path : {"/a.zip", "/b.zip", "/c.zip", "/A.zip"})
    server_.Answer(path, tServerAnswer::Ok("x"));
  const QString a = server_.Url("/a.zip"), b = server_.Url("/b.zip"), c = server_.Url("/c.zip"),
                upperA = server_.Url("/A.zip");
  struct {
    QString url;
    QStringList history;
  } const steps[] = {
      {a, {a}},
      {b, {b, a}},
      {c, {c, b, a}},
      {a, {a, c, b}},              // reused from further down: moves to the top
      {a, {a, c, b}},              // the top reused: unchanged
      {upperA, {upperA, a, c, b}}, // differs in case only: a new entry
  };
  TfrmURL *window = Open();
  for (const auto &step : steps) {
    SCOPED_TRACE(step.url.toStdString());
    tModalAnswer answer;
    answer.PressEscape(); // cancel the save dialog: the history is kept already
    Download(step.url);
    EXPECT_EQ(History(window), step.history);
  }
}

// A body of 200000 bytes held by the server after 100000 of them.
class StopTest : public MainWindowTest {
protected:
  static constexpr int kHeldAt = 100000;
  void SetUp() override {
    MainWindowTest::SetUp();
    body_ = LoopbackServer::Pattern(2 * kHeldAt);
    server_.Answer("/big.bin", tServerAnswer::Gated(body_, kHeldAt));
  }
  // Answers the save dialog with target and, once the transfer is held, runs whileHeld.
  // Further answers are scheduled by the caller before it calls Download.
  void WhenHeld(tModalAnswer &answer, const QString &target, std::function<void()> whileHeld) {
    ChooseInSaveDialog(answer, target);
    answer.ClickButton(QStringLiteral("Yes"));
    When(
        [this] {
          return window_ && window_->Page() == pgLoad &&
                 window_->LastOutcome().bytesWritten == std::uint64_t(kHeldAt);
        },
        std::move(whileHeld));
  }
  QString Url() const { return server_.Url("/big.bin"); }
  QByteArray body_;
};

TEST_F(StopTest, StopThenYesOrCancelDecidesAboutThePartialFile) {
  struct {
    const char *removeAnswer;
    bool kept;
  } const cases[] = {{"Yes", false}, {"Cancel", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.removeAnswer);
    TfrmURL *window = Open();
    const QString target = Path(QStringLiteral("big.bin"));
    QFile::remove(target);
    tModalAnswer answer;
    WhenHeld(answer, target, [this] { window_->btnStop->click(); });
    answer.ClickButton(QStringLiteral("Yes"));
    answer.ClickButton(QString::fromLatin1(c.removeAnswer));
    Download(Url());
    // The stop question is answered after the Stop click; the remove question follows.
    ASSERT_EQ(answer.Seen().size(), 4u);
    EXPECT_EQ(answer.Seen()[2].text, kAbortQuestion);
    EXPECT_EQ(answer.Seen()[2].buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(answer.Seen()[3].text, kRemoveQuestion);
    EXPECT_EQ(answer.Seen()[3].buttons,
              (QStringList{QStringLiteral("Yes"), QStringLiteral("Cancel")}));
    EXPECT_EQ(window->LastOutcome().end, deStopped);
    EXPECT_EQ(QFile::exists(target), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadFile(target), body_.left(kHeldAt));
    }
    EXPECT_EQ(window->Page(), pgWork);
  }
}

// The end of a transfer, with and without a file the user had under the chosen name. The
// bytes go beside the target while the transfer runs; a completed transfer replaces the
// target, Yes to the remove question leaves the earlier file (or nothing), keeping puts the
// partial data under the chosen name. No other file is left in the folder.
TEST_F(StopTest, TheEndOfATransferDecidesWhatTheTargetHolds) {
  const QByteArray cutBody = LoopbackServer::Pattern(5000);
  server_.Answer("/whole.bin", tServerAnswer::Ok(body_));
  server_.Answer("/cut.bin", tServerAnswer::CutShort(cutBody, 9000));
  enum tEnd { completed, cut, stopped };
  struct {
    tEnd end;
    const char *removeAnswer; // nullptr: no question
  } const cases[] = {
      {completed, nullptr}, {cut, "Yes"}, {cut, "Cancel"}, {stopped, "Yes"}, {stopped, "Cancel"}};
  const QString target = Path(QStringLiteral("file.bin"));
  for (const auto &c : cases) {
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(testing::Message() << "end " << c.end << ", "
                                      << (c.removeAnswer ? c.removeAnswer : "no question")
                                      << (earlier ? ", earlier file" : ""));
      QFile::remove(target);
      if (earlier) {
        QFile mine(target);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("earlier");
      }
      TfrmURL *window = Open();
      tModalAnswer answer;
      QByteArray heldTarget;
      if (c.end == stopped) {
        WhenHeld(answer, target, [&] {
          heldTarget = ReadFile(target);
          window_->btnStop->click();
        });
        answer.ClickButton(QStringLiteral("Yes")); // stop
      } else {
        ChooseInSaveDialog(answer, target);
        answer.ClickButton(QStringLiteral("Yes")); // create or replace
      }
      if (c.removeAnswer) answer.ClickButton(QString::fromLatin1(c.removeAnswer));
      Download(c.end == completed ? server_.Url("/whole.bin")
               : c.end == cut     ? server_.Url("/cut.bin")
                                  : Url());
      EXPECT_FALSE(answer.AnyUnexpected());
      if (c.end == stopped) {
        EXPECT_EQ(heldTarget, earlier ? QByteArray("earlier") : QByteArray());
      }
      if (c.removeAnswer) {
        EXPECT_EQ(answer.Seen().back().text, kRemoveQuestion + (c.end == cut ? kCutShort : ""));
      }
      const QByteArray partial = c.end == cut ? cutBody : body_.left(kHeldAt);
      const QByteArray expected = c.end == completed ? body_
                                  : QByteArray(c.removeAnswer) == "Cancel"
                                      ? partial
                                  : earlier ? QByteArray("earlier")
                                            : QByteArray();
      EXPECT_EQ(QFile::exists(target), !expected.isEmpty());
      EXPECT_EQ(ReadFile(target), expected);
      EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden),
                expected.isEmpty() ? QStringList{} : QStringList{QStringLiteral("file.bin")});
      EXPECT_EQ(window->Page(), pgWork);
    }
  }
}

TEST_F(StopTest, StopAnsweredNoLetsTheTransferFinish) {
  TfrmURL *window = Open();
  const QString target = Path(QStringLiteral("big.bin"));
  tModalAnswer answer;
  WhenHeld(answer, target, [this] {
    window_->btnStop->click();
    server_.OpenGate();
  });
  answer.ClickButton(QStringLiteral("No"));
  Download(Url());
  EXPECT_EQ(answer.Seen().size(), 3u);
  EXPECT_FALSE(answer.AnyUnexpected());
  EXPECT_EQ(window->LastOutcome().end, deCompleted);
  EXPECT_EQ(ReadFile(target), body_);
}

// The Stop button has the focus on the "Load" page: Space presses it, and the question is
// answered with Tab and Space.
TEST_F(StopTest, StopAndItsQuestionWorkWithTheKeyboard) {
  TfrmURL *window = Open();
  const QString target = Path(QStringLiteral("big.bin"));
  tModalAnswer answer;
  bool stopFocused = false;
  WhenHeld(answer, target, [&] {
    stopFocused = QApplication::focusWidget() == window_->btnStop;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  });
  answer.Run([](QWidget *question) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    if (question->isVisible()) question->close();
  });
  answer.ClickButton(QStringLiteral("Yes")); // remove the partial file
  Download(Url());
  EXPECT_TRUE(stopFocused);
  ASSERT_EQ(answer.Seen().size(), 4u);
  EXPECT_EQ(answer.Seen()[2].text, kAbortQuestion);
  EXPECT_EQ(window->LastOutcome().end, deStopped);
  EXPECT_FALSE(QFile::exists(target));
}

// A screen reader's press on Stop returns before the question opens.
TEST_F(StopTest, AScreenReadersPressOnStopReturnsAtOnce) {
  TfrmURL *window = Open();
  tModalAnswer answer;
  bool returnedFirst = false;
  WhenHeld(answer, Path(QStringLiteral("big.bin")), [&] {
    QAccessibleInterface *stop = QAccessible::queryAccessibleInterface(window_->btnStop);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(QAccessible::Name), QStringLiteral("Stop"));
    stop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    returnedFirst = answer.Seen().size() == 2u && !QApplication::activeModalWidget();
  });
  answer.ClickButton(QStringLiteral("Yes"));
  answer.ClickButton(QStringLiteral("Yes"));
  Download(Url());
  EXPECT_TRUE(returnedFirst);
  ASSERT_EQ(answer.Seen().size(), 4u);
  EXPECT_EQ(answer.Seen()[2].text, kAbortQuestion);
  EXPECT_EQ(window->LastOutcome().end, deStopped);
}

// A modal window that F1 opens stands open for hold, with its own loop, as About does.
void HoldModalFromF1(std::chrono::milliseconds hold) {
  ShowAboutProc = [hold] {
    QDialog about;
    QTimer::singleShot(hold, &about, &QDialog::accept);
    about.exec();
  };
}

// Clicks the visible button captioned caption of dialog, if the dialog is still there.
void ClickLater(QWidget *dialog, std::chrono::milliseconds after, const QString &caption) {
  QTimer::singleShot(after, dialog, [dialog, caption] {
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
      if (button->isVisible() && tModalAnswer::PlainCaption(button->text()) == caption) {
        button->click();
        return;
      }
  });
}

// A window held open during a transfer does not hold the transfer: the server drops a
// connection on which nothing was read for 2 s, and the window stays open 4 s, whether it is
// About (F1) or the Stop question answered "No".
TEST_F(MainWindowTest, AModalWindowHeldOpenDoesNotStallTheTransfer) {
  using namespace std::chrono_literals;
  const QByteArray body = LoopbackServer::Pattern(24 * 1024 * 1024);
  tServerAnswer answerOfServer = tServerAnswer::Drip(body, 64 * 1024, 12ms); // about 5 s
  answerOfServer.sendTimeout = 2s;
  server_.Answer("/slow.bin", answerOfServer);
  enum tHeld { hdAbout, hdStopQuestion };
  for (const tHeld held : {hdAbout, hdStopQuestion}) {
    SCOPED_TRACE(held == hdAbout ? "About" : "the Stop question");
    TfrmURL *window = Open();
    const QString target = Path(QStringLiteral("slow.bin"));
    QFile::remove(target);
    HoldModalFromF1(4s);
    tModalAnswer answer;
    ChooseInSaveDialog(answer, target);
    answer.ClickButton(QStringLiteral("Yes")); // create the file
    std::uint64_t atOpen = 0, atClose = 0;
    if (held == hdStopQuestion)
      answer.Run([](QWidget *question) { ClickLater(question, 4s, QStringLiteral("No")); });
    else
      answer.Run([](QWidget *) {}); // it closes by itself
    When([this] { return window_ && window_->Page() == pgLoad; },
         [&] {
           atOpen = window_->LastOutcome().bytesWritten;
           if (held == hdAbout)
             QTest::keyClick(window_, Qt::Key_F1);
           else
             window_->btnStop->click();
           atClose = window_->LastOutcome().bytesWritten;
         });
    Download(server_.Url("/slow.bin"));
    EXPECT_FALSE(answer.AnyUnexpected());
    EXPECT_EQ(window->LastOutcome().end, deCompleted);
    EXPECT_GT(atClose, atOpen + 8 * 1024 * 1024); // the bytes came while it was open
    EXPECT_TRUE(ReadFile(target) == body);
    EXPECT_EQ(window->Page(), pgWork);
  }
  ShowAboutProc = &TfrmURL::ShowAbout;
}

// The Stop question still open when the transfer completes closes by itself; the download is
// complete and nothing else is asked.
TEST_F(StopTest, TheStopQuestionClosesWhenTheTransferEnds) {
  TfrmURL *window = Open();
  const QString target = Path(QStringLiteral("big.bin"));
  tModalAnswer answer;
  bool questionGone = false;
  WhenHeld(answer, target, [&] {
    QTimer::singleShot(300, [this] { server_.OpenGate(); });
    window_->btnStop->click(); // returns once the question has closed
    questionGone = !QApplication::activeModalWidget();
  });
  answer.Run([](QWidget *) {}); // the question is seen, and left open
  Download(Url());
  EXPECT_TRUE(questionGone);
  ASSERT_EQ(answer.Seen().size(), 3u);
  EXPECT_EQ(answer.Seen()[2].text, kAbortQuestion);
  EXPECT_EQ(window->LastOutcome().end, deCompleted);
  EXPECT_EQ(ReadFile(target), body_);
  EXPECT_FALSE(window->Flow().Transfer().StopRequested());
  // A click that comes after the end (Enter on Stop is delivered a moment later) asks nothing.
  window->btnStop->click();
  EXPECT_EQ(answer.Seen().size(), 3u);
}

// A modal window open over the check does not fail it: the answer that comes meanwhile is
// taken once the window closes, and the save dialog follows.
TEST_F(MainWindowTest, TheCheckGoesOnUnderAModalWindow) {
  using namespace std::chrono_literals;
  tServerAnswer late = tServerAnswer::Ok("late");
  late.headerDelay = 500ms;
  server_.Answer("/late.txt", late);
  TfrmURL *window = Open();
  window->SetNetworkLimits({.check = 1s}); // shorter than the window stays open
  HoldModalFromF1(2s);
  When([this] { return window_ && window_->Page() == pgCheck; },
       [this] { QTest::keyClick(window_, Qt::Key_F1); });
  tModalAnswer answer;
  answer.Run([](QWidget *) {}); // the stand-in for About closes by itself
  answer.Run([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  Download(server_.Url("/late.txt"));
  ShowAboutProc = &TfrmURL::ShowAbout;
  ASSERT_EQ(answer.Seen().size(), 2u);
  EXPECT_EQ(answer.Seen()[0].className, QStringLiteral("QDialog"));
  EXPECT_EQ(answer.Seen()[1].className, QStringLiteral("TSaveDialog"));
  EXPECT_EQ(History(window).value(0), server_.Url("/late.txt"));
}

TEST_F(StopTest, TheLoadPageShowsTheGaugeOrTheBarWithTheCount) {
  tServerAnswer withoutLength = tServerAnswer::Gated(LoopbackServer::Pattern(2 * kHeldAt), kHeldAt);
  withoutLength.framing = tServerAnswer::tFraming::Close;
  struct {
    bool declared;
    const char *info;
  } const cases[] = {{true, "It remains to download "}, {false, "Downloaded "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.declared);
    if (!c.declared) server_.Answer("/big.bin", withoutLength);
    TfrmURL *window = Open();
    tModalAnswer answer;
    bool checked = false;
    WhenHeld(answer, Path(QStringLiteral("load.bin")), [&] {
      // The widgets take the values at screen rate: wait for them.
      EXPECT_TRUE(QTest::qWaitFor(
          [window] { return window->lblLoad->text() == QStringLiteral("100,000"); }, 10000))
          << window->lblLoad->text().toStdString();
      EXPECT_EQ(window->lblInfo->text(), QString::fromLatin1(c.info));
      EXPECT_EQ(window->Gauge->isVisible(), c.declared);
      EXPECT_EQ(window->ProgressBar->isVisible(), !c.declared);
      if (c.declared) {
        EXPECT_EQ(window->Gauge->PercentDone(), 50);
      }
      // The row reads info text, count, " byte ", flush right.
      EXPECT_LT(window->lblInfo->x(), window->lblLoad->x());
      EXPECT_EQ(window->lblInfo->geometry().right() + 1, window->lblLoad->x());
      EXPECT_EQ(window->lblLoad->geometry().right() + 1, window->lblByte->x());
      EXPECT_EQ(window->lblByte->geometry().right() + 1, window->pnlInformation->width());
      checked = true;
      server_.OpenGate();
    });
    Download(Url());
    server_.CloseGate();
    EXPECT_TRUE(checked);
    EXPECT_EQ(window->LastOutcome().end, deCompleted);
  }
}

TEST_F(MainWindowTest, AFailedOpenLeavesAFileTheUserHadUntouched) {
  server_.Answer("/doc.txt", tServerAnswer::Ok("new"));
  const QString target = Path(QStringLiteral("doc.txt"));
  {
    QFile mine(target);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
  }
  TfrmURL *window = Open();
  tModalAnswer answer;
  // The check passes; by the time the download opens, the server answers 500.
  answer.Run([&](QWidget *dialog) {
    server_.Answer("/doc.txt", tServerAnswer::Status(500, "broken"));
    auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
    ASSERT_NE(fileDialog, nullptr);
    Type(fileDialog, target);
  });
  answer.ClickButton(QStringLiteral("Yes")); // replace the existing file
  answer.ClickButton(QStringLiteral("Close"));
  Download(server_.Url("/doc.txt"));
  ASSERT_EQ(answer.Seen().size(), 3u);
  EXPECT_EQ(answer.Seen()[2].text,
            kErrorLoading + QStringLiteral("\nThe server answered 500 Internal Server Error."));
  EXPECT_EQ(answer.Seen()[2].buttons, QStringList{QStringLiteral("Close")});
  EXPECT_EQ(window->LastOutcome().end, deOpenFailed);
  EXPECT_EQ(ReadFile(target), QByteArray("mine"));
  EXPECT_EQ(window->Page(), pgWork);
}

TEST_F(MainWindowTest, ABodyCutShortOffersToRemoveTheFileItCreated) {
  server_.Answer("/cut.bin", tServerAnswer::CutShort(LoopbackServer::Pattern(5000), 9000));
  const QString target = Path(QStringLiteral("cut.bin"));
  Open();
  tModalAnswer answer;
  ChooseInSaveDialog(answer, target);
  answer.ClickButton(QStringLiteral("Yes"));
  answer.ClickButton(QStringLiteral("Yes"));
  Download(server_.Url("/cut.bin"));
  ASSERT_EQ(answer.Seen().size(), 3u);
  EXPECT_EQ(answer.Seen()[2].text, kRemoveQuestion + kCutShort);
  EXPECT_FALSE(QFile::exists(target));
}

// A main window one of whose Download steps breaks: the check, the save dialog or the
// transfer (its progress line).
enum class tBrokenStep { check, saveDialog, transfer };

class tBreakingWindow : public TfrmURL {
public:
  explicit tBreakingWindow(tBrokenStep step) : step_(step) {}
  void SetCount(std::uint64_t count) override {
    if (step_ == tBrokenStep::transfer && ++counts_ > 1) throw std::runtime_error("count broke");
    TfrmURL::SetCount(count);
  }

protected:
  tCheckResult CheckAddress(const QString &address) override {
    if (step_ == tBrokenStep::check) throw std::runtime_error("check broke");
    return TfrmURL::CheckAddress(address);
  }
  QString RunSaveDialog(const QString &proposed) override {
    const QString chosen = TfrmURL::RunSaveDialog(proposed);
    if (step_ == tBrokenStep::saveDialog) throw std::runtime_error("save dialog broke");
    return chosen;
  }

private:
  tBrokenStep step_;
  int counts_ = 0;
};

TEST_F(MainWindowTest, AnExceptionInAnyDownloadStepLeavesTheWindowUsable) {
  server_.Answer("/big.bin", tServerAnswer::Ok(LoopbackServer::Pattern(200000)));
  for (const tBrokenStep step :
       {tBrokenStep::check, tBrokenStep::saveDialog, tBrokenStep::transfer}) {
    SCOPED_TRACE(static_cast<int>(step));
    Open(true, [step] { return new tBreakingWindow(step); });
    tModalAnswer answer;
    if (step != tBrokenStep::check) {
      ChooseInSaveDialog(answer, Path(QStringLiteral("big.bin")));
      answer.ClickButton(QStringLiteral("Yes")); // create the file
    }
    const QString url = server_.Url("/big.bin");
    EXPECT_THROW(Download(url), std::runtime_error);
    EXPECT_EQ(window_->Page(), pgWork);
    // The box keeps an address that never passed the check; the prompt or the Download
    // button follows what the box holds.
    const QString kept = step == tBrokenStep::check ? url : QString();
    EXPECT_EQ(window_->cmbUrl->currentText(), kept);
    EXPECT_EQ(window_->SecretPanel->isHidden(), !kept.isEmpty());
    EXPECT_EQ(window_->pnlDownload->isHidden(), kept.isEmpty());
    EXPECT_FALSE(answer.AnyUnexpected());
    EXPECT_TRUE(window_->close());
    QFile::remove(Path(QStringLiteral("big.bin")));
  }
}

} // namespace

namespace {

// The accessibility events the kit's widgets send while it lives, as a screen reader would
// get them.
class tAllEvents {
public:
  tAllEvents() {
    current_ = this;
    previous_ = SetKitEventObserver(&Record);
  }
  ~tAllEvents() {
    SetKitEventObserver(previous_);
    current_ = nullptr;
  }
  int Count(const QObject *object, QAccessible::Event type) const {
    int count = 0;
    for (const auto &[sender, kind] : events)
      if (sender == object && kind == type) ++count;
    return count;
  }
  // The events of widgets inside window.
  int CountIn(const QWidget *window) const {
    int count = 0;
    for (const auto &[sender, kind] : events)
      if (sender && sender->isWidgetType() && static_cast<QWidget *>(sender)->window() == window)
        ++count;
    return count;
  }
  std::vector<std::pair<QObject *, QAccessible::Event>> events;

private:
  static void Record(QAccessibleEvent *event) {
    if (current_) current_->events.emplace_back(event->object(), event->type());
  }
  static inline tAllEvents *current_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace

// A reader keeps up with a transfer: the count and the gauge are told about once a second
// however fast the chunks come, and the page that comes back says how the download ended.
TEST_F(MainWindowTest, AScreenReaderIsToldOfATransferAtItsOwnPace) {
  struct {
    const char *name;
    tServerAnswer answer;
  } const cases[] = {
      {"fast, with a length", tServerAnswer::Ok(LoopbackServer::Pattern(8 << 20))},
      {"fast, without a length", tServerAnswer::WithoutLength(LoopbackServer::Pattern(8 << 20))},
      {"slow drip", tServerAnswer::Drip(LoopbackServer::Pattern(160 << 10), 4096,
                                        std::chrono::milliseconds(50))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    server_.Answer("/paced.bin", c.answer);
    TfrmURL *window = Open();
    const QString target = Path(QStringLiteral("paced.bin"));
    QFile::remove(target);
    tModalAnswer answer;
    ChooseInSaveDialog(answer, target);
    answer.ClickButton(QStringLiteral("Yes")); // create the file
    QElapsedTimer clock;
    int seconds = 0;
    {
      const tAllEvents told;
      clock.start();
      Download(server_.Url("/paced.bin"));
      seconds = int(clock.elapsed() / 1000);
      EXPECT_EQ(window->LastOutcome().end, deCompleted);
      // At most one a second, and the first at once.
      EXPECT_LE(told.Count(window->lblLoad, QAccessible::NameChanged), seconds + 2);
      EXPECT_LE(told.Count(window->Gauge, QAccessible::ValueChanged), seconds + 2);
      // Everything the window's painted widgets said: a few events a second, the page
      // changes of the whole download included.
      EXPECT_LE(told.CountIn(window), 4 * seconds + 30) << seconds << " s";
    }
    EXPECT_EQ(QFileInfo(target).size(), c.answer.body.size());
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(window->cmbUrl);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text(QAccessible::Description)
                    .startsWith(QStringLiteral("Download complete: paced.bin. Please enter")))
        << box->text(QAccessible::Description).toStdString();
    // What is typed next ends that report.
    QTest::keyClicks(window->cmbUrl, QStringLiteral("x"));
    EXPECT_FALSE(box->text(QAccessible::Description).startsWith(QStringLiteral("Download")));
  }
}

// The window system shows a new cursor only when the pointer moves; after a page change the
// control under the resting pointer shows its cursor at once: no busy cursor over "Work".
TEST_F(MainWindowTest, TheCursorUnderAStillPointerFollowsThePage) {
  TfrmURL *window = Open();
  window->pnlLoading->setCursor(Qt::WaitCursor);
  window->pnlCheck->setCursor(Qt::BusyCursor);
  window->pnlGeneralPanel->setCursor(Qt::ArrowCursor);
  const QPoint still = window->_Notebook->mapToGlobal(QPoint(20, 10));
  QCursor::setPos(still);
  ASSERT_EQ(QCursor::pos(), still);
  const std::pair<int, Qt::CursorShape> steps[] = {{pgCheck, Qt::BusyCursor},
                                                   {pgWork, Qt::ArrowCursor},
                                                   {pgLoad, Qt::WaitCursor},
                                                   {pgWork, Qt::ArrowCursor}};
  for (const auto &[page, shape] : steps) {
    SCOPED_TRACE(page);
    window->SetPage(page);
    EXPECT_EQ(window->windowHandle()->cursor().shape(), shape);
  }
}
