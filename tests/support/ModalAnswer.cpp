/*
 * A 20 ms timer polls for the application's active modal widget and answers each new one with the
 * next queued action, in the order ClickButton, PressKey, PressEscape and CloseWindow queued them.
 * Before acting it records what it saw: class name, desktop title, label text, frame geometry and
 * button captions sorted left to right. A dialog that arrives with no action left, or that lacks
 * the asked-for button, is marked unexpected and dismissed with Escape, so the test can check
 * AnyUnexpected instead of hanging.
 */
#include "support/ModalAnswer.h"

#include "kit/MessageLabel.h"
#include "kit/RxLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QTest>
#include <QWindow>
#include <algorithm>

namespace {

// The texts of the visible labels (ours and plain ones), in the order they were
// created.
QString TextOf(QWidget *dialog) {
  // A message box gives its own text; other dialogs join their visible labels with newlines.
  if (auto *box = qobject_cast<QMessageBox *>(dialog)) return box->text();
  QStringList texts;
  for (QWidget *child : dialog->findChildren<QWidget *>()) {
    // Buttons are skipped here because Describe lists their captions separately.
    if (qobject_cast<QAbstractButton *>(child) || !child->isVisibleTo(dialog)) continue;
    if (auto *label = qobject_cast<TMessageLabel *>(child)) {
      texts.append(label->text());
      continue;
    }
    if (auto *label = qobject_cast<TRxLabel *>(child)) {
      texts.append(label->text());
      continue;
    }
    if (auto *label = qobject_cast<QLabel *>(child); label && !label->text().isEmpty())
      texts.append(label->text());
  }
  return texts.join(QLatin1Char('\n'));
}

// Whether the application has a display name of its own: without one, the
// display name follows the application's name.
bool HasDisplayName() {
  // Sets a probe name for a moment: if the display name follows it, there is no display name of
  // its own. The original name is restored before returning.
  const QString name = QCoreApplication::applicationName();
  const QString probe = QStringLiteral("name-probe");
  QCoreApplication::setApplicationName(probe);
  const bool own = QGuiApplication::applicationDisplayName() != probe;
  QCoreApplication::setApplicationName(name);
  return own;
}

} // namespace

QString DesktopTitle(const QWidget *window) {
  const QString title =
      window->windowHandle() ? window->windowHandle()->title() : window->windowTitle();
  // Without a display name of its own, an empty title falls back to the application name.
  if (!HasDisplayName()) return title.isEmpty() ? QCoreApplication::applicationName() : title;
  const QString name = QGuiApplication::applicationDisplayName();
  // Example: title "Save" with display name "App" gives "Save — App"; a title already ending in
  // "App" is kept as it is.
  if (title.endsWith(name)) return title;
  return title.isEmpty() ? name : title + QStringLiteral(" — ") + name;
}

tModalAnswer::tModalAnswer() {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, &tModalAnswer::Poll);
  timer_.start();
}

tModalAnswer::~tModalAnswer() = default;

// Strips mnemonic markers: "Save &As" gives "Save As", "A&&B" gives "A&B", and a trailing "&" is
// dropped.
QString tModalAnswer::PlainCaption(const QString &caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
      ++i;
    else if (caption[i] == QLatin1Char('&'))
      continue;
    plain.append(caption[i]);
  }
  return plain;
}

tModalSeen tModalAnswer::Describe(QWidget *dialog) {
  tModalSeen seen;
  seen.className = QString::fromLatin1(dialog->metaObject()->className());
  seen.windowTitle = DesktopTitle(dialog);
  seen.text = TextOf(dialog);
  seen.geometry = dialog->frameGeometry();
  QList<QAbstractButton *> buttons;
  for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
    if (button->isVisibleTo(dialog) && !button->text().isEmpty()) buttons.append(button);
  // Orders buttons by x position within the dialog; buttons at equal x keep the findChildren
  // order.
  std::stable_sort(buttons.begin(), buttons.end(),
                   [dialog](QAbstractButton *a, QAbstractButton *b) {
                     return a->mapTo(dialog, QPoint()).x() < b->mapTo(dialog, QPoint()).x();
                   });
  for (QAbstractButton *button : buttons)
    seen.buttons.append(PlainCaption(button->text()));
  return seen;
}

void tModalAnswer::ClickButton(const QString &caption) {
  Run([this, caption](QWidget *dialog) {
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
      if (button->isVisibleTo(dialog) && PlainCaption(button->text()) == caption) {
        button->click();
        return;
      }
    }
    // seen_.back() is this dialog, because Poll records it before it runs the action.
    seen_.back().unexpected = true;
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
}

void tModalAnswer::PressEscape() {
  PressKey(Qt::Key_Escape);
}

void tModalAnswer::PressKey(int key) {
  Run([key](QWidget *dialog) { QTest::keyClick(dialog, static_cast<Qt::Key>(key)); });
}

void tModalAnswer::CloseWindow() {
  Run([](QWidget *dialog) { dialog->close(); });
}

void tModalAnswer::Run(tAction action) {
  actions_.push_back(std::move(action));
}

bool tModalAnswer::AnyUnexpected() const {
  return std::any_of(seen_.begin(), seen_.end(), [](const tModalSeen &s) { return s.unexpected; });
}

// A new modal widget is answered at the tick after the one that first saw it,
// which gives it the time to lay itself out.
void tModalAnswer::Poll() {
  QWidget *modal = QApplication::activeModalWidget();
  // Skipping the dialog already answered keeps it from being answered twice while it is still
  // closing.
  if (!modal || !modal->isVisible() || modal == answered_.data()) {
    candidate_ = nullptr;
    return;
  }
  if (modal != candidate_.data()) {
    candidate_ = modal;
    return;
  }
  candidate_ = nullptr;
  answered_ = modal;
  seen_.push_back(Describe(modal));
  if (actions_.empty()) {
    seen_.back().unexpected = true;
    QTest::keyClick(modal, Qt::Key_Escape);
    return;
  }
  // The action is taken off the queue before it runs, so each action answers exactly one dialog.
  tAction action = std::move(actions_.front());
  actions_.pop_front();
  action(modal);
}
