// The program's id on the desktop: the name of its desktop file (without ".desktop"), its
// Wayland app id, its X11 window class and its icon's name.
#pragma once

inline constexpr char kProgramId[] = "org.example.Tarvel";
