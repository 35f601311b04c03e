// Program-wide state that the windows share. One GUI thread reads and writes it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

extern QString ProgramTitle; // executable's base name at initialisation, "Tarvel" from the body on
extern QString LogPath;      // executable's full path with the extension ".log"
extern std::int32_t CaptionHeight; // height of the program's own caption bar
extern std::int32_t EdgeHeight;    // height of a 3D window edge (2)
extern std::function<void()>
    ShowAboutProc;               // opens the About window; empty until the main window exists
extern bool InternetAvailable;   // answer of the start-up probe
extern bool MainWindowActivated; // true from the main window's first activation until it closes
extern bool UrlChangeBusy;       // true while the URL box's change handler runs
extern bool StopRequested;       // the user confirmed the Stop question
extern QString DownloadUrl;      // the address as typed, once the check accepted it
extern QString TargetFileName;   // proposed name, then the full path chosen in the save dialog
extern QString LastSaveFolder;   // folder of the last chosen file, with a trailing '/'
extern std::uint64_t ByteCount;  // bytes still to come (length known) or received so far

// Opens the About window through ShowAboutProc; does nothing while it is empty (a window
// shown before the main window exists).
void CallShowAboutProc();

// Height of the caption bar that our frameless windows draw; CaptionHeight takes it.
inline constexpr std::int32_t kCaptionBarHeight = 22;

// The executable's file name without its folder, e.g. "tarvel".
QString ExecutableFileName();
// The executable's full path with its extension replaced by ".log" (or ".log" appended).
QString LogPathForExecutable();

// Module initialisation, in order: metrics, title, log path. Needs the application object.
void InitialiseProgramState();
void FinaliseProgramState();
