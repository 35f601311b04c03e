// The folder that holds a user's instance markers. Only that user may create
// files in it, so no one else can take a marker name first, and every process
// of the user finds the same folder whatever its environment. The folder is
// opened once (never through a link) and judged by what the open descriptor
// shows; the marker is then opened relative to that descriptor, so nothing can
// be swapped in between the check and the use.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <utility>

// An open marker folder: its path and the descriptor it was judged by.
class tMarkerFolder {
public:
  tMarkerFolder(QString path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~tMarkerFolder();
  tMarkerFolder(tMarkerFolder &&other) noexcept;
  tMarkerFolder &operator=(tMarkerFolder &&) = delete;
  tMarkerFolder(const tMarkerFolder &) = delete;
  tMarkerFolder &operator=(const tMarkerFolder &) = delete;

  const QString &Path() const { return path_; }
  int Fd() const { return fd_; }

private:
  QString path_;
  int fd_ = -1;
};

// The first of these that is usable:
// - runtimeFolder (the session's $XDG_RUNTIME_DIR), and then userRunFolder (the
//   folder the system keeps for uid, /run/user/<uid>), each when it is an
//   absolute path to a folder, not a link, owned by uid with mode exactly 0700;
// - home()/.local/state/tarvel, made with mode 0700 (its missing parents too)
//   when absent, when it is a folder, not a link, owned by uid and closed to
//   everyone else. home is asked only when neither runtime folder is usable.
// Nothing when none is: a name in a folder that others share is never used.
std::optional<tMarkerFolder> OpenMarkerFolder(const QString &runtimeFolder, uid_t uid,
                                              const QString &userRunFolder,
                                              const std::function<QString()> &home);

// OpenMarkerFolder's choice, as a path.
std::optional<QString> MarkerFolder(const QString &runtimeFolder, uid_t uid,
                                    const QString &userRunFolder, const QString &home);

// The marker folder of this process's user: $XDG_RUNTIME_DIR, /run/user/<uid>,
// then the home folder of the user's account ($HOME only when the account has
// no entry).
std::optional<tMarkerFolder> UserMarkerFolder();

// The home folder of uid's account entry; empty when there is none.
QString AccountHome(uid_t uid);
