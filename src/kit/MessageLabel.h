// The label of the message dialog: it sizes itself to its text, shows
// "\r\n", a lone "\r" or "\n" as line breaks, expands tabs, never wraps, and
// treats "&" as an access-key mark: the next character is underlined and the
// mark is not shown; "&&" shows one "&".
#pragma once

#include <QColor>
#include <QString>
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

  // The text as drawn: line breaks made "\n"; an empty text becomes one blank
  // so that the label keeps the height of a line.
  static QString ShownText(const QString &text);
  // Lines as the eye sees them: breaks split, tabs and access-key marks kept.
  static QStringList Lines(const QString &text);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void FitToText();

  QString text_;
  QColor fontColor_{Qt::black};
};
