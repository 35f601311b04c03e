// What a keyboard user and a screen reader meet in the kit and the small windows: the
// roles, names and values of the painted widgets and the events that tell of their
// changes, the message dialog's keys and alert, and the already-running window.
#include "kit/CycleBar.h"
#include "kit/FocusReturn.h"
#include "kit/Fonts.h"
#include "kit/EventPace.h"
#include "kit/Gauge.h"
#include "kit/GradientCaption.h"
#include "kit/KitAccessible.h"
#include "kit/MessageDialog.h"
#include "kit/MessageLabel.h"
#include "kit/RxLabel.h"
#include "kit/SecretPanel.h"
#include "kit/VornBitBtn.h"
#include "kit/VornMsg.h"
#include "mainwindow/FrmURLDesign.h"
#include "mainwindow/LoadProgress.h"
#include "startup/FrmRunning.h"
#include "state/ProgramState.h"
#include "support/ModalAnswer.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

QAccessibleInterface *Access(QObject *object) {
  QAccessibleInterface *access = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(access, nullptr);
  return access;
}

// The accessibility events sent while it lives, as a screen reader would get them.
class tEventLog {
public:
  struct tEvent {
    QObject *object;
    QAccessible::Event type;
    QVariant value;
  };
  tEventLog() {
    current_ = this;
    previous_ = SetKitEventObserver(&Record);
  }
  ~tEventLog() {
    SetKitEventObserver(previous_);
    current_ = nullptr;
  }
  int Count(QObject *object, QAccessible::Event type) const {
    int count = 0;
    for (const tEvent &event : events)
      if (event.object == object && event.type == type) ++count;
    return count;
  }
  std::vector<tEvent> events;

private:
  static void Record(QAccessibleEvent *event) {
    if (!current_) return;
    QVariant value;
    if (event->type() == QAccessible::ValueChanged)
      value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
    current_->events.push_back({event->object(), event->type(), value});
  }
  static inline tEventLog *current_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

// The key goes where the keyboard focus is, as a typed key does.
void Press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : window, Qt::Key(key), modifiers);
}

class AccessTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    InitialiseProgramState();
    InstallFontSubstitutes();
    ProgramTitle = QStringLiteral("Tarvel");
  }
};

TEST_F(AccessTest, PaintedWidgetsAreNamedByWhatTheyShow) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tarvel"));
  auto *label = new TRxLabel(QStringLiteral("Checking..."), &window);
  auto *message = new TMessageLabel(&window);
  message->setText(QStringLiteral("Are you sure\r\n\t     and &Exit && go?"));
  auto *prompt = new TSecretPanel(&window);
  prompt->AddLine(QStringLiteral("Please enter an address"));
  auto *caption = new TRxGradientCaption(&window);
  caption->SetMinimizeButton(true);
  struct {
    QWidget *widget;
    QAccessible::Role role;
    QString name;
  } const cases[] = {
      {label, QAccessible::StaticText, QStringLiteral("Checking...")},
      {message, QAccessible::StaticText, QStringLiteral("Are you sure and Exit & go?")},
      {prompt, QAccessible::StaticText, QStringLiteral("Please enter an address")},
      {caption, QAccessible::TitleBar, QStringLiteral("Tarvel")},
      {caption->IconButtonWidget(), QAccessible::Button, QStringLiteral("window menu")},
      {caption->CloseButtonWidget(), QAccessible::Button, QStringLiteral("click here to close")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.widget->metaObject()->className());
    QAccessibleInterface *access = Access(c.widget);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), c.role);
    EXPECT_EQ(access->text(QAccessible::Name), c.name);
  }
  // The caption bar's buttons are named as their hints say.
  EXPECT_EQ(caption->CloseButtonWidget()->toolTip(), QStringLiteral(" click here to close "));

  // A change of what they show is told, with the new name.
  tEventLog log;
  label->setText(QStringLiteral("Download"));
  message->setText(QStringLiteral("Error loading"));
  caption->SetCaption(QStringLiteral("Download from addresses"));
  prompt->AddLine(QStringLiteral("second"));
  for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(message),
                          static_cast<QWidget *>(caption), static_cast<QWidget *>(prompt)})
    EXPECT_EQ(log.Count(widget, QAccessible::NameChanged), 1) << widget->metaObject()->className();
  EXPECT_EQ(Access(label)->text(QAccessible::Name), QStringLiteral("Download"));
  EXPECT_EQ(Access(caption)->text(QAccessible::Name), QStringLiteral("Download from addresses"));
}

