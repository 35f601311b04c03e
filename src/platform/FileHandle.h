// Owner of one file descriptor: the target file of a download.
#pragma once

#include <QString>
#include <cstddef>
#include <utility>

class tFileHandle {
public:
  tFileHandle() = default;
  ~tFileHandle();
  tFileHandle(const tFileHandle &) = delete;
  tFileHandle &operator=(const tFileHandle &) = delete;
  tFileHandle(tFileHandle &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  tFileHandle &operator=(tFileHandle &&other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  // Creates the file, or empties an existing one, open for reading and writing
  // (mode 0666 less the umask). An empty (closed) handle when that fails.
  static tFileHandle CreateAlways(const QString &path);

  bool IsOpen() const { return fd_ >= 0; }
  // True when the open file is a regular file (not a device such as /dev/full).
  bool IsRegularFile() const;

  // Writes all size bytes, carrying on after partial writes and interruptions.
  // False when a write fails (a full disk, an I/O error) or the handle is closed.
  bool WriteAll(const char *data, std::size_t size);

  // Closes the descriptor; false when closing reports an error (a delayed write error).
  // Closing a closed handle does nothing and gives true.
  bool Close();

private:
  explicit tFileHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
};
