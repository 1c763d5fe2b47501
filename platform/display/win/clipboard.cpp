#include "platform/display/clipboard.h"

#include "platform/display/win/win_api.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win/wide_text.h"

// The system clipboard's CF_UNICODETEXT. The clipboard belongs to a window: a
// hidden message-only window of this module owns it for the program.
namespace platform {
namespace {

constexpr wchar_t kOwnerClass[] = L"LumoraClipboardOwner";
// Another program may hold the clipboard open for a moment: tried again this often.
constexpr DWORD kRetryMs = 5;
constexpr size_t kMaxChars = 16u << 20;  // a bound on what is read back

HWND OwnerWindow() {
  // The thread's own: a clipboard owner must live on the thread that opens it.
  static thread_local HWND owner = nullptr;
  if (owner && ::IsWindow(owner)) return owner;
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &::DefWindowProcW;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.lpszClassName = kOwnerClass;
    ::RegisterClassExW(&c);
  });
  owner = ::CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                            nullptr);
  return owner;
}

// Opens the clipboard for this program, waiting at most timeout_ms for whoever holds it.
bool OpenClipboardWithin(HWND owner, int timeout_ms) {
  for (int waited = 0;; waited += static_cast<int>(kRetryMs)) {
    if (::OpenClipboard(owner)) return true;
    if (waited >= timeout_ms) return false;
    ::Sleep(kRetryMs);
  }
}

}  // namespace

bool SetClipboardText(const std::string& utf8) {
  const std::wstring wide = win::Wide(utf8);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  void* data = ::GlobalLock(memory);
  if (!data) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(data, wide.c_str(), bytes);
  ::GlobalUnlock(memory);
  const HWND owner = OwnerWindow();
  if (!owner || !OpenClipboardWithin(owner, 1000)) {
    ::GlobalFree(memory);
    return false;
  }
  bool set = false;
  if (::EmptyClipboard()) set = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  // Once set, the memory is the system's.
  if (!set) ::GlobalFree(memory);
  return set;
}

std::string GetClipboardText(int timeout_ms) {
  const HWND owner = OwnerWindow();
  if (!owner || !OpenClipboardWithin(owner, timeout_ms < 0 ? 0 : timeout_ms)) return {};
  std::wstring wide;
  if (HANDLE memory = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(memory))) {
      // Up to the first NUL, and never past the block, whatever the owner put there.
      const size_t limit = std::min<size_t>(::GlobalSize(memory) / sizeof(wchar_t), kMaxChars);
      size_t length = 0;
      while (length < limit && text[length] != L'\0') ++length;
      wide.assign(text, length);
      ::GlobalUnlock(memory);
    }
  }
  ::CloseClipboard();
  return win::Narrow(wide);
}

bool OfferSelectedText(const std::string&) { return false; }  // the system shares no selection apart from the clipboard

}  // namespace platform
