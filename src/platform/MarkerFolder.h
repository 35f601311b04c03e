// The folder that holds a user's instance markers. Only that user may create
// files in it, so no one else can take a marker name first, and every process
// of the user finds the same folder whatever its environment.
#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// The first of these that is usable:
// - runtimeFolder (the session's $XDG_RUNTIME_DIR), and then userRunFolder (the
//   folder the system keeps for uid, /run/user/<uid>), each when it is an
//   absolute path to a folder, not a link, owned by uid with mode exactly 0700;
// - home/.local/state/tarvel, made with mode 0700 (its missing parents too)
//   when absent, when it is a folder, not a link, owned by uid and closed to
//   everyone else.
// Nothing when none is: a name in a folder that others share is never used.
std::optional<QString> MarkerFolder(const QString &runtimeFolder, uid_t uid,
                                    const QString &userRunFolder, const QString &home);

// The marker folder of this process's user: $XDG_RUNTIME_DIR, /run/user/<uid>,
// then the home folder of the user's account ($HOME only when the account has
// no entry).
std::optional<QString> UserMarkerFolder();

// The home folder of uid's account entry; empty when there is none.
QString AccountHome(uid_t uid);
