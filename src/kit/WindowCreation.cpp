/*
 * Forwards each window-creation notice to the hook, when one is set.
 */
#include "kit/WindowCreation.h"

std::function<void(const QString &windowClass)> OnWindowCreate;

void WindowCreating(const char *windowClass) {
  if (OnWindowCreate) OnWindowCreate(QString::fromLatin1(windowClass));
}
