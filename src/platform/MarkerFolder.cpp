#include "platform/MarkerFolder.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Opens the folder itself (never what a link points at) and keeps it when accept takes
// what the descriptor shows.
std::optional<tMarkerFolder> OpenFolder(const QString &path,
                                        const std::function<bool(const struct stat &)> &accept) {
  if (!path.startsWith(u'/')) return std::nullopt;
  int fd;
  do {
    fd = ::open(QFile::encodeName(path).constData(),
                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  tMarkerFolder folder(path, fd);
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode) || !accept(status))
    return std::nullopt;
  return folder;
}

} // namespace

tMarkerFolder::~tMarkerFolder() {
  if (fd_ >= 0) ::close(fd_);
}

tMarkerFolder::tMarkerFolder(tMarkerFolder &&other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

std::optional<tMarkerFolder> OpenMarkerFolder(const QString &runtimeFolder, uid_t uid,
                                              const QString &userRunFolder,
                                              const std::function<QString()> &home) {
  // A runtime folder as the system makes one: the user's own, 0700.
  const auto runtime = [uid](const struct stat &status) {
    return status.st_uid == uid && (status.st_mode & 07777) == 0700;
  };
  if (auto folder = OpenFolder(runtimeFolder, runtime)) return folder;
  if (auto folder = OpenFolder(userRunFolder, runtime)) return folder;
  const QString homeFolder = home ? home() : QString();
  if (!homeFolder.startsWith(u'/')) return std::nullopt;
  const QString own = homeFolder + QStringLiteral("/.local/state/tarvel");
  // Missing folders on the way are made private; ones that exist stay as they are.
  for (const QString &folder : {homeFolder + QStringLiteral("/.local"),
                                homeFolder + QStringLiteral("/.local/state"), own})
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
  // Whatever stands there already is judged by what it is, not by who made it.
  return OpenFolder(own, [uid](const struct stat &status) {
    return status.st_uid == uid && (status.st_mode & 077) == 0;
  });
}

std::optional<QString> MarkerFolder(const QString &runtimeFolder, uid_t uid,
                                    const QString &userRunFolder, const QString &home) {
  const auto folder = OpenMarkerFolder(runtimeFolder, uid, userRunFolder, [&home] { return home; });
  if (!folder) return std::nullopt;
  return folder->Path();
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

std::optional<tMarkerFolder> UserMarkerFolder() {
  const uid_t uid = ::getuid();
  // The account's home rather than $HOME: after su or sudo the variable may
  // still name the home of the user who started them.
  const auto home = [uid] {
    const QString account = AccountHome(uid);
    return account.isEmpty() ? qEnvironmentVariable("HOME") : account;
  };
  return OpenMarkerFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), uid,
                          QStringLiteral("/run/user/") + QString::number(uid), home);
}
