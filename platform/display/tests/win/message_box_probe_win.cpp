// The dialog tests' look at the system's message box: the dialog window of
// this thread's class for dialogs, and its buttons by their answers.
#include <windows.h>

#include <string>

#include "platform/display/tests/dialog_test.h"

namespace platform::testing {
namespace {

BOOL CALLBACK FindShownBox(HWND hwnd, LPARAM found) {
  wchar_t name[16] = {};
  ::GetClassNameW(hwnd, name, 16);
  if (std::wstring(name) != L"#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

HWND ShownBox() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindShownBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

Rect ScreenRectOf(HWND hwnd) {
  RECT r{};
  if (!hwnd || !::GetWindowRect(hwnd, &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

bool DialogTest::BoxOnScreen() { return ShownBox() != nullptr; }

Rect DialogTest::RectOfBox() { return ScreenRectOf(ShownBox()); }

Rect DialogTest::ButtonRectOfBox(int id) {
  const HWND box = ShownBox();
  return box ? ScreenRectOf(::GetDlgItem(box, id)) : Rect{};
}

void DialogTest::CloseBox() {
  if (const HWND box = ShownBox()) ::PostMessageW(box, WM_CLOSE, 0, 0);
}

bool DialogTest::NoBox() { return ShownBox() == nullptr; }

}  // namespace platform::testing