// The gauge is a progress bar whose value is the whole percentage; a screen reader hears
// of a new percentage at once, then at most about once a second however often the
// progress moves, and the last one when the burst is over.
TEST_F(AccessTest, GaugeIsAProgressBarThatTellsItsPercentageAtAReadersPace) {
  TGauge gauge;
  gauge.setAccessibleName(QStringLiteral("Download progress"));
  gauge.SetMaxValue(1000);
  QAccessibleInterface *access = Access(&gauge);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::ProgressBar);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Download progress"));
  QAccessibleValueInterface *value = access->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);

  tEventLog log;
  for (int i = 0; i < 1000; ++i)
    gauge.AddProgress(1);
  EXPECT_EQ(value->currentValue().toInt(), 100);
  EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("100%"));
  const auto told = [&] {
    std::vector<int> values;
    for (const auto &event : log.events)
      if (event.object == &gauge && event.type == QAccessible::ValueChanged)
        values.push_back(event.value.toInt());
    return values;
  };
  ASSERT_FALSE(told().empty());
  EXPECT_EQ(told().front(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return told().back() == 100; }, 5000));
  EXPECT_LE(told().size(), 3u);
  gauge.SetProgress(370);
  EXPECT_EQ(value->currentValue().toInt(), 37);
  EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("37%"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told().back() == 37; }, 5000));
  // A move within the same percentage tells nothing, however long after: a wrong event would
  // come when the interval after the last one is over, and nothing else marks that moment.
  const std::size_t before = told().size();
  gauge.SetProgress(375);
  QTest::qWait(kSpokenIntervalMs + 100);
  EXPECT_EQ(told().size(), before);
}

// A transfer of unknown size: the progress line reaches a screen reader as the description
// of the cycling bar and of the Stop button (which has the keyboard focus), first one
// reader's interval after the start, then at most once per interval, with the newest count.
// The bar has no value of its own to read. A gauge's transfer and the end take it back.
TEST_F(AccessTest, CountOfAnUnknownSizeIsToldAtAReadersPace) {
  struct tLoadPage : TfrmURLDesign {
    tLoadPage() : TfrmURLDesign(nullptr) {}
  } design;
  TLoadProgress progress(design);
  constexpr int kInterval = 200;
  progress.SetSpokenCountInterval(kInterval);
  QWidget *bar = design.ProgressBar;
  QWidget *stop = design.btnStop;
  tEventLog log;
  const auto told = [&](QObject *widget) {
    return log.Count(widget, QAccessible::DescriptionChanged);
  };
  const auto description = [](QWidget *widget) {
    return Access(widget)->text(QAccessible::Description);
  };

  progress.ShowBar();
  progress.SetInfoText(QStringLiteral("Downloaded "));
  progress.SetCountText(QStringLiteral("0"));
  EXPECT_EQ(told(bar), 0);
  for (int i = 1; i <= 1000; ++i)
    progress.SetCountText(QString::number(i) + QStringLiteral(",000"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told(bar) > 0; }, 10000));
  QTest::qWait(3 * kInterval);
  EXPECT_LE(told(bar), 2);
  EXPECT_EQ(told(stop), told(bar));
  EXPECT_EQ(description(bar), QStringLiteral("Downloaded 1000,000 byte"));
  EXPECT_EQ(description(stop), QStringLiteral("Downloaded 1000,000 byte"));
  EXPECT_EQ(Access(bar)->role(), QAccessible::ProgressBar);
  EXPECT_EQ(Access(bar)->valueInterface(), nullptr);

  const int before = told(bar);
  progress.SetCountText(QStringLiteral("1001,000"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told(bar) > before; }, 10000));
  EXPECT_EQ(description(stop), QStringLiteral("Downloaded 1001,000 byte"));

  // The end takes the line back, and a change still waiting is never told.
  progress.SetCountText(QStringLiteral("1002,000"));
  progress.End();
  EXPECT_TRUE(description(bar).isEmpty());
  EXPECT_TRUE(description(stop).isEmpty());
  const int atEnd = told(bar);
  QTest::qWait(3 * kInterval);
  EXPECT_EQ(told(bar), atEnd);

  // A gauge's transfer tells its percentage; the count stays untold.
  progress.ShowGauge(1000);
  for (int i = 1; i <= 100; ++i)
    progress.SetCountText(QString::number(i));
  QTest::qWait(3 * kInterval);
  EXPECT_EQ(told(bar), atEnd);
  EXPECT_EQ(told(stop), atEnd);
}

