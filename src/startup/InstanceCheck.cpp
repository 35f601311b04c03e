/*
 * Decides whether this process is the first to hold a guard name. The name is trimmed, a marker is
 * made in the user's own marker folder, and its outcome becomes a tInstanceCheck. A marker this
 * call creates goes into a list that is never freed, so it lasts until the process exits.
 * InstanceCheckMessage turns the failure outcomes into text.
 */
#include "startup/InstanceCheck.h"

#include "platform/InstanceObject.h"
#include "platform/MarkerFolder.h"

#include <memory>
#include <unistd.h>
#include <vector>

QString TrimGuardName(const QString &name) {
  qsizetype first = 0;
  qsizetype last = name.size();
  // For example, "  ab\t" becomes "ab", and an all-blank name becomes empty because the two loops
  // meet.
  while (first < last && name[first].unicode() <= 32)
    ++first;
  while (last > first && name[last - 1].unicode() <= 32)
    --last;
  return name.mid(first, last - first);
}

tInstanceCheck CheckFirstInstance(const QString &name, std::int32_t size) {
  // The markers are kept, never closed: the kernel drops them with the process.
  static auto *held = new std::vector<std::unique_ptr<tInstanceObject>>;
  const QString trimmed = TrimGuardName(name);
  // size is only compared with 0; its value is not used further.
  if (trimmed.isEmpty() || size == 0) return icIncorrectParameter;
  // A marker folder that another user could control is no place for the marker.
  const std::optional<tMarkerFolder> folder = UserMarkerFolder();
  if (!folder) return icNoMarkerFolder;
  auto marker = std::make_unique<tInstanceObject>(folder->Fd(), trimmed);
  switch (marker->Outcome()) {
  case tInstanceObject::ioCreated:
    held->push_back(std::move(marker));
    return icFirst;
  case tInstanceObject::ioExisted:
    // A marker that existed already is not kept; it is destroyed on return.
    return icAlreadyRunning;
  case tInstanceObject::ioFailed:
    break;
  }
  return icAllocateFailed;
}

QString InstanceCheckMessage(tInstanceCheck check) {
  switch (check) {
  case icIncorrectParameter:
    return QStringLiteral("Incorrect parameter");
  case icAllocateFailed:
    return QStringLiteral("Invalid memory allocate.");
  // %1 receives the real user id, which completes the /run/user path the message names.
  case icNoMarkerFolder:
    return QStringLiteral(
               "No private folder for the mark of the running program: $XDG_RUNTIME_DIR, "
               "/run/user/%1 and ~/.local/state/tarvel are missing, not your own, or open to "
               "other users.")
        .arg(::getuid());
  case icFirst:
  case icAlreadyRunning:
    break;
  }
  return {};
}
