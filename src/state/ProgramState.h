// Program-wide state that the windows share. One GUI thread reads and writes it. The state
// of one download (its address, target, byte count and stop request) belongs to the
// download flow and its transfer (tDownloadFlow, tDownloadEngine).
// ProgramTitle, CaptionHeight, EdgeHeight, ShowAboutProc with CallShowAboutProc,
// and kCaptionBarHeight live with the window kit, which reads them.
#pragma once

#include "kit/KitState.h"

#include <QString>

extern QString LogPath;          // executable's full path with the extension ".log"
extern bool InternetAvailable;   // answer of the start-up probe

// Why a probe found no connection, where a proxy said why.
enum class tProbeTrouble : std::uint8_t {
  None,
  ProxyPassword, // a proxy asked for a password (407)
  ProxyRefused,  // a proxy refused the sites (403)
};
extern tProbeTrouble InternetTrouble; // of the last probe
extern bool MainWindowActivated; // true from the main window's first activation until it closes
extern bool UrlChangeBusy;       // true while the URL box's change handler runs
extern QString LastSaveFolder;   // folder of the last chosen file, with a trailing '/'

// The executable's file name without its folder, e.g. "tarvel".
QString ExecutableFileName();
// The executable's full path with its extension replaced by ".log" (or ".log" appended).
QString LogPathForExecutable();

// Module initialisation, in order: metrics, title, log path. Needs the application object.
void InitialiseProgramState();
void FinaliseProgramState();
