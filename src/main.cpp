// The program body: the fixed start-up sequence, the message loop, the exit.
#include "app/Application.h"
#include "app/GuiState.h"
#include "app/IntegrityCheck.h"
#include "app/ProgramState.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
  TApplication application(argc, argv);

  // Module initialisation: program-wide state first.
  InitialiseProgramState();
  InitialiseGuiState();

  int exitCode = 0;
  // 1. The title every window shows from here on.
  ProgramTitle = QStringLiteral("Tarvel");
  // 4. Self-integrity check: the executable must read through.
  if (FileReadsThrough(QCoreApplication::applicationFilePath())) {
    // 5. Process the pending window messages.
    QCoreApplication::processEvents();
    // 7. The log path, as initialisation gave it.
    LogPath = LogPathForExecutable();
  }

  // Module finalisation in reverse order.
  FinaliseGuiState();
  FinaliseProgramState();
  return exitCode;
}