// The dialog is an alert that carries its message; the icon is named by the kind.
TEST_F(AccessTest, MessageDialogIsAnAlertWithItsTextAndANamedIcon) {
  struct {
    std::uint8_t kind;
    const char *icon;
  } const cases[] = {{mkInformation, "Information"}, {mkError, "Error"},
                     {mkWarningQuery, "Warning"},    {mkQuestion, "Question"},
                     {mkConfirmExit, "Question"},    {8, ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.kind));
    tEventLog log;
    auto dialog = BuildMessageDialog(QStringLiteral("Error when loading.\r\nRemove it?"), c.kind);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return layoutDone; }, 10000));
    QAccessibleInterface *access = Access(dialog.get());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::AlertMessage);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Tarvel"));
    EXPECT_EQ(access->text(QAccessible::Description), QString::fromUtf8(c.icon));
    EXPECT_EQ(Access(dialog->lblTitle)->text(QAccessible::Name),
              QStringLiteral("Error when loading. Remove it?"));
    EXPECT_EQ(Access(dialog->imgIcon)->text(QAccessible::Name), QString::fromUtf8(c.icon));
    EXPECT_EQ(log.Count(dialog.get(), QAccessible::Alert), 1);
  }
}

// The names and descriptions a screen reader reads in the tree under access (a window's
// value, which a stock message box fills with its text, is not read out).
QStringList TextsUnder(QAccessibleInterface *access) {
  QStringList texts;
  for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description})
    if (!access->text(kind).isEmpty()) texts.append(access->text(kind));
  for (int i = 0; i < access->childCount(); ++i)
    if (QAccessibleInterface *child = access->child(i)) texts += TextsUnder(child);
  return texts;
}

// The message is read once, as a stock message box's is: the window is named by its
// title, the text sits in one place, and the buttons are there for Tab.
TEST_F(AccessTest, MessageIsExposedOnceAsInAStockMessageBox) {
  const QString text = QStringLiteral("Wrong address");
  QMessageBox stock(QMessageBox::Critical, QStringLiteral("Tarvel"), text, QMessageBox::Close);
  stock.show();
  auto dialog = BuildMessageDialog(text, mkError);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitFor([] { return layoutDone; }, 10000));
  struct {
    const char *name;
    QWidget *window;
    QString description;
  } const cases[] = {{"stock", &stock, QString()}, {"ours", dialog.get(), "Error"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface *access = Access(c.window);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Tarvel"));
    EXPECT_EQ(access->text(QAccessible::Description), c.description);
    EXPECT_EQ(access->role(), QAccessible::AlertMessage);
    const QStringList texts = TextsUnder(access);
    EXPECT_EQ(texts.count(text), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    // The kind is said once (ours), or not at all (stock).
    EXPECT_EQ(texts.count(QStringLiteral("Error")) > 0, !c.description.isEmpty());
    const auto buttons = c.window->findChildren<QAbstractButton *>();
    EXPECT_FALSE(buttons.isEmpty());
  }
}

// A message with its cause under it is read once, both lines, however the cause wraps on
// the screen; a cause that starts a sentence is set off from a line without a closing mark.
TEST_F(AccessTest, MessageAndItsCauseAreReadOnce) {
  const QString host = QStringLiteral("very-long-host-name-part.").repeated(20) + "example";
  struct {
    QString text;
    QString spoken;
  } const cases[] = {
      {QStringLiteral("Wrong “Uniform Resource Locator” address\nThe server answered 404 Not Found."),
       QStringLiteral("Wrong “Uniform Resource Locator” address. The server answered 404 Not Found.")},
      {QStringLiteral("Error when loading. Remove the saved file?\nThe disk is full."),
       QStringLiteral("Error when loading. Remove the saved file? The disk is full.")},
      {QStringLiteral("Неверный адрес «Uniform Resource Locator»\nСервер ответил 404 Not Found."),
       QStringLiteral("Неверный адрес «Uniform Resource Locator». Сервер ответил 404 Not Found.")},
      {QStringLiteral("Error loading\nNo server is known by the name ") + host + ".",
       QStringLiteral("Error loading. No server is known by the name ") + host + "."},
      {Text(txtConfirmExit), QStringLiteral("Are you sure do you want to close this application "
                                            "and Exit from program?")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.spoken.left(40).toStdString());
    tEventLog log;
    auto dialog = BuildMessageDialog(c.text, mkError);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return layoutDone; }, 10000));
    QAccessibleInterface *access = Access(dialog.get());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(Access(dialog->lblTitle)->text(QAccessible::Name), c.spoken);
    const QStringList texts = TextsUnder(access);
    EXPECT_EQ(texts.count(c.spoken), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    // Neither line is read a second time on its own.
    for (const QString &line : TMessageLabel::Lines(c.text))
      EXPECT_FALSE(texts.contains(line.trimmed()));
    EXPECT_EQ(log.Count(dialog.get(), QAccessible::Alert), 1);
  }
}

