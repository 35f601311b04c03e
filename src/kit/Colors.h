// The named colours of the window designs.
#pragma once

#include <QColor>

inline const QColor clBlack{0x00, 0x00, 0x00};
inline const QColor clMaroon{0x80, 0x00, 0x00};
inline const QColor clGreen{0x00, 0x80, 0x00};
inline const QColor clOlive{0x80, 0x80, 0x00};
inline const QColor clNavy{0x00, 0x00, 0x80};
inline const QColor clPurple{0x80, 0x00, 0x80};
inline const QColor clTeal{0x00, 0x80, 0x80};
inline const QColor clGray{0x80, 0x80, 0x80};
inline const QColor clSilver{0xC0, 0xC0, 0xC0};
inline const QColor clRed{0xFF, 0x00, 0x00};
inline const QColor clLime{0x00, 0xFF, 0x00};
inline const QColor clYellow{0xFF, 0xFF, 0x00};
inline const QColor clBlue{0x00, 0x00, 0xFF};
inline const QColor clFuchsia{0xFF, 0x00, 0xFF};
inline const QColor clAqua{0x00, 0xFF, 0xFF};
inline const QColor clWhite{0xFF, 0xFF, 0xFF};
// The face colour of buttons and dialogs, fixed to the classic desktop's value so
// that every window looks the same whatever the desktop theme.
inline const QColor clBtnFace{0xF0, 0xF0, 0xF0};
// The title-bar colour of an active window (the classic desktop's dark blue).
inline const QColor clActiveCaption{0x0A, 0x24, 0x6A};
