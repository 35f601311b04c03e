#include "kit/KitState.h"

QString ProgramTitle;
std::int32_t CaptionHeight = 0;
std::int32_t EdgeHeight = 0;
std::function<void()> ShowAboutProc;

void CallShowAboutProc() {
  if (ShowAboutProc) ShowAboutProc();
}
