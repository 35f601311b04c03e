// The display-free half of the single-instance guard: trims the guard name,
// creates or finds the instance marker and keeps it for the rest of the process.
#pragma once

#include <QString>
#include <cstdint>

enum tInstanceCheck : std::uint8_t {
  icFirst,              // this call created the marker
  icAlreadyRunning,     // the marker existed already
  icIncorrectParameter, // blank name or size 0
  icAllocateFailed,     // the marker cannot be made
  icNoMarkerFolder,     // no folder of the user's own can hold the marker
};

// name is trimmed of leading and trailing characters of code 32 or below. The
// marker lives in the user's marker folder (UserMarkerFolder: the runtime
// folder, else a folder in the home); no safe folder makes icNoMarkerFolder.
// Whatever marker comes of it is held until the process ends.
tInstanceCheck CheckFirstInstance(const QString &name, std::int32_t size);

// The fixed English error text of a failed check; empty for icFirst and
// icAlreadyRunning.
QString InstanceCheckMessage(tInstanceCheck check);

// name without its leading and trailing characters of code 32 or below.
QString TrimGuardName(const QString &name);
