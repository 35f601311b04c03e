/*
 * Defines the globals that need the display. Text widths are measured on a 1×1 image used only as
 * a paint device. InitialiseGuiState creates that image and FinaliseGuiState frees it.
 */
#include "state/GuiState.h"

#include <QFontMetrics>

std::unique_ptr<tMeasureCanvas> MeasureCanvas;
QPointer<QWidget> frmLoading;
QPointer<QWidget> frmURL;

tMeasureCanvas::tMeasureCanvas() : surface_(1, 1, QImage::Format_ARGB32_Premultiplied) {}

int tMeasureCanvas::TextWidth(const QString &text, const QFont &font) const {
  // Passing the image as the paint device makes the widths follow that image's resolution.
  return QFontMetrics(font, &surface_).horizontalAdvance(text);
}

void InitialiseGuiState() {
  MeasureCanvas = std::make_unique<tMeasureCanvas>();
}

void FinaliseGuiState() {
  MeasureCanvas.reset();
}
