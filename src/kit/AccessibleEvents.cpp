#include "kit/AccessibleEvents.h"

#include <QRegularExpression>
#include <QWidget>
#include <utility>

namespace {

QAccessible::UpdateHandler eventObserver = nullptr;

// Qt hands the event on only while a screen reader (or another client) listens.
void Send(QAccessibleEvent &event) {
  if (eventObserver) eventObserver(&event);
  QAccessible::updateAccessibility(&event);
}

} // namespace

void SetAccessibleRole(QWidget *widget, QAccessible::Role role) {
  widget->setProperty(kKitRoleProperty, static_cast<int>(role));
}

void NotifyNameChanged(QWidget *widget) {
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  Send(event);
}

void NotifyValueChanged(QWidget *widget, int value) {
  QAccessibleValueChangeEvent event(widget, value);
  Send(event);
}

void NotifyAlert(QWidget *window) {
  QAccessibleEvent event(window, QAccessible::Alert);
  Send(event);
}

void SetSpokenDescription(QWidget *widget, const QString &description) {
  if (widget->accessibleDescription() == description) return;
  // Qt tells the reader of the change itself; the observer hears of it here.
  widget->setAccessibleDescription(description);
  if (eventObserver) {
    QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
    eventObserver(&event);
  }
}

QAccessible::UpdateHandler SetKitEventObserver(QAccessible::UpdateHandler observer) {
  return std::exchange(eventObserver, observer);
}

QString SpokenText(const QString &text) {
  QString spoken;
  spoken.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('&')) {
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
        spoken += c;
        ++i;
      }
      continue;
    }
    spoken += c;
  }
  // A line that starts a new sentence (the cause under a message) is read after a pause:
  // a line that ends without a mark of its own gets a full stop, so that a reader does not
  // run the two together. A line that goes on with the sentence is joined with a blank.
  static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
  const QStringList lines = spoken.split(lineBreak);
  spoken = lines.first();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString before = spoken.trimmed();
    const QString next = lines.at(i).trimmed();
    static const QString marks = QStringLiteral(".!?:;,…");
    const bool newSentence = !before.isEmpty() && !marks.contains(before.back()) &&
                             !next.isEmpty() && next.front().isUpper();
    spoken += (newSentence ? QStringLiteral(". ") : QStringLiteral(" ")) + lines.at(i);
  }
  static const QRegularExpression blanks(QStringLiteral("[\\t ]+"));
  return spoken.replace(blanks, QStringLiteral(" ")).trimmed();
}
