#include "platform/embedded_resources.h"

#include <windows.h>

#include <cstring>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

std::optional<std::span<const uint8_t>> ResourceBytes(const wchar_t* type, const wchar_t* name) {
  HRSRC found = FindResourceW(nullptr, name, type);
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(data), SizeofResource(nullptr, found));
}

// The channel resource is the rewritable slot that tools/set-channel finds by its
// marker: marker, 32-bit little-endian length, kChannelSlotSize bytes. The text is
// the first `length` bytes of the slot.
std::optional<std::span<const uint8_t>> ChannelText(std::span<const uint8_t> resource) {
  constexpr size_t kTail = 4 + kChannelSlotSize;
  if (resource.size() < kTail) return std::nullopt;
  const uint8_t* length_at = resource.data() + resource.size() - kTail;
  uint32_t length = 0;
  std::memcpy(&length, length_at, sizeof(length));
  // A rewritten slot could claim more than it holds; never read past it.
  if (length > kChannelSlotSize) length = kChannelSlotSize;
  return std::span<const uint8_t>(length_at + 4, length);
}

}  // namespace

std::optional<std::span<const uint8_t>> FindEmbeddedResource(std::string_view type, uint32_t id) {
  if (type.empty() || id == 0 || id > 0xFFFF) return std::nullopt;
  // The system compares resource type names without regard to letter case.
  const std::wstring type_name = win::Wide(type);
  auto bytes = ResourceBytes(type_name.c_str(), MAKEINTRESOURCEW(id));
  if (!bytes) return std::nullopt;
  if (id == kChannelResourceId && CompareStringOrdinal(type_name.c_str(), -1, L"CHANNEL", -1, TRUE) == CSTR_EQUAL) {
    return ChannelText(*bytes);
  }
  return bytes;
}

std::optional<FileVersion> EmbeddedFileVersion() {
  auto bytes = ResourceBytes(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO));
  if (!bytes) return std::nullopt;
  // The fixed part follows the "VS_VERSION_INFO" key, DWORD-aligned; find it by its signature.
  for (size_t at = 0; at + sizeof(VS_FIXEDFILEINFO) <= bytes->size(); at += 4) {
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, bytes->data() + at, sizeof(info));
    if (info.dwSignature != VS_FFI_SIGNATURE) continue;
    return FileVersion{HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                       HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS)};
  }
  return std::nullopt;
}

}  // namespace platform
