// Program-wide values that the window kit reads: the title its dialogs carry,
// the two window metrics its dialogs size themselves by, and the procedure that
// opens the About window. The program sets them (state/ProgramState.h names them
// among the rest of the program-wide state). One GUI thread reads and writes them.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

extern QString ProgramTitle; // executable's base name at initialisation, "Tarvel" from the body on
extern std::int32_t CaptionHeight; // height of the program's own caption bar
extern std::int32_t EdgeHeight;    // height of a 3D window edge (2)
extern std::function<void()>
    ShowAboutProc; // opens the About window; empty until the main window exists

// Opens the About window through ShowAboutProc; does nothing while it is empty (a window
// shown before the main window exists).
void CallShowAboutProc();

// Height of the caption bar that our frameless windows draw; CaptionHeight takes it.
inline constexpr std::int32_t kCaptionBarHeight = 22;
