// The message dialog: size from its text, placement over the owner or on the
// work area, the kinds' buttons, icons and fonts, the answers, the keys, the
// caption bar's About entry points and the snap after a move.
#include "kit/Colors.h"
#include "kit/Fonts.h"
#include "kit/GradientCaption.h"
#include "kit/MessageDialog.h"
#include "kit/MessageLabel.h"
#include "kit/VornBitBtn.h"
#include "kit/VornMsg.h"
#include "state/ProgramState.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class DialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    InitialiseProgramState();
    InstallFontSubstitutes();
  }
  void TearDown() override {
    ShowAboutProc = nullptr;
    SystemCommandHandler = nullptr;
  }

  // Builds the dialog as a show does, shows it without a modal loop and waits
  // until it has laid itself out.
  static std::unique_ptr<TfrmVornMsg> ShowLaidOut(const QString &text, std::uint8_t kind,
                                                  tOwnerFrame owner = {}) {
    lastOwnerFrame = owner;
    auto dialog = BuildMessageDialog(text, kind);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitFor([] { return layoutDone; }, 10000));
    return dialog;
  }

  static QPoint WorkAreaCentre(const QSize &size) {
    const QRect area = WorkArea();
    return {(area.width() - size.width()) / 2, (area.height() - size.height()) / 2};
  }
};

// The outer size follows the label: left 48 + width + 8 and top 10 + height + 40,
// plus the caption bar and four edges, but never below 218 x 114.
TEST_F(DialogTest, SizeFollowsTheTextAboveTheMinimum) {
  auto shortText = ShowLaidOut(QStringLiteral("Hi"), mkInformation);
  EXPECT_EQ(shortText->size(), QSize(218, 114));

  const QString wide =
      QStringLiteral("A single line that is clearly wider than the smallest dialog");
  auto wideText = ShowLaidOut(wide, mkInformation);
  const QSize wideLabel = wideText->lblTitle->size();
  EXPECT_GT(wideLabel.width(), 218);
  EXPECT_EQ(wideText->size(), QSize(48 + wideLabel.width() + 8 + 8, 114));

  // Each kind of line break starts a new line; the dialog grows by the label.
  auto lines = ShowLaidOut(QStringLiteral("one\r\ntwo\rthree\nfour\r\nfive"), mkError);
  const QSize label = lines->lblTitle->size();
  EXPECT_EQ(TMessageLabel::Lines(lines->lblTitle->text()).size(), 5);
  EXPECT_GE(label.height(), 5 * shortText->lblTitle->height() - 5);
  EXPECT_EQ(lines->height(), 10 + label.height() + 40 + kCaptionBarHeight + 8);

  // The buttons sit in the bottom right corner of the client area.
  const QRect panel = lines->pnlGeneralPanel->rect();
  EXPECT_EQ(lines->pnlButton->geometry().bottomRight(), panel.bottomRight());
}

// "&" underlines the next character and is not shown, "&&" shows one "&",
// tabs expand, and long lines do not wrap.
TEST_F(DialogTest, LabelTextRules) {
  TMessageLabel label;
  label.setFont(DesignFont(QStringLiteral("Times New Roman"), 16));
  const auto widthOf = [&label](const QString &text) {
    label.setText(text);
    return label.width();
  };
  EXPECT_EQ(widthOf(QStringLiteral("E&xit")), widthOf(QStringLiteral("Exit")));
  const QFontMetrics metrics(label.font());
  EXPECT_NEAR(widthOf(QStringLiteral("a && b")), metrics.horizontalAdvance(QStringLiteral("a & b")),
              1);
  EXPECT_GT(widthOf(QStringLiteral("\tX")), widthOf(QStringLiteral("X")) + 20);
  // A tab after a line break indents the second line, not the first.
  EXPECT_GT(widthOf(QStringLiteral("X\r\n\tX")), widthOf(QStringLiteral("X\r\nX")) + 20);
  const int oneLine = widthOf(QStringLiteral("word "));
  EXPECT_GE(widthOf(QStringLiteral("word ").repeated(200)), 150 * oneLine);
  label.setText(QStringLiteral("word ").repeated(200));
  EXPECT_EQ(TMessageLabel::Lines(label.text()).size(), 1);
}

