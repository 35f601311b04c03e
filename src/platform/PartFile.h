// The file a download writes into. The bytes go into a temporary file beside the target,
// "<name>.part" (or "<name>.<n>.part" when that name is taken), which a completed transfer
// renames over the target in one step: a finished file appears whole or not at all, and a
// file the user had under that name stays as it was until then. Where no temporary can be
// made beside the target (a folder without write access whose file is writable, a device
// such as /dev/full, a FIFO, a symbolic link) the target itself is written, created or
// emptied, as a plain open would.
//
// The owner ends the file one way: Commit (completed), Keep (the partial data goes under
// the target's name) or Discard (the partial data goes, the earlier file stays). An owner
// that ends without choosing discards, so an exception or a program ended by a signal
// leaves no temporary behind.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

class tPartFile {
public:
  tPartFile() = default;
  ~tPartFile();
  tPartFile(const tPartFile &) = delete;
  tPartFile &operator=(const tPartFile &) = delete;

  // Opens the file for target: a new temporary beside it, else (the folder refuses us a new
  // file, or the target is no regular file) the target itself. Any file opened before is
  // discarded first. False when neither could be opened, and when the temporary failed for
  // another reason (a full disk): the user's file is then never emptied.
  bool Open(const QString &target);

  bool IsOpen() const { return fd_ >= 0; }
  // True while the bytes go into a temporary file beside the target.
  bool IsTemporary() const { return !temporary_.isEmpty(); }
  // True when this file holds data of its own that the user may keep or remove: a temporary,
  // or a regular target file that this open created or emptied (never a device).
  bool HoldsPartialData() const { return ours_; }
  // The temporary file's path; empty when the target is written directly.
  const QString &TemporaryPath() const { return temporary_; }
  // Bytes written into the file since it was opened.
  std::uint64_t Written() const { return written_; }
  // The system's error number of the last operation that failed (errno), 0 before any.
  int Error() const { return error_; }

  // Writes all size bytes, carrying on after partial writes and interruptions. False when a
  // write fails (a full disk, an I/O error) or nothing is open.
  bool WriteAll(const char *data, std::size_t size);

  // Writes all size bytes at offset: anywhere in a regular file, at the end of what was
  // written elsewhere (a device, a FIFO). False as WriteAll, and for an offset that a file
  // without positions cannot take.
  bool WriteAt(std::uint64_t offset, const char *data, std::size_t size);
  // Takes the room for a file of length bytes on the disk now, so that a full disk is known
  // before the bytes come. False only when the disk has no room for it (Error says why);
  // true also where the file system or the file cannot reserve (nothing was done then).
  bool Reserve(std::uint64_t length);
  // Cuts a regular file of ours to length bytes (the part of it that holds data without a
  // gap); nothing for any other file.
  void Truncate(std::uint64_t length);

  // Empties the file and writes again from its start (the server sends the body anew).
  // False when the file cannot be emptied (a device, a FIFO).
  bool Restart();

  // Closes the descriptor; the file stays where it is for Commit, Keep or Discard. False when
  // closing reports an error (a delayed write error).
  bool Close();

  // The transfer completed: closes the file and renames a temporary over the target. False
  // when closing or the rename fails; the partial data is then left for Keep or Discard.
  bool Commit();
  // The user keeps the partial data under the target's name: a temporary replaces the target.
  // False when that rename fails; the data then stays under the temporary's name.
  bool Keep();
  // Removes the partial data: the temporary, or a regular target this open created or
  // emptied. A file the user had under the target's name is left as it was.
  void Discard();

private:
  bool RenameOverTarget();

  QString target_;
  QString temporary_;
  int fd_ = -1;
  bool ours_ = false;
  std::uint64_t written_ = 0;
  int error_ = 0;
  // Committed, kept or discarded: nothing left to clean up.
  bool settled_ = true;
};

// The name of the temporary file for a target named fileName (no folder) with the number
// taken: "<fileName>.part" for 0, "<fileName>.<number>.part" above. The name is shortened,
// whole characters at a time, to fit within nameLimit bytes in the file system's encoding.
QString PartFileName(const QString &fileName, int number, std::size_t nameLimit = 255);
