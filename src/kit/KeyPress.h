// Keys that press the focused control.
#pragma once

#include <QKeyEvent>

// Return, or Enter on the keypad, without other modifiers: presses the focused control as
// Space does.
inline bool IsPlainEnter(const QKeyEvent &event) {
  return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
         !(event.modifiers() & ~Qt::KeypadModifier);
}