// A message with its cause under it. The first line never wraps; a cause that fits beside
// it, or within a comfortable reading width, stays one line; a longer one wraps at blanks,
// and a word too long for a line (a host name) breaks inside. Nothing is lost, and the
// dialog stays within the work area.
TEST_F(DialogTest, ACauseUnderTheMessageWrapsWhereItIsLong) {
  const QString message = QStringLiteral("Wrong “Uniform Resource Locator” address");
  const QString longWords = QStringLiteral("The server answered with a status that this program "
                                           "does not know, and it sent no text that says more ")
                                .repeated(4);
  const QString longName = QStringLiteral("No server is known by the name ") +
                           QStringLiteral("very-long-host-name-part.").repeated(30) +
                           QStringLiteral("example.");
  const QString wideMessage =
      QStringLiteral("A first line that is clearly wider than the cause under it, and wider "
                     "than a comfortable reading line would ever be");
  struct tCase {
    const char *name;
    QString first;
    QString cause;
    bool wraps;
  } const cases[] = {
      {"short cause", message, QStringLiteral("The server answered 404 Not Found."), false},
      {"cause within a wide first line", wideMessage,
       QStringLiteral("A cause that is longer than a comfortable reading line of text, and yet "
                      "a little shorter than the first"),
       false},
      {"long cause", message, longWords.trimmed(), true},
      {"long host name", message, longName, true},
  };
  for (const tCase &test : cases) {
    SCOPED_TRACE(test.name);
    auto dialog = ShowLaidOut(test.first + QLatin1Char('\n') + test.cause, mkError);
    const QStringList shown = dialog->lblTitle->ShownLines();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.first(), test.first);
    const QStringList causeLines = shown.mid(1);
    EXPECT_EQ(causeLines.size() > 1, test.wraps);
    EXPECT_LE(dialog->width(), WorkArea().width());
    // The label is as wide as its widest line, and no line is wider than the first unless
    // it has to be: the wrap width is a reading width, never the whole screen.
    const QFontMetrics metrics(dialog->lblTitle->font());
    int widest = 0;
    for (const QString &line : shown)
      widest = std::max(widest, metrics.horizontalAdvance(line));
    EXPECT_NEAR(dialog->lblTitle->width(), widest, 2);
    if (test.wraps) EXPECT_LT(widest, WorkArea().width() * 3 / 4);
    // Nothing is lost; at blanks the break takes one blank's place.
    const bool atBlanks = test.cause != longName;
    if (atBlanks) EXPECT_EQ(causeLines.join(QLatin1Char(' ')), test.cause);
    else EXPECT_EQ(causeLines.join(QString()).remove(QLatin1Char(' ')),
                   QString(test.cause).remove(QLatin1Char(' ')));
    EXPECT_EQ(dialog->height(),
              10 + dialog->lblTitle->height() + 40 + kCaptionBarHeight + 8);
  }
}

// A text wider than the work area gives a dialog wider than it, at x = 0.
TEST_F(DialogTest, TextWiderThanTheWorkAreaStartsAtTheLeftEdge) {
  auto dialog = ShowLaidOut(QStringLiteral("very long line ").repeated(120), mkInformation);
  EXPECT_GT(dialog->width(), WorkArea().width());
  EXPECT_EQ(dialog->x(), 0);
}

struct tKindLook {
  std::uint8_t kind;
  QStringList buttons;
  bool icon;
  QColor colour;
  int pixelSize;
  bool bold;
};

