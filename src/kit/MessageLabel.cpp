#include "kit/MessageLabel.h"

#include "kit/AccessibleEvents.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
// A comfortable line to read, in average characters of the label's font.
constexpr int kReadingChars = 64;

int WidthOf(const QFontMetrics &metrics, const QString &text) {
  return metrics.size(kTextFlags, text).width();
}

// Breaks line into pieces no wider than limit: at blanks where it can, inside a word
// only where the word alone is wider than the limit (a long host name or address).
QStringList Wrapped(const QString &line, const QFontMetrics &metrics, int limit) {
  const auto fits = [&metrics, limit](const QString &text) { return WidthOf(metrics, text) <= limit; };
  if (fits(line)) return {line};
  QStringList pieces;
  QString current;
  bool started = false; // current holds the line's start or a word
  for (QString word : line.split(QLatin1Char(' '))) {
    if (started && fits(current + QLatin1Char(' ') + word)) {
      current += QLatin1Char(' ') + word;
      continue;
    }
    if (started) pieces.append(current);
    while (!fits(word)) {
      qsizetype length = 1;
      while (length < word.size() && fits(word.left(length + 1)))
        ++length;
      if (word.at(length - 1).isHighSurrogate() && length < word.size()) ++length;
      pieces.append(word.left(length));
      word = word.mid(length);
    }
    current = word;
    started = true;
  }
  pieces.append(current);
  return pieces;
}

} // namespace

TMessageLabel::TMessageLabel(QWidget *parent) : QWidget(parent) {
  FitToText();
}

QString TMessageLabel::ShownText(const QString &text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (shown.isEmpty()) shown = QStringLiteral(" ");
  return shown;
}

QStringList TMessageLabel::Lines(const QString &text) {
  return ShownText(text).split(QLatin1Char('\n'));
}

void TMessageLabel::setText(const QString &text) {
  text_ = text;
  FitToText();
  NotifyNameChanged(this);
}

void TMessageLabel::setFontColor(const QColor &color) {
  fontColor_ = color;
  update();
}

void TMessageLabel::setWrapRoom(int room) {
  wrapRoom_ = std::max(room, 0);
  FitToText();
}

QStringList TMessageLabel::WrapLines() const {
  const QStringList lines = Lines(text_);
  if (wrapRoom_ == 0 || lines.size() < 2) return lines;
  const QFontMetrics metrics(font());
  const int limit = std::max(WidthOf(metrics, lines.first()),
                             std::min(kReadingChars * metrics.averageCharWidth(), wrapRoom_));
  QStringList shown{lines.first()};
  for (qsizetype i = 1; i < lines.size(); ++i)
    shown += Wrapped(lines.at(i), metrics, limit);
  return shown;
}

QSize TMessageLabel::sizeHint() const {
  return QFontMetrics(font()).size(kTextFlags, shownLines_.join(QLatin1Char('\n')));
}

void TMessageLabel::FitToText() {
  shownLines_ = WrapLines();
  resize(sizeHint());
  update();
}

void TMessageLabel::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) FitToText();
  QWidget::changeEvent(event);
}

void TMessageLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(fontColor_);
  painter.drawText(rect(), kTextFlags, shownLines_.join(QLatin1Char('\n')));
}
