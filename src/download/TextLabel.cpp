#include "download/TextLabel.h"

#include <QFontMetrics>

TTextLabel::TTextLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setMargin(0);
  setIndent(0);
}

QSize TTextLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()), metrics.height()};
}
