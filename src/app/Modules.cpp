#include "app/Modules.h"

#include "app/CursorSet.h"
#include "app/GuiState.h"
#include "app/ProgramState.h"
#include "kit/Fonts.h"

void InitialiseModules() {
  InitialiseProgramState();
  InitialiseGuiState();
  InstallCursorSet();
  InstallFontSubstitutes();
}

void FinaliseModules() {
  GiveBackCursorSet();
  FinaliseGuiState();
  FinaliseProgramState();
}
