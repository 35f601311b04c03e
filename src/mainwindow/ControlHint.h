// The hints of the main window's controls: a text of the form "short part|long part" of
// which the pop-up shows the short part, in the window's hint look.
#pragma once

#include <QString>

class QWidget;

// Gives a control a hint of the form "short part|long part": the pop-up shows the
// short part, blanks included. The whole hint stays readable as HintOf.
void SetHint(QWidget *control, const QString &hint);
QString HintOf(const QWidget *control);

// The hint look of the whole application: Times New Roman 10 pt, navy on yellow.
void ApplyHintLook();
