// Program-wide state that needs the display: the text-measuring surface and the
// references to the splash and main windows.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

// A surface that only measures text; nothing is ever drawn on it.
class tMeasureCanvas {
public:
  tMeasureCanvas();
  // Width in pixels of text drawn in font.
  int TextWidth(const QString &text, const QFont &font) const;

private:
  QImage surface_;
};

extern std::unique_ptr<tMeasureCanvas> MeasureCanvas;
extern QPointer<QWidget> frmLoading; // the splash window
extern QPointer<QWidget> frmURL;     // the main window

// Creates MeasureCanvas (after the program-wide state); FinaliseGuiState destroys it.
void InitialiseGuiState();
void FinaliseGuiState();
