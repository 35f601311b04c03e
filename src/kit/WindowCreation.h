// A seam at the start of every window's creation handler. Empty in the program; tests set it to
// make the creation of a window fail (it may throw).
#pragma once

#include <QString>
#include <functional>

extern std::function<void(const QString &windowClass)> OnWindowCreate;

// Called first in a window's creation handler with the window's class name.
void WindowCreating(const char *windowClass);