// What each kind shows; a kind above 7 keeps the design's look.
TEST_F(DialogTest, KindsChooseButtonsIconAndFont) {
  const QStringList close{"Close"}, yesCancel{"Yes", "Cancel"}, yesNo{"Yes", "No"};
  const tKindLook looks[] = {
      {mkInformation, close, true, clBlue, 16, false},
      {mkError, close, true, clBlue, 16, false},
      {mkWarningQuery, yesCancel, true, clBlue, 16, false},
      {mkQuestion, yesNo, true, clBlue, 16, false},
      {mkConfirmExit, yesCancel, true, clPurple, 19, true},
      {mkAlert, close, true, clRed, 32, true},
      {mkAccentQuestion, yesNo, true, clFuchsia, 19, true},
      {mkAccentWarning, close, true, clFuchsia, 19, true},
      {8, yesCancel, false, clBlue, 16, false},
      {200, yesCancel, false, clBlue, 16, false},
  };
  for (const tKindLook &look : looks) {
    SCOPED_TRACE(look.kind);
    auto dialog = ShowLaidOut(QStringLiteral("Text"), look.kind);
    EXPECT_EQ(tModalAnswer::Describe(dialog.get()).buttons, look.buttons);
    EXPECT_EQ(!dialog->imgIcon->pixmap().isNull(), look.icon);
    EXPECT_EQ(dialog->lblTitle->fontColor(), look.colour);
    EXPECT_EQ(dialog->lblTitle->font().pixelSize(), look.pixelSize);
    EXPECT_EQ(dialog->lblTitle->font().bold(), look.bold);
    // A hidden first button leaves the second one where it was.
    EXPECT_EQ(dialog->btnClose->geometry(), QRect(80, 0, 90, 25));
    EXPECT_EQ(dialog->windowTitle(), ProgramTitle);
  }
}

// Only the first button answers true; the dialog is gone when the call returns.
TEST_F(DialogTest, AnswersAndLifetime) {
  struct tCase {
    const char *name;
    std::uint8_t kind;
    std::function<void(tModalAnswer &)> answer;
    bool expected;
  };
  const tCase cases[] = {
      {"Yes", mkQuestion, [](tModalAnswer &a) { a.ClickButton("Yes"); }, true},
      {"No", mkQuestion, [](tModalAnswer &a) { a.ClickButton("No"); }, false},
      {"Escape", mkWarningQuery, [](tModalAnswer &a) { a.PressEscape(); }, false},
      {"Shift+Escape", mkWarningQuery,
       [](tModalAnswer &a) {
         a.Run([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape, Qt::ShiftModifier); });
       },
       false},
      {"close box", mkQuestion,
       [](tModalAnswer &a) {
         a.Run([](QWidget *d) {
           auto *caption = static_cast<TfrmVornMsg *>(d)->GradientCaption;
           QTest::mouseClick(caption->CloseButtonWidget(), Qt::LeftButton);
         });
       },
       false},
      {"window closed", mkConfirmExit, [](tModalAnswer &a) { a.CloseWindow(); }, false},
      {"Close", mkInformation, [](tModalAnswer &a) { a.ClickButton("Close"); }, false},
      {"kind 8 Yes", 8, [](tModalAnswer &a) { a.ClickButton("Yes"); }, true},
      {"Enter does nothing", mkQuestion,
       [](tModalAnswer &a) {
         a.Run([](QWidget *d) {
           QTest::keyClick(d, Qt::Key_Return);
           QTest::keyClick(d, Qt::Key_Space);
           QTest::keyClick(d, Qt::Key_Escape);
         });
       },
       false},
  };
  for (const tCase &test : cases) {
    SCOPED_TRACE(test.name);
    tModalAnswer answer;
    test.answer(answer);
    EXPECT_EQ(ShowMessageCentred(QStringLiteral("Question?"), test.kind), test.expected);
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].className, QStringLiteral("TfrmVornMsg"));
    EXPECT_FALSE(answer.AnyUnexpected());
    EXPECT_FALSE(layoutDone);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(),
                             [](QWidget *w) { return qobject_cast<TfrmVornMsg *>(w) != nullptr; }));
  }
}

