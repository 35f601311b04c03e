/*
 * Keeps a control's whole hint in its "hint" property and gives its tooltip only the part before
 * the first '|', escaped when Qt might take it for markup; also sets the application-wide tooltip
 * font and navy-on-yellow colours.
 */
#include "mainwindow/ControlHint.h"

#include "kit/Colors.h"

#include <QPalette>
#include <QTextDocument>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

void SetHint(QWidget *control, const QString &hint) {
  control->setProperty("hint", hint);
  // Section 0 is the text before the first '|': "Stop|Ends the transfer" gives "Stop"; a hint
  // without '|' is shown whole.
  QString shortPart = hint.section(QLatin1Char('|'), 0, 0);
  // An address can look like markup; the pop-up must show it as it is.
  if (Qt::mightBeRichText(shortPart))
    shortPart = QStringLiteral("<span style=\"white-space:pre\">") + shortPart.toHtmlEscaped() +
                QStringLiteral("</span>");
  control->setToolTip(shortPart);
}

QString HintOf(const QWidget *control) {
  return control->property("hint").toString();
}

void ApplyHintLook() {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(10);
  QToolTip::setFont(font);
  QPalette palette = QToolTip::palette();
  palette.setColor(QPalette::ToolTipBase, clYellow);
  palette.setColor(QPalette::ToolTipText, clNavy);
  // The window roles get the same colours as the tooltip roles.
  palette.setColor(QPalette::Window, clYellow);
  palette.setColor(QPalette::WindowText, clNavy);
  QToolTip::setPalette(palette);
}
