// A plain label that sizes itself like the framework's auto-sized labels: its
// width is the advance of the whole text, leading and trailing blanks included
// (so " byte " and "It remains to download " keep their blanks in a row).
#pragma once

#include <QLabel>

class TTextLabel : public QLabel {
  Q_OBJECT
public:
  explicit TTextLabel(const QString &text = QString(), QWidget *parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
};
