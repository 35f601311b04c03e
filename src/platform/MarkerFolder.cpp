#include "platform/MarkerFolder.h"

#include <QFile>
#include <sys/stat.h>

// The folder itself (never what a link points at) and its owner and mode.
static std::optional<struct stat> FolderStatus(const QString &path) {
  struct stat status;
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
    return std::nullopt;
  return status;
}

std::optional<QString> MarkerFolder(const QString &runtimeFolder, uid_t uid,
                                    const QString &tempRoot) {
  if (runtimeFolder.startsWith(u'/')) {
    const auto status = FolderStatus(runtimeFolder);
    if (status && status->st_uid == uid && (status->st_mode & 07777) == 0700) return runtimeFolder;
  }
  const QString own = tempRoot + QStringLiteral("/tarvel-") + QString::number(uid);
  // A folder someone else made first under that name is found by the checks below.
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  const auto status = FolderStatus(own);
  if (!status || status->st_uid != uid || (status->st_mode & 077) != 0) return std::nullopt;
  return own;
}
