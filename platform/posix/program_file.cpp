/*
 * Reads a program's bytes through one descriptor opened at construction, so the size check and
 * every read see the same file. A final symbolic link makes the open fail, and then every call
 * fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/signature_backend.h"

namespace platform {

ProgramFile::ProgramFile(const std::string& path)
    : handle_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY)) {}

ProgramFile::~ProgramFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

int64_t ProgramFile::RegularFileSize() const {
  struct stat status;
  // Returns -1 for a failed open, a failed fstat, or anything that is not a regular file.
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return status.st_size;
}

bool ProgramFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = pread(static_cast<int>(handle_), buffer.data() + done, buffer.size() - done,
                            static_cast<off_t>(offset + done));
    // Reaching end of file before the buffer is full counts as failure.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
