/*
 * Turns the check into true or false for start-up; any other outcome shows its message and throws
 * tProgramEnd with code 0.
 */
#include "startup/InstanceGuard.h"

#include "kit/MessageDialog.h"
#include "startup/InstanceCheck.h"
#include "startup/ProgramEnd.h"

bool IsFirstInstance(const QString &name, std::int32_t size) {
  const tInstanceCheck check = CheckFirstInstance(name, size);
  if (check == icFirst) return true;
  if (check == icAlreadyRunning) return false;
  ShowMessageCentred(InstanceCheckMessage(check), mkError, false);
  throw tProgramEnd{0};
}
