// The program body: the fixed start-up sequence, the message loop and the end of the run.
#pragma once

#include <QString>

class QCoreApplication;
class TApplication;
class TfrmURL;

// The name of the marker that keeps a second copy from starting.
inline constexpr const char *kGuardName = "One_Instalation_Program_Tarvel_01_May_2013";

// Steps 1 to 12 of start-up and the run, on the program's application object; guardName names
// the single-instance marker; a non-empty address goes into the URL box as if typed. Returns the
// exit code: a tProgramEnd thrown on the way ends the run with its code, an exception that ends
// start-up with kExitAfterException.
int RunProgram(TApplication &application, const QString &guardName,
               const QString &address = QString());

// Makes mainWindow the program's main window and ties the run to it: its end ends the message
// loop with 0, and a signal (SIGTERM, SIGINT, SIGHUP) or the session's end stops a running
// transfer as Stop answered Yes and ends the program, without a question.
void WireMainWindow(QCoreApplication &application, TfrmURL *mainWindow);
