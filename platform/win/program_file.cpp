/*
 * Opens a program file by path for reading, refusing links, junctions, folders and handles that
 * are not disk files, then gives its size and reads at chosen offsets. The handle is kept as an
 * intptr_t, with -1 meaning not open. The constructor opens the file, the destructor closes it,
 * and RegularFileSize and ReadAt reach the system handle through HandleOf.
 */
#include <windows.h>

#include "platform/signature_backend.h"
#include "platform/win/wide_text.h"

namespace platform {

namespace {

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Opens the file itself, not what a link or junction points at; a link (a
// reparse point) is then closed again, so it is never read.
intptr_t OpenWithoutLinks(const std::string& path) {
  // Sharing only reading means other opens for writing fail while this handle is held.
  HANDLE file = CreateFileW(win::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return -1;
  }
  return reinterpret_cast<intptr_t>(file);
}

}  // namespace

ProgramFile::ProgramFile(const std::string& path) : handle_(OpenWithoutLinks(path)) {}

ProgramFile::~ProgramFile() {
  if (handle_ != -1) CloseHandle(HandleOf(handle_));
}

int64_t ProgramFile::RegularFileSize() const {
  LARGE_INTEGER size;
  if (handle_ == -1 || !GetFileSizeEx(HandleOf(handle_), &size)) return -1;
  return size.QuadPart;
}

bool ProgramFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
  size_t done = 0;
  while (done < buffer.size()) {
    // The position is given in the OVERLAPPED, so each read happens at its own offset rather than
    // at the current file position.
    OVERLAPPED at{};
    const uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    // ReadFile takes a DWORD count, so reads are capped at 2^30 bytes each.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size() - done, 1u << 30));
    DWORD got = 0;
    // Zero bytes read means the file ended before the buffer filled, which counts as failure.
    if (!ReadFile(HandleOf(handle_), buffer.data() + done, want, &got, &at) || got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace platform
