/*
 * Starts the modules in order and finalises them in reverse; InstallFontSubstitutes, which runs
 * last, has no counterpart in FinaliseModules.
 */
#include "app/Modules.h"

#include "app/CursorSet.h"
#include "app/GuiState.h"
#include "app/ProgramState.h"
#include "kit/Fonts.h"
#include "language/Language.h"

void InitialiseModules() {
  InitialiseProgramState();
  InitialiseLanguage();
  InitialiseGuiState();
  InstallCursorSet();
  InstallFontSubstitutes();
}

void FinaliseModules() {
  GiveBackCursorSet();
  FinaliseGuiState();
  FinaliseLanguage();
  FinaliseProgramState();
}
