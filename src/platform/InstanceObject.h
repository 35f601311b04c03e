// A per-user named system object that marks a running program: an exclusive
// flock on the file "tarvel-instance.<name>" in the user's marker folder. The
// kernel drops the lock when the holding process ends, however it ends; the
// file itself stays and is taken again by the next start.
#pragma once

#include <QString>

class tInstanceObject {
public:
  enum tOutcome { ioCreated, ioExisted, ioFailed };

  // Takes the marker named name in folder, or finds that another holder has it.
  // Fails when the file cannot be opened (a name too long for the system), is
  // not a regular file, is a link or belongs to another user.
  tInstanceObject(const QString &folder, const QString &name);
  // The same in the folder open on folderFd: the marker is opened relative to it.
  tInstanceObject(int folderFd, const QString &name);
  ~tInstanceObject();
  tInstanceObject(const tInstanceObject &) = delete;
  tInstanceObject &operator=(const tInstanceObject &) = delete;

  tOutcome Outcome() const { return outcome_; }

  // The file that carries the marker named name in folder.
  static QString FilePath(const QString &folder, const QString &name);
  // That file's name, without the folder.
  static QString FileName(const QString &name);

private:
  void Take(int folderFd, const QString &name);

  int fd_ = -1;
  tOutcome outcome_ = ioFailed;
};