// No button has the focus when the dialog opens, so Enter and Space alone do nothing;
// Tab reaches the visible buttons in turn and Space or Enter presses the focused one.
TEST_F(AccessTest, MessageDialogButtonsAreReachedWithTabOnly) {
  struct {
    const char *name;
    std::uint8_t kind;
    std::vector<int> keys; // after Enter and Space alone have done nothing
    QStringList focused;   // the button that each Tab gave the focus to
    bool answer;
  } const cases[] = {
      {"Tab, Space: Yes", mkQuestion, {Qt::Key_Tab, Qt::Key_Space}, {"Yes"}, true},
      {"Tab, Enter: Yes", mkConfirmExit, {Qt::Key_Tab, Qt::Key_Return}, {"Yes"}, true},
      {"Tab, Tab, Space: No",
       mkQuestion,
       {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space},
       {"Yes", "No"},
       false},
      {"one button: Tab, Enter", mkError, {Qt::Key_Tab, Qt::Key_Return}, {"Close"}, false},
      {"Tab, Escape: no answer", mkQuestion, {Qt::Key_Tab, Qt::Key_Escape}, {"Yes"}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    tModalAnswer answer;
    QStringList focused;
    bool stayedOpen = false;
    answer.Run([&](QWidget *dialog) {
      EXPECT_EQ(QApplication::focusWidget(), dialog);
      Press(dialog, Qt::Key_Return);
      Press(dialog, Qt::Key_Space);
      stayedOpen = dialog->isVisible();
      for (const int key : c.keys) {
        if (!dialog->isVisible()) break;
        Press(dialog, key);
        if (key != Qt::Key_Tab) continue;
        const auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        focused.append(button ? tModalAnswer::PlainCaption(button->text()) : QString());
      }
      if (dialog->isVisible()) dialog->close();
    });
    EXPECT_EQ(ShowMessageCentred(QStringLiteral("Sure?"), c.kind), c.answer);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(answer.AnyUnexpected());
    EXPECT_EQ(focused, c.focused);
  }
}

// Alt+Space opens the window's menu from the keyboard.
TEST_F(AccessTest, AltSpaceOpensTheWindowMenu) {
  auto dialog = BuildMessageDialog(QStringLiteral("Hi"), mkInformation);
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  Press(dialog.get(), Qt::Key_Space, Qt::AltModifier);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return dialog->GradientCaption->SystemMenu()->isVisible(); }, 5000));
  dialog->GradientCaption->SystemMenu()->close();
}

// The window that a second start shows is an alert with its line; its Close button has
// the focus, so Space (or Enter) ends it.
TEST_F(AccessTest, AlreadyRunningWindowIsAnAlertWithCloseFocused) {
  for (const int key : {Qt::Key_Space, Qt::Key_Return}) {
    SCOPED_TRACE(key);
    tModalAnswer answer;
    bool focused = false;
    answer.Run([&](QWidget *window) {
      auto *running = qobject_cast<TfrmRunning *>(window);
      ASSERT_NE(running, nullptr);
      focused = QApplication::focusWidget() == running->btnClose;
      QAccessibleInterface *access = Access(running);
      ASSERT_NE(access, nullptr);
      EXPECT_EQ(access->role(), QAccessible::AlertMessage);
      EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Program is already running"));
      // The program's name is read once, from its label.
      EXPECT_EQ(TextsUnder(access).count(QStringLiteral("Tarvel")), 1);
      Press(window, key);
      if (window->isVisible()) window->close();
    });
    ShowAlreadyRunning();
    EXPECT_TRUE(focused);
    ASSERT_EQ(answer.Seen().size(), 1u);
  }
}

// When a modal window goes and the window system leaves the keyboard focus nowhere (as
// without a window manager), the window that had it gets it back; so does it when a second
// modal window opened before that activation arrived.
TEST_F(AccessTest, TheFocusGoesBackWhenAModalWindowCloses) {
  QWidget owner;
  owner.show();
  owner.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  {
    const tFocusReturn back;
    QWidget modal;
    modal.show();
    modal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&modal));
    modal.hide();
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(owner.isActiveWindow());
  }
  EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));

  QApplication::setActiveWindow(nullptr);
  { const tFocusReturn second; }
  EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
}

} // namespace
