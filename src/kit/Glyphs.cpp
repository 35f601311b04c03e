/*
 * Loads the program icon and the glyphs from the Qt resources, by fixed or name-built paths.
 */
#include "kit/Glyphs.h"

QPixmap ApplicationIcon() {
  return QPixmap(QStringLiteral(":/images/tarvel.png"));
}

QIcon ApplicationWindowIcon() {
  return QIcon(ApplicationIcon());
}

QPixmap Glyph(const QString &name) {
  return QPixmap(QStringLiteral(":/images/glyph_%1.png").arg(name));
}
