// A plain text label that sizes itself like the framework's auto-sized labels: its
// width is the advance of the whole text, leading and trailing blanks included
// (so " byte " and "It remains to download " keep their blanks in a row).
// A screen reader reads it as static text named by its text, and hears of a new text
// only when the text really changes; a label that changes many times a second (the
// byte count of a transfer) is given a pace, and is then heard at most once per pace.
#pragma once

#include "kit/EventPace.h"

#include <QWidget>

class TTextLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)
public:
  explicit TTextLabel(const QString &text = QString(), QWidget *parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString &text);
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  // The shortest time between two name changes a screen reader is told of; 0 tells each.
  void SetSpokenInterval(int intervalMs) { spokenPace_.SetInterval(intervalMs); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString text_;
  QString spoken_; // the text a screen reader was last told of
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  tEventPace spokenPace_;
};
