/*
 * Starts the modules in a fixed order, program state first and the font substitutes last;
 * finalisation runs the reverse order and has no font step.
 */
#include "startup/Modules.h"

#include "kit/Fonts.h"
#include "language/Language.h"
#include "startup/CursorSet.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"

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
