#include "kit/Fonts.h"

#include <QStringList>

void InstallFontSubstitutes() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  // Liberation Sans has the widths of Arial, which the designs' sans faces come
  // close to, and a real bold face; Liberation Serif has the widths of Times New
  // Roman. (The Wine project's "MS Sans Serif" only has bitmaps at 13, 16 and
  // 20 pixels, and its Tahoma bold is hardly heavier than the regular face.)
  const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                         QStringLiteral("DejaVu Sans")};
  const QStringList serif{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                          QStringLiteral("DejaVu Serif")};
  for (const QString &face :
       {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"), QStringLiteral("Trebuchet MS")})
    QFont::insertSubstitutions(face, sans);
  QFont::insertSubstitutions(QStringLiteral("Times New Roman"), serif);
}

tFontStyles FontStyleOf(const QFont &font) {
  tFontStyles style;
  if (font.bold()) style |= fsBold;
  if (font.italic()) style |= fsItalic;
  if (font.underline()) style |= fsUnderline;
  if (font.strikeOut()) style |= fsStrikeOut;
  return style;
}

QFont WithFontStyle(QFont font, tFontStyles style) {
  font.setBold(style.testFlag(fsBold));
  font.setItalic(style.testFlag(fsItalic));
  font.setUnderline(style.testFlag(fsUnderline));
  font.setStrikeOut(style.testFlag(fsStrikeOut));
  return font;
}

QFont DesignFont(const QString &family, int pixelSize, tFontStyles style) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  return WithFontStyle(font, style);
}
