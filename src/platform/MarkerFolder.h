// The folder that holds a user's instance markers. Only that user may create
// files in it, so no one else can take a marker name first.
#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// runtimeFolder (the session's $XDG_RUNTIME_DIR) when it is an absolute path to
// a folder, not a link, owned by uid with mode exactly 0700. Otherwise the
// program's own folder tempRoot/tarvel-<uid>, created with mode 0700 when
// missing. Nothing when that own folder cannot be made, is not a folder (a link
// counts as none), belongs to someone else or is open to others.
std::optional<QString> MarkerFolder(const QString &runtimeFolder, uid_t uid,
                                    const QString &tempRoot = QStringLiteral("/tmp"));
