#include "platform/MarkerFolder.h"

#include <QFile>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The folder itself (never what a link points at) and its owner and mode.
static std::optional<struct stat> FolderStatus(const QString &path) {
  struct stat status;
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
    return std::nullopt;
  return status;
}

// A runtime folder as the system makes one: the user's own, 0700, no link.
static bool IsRuntimeFolder(const QString &path, uid_t uid) {
  if (!path.startsWith(u'/')) return false;
  const auto status = FolderStatus(path);
  return status && status->st_uid == uid && (status->st_mode & 07777) == 0700;
}

std::optional<QString> MarkerFolder(const QString &runtimeFolder, uid_t uid,
                                    const QString &userRunFolder, const QString &home) {
  if (IsRuntimeFolder(runtimeFolder, uid)) return runtimeFolder;
  if (IsRuntimeFolder(userRunFolder, uid)) return userRunFolder;
  if (!home.startsWith(u'/')) return std::nullopt;
  const QString own = home + QStringLiteral("/.local/state/tarvel");
  // Missing folders on the way are made private; ones that exist stay as they are.
  for (const QString &folder : {home + QStringLiteral("/.local"),
                                home + QStringLiteral("/.local/state"), own})
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
  // Whatever stands there already is judged by what it is, not by who made it.
  const auto status = FolderStatus(own);
  if (!status || status->st_uid != uid || (status->st_mode & 077) != 0) return std::nullopt;
  return own;
}

QString AccountHome(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  struct passwd entry;
  struct passwd *found = nullptr;
  int error;
  while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (error != 0 || !found || !found->pw_dir) return {};
  return QFile::decodeName(found->pw_dir);
}

std::optional<QString> UserMarkerFolder() {
  const uid_t uid = ::getuid();
  // The account's home rather than $HOME: after su or sudo the variable may
  // still name the home of the user who started them.
  QString home = AccountHome(uid);
  if (home.isEmpty()) home = qEnvironmentVariable("HOME");
  return MarkerFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), uid,
                      QStringLiteral("/run/user/") + QString::number(uid), home);
}