// A dialog shown over another one (an exception report behind an open question) answers
// only for itself: neither its Yes nor its No reaches the dialog under it.
TEST_F(DialogTest, NestedDialogsAnswerEachTheirOwn) {
  struct tCase {
    bool innerYes;
    bool outerYes;
  } const cases[] = {{true, false}, {false, true}, {true, true}};
  const auto caption = [](bool yes) { return yes ? QStringLiteral("Yes") : QStringLiteral("No"); };
  for (const tCase &test : cases) {
    SCOPED_TRACE(caption(test.innerYes).toStdString() + " inside, " +
                 caption(test.outerYes).toStdString() + " outside");
    tModalAnswer outer;
    bool innerAnswer = !test.innerYes;
    std::vector<tModalSeen> innerSeen;
    outer.Run([&](QWidget *dialog) {
      tModalAnswer inner;
      inner.ClickButton(caption(test.innerYes));
      innerAnswer = ShowMessageCentred(QStringLiteral("Inner?"), mkQuestion);
      innerSeen = inner.Seen();
      for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->isVisible() && tModalAnswer::PlainCaption(button->text()) == caption(test.outerYes))
          button->click();
      if (dialog->isVisible()) dialog->close();
    });
    const bool outerAnswer = ShowMessageCentred(QStringLiteral("Outer?"), mkQuestion);
    ASSERT_EQ(innerSeen.size(), 1u);
    EXPECT_EQ(innerSeen[0].text, QStringLiteral("Inner?"));
    EXPECT_EQ(innerAnswer, test.innerYes);
    ASSERT_EQ(outer.Seen().size(), 1u);
    EXPECT_EQ(outer.Seen()[0].text, QStringLiteral("Outer?"));
    EXPECT_EQ(outerAnswer, test.outerYes);
  }
}

// Over an owner that is larger in both directions the dialog is centred on the
// owner; otherwise, and for the exit question always, on the work area.
TEST_F(DialogTest, PlacementOverTheOwnerOrTheWorkArea) {
  const tOwnerFrame large{100, 50, 400, 600}; // left, top, height, width
  const tOwnerFrame narrow{100, 50, 400, 218};
  const tOwnerFrame low{100, 50, 114, 600};

  tModalAnswer answer;
  for (int i = 0; i < 4; ++i)
    answer.ClickButton("Close");
  answer.ClickButton("Cancel");
  ShowMessageOver(large, QStringLiteral("Hi"), mkInformation);
  ShowMessageOver(narrow, QStringLiteral("Hi"), mkInformation);
  ShowMessageOver(low, QStringLiteral("Hi"), mkInformation);
  ShowMessageCentred(QStringLiteral("Hi"), mkInformation);
  lastOwnerFrame = large;
  EXPECT_FALSE(ConfirmExit());

  const auto &seen = answer.Seen();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].geometry, QRect(100 + (600 - 218) / 2, 50 + (400 - 114) / 2, 218, 114));
  for (std::size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].geometry.topLeft(), WorkAreaCentre(seen[i].geometry.size()));
  }
  EXPECT_EQ(seen[4].text, Text(txtConfirmExit));
  EXPECT_EQ(seen[4].buttons, QStringList({"Yes", "Cancel"}));
  EXPECT_FALSE(answer.AnyUnexpected());
  // The exit question keeps the old owner's other fields, only the height is 0.
  EXPECT_EQ(lastOwnerFrame.height, 0);
  EXPECT_EQ(lastOwnerFrame.width, 600);
}

// The dialog has its size and place when the window system maps it, before any
// activation: a window manager may keep a window where it first appeared.
TEST_F(DialogTest, MappedAtItsFinalPlace) {
  struct tMapWatch : QObject {
    QRect atExpose;
    bool eventFilter(QObject *watched, QEvent *event) override {
      if (event->type() == QEvent::Expose && atExpose.isNull())
        atExpose = static_cast<QWindow *>(watched)->geometry();
      return false;
    }
  } watch;
  lastOwnerFrame = {100, 50, 400, 600};
  auto dialog = BuildMessageDialog(QStringLiteral("Hi"), mkInformation);
  dialog->winId();
  dialog->windowHandle()->installEventFilter(&watch);
  dialog->show();
  EXPECT_EQ(dialog->geometry(), QRect(100 + (600 - 218) / 2, 50 + (400 - 114) / 2, 218, 114));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.atExpose.isNull(); }, 10000));
  EXPECT_EQ(watch.atExpose, dialog->geometry());
}

TEST_F(DialogTest, ConfirmExitYes) {
  tModalAnswer answer;
  answer.ClickButton("Yes");
  EXPECT_TRUE(ConfirmExit());
}

