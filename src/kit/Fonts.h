// Fonts of the window designs: the Windows faces they name are mapped to
// installed faces with close metrics, and a font style is a small set of flags.
#pragma once

#include <QFlags>
#include <QFont>
#include <QString>
#include <cstdint>

enum tFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(tFontStyles, tFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(tFontStyles)

// Registers the faces that stand in for "MS Sans Serif", "Tahoma", "Times New Roman"
// and "Trebuchet MS". Call once after the application object exists; later calls
// do nothing.
void InstallFontSubstitutes();

// The style flags a font carries, and a copy of a font with exactly these flags.
tFontStyles FontStyleOf(const QFont &font);
QFont WithFontStyle(QFont font, tFontStyles style);

// A font as the designs give it: a face, a height in pixels and a style.
QFont DesignFont(const QString &family, int pixelSize, tFontStyles style = {});
