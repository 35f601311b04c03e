// The label of the message dialog: it sizes itself to its text, shows
// "\r\n", a lone "\r" or "\n" as line breaks, expands tabs, and treats "&" as an
// access-key mark: the next character is underlined and the mark is not shown; "&&"
// shows one "&". Its first line never wraps. The lines after it (the cause under a
// message) wrap at blanks once given room (setWrapRoom) and wider than the wrap width.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

class TMessageLabel : public QWidget {
  Q_OBJECT
public:
  explicit TMessageLabel(QWidget *parent = nullptr);

  QString text() const { return text_; }
  // Stores the text and takes its size.
  void setText(const QString &text);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor &color);
  // The widest the label may grow for the lines after the first (the room its window has
  // on the screen). Those lines wrap at the wrap width: the lesser of this room and a
  // comfortable reading width, but never narrower than the first line. 0, as made:
  // nothing wraps.
  void setWrapRoom(int room);

  // The text as drawn: line breaks made "\n"; an empty text becomes one blank
  // so that the label keeps the height of a line.
  static QString ShownText(const QString &text);
  // Lines of the text itself: breaks split, tabs and access-key marks kept.
  static QStringList Lines(const QString &text);
  // Lines as the eye sees them: the text's lines, with the later ones wrapped.
  QStringList ShownLines() const { return shownLines_; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void FitToText();
  QStringList WrapLines() const;

  QString text_;
  QStringList shownLines_;
  QColor fontColor_{Qt::black};
  int wrapRoom_ = 0;
};