// A message carries the program's title; a question about another window's business (the
// save dialog's) carries the title it is given, on the desktop and on its caption bar.
TEST_F(DialogTest, TheTitleIsTheProgramsOrTheOneGiven) {
  const QString asked = QStringLiteral("Please assign target file");
  for (const QString &title : {QString(), asked}) {
    SCOPED_TRACE(title.toStdString());
    tModalAnswer answer;
    QString windowTitle, caption;
    answer.Run([&](QWidget *dialog) {
      EXPECT_TRUE(QTest::qWaitFor([] { return layoutDone; }, 10000));
      windowTitle = dialog->windowTitle();
      caption = static_cast<TfrmVornMsg *>(dialog)->GradientCaption->ShownText();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ShowMessageOver({}, QStringLiteral("x.bin does not exist."), mkQuestion, false, title);
    ASSERT_EQ(answer.Seen().size(), 1u);
    const QString expected = title.isEmpty() ? ProgramTitle : title;
    EXPECT_EQ(windowTitle, expected);
    EXPECT_EQ(caption, expected);
  }
}

// F1, a double click on the caption bar and the system menu's "&About..." open
// the About window (while one is installed); the dialog stays open.
TEST_F(DialogTest, AboutEntryPoints) {
  auto dialog = ShowLaidOut(QStringLiteral("Hi"), mkInformation);
  // Nothing installed yet: nothing happens.
  QTest::keyClick(dialog.get(), Qt::Key_F1);
  QTest::mouseDClick(dialog->GradientCaption, Qt::LeftButton, {}, QPoint(60, 10));
  dialog->GradientCaption->RunCommand(kAboutCommand);
  EXPECT_TRUE(dialog->isVisible());

  int aboutCalls = 0;
  ShowAboutProc = [&aboutCalls] { ++aboutCalls; };
  QList<int> commands;
  SystemCommandHandler = [&commands](int command) {
    commands.append(command);
    if (command == kAboutCommand) ShowAboutProc();
    return true;
  };
  QTest::keyClick(dialog.get(), Qt::Key_F1);
  EXPECT_EQ(aboutCalls, 1);
  QTest::mouseDClick(dialog->GradientCaption, Qt::LeftButton, {}, QPoint(60, 10));
  EXPECT_EQ(aboutCalls, 2);
  // The frame counts as the caption bar; the message, the icon and a right
  // double click do not.
  QTest::mouseDClick(dialog.get(), Qt::LeftButton, {}, QPoint(1, dialog->height() / 2));
  EXPECT_EQ(aboutCalls, 3);
  QTest::mouseDClick(dialog->lblTitle, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(dialog->imgIcon, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(dialog.get(), Qt::RightButton, {}, QPoint(1, dialog->height() / 2));
  EXPECT_EQ(aboutCalls, 3);

  QStringList items;
  QAction *about = nullptr;
  for (QAction *action : dialog->GradientCaption->SystemMenu()->actions()) {
    if (!action->isVisible()) continue;
    items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    if (action->data().toInt() == kAboutCommand) about = action;
  }
  EXPECT_EQ(items, QStringList({"&Move", "&Close\tAlt+F4", "-", "&About..."}));
  ASSERT_NE(about, nullptr);
  about->trigger();
  EXPECT_EQ(commands, QList<int>({kAboutCommand}));
  EXPECT_EQ(aboutCalls, 4);
  EXPECT_TRUE(dialog->isVisible());
}

// Dragged partly off the work area by its caption bar, the dialog jumps back
// inside when the button is released.
TEST_F(DialogTest, SnapsIntoTheWorkAreaAfterADrag) {
  auto dialog = ShowLaidOut(QStringLiteral("Hi"), mkInformation);
  dialog->move(100, 100);
  TRxGradientCaption *caption = dialog->GradientCaption;
  const QPoint grip(60, 10);
  const QPoint start = caption->mapToGlobal(grip);
  const auto send = [caption, grip](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    QMouseEvent event(type, caption->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(caption, &event);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseMove, start + QPoint(-250, 30), Qt::LeftButton);
  EXPECT_EQ(dialog->pos(), QPoint(-150, 130));
  send(QEvent::MouseButtonRelease, start + QPoint(-250, 30), Qt::NoButton);
  EXPECT_EQ(dialog->pos(), QPoint(0, 130));
}

} // namespace
