// The program's modules in their order: state first, then the interface language, the
// display state, the cursor set and the font mapping, so that all of them exist before any
// window. Finalisation runs in the reverse order.
#pragma once

void InitialiseModules();
void FinaliseModules();
