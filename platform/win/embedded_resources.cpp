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

// The rewritable slots that tools find by their marker in a built program:
// marker, 32-bit little-endian length, then the slot's bytes.
struct Slot {
  const wchar_t* type;
  uint32_t id;
  size_t size;
};
constexpr Slot kSlots[] = {
    {L"CHANNEL", kChannelResourceId, kChannelSlotSize},
    {L"PUBLISHER", kPublisherResourceId, kPublisherSlotSize},
};

const Slot* SlotOf(const std::wstring& type, uint32_t id) {
  for (const Slot& slot : kSlots) {
    if (slot.id == id && CompareStringOrdinal(type.c_str(), -1, slot.type, -1, TRUE) == CSTR_EQUAL) return &slot;
  }
  return nullptr;
}

// A slot's content: the first `length` bytes of the slot.
std::optional<std::span<const uint8_t>> SlotContent(std::span<const uint8_t> resource, size_t slot_size) {
  const size_t tail = 4 + slot_size;
  if (resource.size() < tail) return std::nullopt;
  const uint8_t* length_at = resource.data() + resource.size() - tail;
  uint32_t length = 0;
  std::memcpy(&length, length_at, sizeof(length));
  // A rewritten slot could claim more than it holds; never read past it.
  if (length > slot_size) length = static_cast<uint32_t>(slot_size);
  return std::span<const uint8_t>(length_at + 4, length);
}

}  // namespace

std::optional<std::span<const uint8_t>> FindEmbeddedResource(std::string_view type, uint32_t id) {
  if (type.empty() || id == 0 || id > 0xFFFF) return std::nullopt;
  // The system compares resource type names without regard to letter case.
  const std::wstring type_name = win::Wide(type);
  auto bytes = ResourceBytes(type_name.c_str(), MAKEINTRESOURCEW(id));
  if (!bytes) return std::nullopt;
  if (const Slot* slot = SlotOf(type_name, id)) return SlotContent(*bytes, slot->size);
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
